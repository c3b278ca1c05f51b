// What the HTML5 pages carry for a site and for listings that share a page:
// links and anchors on tokens, a prefix for every id, the site page's frame,
// fragments' rules of their own, and a dark scheme's look where the light
// one would merge runs.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "converter/tessivohtml.h"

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
             "</pre>\n</main>\n<p>end</p>\n</body>",
             ".tv-g a{color:inherit;text-decoration:none}",
         })
        EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page;
    // Without Site the same page has none of it.
    options.Site = false;
    const std::string plain = Convert(c, "x", options);
    for (const char* part : {"lang=", "viewport", "<header>", "<main>", "aria-label", ".tv-g a"})
        EXPECT_EQ(plain.find(part), std::string::npos) << part;
}

// A site's pages are all numbered, so its lines and links go without a
// class, and values that need no quotes go without; the marks of a
// targeted line or declaration and the room kept above it come from the
// rules of each scheme and of paper.
TEST(SitePage, LinesAndLinksCarryNoClass)
{
    TTessivoHTML c;
    TOutputOptions options = Css(true);
    options.Site = true;
    options.HighlightLines = {{2, 2}};
    const std::string page = Convert(c, "a\nbegin x", options, {{0, 1, "", "A"}, {8, 1, "b.html#X", ""}});
    EXPECT_EQ(Listing(page), "<span id=L1><a id=A>a</a>\n</span><span id=L2 class=tv-h>"
                             "<span class=tv-k>begin </span><a href=b.html#X>x</a></span>");
    for (const char* rule : {
             ".tv-g>span{display:block}",
             ".tv-g>span:target,.tv-g>span:has(>a:target){background:#d0d0d0}",
             ".tv-g>span::before{counter-increment:tv-line;",
             ".tv-g>span,.tv-g a[id]{scroll-margin-top:4.5em;scroll-margin-top:4lh}",
             ".tv-g a:target{outline:1px solid;outline-offset:1px}",
             "@media print{.tv-g>span:target,.tv-g>span:has(>a:target){outline:1px solid;",
         })
        EXPECT_NE(page.find(rule), std::string::npos) << rule << "\n" << page;
    // The gutter's clicks are the site's shared script's.
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    // A value a bare attribute cannot hold keeps its quotes, escaped.
    const std::string quoted = Listing(Convert(c, "x y", options, {{0, 1, "a b.html?x=1&y", "I"}, {2, 1, "c\".html", ""}}));
    EXPECT_EQ(quoted, "<span id=L1><a href=\"a b.html?x=1&amp;y\" id=I>x</a> <a href=\"c&quot;.html\">y</a></span>");
    options.Format = TOutputFormat::Inline;
    const std::string inlinePage = Convert(c, "a", options);
    EXPECT_NE(inlinePage.find(".tv-g>span:target,.tv-g>span:has(>a:target){background:#d0d0d0}"), std::string::npos)
        << inlinePage;
}

// The rules in a fragment's <style>, one per line.
std::vector<std::string> FragmentRules(const std::string& fragment)
{
    std::vector<std::string> rules;
    const std::size_t open = fragment.find("<style>\n");
    if (open == std::string::npos)
        return rules;
    const std::size_t close = fragment.find("</style>");
    std::size_t line = open + 8;
    while (line < close) {
        const std::size_t end = fragment.find('\n', line);
        rules.push_back(fragment.substr(line, end - line));
        line = end + 1;
    }
    return rules;
}

// Two fragments of two schemes on one page: the rules of each apply within
// its own listing only, the marked target line and the line numbers' rules
// included, in both HTML5 formats.
TEST(Fragments, OfTwoSchemesKeepEachItsOwnRules)
{
    TTessivoHTML light;
    TTessivoHTML dark;
    TElementTable table = dark.Elements();
    table[ekWhitespace].Color = 0x000000;
    table[ekIdentifier].Color = 0xFFFFFF;
    table[ekReservedWord].Color = 0x00FFFF;
    dark.SetElements(table);
    struct Row {
        const char* what;
        TOutputFormat format;
        bool lines;
        std::vector<std::pair<int, int>> marked;
    };
    const Row rows[] = {
        {"css", TOutputFormat::Css, false, {}},
        {"css, numbered and marked lines", TOutputFormat::Css, true, {{1, 1}}},
        {"inline, numbered lines", TOutputFormat::Inline, true, {}},
        {"inline, marked lines", TOutputFormat::Inline, false, {{1, 1}}},
    };
    const std::regex scope("<pre class=\"(?:tv )?(tv-s[0-9a-f]{8})[ \"]");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TOutputOptions options = Css(row.lines);
        options.Format = row.format;
        options.HighlightLines = row.marked;
        options.Fragment = true;
        const std::string first = Convert(light, "begin x", options);
        const std::string second = Convert(dark, "begin x", options);
        std::smatch a, b;
        ASSERT_TRUE(std::regex_search(first, a, scope)) << first;
        ASSERT_TRUE(std::regex_search(second, b, scope)) << second;
        EXPECT_NE(a[1].str(), b[1].str());
        for (const auto& [page, name] : {std::pair{first, a[1].str()}, std::pair{second, b[1].str()}}) {
            const std::vector<std::string> rules = FragmentRules(page);
            EXPECT_FALSE(rules.empty()) << page;
            for (const std::string& rule : rules) {
                EXPECT_TRUE(rule.starts_with("pre.tv." + name + "{") || rule.starts_with("." + name + " ") ||
                            rule.starts_with("." + name + ".tv-g"))
                    << rule;
                // Each selector of a rule, not only its first.
                EXPECT_EQ(rule.find(",."), std::string::npos) << rule;
            }
            if (row.lines || !row.marked.empty()) {
                EXPECT_NE(page.find("." + name + " .tv-l:target{background:"), std::string::npos) << page;
            }
        }
        // The same scheme gets the same scope, so its fragments can share rules.
        EXPECT_NE(Convert(light, "x", options).find(a[1].str()), std::string::npos);
    }
    // An inline fragment without lines needs no rules, and keeps no class.
    TOutputOptions plain = Css();
    plain.Format = TOutputFormat::Inline;
    plain.Fragment = true;
    EXPECT_EQ(Convert(light, "x", plain), "<pre style=\"color:#000000;background:#ffffff\">x</pre>");
}

// A css fragment's colours and background hold against a host page's pre
// rules, which an id can weigh more than any class of the fragment.
TEST(Fragments, ListingColoursOutweighAHostPagesRules)
{
    TTessivoHTML c;
    TOutputOptions options = Css();
    options.Fragment = true;
    options.DarkScheme = c.Elements();
    (*options.DarkScheme)[ekWhitespace].Color = 0x202020;
    const std::string fragment = Convert(c, "x", options);
    const std::vector<std::string> boxes = [&] {
        std::vector<std::string> found;
        for (const std::string& rule : FragmentRules(fragment))
            if (rule.starts_with("pre.tv."))
                found.push_back(rule.substr(rule.find('{')));
        return found;
    }();
    EXPECT_EQ(boxes, (std::vector<std::string>{"{color:#000000 !important;background:#ffffff !important}",
                                               "{color:#000000 !important;background:#202020 !important}"}))
        << fragment;
    // Whole pages keep their plain rules.
    options.Fragment = false;
    EXPECT_NE(Convert(c, "x", options).find("pre.tv,.tv-p{color:#000000;background:#ffffff}"), std::string::npos);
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
