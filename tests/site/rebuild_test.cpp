// A site built again into its folder: only what changes is written, the
// pages of sources that are gone go, and the result is always the site a
// fresh build of the same tree makes, byte for byte.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fileio/fileio.h"
#include "site/run.h"
#include "site/siterecord.h"
#include "testfiles.h"

namespace site {
namespace {

struct Lines final : RunReport {
    std::string text;
    void Line(std::string_view name, std::string_view reason) override
    {
        text += std::string(name) + ": " + std::string(reason) + "\n";
    }
    void Usage(std::string_view message) override { text += "usage: " + std::string(message) + "\n"; }
};

// A file written again gets a new file (saves go through a temporary),
// whatever its clock says.
struct SiteFile {
    std::string bytes;
    fileio::FileStamp stamp;
    fileio::FileId id;
    bool operator==(const SiteFile&) const = default;
};
using Snapshot = std::map<std::string, SiteFile>;

Snapshot Files(const fs::path& folder)
{
    Snapshot files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(folder).generic_string()] = {
                ReadFile(entry.path()), *fileio::StampOf(entry.path().string()), *fileio::IdOf(entry.path().string())};
    return files;
}

// The files of after that are not those of before: new, or written again.
std::set<std::string> Rewritten(const Snapshot& before, const Snapshot& after)
{
    std::set<std::string> rewritten;
    for (const auto& [name, file] : after)
        if (!before.contains(name) || !(before.at(name) == file))
            rewritten.insert(name);
    return rewritten;
}

std::map<std::string, std::string> Bytes(const Snapshot& files)
{
    std::map<std::string, std::string> bytes;
    for (const auto& [name, file] : files)
        bytes[name] = file.bytes;
    return bytes;
}

class RebuildTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFile(dir.path() / "src/app.lpr", "program App;\nuses A, B;\nbegin\n  PA;\n  PB;\nend.\n");
        WriteFile(dir.path() / "src/lib/a.pas",
                  "unit A;\ninterface\nuses B;\nprocedure PA;\nimplementation\n{$I common.inc}\n"
                  "procedure PA;\nbegin\n  PB;\nend;\nend.\n");
        WriteFile(dir.path() / "src/lib/common.inc", "// shared\n");
        WriteFile(dir.path() / "src/lib/b.pas",
                  "unit B;\ninterface\nprocedure PB;\nimplementation\nprocedure PB;\nbegin\nend;\nend.\n");
        WriteFile(dir.path() / "src/other/c.pas",
                  "unit C;\ninterface\nconst Answer = 42; { the answer }\nimplementation\nend.\n");
        TOutputOptions css;
        css.Format = TOutputFormat::Css;
        prototype.SetOutputOptions(css);
    }

    // The tree built into the folder (by default the site), as the command
    // line builds it; what it reported.
    std::string Build(const std::string& folder = "site", bool rebuild = false)
    {
        BatchOptions options;
        options.inputs = {dir / "src"};
        options.outputDir = dir / folder;
        options.rebuild = rebuild;
        options.jobs = jobs;
        options.conditions = conditions;
        std::istringstream in;
        std::ostringstream out;
        Lines report;
        status = RunBatch(prototype, options, {in, out}, report);
        return report.text;
    }

    // The site as a fresh build of the tree makes it.
    std::map<std::string, std::string> Fresh()
    {
        std::error_code ec;
        fs::remove_all(dir.path() / "fresh", ec);
        EXPECT_EQ(Build("fresh"), "");
        return Bytes(Files(dir.path() / "fresh"));
    }

    Snapshot Site() const { return Files(dir.path() / "site"); }

    TempDir dir;
    TTessivoHTML prototype;
    unsigned jobs = 3;
    TConditionalOptions conditions;
    int status = -1;
};

// At -j 1 every phase shares one helper with the batch's worker: the same
// site, whatever the threads.
TEST_F(RebuildTest, OneThreadMakesTheSameSite)
{
    jobs = 1;
    ASSERT_EQ(Build(), "");
    EXPECT_EQ(status, 0);
    jobs = 3;
    EXPECT_EQ(Bytes(Site()), Fresh());
}

TEST_F(RebuildTest, ATreeThatDidNotChangeWritesNothing)
{
    ASSERT_EQ(Build(), "");
    const Snapshot before = Site();
    EXPECT_TRUE(before.contains(std::string(RecordName)));
    EXPECT_EQ(Build(), "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Rewritten(before, Site()), std::set<std::string>{});
    EXPECT_EQ(Bytes(Site()), Fresh());
}

// A change rewrites its own page and the pages whose bytes it changes (the
// indexes with its sizes, the pages that link to a renamed declaration, the
// symbol index's page, parts and data), and nothing else.
TEST_F(RebuildTest, AChangeRewritesWhatItChangesAndNothingElse)
{
    const struct {
        const char* what;
        const char* file;
        const char* text;
        std::set<std::string> rewritten;
    } changes[] = {
        {"a line of a unit nobody uses", "src/other/c.pas",
         "unit C;\ninterface\nconst Answer = 42; { still the answer }\nimplementation\nend.\n",
         {"other/c.pas.html", "other/index.html", "index.html", std::string(RecordName)}},
        {"a declaration renamed", "src/lib/b.pas",
         "unit B;\ninterface\nprocedure PBee;\nimplementation\nprocedure PBee;\nbegin\nend;\nend.\n",
         {"lib/b.pas.html", "lib/a.pas.html", "app.lpr.html", "lib/index.html", "index.html", "symbols.html",
          "symbols/P1.html", "symbols/P1.js", "symbols/P1-u1.js", "symbols/names1.js", std::string(RecordName)}},
        {"an include file", "src/lib/common.inc", "// shared by A\n",
         {"lib/common.inc.html", "lib/index.html", "index.html", std::string(RecordName)}},
    };
    ASSERT_EQ(Build(), "");
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        const Snapshot before = Site();
        WriteFile(dir.path() / change.file, change.text);
        EXPECT_EQ(Build(), "");
        const Snapshot after = Site();
        EXPECT_EQ(Rewritten(before, after), change.rewritten);
        EXPECT_EQ(Bytes(after), Fresh());
    }
}

// The pages of sources that are gone go, and the folders they leave empty;
// the user's own files in the site's folder stay, and so does a page edited
// by hand once it is no page of the site.
TEST_F(RebuildTest, RemovedAndRenamedSourcesTakeTheirPagesAlong)
{
    ASSERT_EQ(Build(), "");
    WriteFile(dir.path() / "site/notes.txt", "mine");
    WriteFile(dir.path() / "site/other/mine.css", "mine too");
    fs::remove(dir.path() / "src/other/c.pas");
    fs::rename(dir.path() / "src/app.lpr", dir.path() / "src/main.lpr");
    fs::remove(dir.path() / "src/lib/common.inc");
    WriteFile(dir.path() / "site/lib/common.inc.html", "edited by hand");

    EXPECT_EQ(Build(), "");
    EXPECT_EQ(status, 0);
    std::map<std::string, std::string> expected = Fresh();
    expected["notes.txt"] = "mine";
    expected["other/mine.css"] = "mine too";
    expected["lib/common.inc.html"] = "edited by hand";
    EXPECT_EQ(Bytes(Site()), expected);

    // Without the user's files, the folder of pages of a source that is gone
    // goes with them.
    fs::remove(dir.path() / "site/other/mine.css");
    WriteFile(dir.path() / "src/other/c.pas", "unit C;\nend.\n");
    EXPECT_EQ(Build(), "");
    fs::remove(dir.path() / "src/other/c.pas");
    EXPECT_EQ(Build(), "");
    EXPECT_FALSE(fs::exists(dir.path() / "site/other"));
}

TEST_F(RebuildTest, APageEditedByHandIsMadeAgain)
{
    ASSERT_EQ(Build(), "");
    const std::string page = ReadFile(dir.path() / "site/lib/a.pas.html");
    std::string edited = page;
    edited[edited.find("<title>") + 7] = 'X';  // same size
    WriteFile(dir.path() / "site/lib/a.pas.html", edited);
    WriteFile(dir.path() / "site/lib/index.html", "");
    fs::remove(dir.path() / "site/symbols.html");
    const Snapshot before = Site();
    EXPECT_EQ(Build(), "");
    EXPECT_EQ(Rewritten(before, Site()),
              (std::set<std::string>{"lib/a.pas.html", "lib/index.html", "symbols.html", std::string(RecordName)}));
    EXPECT_EQ(Bytes(Site()), Fresh());
}

// Other options, --rebuild, a record made by another program or damaged:
// every file is made again; only the pages of sources that are gone are
// removed, and only where the record can be read.
TEST_F(RebuildTest, OtherOptionsRebuildOrADamagedRecordMakeEveryFileAgain)
{
    const fs::path record = dir.path() / "site" / std::string(RecordName);
    const struct {
        const char* what;
        std::function<void()> change;
        bool rebuild;
    } rows[] = {
        {"another id prefix",
         [&] {
             TOutputOptions options = prototype.OutputOptions();
             options.IdPrefix = "x-";
             prototype.SetOutputOptions(options);
         },
         false},
        {"another symbol defined", [&] { conditions.Defines = {"EXTRA"}; }, false},
        {"--rebuild", [] {}, true},
        {"a damaged record",
         [&] { WriteFile(record, ReadFile(record) + "file 00000000000000000000000000000000 1 z.html\n"); }, false},
        {"another program's record",
         [&] {
             std::optional<SiteRecord> earlier = ParseRecord(ReadFile(record));
             ASSERT_TRUE(earlier);
             earlier->program = "0.9.0+0000000000000000";
             WriteFile(record, RecordText(*earlier));
         },
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::error_code ec;
        fs::remove_all(dir.path() / "site", ec);
        ASSERT_EQ(Build(), "");
        row.change();
        const Snapshot before = Site();
        EXPECT_EQ(Build("site", row.rebuild), "");
        const Snapshot after = Site();
        const std::set<std::string> rewritten = Rewritten(before, after);
        for (const auto& [name, file] : before) {
            if (name != RecordName) {
                EXPECT_TRUE(rewritten.contains(name)) << name;
            }
        }
        EXPECT_EQ(Bytes(after), Fresh());
    }
}

// Where a page fails over one the earlier run made, that run's indexes stay
// and with them every page they link, the pages of sources gone included,
// until a run without failures brings the site up to date.
TEST_F(RebuildTest, AFailedPageKeepsTheEarlierPagesUntilARunSucceeds)
{
    ASSERT_EQ(Build(), "");
    fs::remove(dir.path() / "src/other/c.pas");
    const std::string a = ReadFile(dir.path() / "src/lib/a.pas");
    WriteFile(dir.path() / "src/lib/a.pas", "<!DOCTYPE html>");
    const std::string report = Build();
    EXPECT_EQ(status, 1);
    EXPECT_NE(report.find("Kept the earlier run's index pages:"), std::string::npos) << report;
    EXPECT_TRUE(fs::exists(dir.path() / "site/other/c.pas.html"));

    WriteFile(dir.path() / "src/lib/a.pas", a);
    EXPECT_EQ(Build(), "");
    EXPECT_EQ(Bytes(Site()), Fresh());
}

TEST_F(RebuildTest, NoSourceTakesThePlaceOfTheRecord)
{
    WriteFile(dir.path() / "src" / std::string(RecordName) / "d.pas", "unit D;\nend.\n");
    const std::string report = Build();
    EXPECT_EQ(status, 1);
    EXPECT_NE(report.find("which is already taken by the site's record"), std::string::npos) << report;
    EXPECT_TRUE(ParseRecord(ReadFile(dir.path() / "site" / std::string(RecordName))));
}

}  // namespace
}  // namespace site
