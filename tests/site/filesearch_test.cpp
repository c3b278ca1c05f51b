// Finding the unit a uses clause names and the file an include directive
// names: the using file's folder first, then the search folders in their
// order, then the nearest file of that name in the tree.
#include "site/filesearch.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace site;

// The searches answer with a position in this list, so inserting a path shifts the expected
// numbers, and another util or struct.inc can turn a nearest file into a tie.
const std::vector<std::string_view> Paths = {
    "app/main.pas",          // 0
    "app/local.inc",         // 1
    "lib/a/util.pas",        // 2
    "lib/b/util.pas",        // 3
    "lib/b/defs.inc",        // 4
    "win/wininc/struct.inc", // 5
    "wince/wininc/struct.inc",  // 6
    "app/Util.PP",           // 7
    "other/far.pas",         // 8
    "lib/a/defs",            // 9
    "lib/top.pas",           // 10
};

TEST(FileSearch, UnitsComeFromTheOwnFolderThenTheUnitFoldersThenTheNearest)
{
    const FileIndex index(Paths);
    const auto any = [](int) { return true; };
    EXPECT_EQ(UnitFile(index, "util", 0, any), 7) << "the own folder first, any case, .pp too";
    // From lib, both lib/a and lib/b are one step down, so neither util.pas wins.
    EXPECT_EQ(UnitFile(index, "util", 10, any), -1) << "two at the same distance: unknown";
    // From other, app/Util.PP is one folder up and one down; the two under lib are a step further.
    EXPECT_EQ(UnitFile(index, "util", 8, any), 7) << "the nearest";
    EXPECT_EQ(UnitFile(index, "util", 8, any, {"lib/b", "lib/a"}), 3) << "the unit folders in their order";
    EXPECT_EQ(UnitFile(index, "util", 0, any, {"lib/b"}), 7) << "the own folder before the unit folders";
    EXPECT_EQ(UnitFile(index, "far", 0, any, {"lib/a"}), 8) << "then the rest of the tree";
    // lib/b comes first but its file 3 is refused, so the search goes on to lib/a instead of
    // giving up.
    EXPECT_EQ(UnitFile(index, "util", 8, [](int file) { return file != 3; }, {"lib/b", "lib/a"}), 2)
        << "a file turned down is passed over";
}

TEST(FileSearch, IncludesComeFromTheIncludingFolderThenTheIncludeFoldersThenTheNearest)
{
    const FileIndex index(Paths);
    EXPECT_EQ(IncludedFile(index, "local.inc", 0), 1);
    EXPECT_EQ(IncludedFile(index, "local", 0), 1) << ".inc added to a name without one";
    // From app, win/wininc and wince/wininc are each one up and two down.
    EXPECT_EQ(IncludedFile(index, "struct.inc", 0), -1) << "two at the same distance: unknown";
    EXPECT_EQ(IncludedFile(index, "struct.inc", 0, {"win/wininc"}), 5);
    EXPECT_EQ(IncludedFile(index, "defs.inc", 2, {"lib/b"}), 4);
    EXPECT_EQ(IncludedFile(index, "defs", 2, {"lib/b"}), 9) << "the name as written before defs.inc";
    // File 3 is in lib/b, which has no plain defs. Its own defs.inc wins over lib/a/defs, although
    // that one matches the name as written.
    EXPECT_EQ(IncludedFile(index, "defs", 3), 4) << "then with .inc";
    EXPECT_EQ(IncludedFile(index, "../b/defs.inc", 2), 4) << "a relative path from the including folder";
    EXPECT_EQ(IncludedFile(index, "nosuch.inc", 0, {"lib/b"}), -1);
}

}  // namespace
