/*
 * Runs the upkeep of a site's output folder over successive runs: which files are written again,
 * which are left alone and which are removed. The first test works on page digests alone; the
 * others drive SiteFiles in a temporary folder, in the order a run uses it: open, save or keep
 * files, RemoveStale, SaveRecord. Opening again starts the next run from the record the one before
 * left behind. Stamps taken before and after tell a file that was left alone from one rewritten
 * with the same text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "site/sitefiles.h"
#include "testfiles.h"

namespace site {
namespace {

// Everything that decides a page changes its digest: a page whose digest
// stays is left as it is, so anything left out would leave a stale page.
TEST(PageDigest, EveryInputOfThePageCounts)
{
    // The starting point the rows below depart from. Its values matter: line numbers and site mode
    // start on so that the rows turning them off are changes, and the link covers offset 0, length
    // 4, which is the word "unit".
    const auto base = [](TTessivoHTML& c) {
        c.SetPlain("unit A;\nend.\n");
        TOutputOptions options;
        options.Format = TOutputFormat::Css;
        options.Site = true;
        options.LineNumbers = true;
        c.SetOutputOptions(options);
        c.SetTokenLinks({{0, 4, "b.pas.html", ""}});
    };
    // Makes a change of one option: it reads the converter's options, edits them and sets them
    // back, so the rest of the base stays as it was. The inner lambda holds its own copy of the
    // change, as the reference given here is gone by the time the row is run.
    const auto options = [](const std::function<void(TOutputOptions&)>& change) {
        return [change](TTessivoHTML& c) {
            TOutputOptions o = c.OutputOptions();
            change(o);
            c.SetOutputOptions(o);
        };
    };
    // Each row departs from the base in one input, so a failure names the input the digest missed.
    // A new setting that shows in a page needs a row here. The row "a link's place" moves the link
    // from "unit" to the "A" at offset 5; the target stays the same.
    const std::vector<std::pair<const char*, std::function<void(TTessivoHTML&)>>> changes = {
        {"the source", [](TTessivoHTML& c) { c.SetPlain("unit B;\nend.\n"); }},
        {"a colour", [](TTessivoHTML& c) { c.SetElementColor(ekComment, 0x123456); }},
        {"a use-default flag", [](TTessivoHTML& c) { c.SetUseDefaultColor(ekString, true); }},
        {"a style", [](TTessivoHTML& c) { c.SetElementStyle(ekNumber, esItalic); }},
        {"the title", [](TTessivoHTML& c) { c.SetTitle("t"); }},
        {"the header", [](TTessivoHTML& c) { c.SetAddHeader("h"); }},
        {"the body start", [](TTessivoHTML& c) { c.SetAddBodyStart("s"); }},
        {"the body end", [](TTessivoHTML& c) { c.SetAddBodyEnd("e"); }},
        {"the page header", [](TTessivoHTML& c) { c.SetPageHeader("<h1>x</h1>"); }},
        {"the label", [](TTessivoHTML& c) { c.SetListingLabel("Source of x"); }},
        {"a link's target", [](TTessivoHTML& c) { c.SetTokenLinks({{0, 4, "c.pas.html", ""}}); }},
        {"a link's place", [](TTessivoHTML& c) { c.SetTokenLinks({{5, 1, "b.pas.html", ""}}); }},
        {"a link's id", [](TTessivoHTML& c) { c.SetTokenLinks({{0, 4, "b.pas.html", "A"}}); }},
        {"no links", [](TTessivoHTML& c) { c.SetTokenLinks({}); }},
        {"the format", options([](TOutputOptions& o) { o.Format = TOutputFormat::Inline; })},
        {"the reading", options([](TOutputOptions& o) { o.Reading = TReading::Classic; })},
        {"a fragment", options([](TOutputOptions& o) { o.Fragment = true; })},
        {"line numbers", options([](TOutputOptions& o) { o.LineNumbers = false; })},
        {"marked lines", options([](TOutputOptions& o) { o.HighlightLines = {{1, 2}}; })},
        {"the style sheet", options([](TOutputOptions& o) { o.StylesheetHref = "x.css"; })},
        {"a dark scheme", options([](TOutputOptions& o) { o.DarkScheme = TElementTable{}; })},
        {"the id prefix", options([](TOutputOptions& o) { o.IdPrefix = "p-"; })},
        {"the font", options([](TOutputOptions& o) { o.Font = "12px"; })},
        {"no site", options([](TOutputOptions& o) { o.Site = false; })},
        {"inactive code marked", options([](TOutputOptions& o) { o.MarkInactive = true; })},
        {"inactive code", [](TTessivoHTML& c) { c.SetInactiveCode({{0, 4}}); }},
    };
    // Two converters set up alike must agree first. Without that, a digest that differed on each
    // call would pass all the rows below.
    TTessivoHTML reference;
    base(reference);
    const DigestValue expected = PageDigest(reference);
    TTessivoHTML same;
    base(same);
    EXPECT_EQ(PageDigest(same), expected);
    // A fresh converter for each row, or the changes would pile up and an early one would hide a
    // later one that doesn't count.
    for (const auto& [what, change] : changes) {
        TTessivoHTML converter;
        base(converter);
        change(converter);
        EXPECT_NE(PageDigest(converter), expected) << what;
    }
}

// Googletest makes a new fixture for each test, so each starts with an empty folder and an empty
// report.
class SiteFilesTest : public ::testing::Test {
protected:
    std::string Prefix() const { return dir / ""; }
    // Opens the folder as a new run would. The text in options stands for the site's settings: the
    // same text carries on from the last record, another text is a run with other settings.
    SiteFiles Open(bool fullBuild = false, const std::string& options = "o") const
    {
        return SiteFiles(Prefix(), Digest().Add(options).Value(), fullBuild);
    }
    std::optional<fileio::FileStamp> Stamp(const std::string& place) const { return fileio::StampOf(dir / place); }
    // A run that saves each file and keeps the record.
    void Run(const std::vector<std::pair<std::string, std::string>>& saves, SiteFiles&& files)
    {
        // The folder of a place such as "sub/index.html" is made before its file is saved. Save's
        // answer is dropped here, as it only tells whether the file had to be written.
        for (const auto& [place, text] : saves) {
            fs::create_directories((dir.path() / place).parent_path());
            files.Save(place, text);
        }
        // Removal comes after the last Save, because what this run has neither saved nor kept by
        // then counts as stale. The record comes last, so that it describes the folder as the run
        // leaves it.
        std::vector<std::string> changed;
        EXPECT_TRUE(files.RemoveStale(report, changed));
        files.SaveRecord();
    }

    // Collects what a run reports as "name: reason", so that a test can check that nothing was
    // reported.
    struct Report final : RunReport {
        std::vector<std::string> lines;
        void Line(std::string_view name, std::string_view reason) override
        {
            lines.push_back(std::string(name) + ": " + std::string(reason));
        }
        void Usage(std::string_view) override {}
    } report;
    TempDir dir;
};

// The second run saves one file with its old text and one with a new text. Save answers false for
// the first and leaves its stamp alone, and Written lists just the other, by its full path.
TEST_F(SiteFilesTest, AFileThatStaysTheSameIsLeftAlone)
{
    Run({{"index.html", "one"}, {"sub/index.html", "two"}}, Open());
    const auto before = Stamp("sub/index.html");
    SiteFiles files = Open();
    EXPECT_TRUE(files.Incremental());
    EXPECT_FALSE(files.Save("sub/index.html", std::string("two")));
    EXPECT_TRUE(files.Save("index.html", std::string("three")));
    EXPECT_EQ(files.Written(), std::vector<std::string>{dir / "index.html"});
    EXPECT_EQ(Stamp("sub/index.html"), before);
    EXPECT_EQ(ReadFile(dir / "index.html"), "three");
}

// Unchanged gives the size of the recorded page when the inputs, the options and the file on disk
// all still match, and nothing otherwise. Each check after the first breaks one of these
// conditions.
TEST_F(SiteFilesTest, AListingIsMadeAgainWhenItsInputsOrItsFileChanged)
{
    const DigestValue inputs = Digest().Add("inputs").Value();
    {
        // The block is a whole run: the page is committed before the record is saved, so the runs
        // opened below find it there.
        SiteFiles files = Open();
        SiteFiles::Page page(files, "a.pas.html", inputs);
        page.Write("<html>a</html>");
        page.Commit();
        files.SaveRecord();
    }
    // The size is that of "<html>a</html>": 6 + 1 + 7 = 14 bytes.
    EXPECT_EQ(Open().Unchanged("a.pas.html", inputs), 14u);
    EXPECT_FALSE(Open().Unchanged("a.pas.html", Digest().Add("other").Value()));
    EXPECT_FALSE(Open().Unchanged("b.pas.html", inputs));
    EXPECT_FALSE(Open(true).Unchanged("a.pas.html", inputs)) << "--rebuild";
    EXPECT_FALSE(Open(false, "other options").Unchanged("a.pas.html", inputs));

    // Edited by hand after the run, even to the same size: made again.
    WriteFile(dir.path() / "a.pas.html", "<html>b</html>");
    EXPECT_FALSE(Open().Unchanged("a.pas.html", inputs));
}

TEST_F(SiteFilesTest, ADamagedRecordMeansAFullBuildThatRemovesNothing)
{
    Run({{"index.html", "one"}, {"old.pas.html", "old"}}, Open());
    std::string record = ReadFile(dir / std::string(RecordName));
    // Flips one bit in the middle, so the record keeps its length and only its content is wrong.
    record[record.size() / 2] ^= 1;
    WriteFile(dir.path() / std::string(RecordName), record);
    SiteFiles files = Open();
    EXPECT_FALSE(files.Incremental());
    // The text is the same as on disk, yet the file is written: without a record nothing shows
    // that it came from an earlier run.
    EXPECT_TRUE(files.Save("index.html", std::string("one")));
    // This run saves no more files, so with a sound record old.pas.html would now be stale and
    // removed.
    Run({}, std::move(files));
    EXPECT_TRUE(fs::exists(dir.path() / "old.pas.html"));
}

// Only what the last run made, and is still as it left it, is removed;
// folders it leaves empty go with it, the site's own folder never.
TEST_F(SiteFilesTest, StaleFilesGoButNeverTheUsers)
{
    Run({{"index.html", "i"},
         {"gone/a.pas.html", "a"},
         {"gone/deeper/b.pas.html", "b"},
         {"kept/c.pas.html", "c"},
         {"edited.pas.html", "e"},
         {"top.pas.html", "t"}},
        Open());
    WriteFile(dir.path() / "kept/mine.txt", "the user's");
    WriteFile(dir.path() / "notes.txt", "the user's too");
    WriteFile(dir.path() / "edited.pas.html", "edited by hand");

    SiteFiles files = Open();
    // Nothing is written here, but the call still counts index.html as part of this run; left out,
    // the file would be stale like the others.
    files.Save("index.html", std::string("i"));
    std::vector<std::string> changed;
    EXPECT_TRUE(files.RemoveStale(report, changed));
    files.SaveRecord();
    // Leaving the edited file where it is counts as normal and isn't reported.
    EXPECT_TRUE(report.lines.empty());
    EXPECT_FALSE(fs::exists(dir.path() / "gone"));
    EXPECT_FALSE(fs::exists(dir.path() / "kept/c.pas.html"));
    EXPECT_FALSE(fs::exists(dir.path() / "top.pas.html"));
    EXPECT_EQ(ReadFile(dir / "kept/mine.txt"), "the user's");
    EXPECT_EQ(ReadFile(dir / "notes.txt"), "the user's too");
    EXPECT_EQ(ReadFile(dir / "edited.pas.html"), "edited by hand");
    EXPECT_TRUE(fs::exists(dir.path() / "index.html"));
    // The order in which folders are handed back is not part of the test. They are the folders
    // that lost something and still exist: the site's own and "kept". "gone" and "gone/deeper"
    // went away themselves, so they are not named.
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ(changed, (std::vector<std::string>{dir.path().string(), dir / "kept"}));

    // The record now lists only what this run made.
    const std::optional<SiteRecord> record = ParseRecord(ReadFile(dir / std::string(RecordName)));
    // Both asserts stop the test before an empty record or an empty list is read.
    ASSERT_TRUE(record);
    ASSERT_EQ(record->files.size(), 1u);
    EXPECT_EQ(record->files[0].place, "index.html");
}

TEST_F(SiteFilesTest, WhatARunKeepsStaysInTheRecordAndIsNotRemoved)
{
    Run({{"a.pas.html", "a"}, {"b.pas.html", "b"}, {"c.pas.html", "c"}}, Open());
    {
        SiteFiles files = Open();
        // Keep stands in for a Save: b.pas.html stays on disk and in the record although this run
        // has no text for it, while a.pas.html, not mentioned, is removed.
        files.Keep("b.pas.html");
        Run({}, std::move(files));
    }
    EXPECT_FALSE(fs::exists(dir.path() / "a.pas.html"));
    EXPECT_TRUE(fs::exists(dir.path() / "b.pas.html"));
    EXPECT_TRUE(Open().Recorded("b.pas.html"));
    {
        SiteFiles files = Open();
        // Spares what the record lists, so a run that saves nothing removes nothing.
        files.KeepAll();
        Run({}, std::move(files));
    }
    EXPECT_TRUE(fs::exists(dir.path() / "b.pas.html"));
    EXPECT_TRUE(Open().Recorded("b.pas.html"));
}

// A run that writes nothing leaves the record as it was too; one that
// writes a file with the bytes it had writes the record again, so that the
// file is taken as made by it next time.
TEST_F(SiteFilesTest, TheRecordIsWrittenOnlyWhenSomethingChanged)
{
    Run({{"index.html", "i"}}, Open());
    const auto before = Stamp(std::string(RecordName));
    Run({{"index.html", "i"}}, Open());
    EXPECT_EQ(Stamp(std::string(RecordName)), before);

    WriteFile(dir.path() / "index.html", "x");
    Run({{"index.html", "i"}}, Open());
    EXPECT_NE(Stamp(std::string(RecordName)), before);
    SiteFiles files = Open();
    EXPECT_FALSE(files.Save("index.html", std::string("i")));
}

TEST_F(SiteFilesTest, ADraftIsPutInPlaceOnlyByItsCommit)
{
    Run({{"symbols.html", "old"}}, Open());
    {
        SiteFiles files = Open();
        // The text comes in pieces, joined on disk as "new". This draft ends with the block,
        // uncommitted, and the old file must survive it.
        SiteFiles::Draft dropped(files, "symbols.html", {"ne", "w"});
    }
    EXPECT_EQ(ReadFile(dir / "symbols.html"), "old");
    SiteFiles files = Open();
    SiteFiles::Draft draft(files, "symbols.html", {"ne", "w"});
    draft.Commit();
    EXPECT_EQ(ReadFile(dir / "symbols.html"), "new");
    const auto before = Stamp("symbols.html");
    files.SaveRecord();
    SiteFiles again = Open();
    // The same text cut in other places. Only the joined bytes count, so the commit finds nothing
    // to replace and Written stays empty.
    SiteFiles::Draft same(again, "symbols.html", {"n", "ew"});
    same.Commit();
    EXPECT_EQ(Stamp("symbols.html"), before);
    EXPECT_TRUE(again.Written().empty());
}

}  // namespace
}  // namespace site
