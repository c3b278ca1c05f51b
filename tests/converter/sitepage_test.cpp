// What the HTML5 pages carry for a site and for listings that share a page:
// links and anchors on tokens, a prefix for every id, the site page's frame,
// fragments' rules of their own, and a dark scheme's look where the light
// one would merge runs.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tessivohtml.h"

namespace {

TOutputOptions Css(bool lines = false)
{
    TOutputOptions options;
    options.Format = TOutputFormat::Css;
    options.LineNumbers = lines;
    return options;
}

std::string Convert(TTessivoHTML& c, const std::string& source, const TOutputOptions& options,
                    std::vector<TTokenLink> links = {})
{
    c.SetPlain(source);
    c.SetOutputOptions(options);
    c.SetTokenLinks(std::move(links));
    EXPECT_TRUE(c.Convert());
    return c.HTML();
}

// What lies between the listing's <pre ...> start tag and its </pre>.
std::string Listing(const std::string& html)
{
    const auto start = html.find('>', html.find("<pre"));
    return html.substr(start + 1, html.rfind("</pre>") - start - 1);
}

TEST(TokenLinks, WrapTheirTokenAndKeepItsLook)
{
    TTessivoHTML c;
    struct Row {
        const char* what;
        std::string source;
        std::vector<TTokenLink> links;
        std::string listing;
    };
    const std::vector<Row> rows = {
        {"a link inside a run of one look", "begin x end", {{6, 1, "u.pas.html#X", ""}},
         "<span class=\"tv-k\">begin </span><a class=\"tv-ref\" href=\"u.pas.html#X\">x</a> "
         "<span class=\"tv-k\">end</span>"},
        {"a linked reserved-looking token keeps its span", "begin end", {{0, 5, "", "Start"}},
         "<a class=\"tv-ref\" id=\"Start\"><span class=\"tv-k\">begin</span></a> <span class=\"tv-k\">end</span>"},
        {"an address is escaped", "x", {{0, 1, "a&b\".html", ""}},
         "<a class=\"tv-ref\" href=\"a&amp;b&quot;.html\">x</a>"},
        {"a directive", "{$I a.inc}", {{0, 10, "a.inc.html", ""}},
         "<a class=\"tv-ref\" href=\"a.inc.html\"><span class=\"tv-d\">{$I a.inc}</span></a>"},
        {"a link that is no whole token is left out", "xy z", {{0, 1, "a.html", ""}, {3, 1, "b.html", ""}},
         "xy <a class=\"tv-ref\" href=\"b.html\">z</a>"},
        {"a token over two lines gets no link", "{a\nb} x", {{0, 5, "a.html", ""}, {6, 1, "b.html", ""}},
         "<span class=\"tv-c\">{a\nb} </span><a class=\"tv-ref\" href=\"b.html\">x</a>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Listing(Convert(c, row.source, Css(), row.links)), row.listing);
    }
    // The classic page has no links.
    TOutputOptions classic;
    const std::string plain = Convert(c, "begin x end", classic);
    EXPECT_EQ(Convert(c, "begin x end", classic, {{6, 1, "u.pas.html#X", ""}}), plain);
}

TEST(TokenLinks, LinksOnNumberedLinesStayInsideTheirLine)
{
    TTessivoHTML c;
    const std::string listing = Listing(Convert(c, "a\nbegin x", Css(true), {{8, 1, "#L1", ""}}));
    EXPECT_EQ(listing, "<span id=\"L1\" class=\"tv-l\">a\n</span><span id=\"L2\" class=\"tv-l\"><span class=\"tv-k\">"
                       "begin </span><a class=\"tv-ref\" href=\"#L1\">x</a></span>");
}

TEST(IdPrefix, GoesBeforeEveryIdOfTheListingAndEveryLinkToOne)
{
    TTessivoHTML c;
    TOutputOptions options = Css(true);
    options.IdPrefix = "a-";
    const std::string listing =
        Listing(Convert(c, "x y\nz", options, {{0, 1, "#L2", "X"}, {2, 1, "other.html#L2", ""}}));
    EXPECT_EQ(listing, "<span id=\"a-L1\" class=\"tv-l\"><a class=\"tv-ref\" href=\"#a-L2\" id=\"a-X\">x</a> "
                       "<a class=\"tv-ref\" href=\"other.html#L2\">y</a>\n</span><span id=\"a-L2\" class=\"tv-l\">z</span>");
}

TEST(SitePage, HasALanguageAHeaderAMainPartAndALabelledListing)
{
    TTessivoHTML c;
    c.SetAddBodyStart("<p>start</p>");
    c.SetAddBodyEnd("<p>end</p>");
    c.SetPageHeader("<nav>crumbs</nav><h1>src/a.pas</h1>");
    c.SetListingLabel("Listing of src/<a>.pas");
    TOutputOptions options = Css(true);
    options.Site = true;
    const std::string page = Convert(c, "x", options);
    for (const char* part : {
             "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n",
             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n",
             "<body class=\"tv-p\">\n<p>start</p><header><nav>crumbs</nav><h1>src/a.pas</h1></header>\n<main>\n"
             "<pre class=\"tv tv-g\" aria-label=\"Listing of src/&lt;a&gt;.pas\">",
             "</pre>\n</main>\n",
             "<p>end</p>\n</body>",
             "a.tv-ref{color:inherit;text-decoration:none}",
         })
        EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page;
    // Without Site the same page has none of it.
    options.Site = false;
    const std::string plain = Convert(c, "x", options);
    for (const char* part : {"lang=", "viewport", "<header>", "<main>", "aria-label", "tv-ref"})
        EXPECT_EQ(plain.find(part), std::string::npos) << part;
}

// Two fragments of two schemes on one page: the rules of each apply within
// its own listing only.
TEST(Fragments, OfTwoSchemesKeepEachItsOwnRules)
{
    TTessivoHTML light;
    TTessivoHTML dark;
    TElementTable table = dark.Elements();
    table[ekWhitespace].Color = 0x000000;
    table[ekIdentifier].Color = 0xFFFFFF;
    table[ekReservedWord].Color = 0x00FFFF;
    dark.SetElements(table);
    TOutputOptions options = Css();
    options.Fragment = true;
    const std::string first = Convert(light, "begin x", options);
    const std::string second = Convert(dark, "begin x", options);
    const std::regex scope("class=\"tv (tv-s[0-9a-f]{8})\"");
    std::smatch a, b;
    ASSERT_TRUE(std::regex_search(first, a, scope)) << first;
    ASSERT_TRUE(std::regex_search(second, b, scope)) << second;
    EXPECT_NE(a[1].str(), b[1].str());
    // Every rule of each is within its scope.
    for (const auto& [page, name] : {std::pair{first, a[1].str()}, std::pair{second, b[1].str()}}) {
        const std::string rules = page.substr(page.find("<style>\n") + 8, page.find("</style>") - page.find("<style>") - 8);
        std::size_t line = 0;
        while (line < rules.size()) {
            const std::size_t end = rules.find('\n', line);
            const std::string rule = rules.substr(line, end - line);
            EXPECT_TRUE(rule.starts_with("pre.tv." + name + "{") || rule.starts_with("." + name + " ")) << rule;
            line = end + 1;
        }
    }
    // The same scheme gets the same scope, so its fragments can share rules.
    EXPECT_EQ(Convert(light, "x", options).find(a[1].str()) != std::string::npos, true);
}

// In the light scheme identifiers and symbols look alike; in the dark one
// symbols are cyan: their runs must be apart, each with its dark colour.
TEST(DarkScheme, CutsSpansWhereEitherLookChanges)
{
    TTessivoHTML c;
    TElementTable light = c.Elements();
    light[ekSymbol] = {0x000000, true, 0};
    light[ekIdentifier] = {0x000000, true, 0};
    TElementTable dark = light;
    dark[ekWhitespace].Color = 0x000000;
    dark[ekIdentifier] = {0xFFFFFF, false, 0};
    dark[ekSymbol] = {0xFFFF00, false, 0};
    c.SetElements(light);
    TOutputOptions options = Css();
    options.DarkScheme = dark;
    const std::string page = Convert(c, "x:=y", options);
    const std::string listing = Listing(page);
    // The symbols have a class of their own, with the dark cyan in the dark block.
    EXPECT_NE(listing.find(">:=</span>"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("x:="), std::string::npos) << listing;
    const std::size_t media = page.find("@media screen and (prefers-color-scheme: dark)");
    ASSERT_NE(media, std::string::npos);
    EXPECT_NE(page.find("{color:#00ffff", media), std::string::npos) << page;
}

}  // namespace
