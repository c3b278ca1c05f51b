#include "scheme.h"

#include <stdexcept>
#include <string>

// Columns: whitespace, comment, reserved word, identifier, symbol, string, number, assembler.
const SpeedSettingTable SpeedSettingColors = {{
    {0xFFFFFF, 0x000000, 0x000000, 0x000000, 0x000000, 0xFF0000, 0x000000, 0x000000},  // Default
    {0x800000, 0xC0C0C0, 0xFFFFFF, 0x00FFFF, 0x00FFFF, 0x00FFFF, 0x00FFFF, 0x00FF00},  // Classic
    {0x000000, 0xC0C0C0, 0xFFFF00, 0xFFFFFF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0x00FF00},  // Twilight
    {0xFFFF00, 0x808000, 0x000000, 0xFF0000, 0x000000, 0x800080, 0x008080, 0xFF0000},  // Ocean
}};

const std::array<std::array<bool, ElementKindCount>, SpeedSettingCount> SpeedSettingDefaultFlags = {{
    {true, true, true, true, true, false, true, true},        // Default
    {true, false, false, true, true, true, true, false},      // Classic
    {true, false, false, true, false, false, false, false},   // Twilight
    {false, false, false, true, false, false, false, true},   // Ocean
}};

const std::array<std::array<TElementStyles, ElementKindCount>, SpeedSettingCount> SpeedSettingStyles = {{
    {0, esItalic, esBold, 0, 0, 0, 0, 0},  // Default
    {0, 0, 0, 0, 0, 0, 0, 0},              // Classic
    {0, esItalic, esBold, 0, 0, 0, 0, 0},  // Twilight
    {0, esItalic, esBold, 0, 0, 0, 0, 0},  // Ocean
}};

void ApplySpeedSetting(TTessivoHTML& converter, int index)
{
    if (index < 0 || index >= SpeedSettingCount)
        throw std::out_of_range("Speed setting index out of range: " + std::to_string(index));
    for (int k = 0; k < ElementKindCount; ++k) {
        const auto kind = static_cast<TElementKind>(k);
        converter.SetElementColor(kind, SpeedSettingColors[index][k]);
        converter.SetUseDefaultColor(kind, SpeedSettingDefaultFlags[index][k]);
        converter.SetElementStyle(kind, SpeedSettingStyles[index][k]);
    }
}

int SpeedSettingByName(std::string_view name)
{
    for (int i = 0; i < SpeedSettingCount; ++i) {
        const std::string_view candidate = SpeedSettingNames[i];
        if (candidate.size() != name.size())
            continue;
        bool equal = true;
        for (std::size_t j = 0; j < name.size() && equal; ++j) {
            const unsigned char a = static_cast<unsigned char>(candidate[j]) | 0x20;
            const unsigned char b = static_cast<unsigned char>(name[j]) | 0x20;
            equal = a == b;
        }
        if (equal)
            return i;
    }
    return -1;
}
