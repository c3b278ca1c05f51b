/*
 * Checks the site's index page in two steps: the address written for a page, and the HTML that
 * lists the pages with their sizes. The page tests look for fragments of the markup and not for
 * the whole text, so the layout around them can change freely. Names are bytes from the file
 * system, and the tests follow odd ones into both the links and the visible text.
 */
#include <gtest/gtest.h>

#include <string>

#include "site/siteindex.h"

namespace {

using namespace site;

using namespace std::string_literals;

// Slashes and plain characters stay; other bytes become a percent sign and two upper-case hex
// digits. No charset is applied: é in UTF-8 gives %C3%A9, a lone Latin-1 byte %E9. The colon is
// escaped because "c:" at the start of a link would read as a scheme.
TEST(PageAddress, KeepsEveryByteAndNoNameReadsAsAScheme)
{
    struct Case {
        std::string page;
        const char* expected;
    };
    const Case cases[] = {
        {"a/b.pp.html", "a/b.pp.html"},
        {"A-Z_a~z.0.html", "A-Z_a~z.0.html"},
        {"c:d.pas.html", "c%3Ad.pas.html"},
        {"q?x#y%z&.pas.html", "q%3Fx%23y%25z%26.pas.html"},
        {"sp ace\"<'>.pas.html", "sp%20ace%22%3C%27%3E.pas.html"},
        {"caf\xC3\xA9/\xE9\x01.pas.html", "caf%C3%A9/%E9%01.pas.html"},
        {"back\\slash.pas.html", "back%5Cslash.pas.html"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageAddress(c.page), c.expected) << c.page;
}

TEST(IndexPage, LinksEveryPageWithItsSizesAndTotals)
{
    // The totals are 10 + 1000000 = 1000010 and 25 + 2500123 = 2500148, shown without digit
    // grouping. The link's text is the page's name without ".html".
    const std::string html = IndexPage("Index of src", {{"a.pas.html", 10, 25}, {"sub/b.pp.html", 1'000'000, 2'500'123}});
    EXPECT_TRUE(html.starts_with("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Index of src</title>"))
        << html;
    for (const char* part : {
             "<tr><td><a href=\"a.pas.html\">a.pas</a></td><td class=\"size\">10</td><td class=\"size\">25</td></tr>",
             "<tr><td><a href=\"sub/b.pp.html\">sub/b.pp</a></td><td class=\"size\">1000000</td>"
             "<td class=\"size\">2500123</td></tr>",
             "<tfoot><tr><td>2 files</td><td class=\"size\">1000010</td><td class=\"size\">2500148</td></tr></tfoot>",
         })
        EXPECT_NE(html.find(part), std::string::npos) << part << "\n" << html;
    // The count is worded for none and for one as well: only 1 takes the singular "file".
    EXPECT_NE(IndexPage("t", {}).find("<td>0 files</td>"), std::string::npos);
    EXPECT_NE(IndexPage("t", {{"x.pas.html", 1, 2}}).find("<td>1 file</td>"), std::string::npos);
}

TEST(IndexPage, ShowsOddNamesAsTextWithoutBreakingTheMarkup)
{
    // Each name appears twice, percent-escaped in the address and as HTML text in the link. The
    // encoded surrogate is three bytes, each replaced on its own, so the second name shows five
    // replacement characters in all.
    const std::string html = IndexPage("Index of <&\">", {{"<b>&\"x\".pas.html", 1, 1},
                                                          {"caf\xE9\x01\xC3\xA9\xED\xA0\x80.pas.html", 1, 1}});
    EXPECT_NE(html.find("<title>Index of &lt;&amp;&quot;&gt;</title>"), std::string::npos) << html;
    EXPECT_NE(html.find("<a href=\"%3Cb%3E%26%22x%22.pas.html\">&lt;b&gt;&amp;&quot;x&quot;.pas</a>"),
              std::string::npos)
        << html;
    // A Latin-1 byte, a control character and an encoded surrogate are each
    // shown as the replacement character; the well-formed é stays.
    EXPECT_NE(html.find(">caf\xEF\xBF\xBD\xEF\xBF\xBD\xC3\xA9\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.pas</a>"s),
              std::string::npos)
        << html;
}

}  // namespace
