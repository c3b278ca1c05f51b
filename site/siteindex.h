// DIR/index.html of a folder run: one HTML5 page linking every page written,
// with the sizes of the source and of its page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "converter/tessivohtml.h"

struct IndexEntry {
    std::string page;  // address inside DIR, '/'-separated: "a/b.pp.html"
    std::uint64_t sourceSize = 0;
    std::uint64_t pageSize = 0;
};

namespace site {

// HTML text for a page (by default one declared UTF-8): markup escaped,
// control characters and bytes that are no UTF-8 shown as U+FFFD, as a
// browser could not show them either.
inline void AppendText(std::string& html, std::string_view text, TPageCharset charset = TPageCharset::Utf8)
{
    AppendHtmlText(html, text, charset);
}

// title is shown as text (escaped). File names are bytes: the links keep every
// byte (percent-encoded), the text shows bytes that are no UTF-8 as U+FFFD.
// The names are shown without pageSuffix, the pages' own ending.
std::string IndexPage(std::string_view title, const std::vector<IndexEntry>& entries,
                      std::string_view pageSuffix = ".html");

// "a%20b/c.pp.html" for "a b/c.pp.html": every byte but the unreserved ones
// and '/' percent-encoded, so that no name reads as a scheme, query or fragment.
std::string PageAddress(std::string_view page);
// The same put at the end of address.
void AppendAddress(std::string& address, std::string_view page);

}  // namespace site
