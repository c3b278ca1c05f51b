/*
 * Names element kinds for the token stream by table lookup.
 */
#include "tokenwriter.h"

#include <array>

std::string_view TokenKindName(TElementKind kind)
{
    // Order must match TElementKind's values.
    static constexpr std::array<std::string_view, ElementKindCount> names = {
        "whitespace", "comment", "reserved", "identifier", "symbol", "string", "number", "assembler", "directive",
    };
    // No bounds check: kind must be below ElementKindCount.
    return names[kind];
}
