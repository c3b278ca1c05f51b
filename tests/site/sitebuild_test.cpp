// The addresses between a site's pages, and the tree's name in headings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "site/sitebuild.h"

namespace {

TEST(RelativeAddress, LeadsFromOnePlaceToAnotherThroughTheirCommonFolder)
{
    struct Row {
        const char* from;
        const char* to;
        const char* address;
    };
    const std::vector<Row> rows = {
        {"a.pas.html", "b.pas.html", "b.pas.html"},
        {"a.pas.html", "x/y/b.pas.html", "x/y/b.pas.html"},
        {"x/y/a.pas.html", "b.pas.html", "../../b.pas.html"},
        {"x/y/a.pas.html", "x/z/b.pas.html", "../z/b.pas.html"},
        // A folder whose name starts like another's is no common folder.
        {"ab/a.pas.html", "abc/b.pas.html", "../abc/b.pas.html"},
        {"x/a.pas.html", "symbols.html", "../symbols.html"},
        // Bytes a URL cannot hold as they are, and a name that would read as a scheme.
        {"x/a.pas.html", "x/m y#1.pas.html", "m%20y%231.pas.html"},
        {"a.pas.html", "c:d.pas.html", "c%3Ad.pas.html"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.from) + " -> " + row.to);
        EXPECT_EQ(site::RelativeAddress(row.from, row.to), row.address);
    }
}

TEST(TreeName, IsEachFolderInputsLastPartNeverThePathAsTyped)
{
    EXPECT_EQ(site::TreeName({"../fpc/rtl/"}), "rtl");
    EXPECT_EQ(site::TreeName({"src", "lib//"}), "src, lib");
    EXPECT_FALSE(site::TreeName({"."}).empty());
    EXPECT_NE(site::TreeName({"."}), ".");
}

TEST(ExpandTitle, ReplacesPathAndNameEverywhereAndLeavesOtherBracesAlone)
{
    EXPECT_EQ(site::ExpandTitle("{name} - {path} {name}{}", "src/a.pas", "a.pas"), "a.pas - src/a.pas a.pas{}");
    EXPECT_EQ(site::ExpandTitle("{path", "p", "n"), "{path");
}

// The user's title is theirs, as HTML; the names in it are text of the page.
TEST(ExpandTitle, WritesThePathAndNameAsTextForThePagesCharset)
{
    EXPECT_EQ(site::ExpandTitle("<b>{path}</b>", "x</title><img>/a&b.pas", "a&b.pas"),
              "<b>x&lt;/title&gt;&lt;img&gt;/a&amp;b.pas</b>");
    EXPECT_EQ(site::ExpandTitle("{name} &amp;", "T\xC3\xA4/d\xE9.pas", "d\xE9.pas", TPageCharset::Windows1252),
              "d&#xFFFD;.pas &amp;");
    EXPECT_EQ(site::ExpandTitle("{path}", "T\xC3\xA4/d\xE9.pas", "", TPageCharset::Windows1252),
              "T&#xE4;/d&#xFFFD;.pas");
}

}  // namespace
