// The scanner's word and character tables and its helpers. Internal to the
// converter library (tests may include it).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

extern const std::array<std::string_view, 99> ReservedWords;
extern const std::string_view SymbolChars;
extern const std::string_view EscapedChars;
extern const std::array<std::string_view, 4> HTMLEntities;

// The run of identifier-body characters of text starting at the 0-based start.
std::string_view ExtractIdentifier(std::string_view text, std::size_t start);
// The first 0-based position >= start where target occurs, or npos.
std::size_t FindFrom(std::string_view target, std::string_view text, std::size_t start);
// Case-insensitive (ASCII letters) membership in ReservedWords.
bool IsReservedWord(std::string_view word);
