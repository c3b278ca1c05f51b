// The scanner's word and character tables. Internal to the converter
// library (tests may include it).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

extern const std::array<std::string_view, 99> ReservedWords;
extern const std::string_view SymbolChars;
extern const std::string_view EscapedChars;
// Case-insensitive (ASCII letters) membership in ReservedWords.
bool IsReservedWord(std::string_view word);
