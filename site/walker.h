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

// pieces: the module's as Analysis::Expand gives them, for both passes.
ModuleDeclarations CollectDeclarations(const Analysis& analysis, int module, const std::vector<const Piece*>& pieces);
std::vector<Note> CollectLinks(const Analysis& analysis, int module, const std::vector<const Piece*>& pieces);

}  // namespace site
