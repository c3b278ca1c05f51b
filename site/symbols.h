// symbols.html: every declaration of the tree, A to Z, with its kind, its
// unit and the places that use it, under a filter box.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "indexpages.h"
#include "workpool.h"
#include "xref.h"

namespace site {

// The symbols page's id of a declaration, for links to its entry.
std::string SymbolId(std::string_view place, std::string_view anchor);

// places: each file's place in the site, as the declarations count files.
// The page comes in pieces, to be written one after the other: it runs to
// tens of megabytes.
std::vector<std::string> SymbolsPage(const std::vector<std::string>& places,
                                     const std::vector<Declaration>& declarations, const SiteFrame& frame,
                                     WorkPool& pool);

}  // namespace site
