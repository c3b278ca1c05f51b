// The symbol index's files: symbols.html (the initials, each initial's
// parts, and a filter over every name), a page per part whose entries its
// script data brings, the uses of its entries with their lines in data
// loaded when an entry is opened, the filter's name list, and the units of
// the tree for sites that link into this one. Every file is small whatever
// the tree: a part holds a few thousand entries at most, and uses, names
// and units come in files of a few hundred kilobytes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "headings.h"
#include "indexpages.h"
#include "linetexts.h"
#include "symbolindex.h"
#include "xref.h"

namespace site {

class WorkPool;

struct SymbolSources {
    const std::vector<std::string>& places;  // each cross-reference file's place in the site
    const std::vector<Declaration>& declarations;
    const SymbolIndex& index;
    const LineTexts& lines;
    const Headings& headings;
    // The pages there are, by cross-reference file; empty: all of them.
    // Entries and uses of the others are left out.
    std::vector<bool> written;
};

// Takes each file as it is made: its place from the site's root and its
// text. Called from the pool's threads, one file at a time each.
using SymbolFileTaker = std::function<void(const std::string& place, std::string text)>;

void SymbolFiles(const SymbolSources& sources, const SiteFrame& frame, WorkPool& pool, const SymbolFileTaker& take);

}  // namespace site
