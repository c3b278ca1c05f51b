#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "batch.h"
#include "testfiles.h"
#include "tessivohtml.h"

namespace {

using namespace std::string_literals;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

Outcome RunWith(const CliOptions& options, const std::string& input = {}, bool progress = false)
{
    std::istringstream in(input);
    std::ostringstream out, err;
    Outcome run;
    run.status = RunBatch(options, {in, out, err, progress});
    run.out = out.str();
    run.err = err.str();
    return run;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

std::string Reference(const std::string& source)
{
    TTessivoHTML converter;
    converter.SetPlain(source);
    converter.Convert();
    return converter.HTML();
}

TEST(RunBatch, StdinToStdoutPassesEveryByte)
{
    // No token boundary here writes a tag, so the listing must be the input itself.
    const std::string source = "a\0\xFF\x80 b\r\n\x01z"s;
    const Outcome run = RunWith(CliOptions{}, source);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, Reference(source));
    EXPECT_NE(run.out.find("<PRE>" + source + "</PRE>"), std::string::npos);
}

TEST(RunBatch, AppliesNamedScheme)
{
    struct Case {
        const char* scheme;
        const char* expected;
    };
    const Case cases[] = {
        {"builtin", "<PRE><FONT COLOR=\"Navy\"><I>{c}"},
        {"Default", "<PRE><I>{c}"},
        {"classic", "BGCOLOR=\"Navy\""},
        {"TWILIGHT", "BGCOLOR=\"Black\""},
        {"ocean", "BGCOLOR=\"Aqua\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        CliOptions options;
        options.scheme = c.scheme;
        const Outcome run = RunWith(options, "{c}");
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.out.find(c.expected), std::string::npos) << run.out;
    }
}

TEST(RunBatch, PageTextsGoInVerbatim)
{
    CliOptions options;
    options.title = "<T&%>";
    options.header = "<META X>\r\n";
    options.bodyStart = "<H1>&</H1>";
    options.bodyEnd = "<HR>%s";
    const Outcome run = RunWith(options, "x");
    EXPECT_EQ(run.status, 0);
    for (const char* part : {"<TITLE><T&%></TITLE>", "<META X>\r\n</HEAD>", "<H1>&</H1><PRE>x</PRE><HR>%s</BODY>"})
        EXPECT_NE(run.out.find(part), std::string::npos) << part;
}

TEST(RunBatch, FolderBatchReportsEachFailureAndConvertsTheRest)
{
    TempDir dir;
    WriteFile(dir / "a/unit1.pas", "unit A;");
    WriteFile(dir / "b/unit1.pas", "unit B;");
    WriteFile(dir / "page.pas", "{ <HTML> }");
    WriteFile(dir / "ok.pp", "program Ok;");

    CliOptions options;
    options.outputDir = dir / "out";
    options.inputs = {dir / "a/unit1.pas", dir / "b/unit1.pas", dir / "missing.pas", dir / "page.pas",
                      dir / "ok.pp"};
    const Outcome run = RunWith(options);

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 3u) << run.err;
    EXPECT_EQ(lines[0], "tessivohtml-cli: " + (dir / "b/unit1.pas") + ": Output \"" +
                            (dir / "out/unit1.pas.html") + "\" is already taken by an earlier input");
    EXPECT_TRUE(lines[1].starts_with("tessivohtml-cli: " + (dir / "missing.pas") + ": ")) << lines[1];
    EXPECT_NE(lines[1].find("No such file or directory"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], "tessivohtml-cli: " + (dir / "page.pas") + ": Source stream is already in HTML format");

    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(dir.path() / "out"))
        written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"ok.pp.html", "unit1.pas.html"}));
    EXPECT_EQ(ReadFile(dir / "out/unit1.pas.html"), Reference("unit A;"));
}

TEST(RunBatch, ProgressIsRewrittenInPlaceAndClearedAtTheEnd)
{
    TempDir dir;
    WriteFile(dir / "x.pas", "x");
    WriteFile(dir / "y.pas", "y");
    CliOptions options;
    options.outputDir = dir / "out";
    options.inputs = {dir / "x.pas", dir / "y.pas"};
    const Outcome run = RunWith(options, {}, true);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "\r\033[K[1/2] " + (dir / "x.pas") + "\r\033[K[2/2] " + (dir / "y.pas") + "\r\033[K");
}

TEST(RunBatch, FailedConversionLeavesExistingOutputUntouched)
{
    struct Case {
        const char* what;
        const char* source;  // nullptr: the input file does not exist
        bool intoFolder;
    };
    const Case cases[] = {
        {"HTML source, -o", "<html>", false},
        {"missing source, -o", nullptr, false},
        {"HTML source, -d", "x <HTML>", true},
        {"missing source, -d", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string input = dir / "in.pas";
        const std::string output = c.intoFolder ? dir / "out/in.pas.html" : dir / "out/in.html";
        if (c.source)
            WriteFile(input, c.source);
        WriteFile(output, "old page");

        CliOptions options;
        options.inputs = {input};
        (c.intoFolder ? options.outputDir : options.output) = c.intoFolder ? dir / "out" : output;
        const Outcome run = RunWith(options);

        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
        EXPECT_EQ(ReadFile(output), "old page");
        EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(output).parent_path()), {}), 1)
            << "a temporary file was left behind";
    }
}

TEST(RunBatch, FailedConversionWritesNothingToStdout)
{
    const Outcome run = RunWith(CliOptions{}, "x <HTML>");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "tessivohtml-cli: standard input: Source stream is already in HTML format\n");
}

TEST(RunBatch, RefusesToOverwriteItsInput)
{
    TempDir dir;
    const std::string input = dir / "self.pas";
    WriteFile(input, "begin end.");
    CliOptions options;
    options.inputs = {input};
    options.output = input;
    const Outcome run = RunWith(options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tessivohtml-cli: " + input + ": Output \"" + input + "\" is the input file itself\n");
    EXPECT_EQ(ReadFile(input), "begin end.");
}

}  // namespace
