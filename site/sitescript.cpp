/*
 * Produces the script text and style rules that a site's pages share. The script is a fixed text
 * with one gap, filled on each call with a table giving every declaration kind up to Field its
 * name and outline group. Row number and outline letter both come from the kind's numeric value,
 * so the enumeration's order ties the table to the letters. The style rules are constants handed
 * out as views, with no state kept between calls.
 */
#include "sitescript.h"

namespace site {
namespace {

// Counts from zero through Field, so Field has to stay the last kind: one numbered after it would
// get no row in the script's table.
constexpr int KindCount = static_cast<int>(DeclarationKind::Field) + 1;

// Which list of a page's outline a kind goes into: t types, v an
// enumeration's values, m members, r routines, c constants, a variables.
char OutlineGroup(DeclarationKind kind)
{
    // A kind not named here lands among the types, so a new kind that is no type needs its own
    // case.
    switch (kind) {
    case DeclarationKind::EnumerationValue: return 'v';
    case DeclarationKind::Constant:
    case DeclarationKind::ResourceString: return 'c';
    case DeclarationKind::Variable: return 'a';
    case DeclarationKind::Procedure:
    case DeclarationKind::Function:
    case DeclarationKind::Constructor:
    case DeclarationKind::Destructor:
    case DeclarationKind::Operator: return 'r';
    case DeclarationKind::Property:
    case DeclarationKind::Field: return 'm';
    default: return 't';
    }
}

// The whole script (site.js beside this file); /*KINDS*/ is where the
// kinds' table goes.
#include "sitescript.inc"

// A view of a literal, which lives as long as the program, so callers may keep what
// SymbolPageRules returns. The scroll margin stops an entry jumped to 4rem short of the window's
// top edge.
constexpr std::string_view SymbolRules =
    ".tv-find input{font:inherit;width:min(30rem,100%);box-sizing:border-box}\n"
    "#tv-found,#tv-entries{list-style:none;padding-left:0}\n"
    "#tv-found li,#tv-entries>li{margin:.2em 0;padding:.2em .3em;overflow-wrap:anywhere;scroll-margin-top:4rem}\n"
    "#tv-entries>li{margin:.5em 0}\n"
    "i,small,.tv-where,.tv-tree{opacity:.8;font-size:.92em}\n"
    ".tv-sig{overflow-wrap:anywhere}\n"
    "summary{cursor:pointer;opacity:.85;font-size:.92em}\n"
    ".tv-uses{margin:.3em 0 .6em 1.2em;font-size:.92em}\n"
    ".tv-uses h3{font-size:1em;margin:.5em 0 .1em}\n"
    ".tv-uses ol{list-style:none;margin:0;padding-left:.8em}\n"
    ".tv-uses li{white-space:pre-wrap;overflow-wrap:anywhere}\n"
    ".tv-uses li>a{display:inline-block;min-width:3.5em;text-align:right;margin-right:.6em}\n"
    ".tv-uses mark{background:none;color:inherit;font-weight:bold;text-decoration:underline}\n"
    ".tv-letters a,.tv-near a{display:inline-block;min-width:1.6em;text-align:center;margin-right:.3em}\n"
    ".tv-parts{columns:22rem;padding-left:1.2rem}\n"
    "@media print{.tv-find,.tv-near,.tv-letters{display:none}.tv-target{outline:1px solid}}\n";

// The outline's list scrolls within 60% of the window's height, so a long one can't push the
// listing far down; on paper the tools and the menu are dropped.
constexpr std::string_view ToolRules =
    ".tv-tools{display:flex;flex-wrap:wrap;gap:.4rem 1.2rem;align-items:baseline;margin:0 0 .8rem}\n"
    ".tv-outline summary{cursor:pointer}\n"
    ".tv-outline-list{max-height:60vh;overflow:auto;margin:.3rem 0;padding:.2rem .8rem;border:1px solid;"
    "border-color:inherit}\n"
    ".tv-outline-list h2{font-size:1rem;margin:.5rem 0 .2rem}\n"
    ".tv-outline-list ul{list-style:none;margin:0;padding-left:1rem}\n"
    ".tv-outline-list i{opacity:.7;font-size:.9em}\n"
    ".tv-menu{position:absolute;z-index:2;display:flex;flex-direction:column;padding:.2rem;border:1px solid;"
    "border-radius:4px;font-family:system-ui,sans-serif;font-size:.9rem;background:inherit}\n"
    ".tv-menu>*{font:inherit;text-align:left;padding:.3rem .6rem;border:0;background:none;color:inherit;cursor:pointer}\n"
    "@media print{.tv-tools,.tv-menu{display:none}}\n";

}  // namespace

std::string SiteScript()
{
    // Grows into an array of pairs, [["name","t"],["name","r"]], with a comma before each row but
    // the first. Names go in unescaped, so none may hold a quote or a backslash.
    std::string kinds = "[";
    for (int k = 0; k < KindCount; ++k) {
        const auto kind = static_cast<DeclarationKind>(k);
        kinds += k == 0 ? "[\"" : ",[\"";
        kinds += KindName(kind);
        kinds += "\",\"";
        kinds += OutlineGroup(kind);
        kinds += "\"]";
    }
    kinds += ']';
    std::string script(Script);
    // The marker takes in the empty array after the comment, so the table replaces it rather than
    // standing beside it. Script must contain this exact text: if find fails, replace throws
    // std::out_of_range.
    const std::string_view marker = "/*KINDS*/[]";
    script.replace(script.find(marker), marker.size(), kinds);
    return script;
}

std::string_view SymbolPageRules()
{
    return SymbolRules;
}

std::string_view ListingToolRules()
{
    return ToolRules;
}

char OutlineLetter(DeclarationKind kind)
{
    // Kind 0 gives 'a', kind 3 gives 'd', the letter's distance from 'a' being the kind's row in
    // the script's table. Past 26 kinds the result is no longer a letter.
    return static_cast<char>('a' + static_cast<int>(kind));
}

}  // namespace site
