/*
 * Holds the built-in colour tables and copies one of them whole into a converter. The entries of
 * each table stand in element order, because they are picked by element index, as LoadHighlight
 * does for a missing directive record.
 */
#include "scheme.h"

#include <stdexcept>
#include <string>

namespace {

// These fill the third value of a table entry, after its colour and its use-default flag. The
// unnamed namespace keeps such short names out of other source files.
constexpr TElementStyles I = esItalic;
constexpr TElementStyles B = esBold;

}  // namespace

// Rows: whitespace, comment, reserved word, identifier, symbol, string, number,
// assembler, directive.
const std::array<TElementTable, SpeedSettingCount> SpeedSettingTables = {{
    {{  // Default
        {0xFFFFFF, true, 0}, {0x000000, true, I}, {0x000000, true, B}, {0x000000, true, 0},
        {0x000000, true, 0}, {0xFF0000, false, 0}, {0x000000, true, 0}, {0x000000, true, 0},
        {0x008000, false, 0},
    }},
    {{  // Classic
        {0x800000, true, 0}, {0xC0C0C0, false, 0}, {0xFFFFFF, false, 0}, {0x00FFFF, true, 0},
        {0x00FFFF, true, 0}, {0x00FFFF, true, 0}, {0x00FFFF, true, 0}, {0x00FF00, false, 0},
        {0x00FF00, false, 0},
    }},
    {{  // Twilight
        {0x000000, true, 0}, {0xC0C0C0, false, I}, {0xFFFF00, false, B}, {0xFFFFFF, true, 0},
        {0xFFFF00, false, 0}, {0x00FFFF, false, 0}, {0xFF00FF, false, 0}, {0x00FF00, false, 0},
        {0x00FF00, false, 0},
    }},
    {{  // Ocean
        {0xFFFF00, false, 0}, {0x808000, false, I}, {0x000000, false, B}, {0xFF0000, true, 0},
        {0x000000, false, 0}, {0x800080, false, 0}, {0x008080, false, 0}, {0xFF0000, true, 0},
        {0x000080, false, 0},
    }},
}};

void ApplySpeedSetting(TTessivoHTML& converter, int index)
{
    // Checked before the cast, which would turn a negative index into a huge one; the array's
    // operator[] is not required to check its bounds.
    if (index < 0 || index >= SpeedSettingCount)
        throw std::out_of_range("Speed setting index out of range: " + std::to_string(index));
    converter.SetElements(SpeedSettingTables[static_cast<std::size_t>(index)]);
}
