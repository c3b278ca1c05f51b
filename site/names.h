// Names as Pascal compares them: ASCII case ignored and the & of an escaped
// identifier left out, kept as 64-bit keys. Two names of a tree meet in one
// key by chance about once in 10^19 pairs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace site {

using NameKey = std::uint64_t;

inline char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string Folded(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded)
        c = Lower(c);
    return folded;
}

inline NameKey KeyOf(std::string_view text)
{
    if (!text.empty() && text.front() == '&')
        text.remove_prefix(1);
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(Lower(c));
        hash *= 0x100000001b3ull;
    }
    return hash ^ (hash >> 29);
}

// A dotted name part by part: "System.SysUtils" is Dotted(KeyOf("System"), KeyOf("SysUtils")).
inline NameKey Dotted(NameKey prefix, NameKey part)
{
    return (prefix * 0x9E3779B97F4A7C15ull) ^ part ^ 0x2e;
}

}  // namespace site
