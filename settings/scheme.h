// The built-in colour schemes ("speed settings") and the element captions.
// Toolkit-free: the window, the command-line converter and the tests share it.
#pragma once

#include <array>
#include <string_view>

#include "converter/tessivohtml.h"

// The editor's list items in element order; the stored record names derive from them.
inline constexpr std::array<std::string_view, ElementKindCount> ElementCaptions = {
    "Whitespace (BG)", "Comment", "Reserved word", "Identifier", "Symbol",
    "String",          "Number",  "Assembler",     "Directive",
};

inline constexpr int SpeedSettingCount = 4;
inline constexpr std::array<std::string_view, SpeedSettingCount> SpeedSettingNames = {
    "Default", "Classic", "Twilight", "Ocean",
};

extern const std::array<TElementTable, SpeedSettingCount> SpeedSettingTables;

// Sets every element to the scheme's entry, exactly.
// Throws std::out_of_range for an index outside 0..3, before changing anything.
void ApplySpeedSetting(TTessivoHTML& converter, int index);
