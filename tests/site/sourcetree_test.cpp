/*
 * Checks how a list of folders and files becomes a plan for a site: which sources are converted to
 * which page, which inputs fail or are skipped and why, and which folders the pages need. The
 * tests build a small tree in a temporary folder, plan it and compare the jobs as lines of text
 * made by Describe. The order of those lines is part of what is checked, as the order of jobs
 * decides which of two colliding inputs wins. Nothing is converted here; a file's content matters
 * only for its size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "site/sourcetree.h"
#include "testfiles.h"

namespace {

using namespace site;

using namespace std::string_literals;
using Kind = SourceJob::Kind;

// One line per job: "C src/a.pas -> a.pas.html", "F name: message", "S name: message".
// Names under dir are shortened to their place in it, spelt with '/' on every system.
std::vector<std::string> Describe(const SourcePlan& plan, const TempDir& dir)
{
    // The empty last part makes the prefix end in a separator, so what remains after cutting it
    // off is a relative place.
    const std::string prefix = (dir.path() / "").string();
    auto shorten = [&](std::string text) {
        // A message can hold several full paths, such as an output and the folder it needs, so the
        // search goes on until none is left.
        for (std::size_t at; (at = text.find(prefix)) != std::string::npos;)
            text.erase(at, prefix.size());
        // Done after the cut, since the prefix is spelt with the system's own separators and would
        // no longer be found.
        std::replace(text.begin(), text.end(), static_cast<char>(fs::path::preferred_separator), '/');
        return text;
    };
    std::vector<std::string> lines;
    for (const SourceJob& job : plan.jobs) {
        switch (job.kind) {
        case Kind::Convert:
            lines.push_back("C " + shorten(job.input) + " -> " + job.page);
            // Holds only for plans made into dir / "out". A test with another output folder has to
            // look at the jobs itself.
            EXPECT_EQ(job.output, dir / ("out/" + job.page));
            break;
        case Kind::Fail:
            lines.push_back("F " + shorten(job.input) + ": " + shorten(job.message));
            break;
        case Kind::Skip:
            lines.push_back("S " + shorten(job.input) + ": " + shorten(job.message));
            break;
        }
    }
    return lines;
}

// A symbolic link at link to target (relative to the link's folder, or absolute);
// false where this system or this user cannot make one.
bool MakeLink(fs::path target, const fs::path& link)
{
#ifdef _WIN32
    // Without privilege only developer mode allows links; wine reports success
    // and makes nothing, hence the look at what was made.
    std::error_code ec;
    // The target is stored in the link as given, so its slashes are turned into the system's own
    // first.
    target.make_preferred();
    DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    // Windows wants to know when a link is to a folder. A relative target counts from the link's
    // own folder, not from the working directory, and is looked up there. A missing target is no
    // folder, so a dangling link is made as a link to a file.
    if (fs::is_directory(target.is_absolute() ? target : link.parent_path() / target, ec))
        flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
    if (!CreateSymbolicLinkW(link.c_str(), target.c_str(), flags))
        return false;
    // The attributes are those of the link itself, not of its target, so a link that was really
    // made shows as a reparse point even when it leads nowhere.
    const DWORD attributes = GetFileAttributesW(link.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
#else
    fs::create_symlink(target, link);
    return true;
#endif
}

// The last extension alone decides, and a name has to stand before it: "x.y.pas" is a source,
// "a.pas.bak" and ".pas" are not.
TEST(IsPascalSourceName, KnowsTheExtensionsInAnyCase)
{
    for (const char* name : {"a.pas", "a.PAS", "b.pp", "c.P", "d.inc", "e.Dpr", "f.dpk", "g.LPR", "x.y.pas"})
        EXPECT_TRUE(IsPascalSourceName(name)) << name;
    for (const char* name : {".pas", "pas", "a.pas~", "a.pas.bak", "a.html", "a.", "a.pa", "a.pasx", ""})
        EXPECT_FALSE(IsPascalSourceName(name)) << name;
}

// The page takes the source's whole name and adds ".html", so a.pas and a.pp in one folder would
// get different pages. An odd name goes into the plan byte for byte, without any URL escaping.
TEST(PlanIntoFolder, MirrorsTheTreeSortedAndCountsSizes)
{
    TempDir dir;
    WriteFile(dir / "src/b.pp", "bb");
    WriteFile(dir / "src/A.PAS", "a");
    WriteFile(dir / "src/sub/deep/x.inc", "xxxx");
    WriteFile(dir / "src/sub/notes.txt", "not a source");
    WriteFile(dir / "src/empty/readme", "");
    WriteFile(dir / "src/.pas", "hidden, no extension");
#ifdef _WIN32
    // Windows names are Unicode, spelt here in UTF-8, and may hold neither '?' nor control characters.
    const std::string odd = "caf\xC3\xA9 %#[;].pas";
    WriteFile(dir.path() / "src" / std::u8string(odd.begin(), odd.end()), "o");
#else
    const std::string odd = "caf\xE9 \x01%#?.pas"s;  // Latin-1 byte, control, URL characters
    WriteFile(dir.path() / "src" / odd, "o");
#endif

    const SourcePlan plan = PlanIntoFolder({dir / "src"}, dir / "out", true);
    EXPECT_EQ(Describe(plan, dir), (std::vector<std::string>{
                                       "C src/A.PAS -> A.PAS.html",
                                       "C src/b.pp -> b.pp.html",
                                       "C src/" + odd + " -> " + odd + ".html",
                                       "C src/sub/deep/x.inc -> sub/deep/x.inc.html",
                                   }));
    // The sizes are those of the sources in bytes, in the order listed above: "bb" for b.pp, "o"
    // for the odd name, "xxxx" for x.inc. They belong to the input, as no page exists yet.
    EXPECT_EQ(plan.jobs[1].size, 2u);
    EXPECT_EQ(plan.jobs[2].size, 1u);
    EXPECT_EQ(plan.jobs[3].size, 4u);
    EXPECT_TRUE(plan.writeIndex);
    EXPECT_EQ(plan.indexFile, dir / "out/index.html");
    EXPECT_EQ(plan.indexTitle, "Index of " + (dir / "src"));
    // An outer folder comes before the one inside it, so they can be made in this order.
    EXPECT_EQ(plan.folders, (std::vector<std::string>{dir / "out/sub", dir / "out/sub/deep"}))
        << "no page folder for a folder without sources";
}

TEST(PlanIntoFolder, FollowsLinksOnlyToFilesInsideTheTree)
{
    TempDir dir;
    WriteFile(dir / "src/real.pas", "r");
    WriteFile(dir / "src/lib/unit.pp", "u");
    WriteFile(dir / "outside/secret.pas", "s");
    WriteFile(dir / "src2/x.pas", "inside only by the spelling's prefix");
    // Relative targets count from the link's folder, which is why ".." means two things here: from
    // src/loop it is the folder above the tree, from src/lib/up it is src itself. "src2" begins
    // like "src", so comparing the paths as plain text would wrongly take it as inside.
    const std::pair<fs::path, const char*> links[] = {
        {"real.pas", "src/alias.pas"}, {"../outside/secret.pas", "src/leak.pas"},
        {dir / "src2/x.pas", "src/prefix.pas"},
        {"missing.pas", "src/dangling.pas"}, {"lib", "src/libcopy"},
        {"..", "src/loop"}, {dir / "outside", "src/elsewhere"},
        {"real.pas", "src/notes.txt"},
        // Loops: to the folder the link is in, or one above it.
        {".", "src/self"}, {"..", "src/lib/up"}, {".", "src/lib/here"},
    };
    for (const auto& [target, link] : links)
        if (!MakeLink(target, dir / link))
            GTEST_SKIP() << "this system or user cannot make symbolic links";

    const SourcePlan plan = PlanIntoFolder({dir / "src"}, dir / "out", true);
    // Two links appear in no line. libcopy leads to a folder inside the tree, whose sources are
    // already listed under lib, and notes.txt has no source's extension, whatever it leads to.
    EXPECT_EQ(Describe(plan, dir), (std::vector<std::string>{
                                       "C src/alias.pas -> alias.pas.html",
                                       "S src/dangling.pas: Skipped: the link leads nowhere",
                                       "S src/elsewhere: Skipped: the link leads out of \"src\"",
                                       "S src/leak.pas: Skipped: the link leads out of \"src\"",
                                       "S src/lib/here: Skipped: the link loops back to \"src/lib\"",
                                       "C src/lib/unit.pp -> lib/unit.pp.html",
                                       "S src/lib/up: Skipped: the link loops back to \"src\"",
                                       "S src/loop: Skipped: the link leads out of \"src\"",
                                       "S src/prefix.pas: Skipped: the link leads out of \"src\"",
                                       "C src/real.pas -> real.pas.html",
                                       "S src/self: Skipped: the link loops back to \"src\"",
                                   }));
#ifdef _WIN32
    // std::filesystem here sees no links: removing the folder would follow them.
    std::error_code ec;
    for (const auto& link : links)
        fs::remove(dir / link.second, ec);
#endif
}

// A page can clash in two ways: with another page of the same name, or by being a file where
// another page needs a folder. The later input becomes a Fail job with a reason; it is not dropped
// silently.
TEST(PlanIntoFolder, ReportsCollidingNamesAndKeepsTheFirst)
{
    TempDir dir;
    WriteFile(dir / "src/a.pas", "tree");
    WriteFile(dir / "src/index.html/page.pas", "under a folder named like the index");
    WriteFile(dir / "src/x.pas", "file");
    WriteFile(dir / "src/x.pas.html/y.pas", "needs x.pas.html as a folder");
    WriteFile(dir / "a.pas", "loose file, same page as src/a.pas");
    WriteFile(dir / "index", "loose file whose page would be the index");
    WriteFile(dir / "src/y.pas.html/z.pas", "makes y.pas.html a folder of pages");
    WriteFile(dir / "y.pas", "loose file whose page is that folder");

    // The order of the inputs matters: src is planned first, so its pages hold their names against
    // the loose files. With a folder among the inputs an index is written, and its name is taken
    // before any page, so "index" with ".html" added fails as well.
    const SourcePlan plan =
        PlanIntoFolder({dir / "src", dir / "a.pas", dir / "index", "dir/", dir / "y.pas"}, dir / "out", true);
    EXPECT_EQ(Describe(plan, dir),
              (std::vector<std::string>{
                  "C src/a.pas -> a.pas.html",
                  "F src/index.html/page.pas: Output \"out/index.html/page.pas.html\" needs the folder "
                  "\"out/index.html\", which is already taken by the index page",
                  "C src/x.pas -> x.pas.html",
                  "F src/x.pas.html/y.pas: Output \"out/x.pas.html/y.pas.html\" needs the folder "
                  "\"out/x.pas.html\", which is already taken by an earlier input",
                  "C src/y.pas.html/z.pas -> y.pas.html/z.pas.html",
                  "F a.pas: Output \"out/a.pas.html\" is already taken by an earlier input",
                  "F index: Output \"out/index.html\" is already taken by the index page",
                  "F dir/: Not a file name",
                  "F y.pas: Output \"out/y.pas.html\" is already a folder of pages of an earlier input",
              }));
}

TEST(PlanIntoFolder, FilesAloneWriteNoIndexAndMayUseItsName)
{
    TempDir dir;
    WriteFile(dir / "index", "x");
    // No folder is given, so no index is planned and index.html is free for the file called
    // "index". The missing file still gets a Convert job, as planning doesn't open it.
    const SourcePlan plan = PlanIntoFolder({dir / "index", dir / "missing.pas"}, dir / "out", true);
    EXPECT_FALSE(plan.writeIndex);
    EXPECT_EQ(Describe(plan, dir), (std::vector<std::string>{"C index -> index.html",
                                                             "C missing.pas -> missing.pas.html"}))
        << "a missing file fails when it is opened";
}

TEST(PlanIntoFolder, LeavesOutTheOutputFolderInsideTheTree)
{
    TempDir dir;
    WriteFile(dir / "src/a.pas", "a");
    WriteFile(dir / "src/out/old.pas", "an earlier run's folder, here holding a source");
    // Taken as a source, old.pas would get a page at src/out/out/old.pas.html, and each run could
    // feed on the one before. The jobs are read directly because Describe expects the output in
    // dir / "out".
    const SourcePlan plan = PlanIntoFolder({dir / "src"}, dir / "src/out", true);
    ASSERT_EQ(plan.jobs.size(), 1u);
    EXPECT_EQ(plan.jobs[0].input, dir / "src/a.pas");
}

TEST(PlanIntoFolder, HandsEachFolderOfPagesToASinkBeforeItsFirstPage)
{
    TempDir dir;
    WriteFile(dir / "src/a/b/deep.pas", "d");
    WriteFile(dir / "src/a/top.pas", "t");
    WriteFile(dir / "src/a/z/readme.txt", "no source");
    WriteFile(dir / "src/c.pas", "c");
    // Folders and pages go into one list, so that their order relative to each other can be
    // checked: a page can only be written once its folder has been announced.
    struct Recorder final : PlanSink {
        void Folder(std::string folder) override { events.push_back("folder " + folder); }
        void Job(SourceJob job) override { events.push_back("page " + job.output); }
        std::vector<std::string> events;
    } recorder;

    const SourcePlan rest = PlanIntoFolder({dir / "src"}, dir / "out", false, recorder);
    // "out/a" comes once, before the deeper folder, though two branches of pages need it.
    // "out/a/z" never comes, as it holds no source.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{
                                   "folder " + (dir / "out/a"),
                                   "folder " + (dir / "out/a/b"),
                                   "page " + (dir / "out/a/b/deep.pas.html"),
                                   "page " + (dir / "out/a/top.pas.html"),
                                   "page " + (dir / "out/c.pas.html"),
                               }));
    // What went to the sink is not kept in the returned plan as well; the details of the index
    // still come back in it.
    EXPECT_TRUE(rest.jobs.empty());
    EXPECT_TRUE(rest.folders.empty());
    EXPECT_EQ(rest.indexFile, dir / "out/index.html");
}

}  // namespace
