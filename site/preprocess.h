// A module's text as the compiler reads it: its pieces with its include
// files read in place, in the conditional state of the module (the target's
// symbols, then its own directives), the text that is not compiled left
// out. A condition that cannot be decided makes a second reading with the
// other branch, so that both are read.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "converter/conditionals.h"
#include "pieces.h"

namespace site {

struct Analysis;

// Bytes of a file that a reading does not compile.
struct FileRange {
    int file = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

struct ModuleReading {
    int module = 0;   // its file
    int reading = 0;  // 0, or 1 for the second reading of a module
    std::vector<const Piece*> pieces;  // compiled, without directives
    std::vector<int> read;             // the files read, sorted
    std::vector<FileRange> inactive;   // in file and offset order
    std::string mode;                  // the first {$MODE} compiled, folded; empty: none
    bool incomplete = false;           // an include compiled here is not in the tree, or not found for sure
    // Where {$SCOPEDENUMS} turns on or off: the index of the next piece, and
    // whether enumeration values are then reached through their type only.
    std::vector<std::pair<std::size_t, bool>> scopedEnums;
};

// One or two readings of the module.
std::vector<ModuleReading> ReadModule(const Analysis& analysis, int module, const TCompilerSymbols& start);

}  // namespace site
