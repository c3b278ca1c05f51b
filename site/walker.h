// The walker of one module's pieces, in one of two passes: the first declares
// (unit-level names, the members of types, the uses clauses), the second
// links every identifier it can resolve, knowing all declarations. It follows
// what declarations, scopes and blocks need; the rest of the text passes by.
#pragma once

#include <vector>

#include "xreftables.h"

namespace site {

struct ModuleDeclarations {
    std::vector<Made> made;
    std::vector<UsesEntry> uses;  // implicit ones first
};

ModuleDeclarations CollectDeclarations(const Analysis& analysis, const ModuleReading& reading);
// readingIndex: the reading's place among all readings; uses: the reading's
// uses clauses as the first pass found them.
std::vector<Note> CollectLinks(const Analysis& analysis, const ModuleReading& reading, std::size_t readingIndex,
                               const std::vector<UsesEntry>& uses);

}  // namespace site
