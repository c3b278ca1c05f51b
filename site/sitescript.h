// What every page of a site shares: one script file at the site's root
// (the listings' line menu and outline, the symbol parts' entries and their
// uses, the symbol index's filter) and the rules of the symbol pages.
#pragma once

#include <string>
#include <string_view>

#include "xref.h"

namespace site {

inline constexpr std::string_view SiteScriptName = "site.js";
inline constexpr std::string_view SiteSheetName = "site.css";

// The text of site.js.
std::string SiteScript();

// The symbol pages' own rules, before the site's colours.
std::string_view SymbolPageRules();

// The listings' own rules for their header's tools (the outline, the link
// to the source) and the line menu.
std::string_view ListingToolRules();

// The letter of a declaration's kind in a page's outline data: "a" for the
// first kind, and so on.
char OutlineLetter(DeclarationKind kind);

}  // namespace site
