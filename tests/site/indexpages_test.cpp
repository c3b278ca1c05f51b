// The site's index pages: the order of names, sizes as a reader takes them
// in, the way back up from any page, and what each folder's index lists.
#include "site/indexpages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace site;

std::string Repeat(std::string_view piece, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

TEST(NaturalLess, NumbersByValueLettersIgnoringCase)
{
    // Each list is in order.
    const std::vector<std::vector<std::string>> orders = {
        {"unit2", "unit10", "unit100"},
        {"alpha", "Beta", "zeta", "Zeta2"},
        {"a.pas", "a1.pas", "a02.pas", "a3.pas"},
        {"uber", "\xC3\x9C" "ber", "Ubern", "vorn"},  // Über beside Uber
        {"_a", "a"},
        {"file", "file.pas", "files"},
    };
    for (const auto& order : orders) {
        // Neighbours are compared both ways, so a tie fails as well as a wrong order. Writing i +
        // 1 < size instead of i < size - 1 keeps an empty list from wrapping round to a huge
        // bound.
        for (std::size_t i = 0; i + 1 < order.size(); ++i) {
            EXPECT_TRUE(NaturalLess(order[i], order[i + 1])) << order[i] << " < " << order[i + 1];
            EXPECT_FALSE(NaturalLess(order[i + 1], order[i])) << order[i + 1] << " !< " << order[i];
        }
    }
    // Names that differ only in case or leading zeros still have an order.
    EXPECT_NE(NaturalLess("A", "a"), NaturalLess("a", "A"));
    // Unequal answers mean that exactly one direction is true. A tie would give false twice; which
    // of the two names comes first is left open.
    EXPECT_NE(NaturalLess("a01", "a1"), NaturalLess("a1", "a01"));
    // A sort needs a strict order, in which no name is less than itself.
    EXPECT_FALSE(NaturalLess("same", "same"));
}

// Sorting by keys with a plain < gives the same order as NaturalLess only while both agree on each
// pair, ties included. The names therefore include broken UTF-8, characters that sort next to the
// digits, and two 20-digit numbers that exceed a signed 64-bit integer and differ in the last
// digit alone.
TEST(NaturalKey, KeysSortAsNaturalLess)
{
    // Every pair of these names compares by its keys as NaturalLess compares them.
    const std::vector<std::string> names = {
        "", "a", "A", "b", "_", ".", "~", " ", "a1", "a01", "a001", "a1b", "a10", "a9", "a0", "a00", "a/", "a:",
        "1", "01", "10", "9", "099", "a1.5", "a1.05", "x2y3", "x2y03", "x02y3", "\xC3\x9C" "ber", "uber", "Uber",
        "\xC3\x80", "\xC3\x97", "\xC3", "\xC3z", "\xFF", "\x80", "a\xC3\xA9", "ae", "af", "12345678901234567890",
        "12345678901234567891", "9a", ":a", "/a",
    };
    // The full square of names covers both directions of each pair and each name against itself.
    for (const std::string& x : names)
        for (const std::string& y : names)
            EXPECT_EQ(NaturalLess(x, y), NaturalKey(x) < NaturalKey(y)) << '"' << x << "\" \"" << y << '"';
}

TEST(ReadableSize, BytesThenOneDecimalIn1024s)
{
    // The unit changes exactly at 1024, and one byte is singular. 12600 / 1024 is 12.305, shown as
    // 12.3.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 bytes"}, {1, "1 byte"}, {1023, "1023 bytes"}, {1024, "1.0 KB"}, {12600, "12.3 KB"},
        {5u << 20, "5.0 MB"}, {std::uint64_t{3} << 30, "3.0 GB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(ReadableSize(bytes), text) << bytes;
}

TEST(Breadcrumbs, EachFolderLinksToItsIndexFromWhereThePageIs)
{
    SiteFrame frame;
    frame.treeName = "fcl-base";
    // The page lies two folders deep, so the root is two steps up, src one, and sub is the page's
    // own folder. The last crumb is the page itself and has no link.
    EXPECT_EQ(Breadcrumbs("src/sub/x.pas", frame, false),
              "<nav class=\"tv-crumbs\" aria-label=\"Breadcrumbs\"><ol>"
              "<li><a href=\"../../index.html\">fcl-base</a></li><li><a href=\"../index.html\">src</a></li>"
              "<li><a href=\"index.html\">sub</a></li><li aria-current=\"page\">x.pas</li></ol></nav>");
    // With true the place is a folder, whose page is the index.html inside it. The climb to the
    // root is thus two steps again, as for a file in that folder.
    EXPECT_EQ(Breadcrumbs("src/sub", frame, true),
              "<nav class=\"tv-crumbs\" aria-label=\"Breadcrumbs\"><ol>"
              "<li><a href=\"../../index.html\">fcl-base</a></li><li><a href=\"../index.html\">src</a></li>"
              "<li aria-current=\"page\">sub</li></ol></nav>");
    EXPECT_EQ(Breadcrumbs("", frame, true),
              "<nav class=\"tv-crumbs\" aria-label=\"Breadcrumbs\"><ol><li aria-current=\"page\">fcl-base</li></ol>"
              "</nav>");
    frame.treeName = "<&>";
    // The tree's name is plain text and must be escaped before it goes into the HTML.
    EXPECT_NE(Breadcrumbs("a.pas", frame, false).find("&lt;&amp;&gt;"), std::string::npos);
}

// A crumb's address climbs a folder at a time; far up, the count stands in
// for it and a script makes the address, so that a deep page's crumbs take
// bytes in proportion to its depth, not to its square.
TEST(Breadcrumbs, OfADeepPageGrowWithItsDepth)
{
    SiteFrame frame;
    frame.treeName = "t";
    const auto place = [](std::size_t depth) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i)
            text += "d/";
        return text + "x.pas";
    };
    // Under 20 folders the root is 20 steps up, the first folder 19 and the innermost 0. Climbs up
    // to 16 are written out; 17 to 19 carry only their count. The root is the exception and keeps
    // its full address.
    const std::string crumbs = Breadcrumbs(place(20), frame, false);
    const auto up = [](std::size_t n) { return "<li><a href=\"" + Repeat("../", n) + "index.html\">"; };
    EXPECT_NE(crumbs.find(up(20) + "t</a></li>"), std::string::npos) << "the root, however far";
    EXPECT_NE(crumbs.find(up(16) + "d</a></li>"), std::string::npos);
    EXPECT_EQ(crumbs.find(up(17)), std::string::npos);
    for (int n = 17; n <= 19; ++n)
        EXPECT_NE(crumbs.find("<li><a data-up=\"" + std::to_string(n) + "\">d</a></li>"), std::string::npos) << n;
    EXPECT_NE(crumbs.find("<script>"), std::string::npos);
    EXPECT_EQ(Breadcrumbs(place(15), frame, false).find("<script>"), std::string::npos) << "none needed";
    // At depth 4000 the limit is 161000 bytes. Writing out each climb at three bytes a step would
    // take about 3 * 4000 * 4000 / 2, or 24 million.
    for (const std::size_t depth : {100u, 1000u, 4000u})
        EXPECT_LT(Breadcrumbs(place(depth), frame, false).size(), 1000 + 40 * depth) << depth;
}

TEST(IndexPages, EveryFolderListsItsFoldersThenItsFilesWithTotals)
{
    // The pages are given in no useful order, so the order in the indexes has to come from
    // IndexPages itself. The two numbers are the sizes shown side by side in a row.
    const std::vector<PageEntry> pages = {
        {"src/unit10.pas", 2048, 4096}, {"src/unit2.pas", 100, 300}, {"src/Zeta/z.pas", 5, 9},
        {"src/alpha/a.pas", 5, 9},      {"top.pas", 1, 2},
    };
    SiteFrame frame;
    frame.treeName = "tree";
    frame.bodyStart = "<p>BODY START</p>";
    frame.header = "<meta name=\"x\" content=\"HEADER\">";
    frame.bodyEnd = "<p>BODY END</p>";
    std::map<std::string, std::string> byPlace;
    WorkPool pool(3);
    std::mutex mutex;
    IndexPages(
        pages, frame,
        [&](const std::string& place, std::string html) {
            // The pool has three threads and they share this map, so storing a page takes the
            // lock.
            const std::lock_guard lock(mutex);
            byPlace[place] = std::move(html);
        },
        pool);
    // One index for each folder that holds pages at any depth, with the root under the empty
    // place. This is asserted before the lookups below, because operator[] would quietly add an
    // empty page for a missing place.
    ASSERT_EQ(byPlace.size(), 4u);
    for (const char* place : {"", "src", "src/Zeta", "src/alpha"})
        ASSERT_TRUE(byPlace.contains(place)) << place;

    const std::string& src = byPlace["src"];
    // Folders first, in natural order ignoring case, then files.
    const std::vector<std::string> order = {"alpha/index.html", "Zeta/index.html", "unit2.pas.html",
                                            "unit10.pas.html"};
    std::size_t at = 0;
    for (const std::string& link : order) {
        // Each search starts where the previous link was found, so a link that stands too early is
        // not found and the order is tested too.
        const std::size_t found = src.find("href=\"" + link + "\"", at);
        ASSERT_NE(found, std::string::npos) << link;
        at = found;
    }
    EXPECT_NE(src.find("<td class=\"size\">2.0 KB</td><td class=\"size\">4.0 KB</td>"), std::string::npos);
    // Here are unit10.pas and unit2.pas; the total adds the one file in each subfolder. top.pas
    // lies above src and does not count.
    EXPECT_NE(src.find("2 folders, 2 files here, 4 files in all"), std::string::npos) << src;
    EXPECT_NE(src.find("<title>tree/src</title>"), std::string::npos);
    EXPECT_NE(src.find("<li><a href=\"../index.html\">tree</a></li><li aria-current=\"page\">src</li>"),
              std::string::npos);
    EXPECT_NE(src.find("<html lang=\"en\">"), std::string::npos);
    EXPECT_NE(src.find("<meta name=\"viewport\""), std::string::npos);
    for (const char* text : {"BODY START", "HEADER", "BODY END"})
        EXPECT_NE(src.find(text), std::string::npos) << text;
    EXPECT_EQ(src.find("tv-filter"), std::string::npos) << "only the root has the filter";

    // The root: its own files and folders, and a list of every page below.
    const std::string& root = byPlace[""];
    EXPECT_NE(root.find("id=\"tv-filter\""), std::string::npos);
    // Every page below, in natural order of the places, not in the walk's.
    std::size_t last = 0;
    // Files and folders mix here: unit2.pas stands between alpha and Zeta, whereas the index of
    // src puts both folders before its files.
    for (const char* place : {"src/alpha/a.pas", "src/unit2.pas", "src/unit10.pas", "src/Zeta/z.pas", "top.pas"}) {
        const std::size_t at = root.find("<li><a href=\"" + std::string(place) + ".html\">" + place + "</a></li>");
        ASSERT_NE(at, std::string::npos) << place;
        EXPECT_GT(at, last) << place;
        last = at;
    }
    EXPECT_NE(root.find("1 folder, 1 file here, 5 files in all"), std::string::npos);
}

}  // namespace
