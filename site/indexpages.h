// The pages of a site that are no listing: an index per folder, with a
// filter over every page of the tree on the root's, and the breadcrumbs that
// lead from any page back up. Toolkit-free; names are byte strings.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "siteindex.h"
#include "workpool.h"

namespace site {

// One listing page of the site.
struct PageEntry {
    std::string place;  // its source's place in the site, '/'-separated: "rtl/inc/system.inc"
    std::uint64_t sourceSize = 0;
    std::uint64_t pageSize = 0;
};

// What the site's other pages share with its listings.
struct SiteFrame {
    std::string treeName;  // the root's name in headings: the tree's folder name
    std::string pageSuffix = ".html";  // a listing's name is its source's and this
    // The page texts, verbatim: before </head>, after <body>, before </body>.
    std::string header;
    std::string bodyStart;
    std::string bodyEnd;
    // The look: rules for the page colours and links, light and dark.
    std::string styleRules;
    bool symbols = false;  // the site has a symbols.html beside the root index
    std::string idPrefix;  // before every id of the listings (--id-prefix)
    // The listings link a style sheet of the user's (--stylesheet) for
    // their scheme's rules; otherwise the site's own sheet has them.
    bool ownStyleSheet = false;
    std::string sourceUrl;      // a page's source in a repository: {path} and {line} stand in it
    std::string externalUnits;  // the site of the units not in the tree, ending in "/"
};

// Names in natural order ignoring case: "unit2" before "unit10", "Zeta"
// after "alpha", accented Latin letters beside their plain ones.
bool NaturalLess(std::string_view a, std::string_view b);

// A name's key for sorting many: the byte order of the keys (as unsigned
// bytes, a shorter key first where one begins the other) is NaturalLess's
// order of the names.
std::string NaturalKey(std::string_view name);

// "512 bytes", "12.3 KB", "4.0 MB" (in 1024s).
std::string ReadableSize(std::uint64_t bytes);

// The way from the root down to the page (or folder) at place: each folder
// of the place linking to its index, the first to the site's root, the last
// part plain. From a page in folder "a/b", the root is "../../index.html".
// The crumbs of folders far above the page find their address by script,
// so that the crumbs grow with the page's depth, not with its square.
// charset: the page's, for the names.
std::string Breadcrumbs(std::string_view place, const SiteFrame& frame, bool isFolder,
                        TPageCharset charset = TPageCharset::Utf8);

// The start of a page of the site that is no listing, up to and with the
// page texts' body start: its title, the look of index pages with rules of
// its own and the site's colours, the page texts' header.
void AppendPageStart(std::string& html, std::string_view title, const SiteFrame& frame, std::string_view rules = {});

// Takes each page as it is made, so that a tree's pages are not all held at
// once: its folder's place ("" for the root, "a/b") and its text.
using PageTaker = std::function<void(const std::string& place, std::string html)>;

// An index page per folder that holds pages, the root's included, made on
// the pool's threads: take is called from them, in no order.
void IndexPages(const std::vector<PageEntry>& pages, const SiteFrame& frame, const PageTaker& take, WorkPool& pool);

}  // namespace site
