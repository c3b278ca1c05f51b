/*
 * Formats the figures of a run as one line: files done, then speed, then the time left at the
 * average rate so far.
 */
#include "progress.h"

#include <cmath>
#include <cstdio>

namespace {

std::string Duration(double seconds)
{
    // Rounded up, so unfinished work shows at least 0:01.
    const auto total = static_cast<long long>(std::ceil(seconds));
    // 3725 seconds split into 1, 2 and 5, shown as 1:02:05.
    const long long hours = total / 3600, minutes = total / 60 % 60, rest = total % 60;
    char text[32];
    if (hours > 0)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", hours, minutes, rest);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", minutes, rest);
    return text;
}

}  // namespace

std::string ProgressText(const ProgressFigures& f)
{
    std::string text = "[";
    text += std::to_string(f.filesDone);
    text += '/';
    text += std::to_string(f.files);
    text += f.files == 1 ? " file] " : " files] ";
    // Too early a rate is noise; it reads "--" until a little work is done.
    if (f.bytesDone == 0 || f.seconds < 0.05) {
        text += "-- MB/s, -- left";
        return text;
    }
    const double rate = static_cast<double>(f.bytesDone) / f.seconds;
    char speed[32];
    std::snprintf(speed, sizeof speed, "%.1f MB/s, ", rate / 1e6);
    text += speed;
    // Stops at zero, because the unsigned difference would wrap once bytesDone passes bytes.
    const std::uint64_t left = f.bytes > f.bytesDone ? f.bytes - f.bytesDone : 0;
    text += Duration(static_cast<double>(left) / rate);
    text += " left";
    return text;
}
