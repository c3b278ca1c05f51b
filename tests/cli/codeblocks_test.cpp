// tessivohtml-cli --code-blocks as the command line runs it: where the
// document comes from and goes, the style sheet, the notes and the failures.
#include <gtest/gtest.h>

#include <string>

#include "runbatch.h"
#include "testfiles.h"

namespace {

// Takes the options by value, so the caller's copy stays as it was and can be used for a second
// run, as the style sheet test does. An empty input serves the runs that read a named file.
Outcome RunCodeBlocksWith(CliOptions options, const std::string& input = {})
{
    options.codeBlocks = true;
    // An untouched CliOptions holds Classic, which --code-blocks refuses on the command line;
    // there, a missing --format becomes Css, and so it does here. A test that asks for Inline
    // keeps it.
    if (options.format == TOutputFormat::Classic)
        options.format = TOutputFormat::Css;
    return RunWith(options, input);
}

// The checks below quote the text around the block byte for byte, so a change here has to be made
// in the expected strings too.
const std::string Document = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>T</title></head>\n"
                             "<body><p>a &amp; b</p>\n<pre><code class=\"language-pascal\">begin end.\n</code></pre>\n"
                             "</body></html>\n";

TEST(CodeBlocks, AFileBecomesWhatStandardOutputGets)
{
    const Outcome piped = RunCodeBlocksWith(CliOptions{}, Document);
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.err, "");
    // The style element goes in at the end of the head, straight after the title.
    EXPECT_TRUE(piped.out.starts_with("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>T</title><style>\n"))
        << piped.out;
    // The entity has to come through as written, not decoded and encoded again. The class is
    // matched only up to tv-s because its ending is not what is tested.
    EXPECT_NE(piped.out.find("</style>\n</head>\n<body><p>a &amp; b</p>\n<pre class=\"tv tv-s"), std::string::npos);
    // The keyword ends inside a span and the full stop stands outside it.
    EXPECT_TRUE(piped.out.ends_with("end</span>.\n</pre>\n</body></html>\n")) << piped.out;

    TempDir dir;
    WriteFile(dir / "doc.html", Document);
    CliOptions options;
    options.inputs = {dir / "doc.html"};
    options.output = dir / "out/doc.html";
    WriteFile(dir / "out/doc.html", "old");
    const Outcome saved = RunCodeBlocksWith(options);
    EXPECT_EQ(saved.status, 0) << saved.err;
    // Equal bytes carry the three checks on the piped text over to the saved file, and show that
    // the old content is gone.
    EXPECT_EQ(ReadFile(dir / "out/doc.html"), piped.out);
    EXPECT_EQ(ReadFile(dir / "doc.html"), Document);
}

TEST(CodeBlocks, TheSchemeAndTheLineNumbersApply)
{
    CliOptions options;
    options.scheme = "ocean";
    options.format = TOutputFormat::Inline;
    options.lineNumbers = true;
    options.idPrefix = "d-";
    const Outcome run = RunCodeBlocksWith(options, Document);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("<pre class=\"tv-s"), std::string::npos) << run.out;
    // The id is the prefix d-, then block1 for the block, then L1 for its first line.
    EXPECT_NE(run.out.find("style=\"color:#0000ff;background:#00ffff\"><span id=\"d-block1-L1\" class=\"tv-l\">"),
              std::string::npos)
        << run.out;
}

TEST(CodeBlocks, ABlockLeftAsItIsIsANoteNotAFailure)
{
    const Outcome run = RunCodeBlocksWith(CliOptions{}, "<p>\n<pre class=\"pascal\">x");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "<p>\n<pre class=\"pascal\">x");
    EXPECT_EQ(run.err, "tessivohtml-cli: standard input: line 2: this Pascal block is left as it is: it has no end tag\n");
}

TEST(CodeBlocks, AFailureLeavesTheOutputAsItWas)
{
    struct Case {
        const char* what;
        const char* document;  // nullptr: none
        const char* reason;
    };
    // The second literal is split before the e because a hex escape takes every hex digit that
    // follows: joined, \xDF and e would be read as one escape.
    const Case cases[] = {
        {"no document", nullptr, "Cannot open"},
        {"not UTF-8", "<pre class=pascal>Gr\xFC\xDF" "e</pre>", "The document is not UTF-8 text (line 1)"},
        {"another character set", "<meta charset=latin1><pre class=pascal>x</pre>",
         "The document declares the character set \"latin1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        if (c.document)
            WriteFile(dir / "doc.html", c.document);
        WriteFile(dir / "out.html", "old page");
        CliOptions options;
        options.inputs = {dir / "doc.html"};
        options.output = dir / "out.html";
        const Outcome run = RunCodeBlocksWith(options);
        EXPECT_EQ(run.status, 1);
        // Only the start is compared, since the system's own error text may follow the reason.
        EXPECT_TRUE(run.err.starts_with("tessivohtml-cli: " + (dir / "doc.html") + ": " + c.reason)) << run.err;
        EXPECT_EQ(ReadFile(dir / "out.html"), "old page");
        // Two entries are the document and the old page, one is the old page alone. A temporary
        // file left by the failed save would raise the count.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), c.document ? 2 : 1);
    }
}

TEST(CodeBlocks, RefusesToReplaceItsInput)
{
    TempDir dir;
    WriteFile(dir / "doc.html", Document);
    CliOptions options;
    options.inputs = {dir / "doc.html"};
    // The extra dot makes the two names differ as text although they lead to one file.
    options.output = dir / "./doc.html";
    const Outcome run = RunCodeBlocksWith(options);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("is the input file itself"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(dir / "doc.html"), Document);
}

TEST(CodeBlocks, AStyleSheetIsWrittenAndLinkedFromWhereTheDocumentGoes)
{
    TempDir dir;
    WriteFile(dir / "doc.html", Document);
    CliOptions options;
    options.inputs = {dir / "doc.html"};
    options.output = dir / "site/doc.html";
    options.stylesheet = dir / "site/css/code.css";
    const Outcome run = RunCodeBlocksWith(options);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string page = ReadFile(dir / "site/doc.html");
    // The link is relative to the page's folder: from site/doc.html, the sheet site/css/code.css
    // is css/code.css.
    EXPECT_NE(page.find("<title>T</title><link rel=\"stylesheet\" href=\"css/code.css\">\n</head>"), std::string::npos)
        << page;
    EXPECT_EQ(page.find("<style>"), std::string::npos);
    const std::string sheet = ReadFile(dir / "site/css/code.css");
    EXPECT_TRUE(sheet.starts_with("pre.tv.tv-s")) << sheet;
    // Any document's blocks, numbered or not, find their rules in it.
    EXPECT_NE(sheet.find(".tv-g>.tv-l::before"), std::string::npos);

    // A sheet in the place of the document or the output is refused first.
    for (const std::string& clash : {dir / "doc.html", dir / "site/doc.html"}) {
        // Only the sheet's name changes between the runs, first to the input, then to the output.
        options.stylesheet = clash;
        const Outcome refused = RunCodeBlocksWith(options);
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(refused.err.find("--stylesheet \"" + clash + "\""), std::string::npos) << refused.err;
    }
    EXPECT_EQ(ReadFile(dir / "doc.html"), Document);
    EXPECT_EQ(ReadFile(dir / "site/doc.html"), page);
}

}  // namespace
