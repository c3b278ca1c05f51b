// What the two systems' file layers share.
#include "fileio.h"

#include <cstdio>

namespace fileio {

std::string SizeText(std::uint64_t bytes)
{
    static constexpr const char* Units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    if (bytes < 1024)
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    double value = static_cast<double>(bytes) / 1024;
    int unit = 0;
    while (value >= 1024 && unit + 1 < static_cast<int>(std::size(Units))) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    // Whole values as they are ("2 GiB"), others to one decimal ("1.5 MiB").
    if (value == static_cast<double>(static_cast<std::uint64_t>(value)))
        std::snprintf(text, sizeof text, "%llu %s", static_cast<unsigned long long>(value), Units[unit]);
    else
        std::snprintf(text, sizeof text, "%.1f %s", value, Units[unit]);
    return text;
}

}  // namespace fileio
