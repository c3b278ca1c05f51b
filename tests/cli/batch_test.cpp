/*
 * Runs whole batches of the command-line converter inside the test process and checks what a user
 * would see of them: the exit status, the error lines and their order, the pages written and the
 * files left alone. A test usually fills a temporary folder with sources, sets up CliOptions and
 * hands them to RunWith, then compares the status, out and err of the Outcome and reads the
 * written files back. Expected classic pages come from a TTessivoHTML driven directly, so the
 * batch is measured against the converter and not against stored pages. Status 0 stands for a run
 * without failure, 1 for a run in which something failed, and 2 for a style sheet path refused
 * before the run starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "cli/batch.h"
#include "runbatch.h"
#include "settings/scheme.h"
#include "site/scriptdata.h"
#include "testfiles.h"
#include "converter/tessivohtml.h"

namespace {

using namespace std::string_literals;

// Splits at line feeds for counting and comparing error reports. The line feed that ends a text
// adds no empty line: "a\nb\n" gives two lines, and an empty text gives none. A missing last line
// feed therefore goes unnoticed here; tests that care compare the whole text instead.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// The page a converter with its default scheme and empty page texts makes of the source. The
// result of Convert is not checked, so pass a source that it accepts; a test that sets a title or
// other options has to build its own converter.
std::string Reference(const std::string& source)
{
    TTessivoHTML converter;
    converter.SetPlain(source);
    converter.Convert();
    return converter.HTML();
}

// The s suffix gives the string its full length, zero byte included; as a plain char pointer the
// source would end after "a". The z behind \x01 also matters: a hex digit in its place would be
// read as part of the escape.
TEST(RunBatch, StdinToStdoutPassesEveryByte)
{
    // No token boundary here writes a tag, so the listing must be the input itself.
    const std::string source = "a\0\xFF\x80 b\r\n\x01z"s;
    const Outcome run = RunWith(CliOptions{}, source);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, Reference(source));
    // Comparing with Reference alone would still pass if the converter itself lost a byte, so the
    // listing is searched for the untouched source as well.
    EXPECT_NE(run.out.find("<PRE>" + source + "</PRE>"), std::string::npos);
}

// The source is a single comment, so the first two rows can tell their schemes apart by the tags
// around it: builtin gives it a colour and italics, Default italics alone. The other rows are
// known by their background colour. The spelling TWILIGHT shows that a scheme is found in capitals
// too; the style sheet test below asks for it in small letters.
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

// The title holds <, & and %, and the body's end a %s, so escaping a text or using it as a format
// string would change the page. The parts searched for include their neighbours, which pins the
// places too: the header directly before </HEAD>, the body texts directly around the listing.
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

// Two inputs share the file name unit1.pas, and as a page is named after the file name alone, both
// would go to out/unit1.pas.html. The first input takes the name and the second is reported. The
// good source stands last, behind three failures, to show that the batch goes on after them.
TEST(RunBatch, FolderBatchReportsEachFailureAndConvertsTheRest)
{
    TempDir dir;
    WriteFile(dir / "a/unit1.pas", "unit A;");
    WriteFile(dir / "b/unit1.pas", "unit B;");
    WriteFile(dir / "page.pas", "<HTML>\n<BODY>");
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
#ifndef _WIN32
    // The reason comes from the system, and this wording is the POSIX one; on Windows just the
    // start of the line is checked.
    EXPECT_NE(lines[1].find("No such file or directory"), std::string::npos) << lines[1];
#endif
    EXPECT_EQ(lines[2], "tessivohtml-cli: " + (dir / "page.pas") + ": Source stream is already in HTML format");

    // A directory iterator promises no order, so the names are sorted before they are compared.
    // The full list also shows that the failed inputs left neither a page nor a temporary file.
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(dir.path() / "out"))
        written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"ok.pp.html", "unit1.pas.html"}));
    // The page must be that of the first unit1.pas; had the second one been converted in spite of
    // its report, "unit B;" would stand here.
    EXPECT_EQ(ReadFile(dir / "out/unit1.pas.html"), Reference("unit A;"));
}

// The sequence \r\033[K takes the cursor to the start of the line and erases to its end; a
// progress text begins with it and an opening bracket. One source converts and one is refused, so
// both drawing and the report of a failure between drawings are covered.
TEST(RunBatch, ProgressIsRewrittenInPlaceAndClearedAtTheEnd)
{
    TempDir dir;
    WriteFile(dir / "x.pas", "x");
    WriteFile(dir / "y.pas", "<html>");
    CliOptions options;
    options.outputDir = dir / "out";
    options.inputs = {dir / "x.pas", dir / "y.pas"};
    std::istringstream in;
    std::ostringstream out, err;
    // RunBatch is called directly because the fourth value, which turns the progress line on, has
    // to be set here. The test after this one passes false in its place.
    const int status = RunBatch(options, {in, out, err, true, 0.0});
    EXPECT_EQ(status, 1);
    const std::string text = err.str();
    EXPECT_TRUE(text.starts_with("\r\033[K[")) << text;
    EXPECT_NE(text.find(" files] "), std::string::npos) << text;
    // The search with the bracket finds the last progress text drawn. The next search starts one
    // character further on, so it cannot match that text's own erase sequence and has to find a
    // later one.
    const std::size_t lastFrame = text.rfind("\r\033[K[");
    EXPECT_NE(text.find("\r\033[K", lastFrame + 1), std::string::npos) << "the line is cleared at the end: " << text;
    // The failure's line stands on a line of its own, not after a progress text.
    const std::string failure = "tessivohtml-cli: " + (dir / "y.pas") + ": Source stream is already in HTML format\n";
    const std::size_t at = text.find(failure);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_TRUE(text.substr(0, at).ends_with("\r\033[K")) << text;
    // The first line feed of the whole output is the one that ends the failure's line, so no
    // progress text before it has moved the terminal to a new line.
    EXPECT_EQ(text.find('\n'), at + failure.size() - 1) << "no other line: " << text;
}

TEST(RunBatch, WithoutATerminalNoProgressIsDrawn)
{
    TempDir dir;
    WriteFile(dir / "x.pas", "x");
    CliOptions options;
    options.outputDir = dir / "out";
    options.inputs = {dir / "x.pas"};
    std::istringstream in;
    std::ostringstream out, err;
    // Both the progress texts and the erase sequence must be missing, as err may be going to a log
    // file; a run without failures then leaves it wholly empty.
    EXPECT_EQ(RunBatch(options, {in, out, err, false, 0.0}), 0);
    EXPECT_EQ(err.str(), "");
}

// Many workers give the same pages as one, and report failures in input order
// whichever finishes first.
TEST(RunBatch, ParallelRunMatchesOneAtATimeInBytesAndReportOrder)
{
    TempDir dir;
    std::vector<std::string> inputs;
    std::vector<std::string> expectedErrors;
    // The bodies grow from no copy of the source at i % 7 == 0 to 2400 copies at 6 and then start
    // over: u6 is among the longest and u7 behind it is empty. With several workers u7 can well be
    // done first, which is what puts the report order to the test.
    for (int i = 0; i < 60; ++i) {
        const std::string name = dir / ("src/u" + std::to_string(i) + ".pas");
        // Sizes differ a lot so that later files often finish first.
        std::string source = "unit U" + std::to_string(i) + "; { comment } begin x := 'text' + #13; end.\r\n";
        std::string body;
        for (int k = 0; k < (i % 7) * 400; ++k)
            body += source;
        // Every fifth file from u3 on is made a page, twelve of the sixty. Their error lines are
        // collected in input order, the order in which the reports must come.
        if (i % 5 == 3) {
            body = "<HTML>" + body;
            expectedErrors.push_back("tessivohtml-cli: " + name + ": Source stream is already in HTML format");
        }
        WriteFile(name, body);
        inputs.push_back(name);
    }
    // The missing file goes in between u9 and u10. The refused files before it are u3 and u8, so
    // its report has to be the third line, index 2.
    inputs.insert(inputs.begin() + 10, dir / "missing.pas");

    std::vector<std::string> errors;
    for (unsigned jobs : {1u, 8u}) {
        SCOPED_TRACE(jobs);
        CliOptions options;
        // Each worker count writes to a folder of its own, so a page left by the first run cannot
        // stand in for one the second run failed to write.
        options.outputDir = dir / ("out" + std::to_string(jobs));
        options.inputs = inputs;
        options.jobs = jobs;
        const Outcome run = RunWith(options);
        EXPECT_EQ(run.status, 1);
        std::vector<std::string> lines = Lines(run.err);
        ASSERT_EQ(lines.size(), expectedErrors.size() + 1) << run.err;
        EXPECT_TRUE(lines[2].starts_with("tessivohtml-cli: " + (dir / "missing.pas") + ": Cannot open")) << lines[2];
        // The missing file's line ends in a text from the system, so it is checked by its start
        // and taken out; the rest can then be compared whole.
        lines.erase(lines.begin() + 2);
        EXPECT_EQ(lines, expectedErrors);
        for (const std::string& input : inputs) {
            const fs::path page = fs::path(options.outputDir) / (fs::path(input).filename().string() + ".html");
            // Existence is asked first, since the missing file has no text to read. The second
            // question finds the refused sources by the tag put in front of them above.
            if (!fs::exists(input) || ReadFile(input).starts_with("<HTML>")) {
                EXPECT_FALSE(fs::exists(page)) << page;
                continue;
            }
            // EXPECT_TRUE on a comparison is used on purpose: EXPECT_EQ would print both pages on
            // a mismatch, and these can be very long.
            EXPECT_TRUE(ReadFile(page) == Reference(ReadFile(input))) << page;
        }
    }
}

#ifndef _WIN32
// The reports keep the input order even when an early input fails long after
// a later one: the first source is a pipe that delivers too much, slowly.
TEST(RunBatch, AnEarlySlowFailureIsReportedBeforeALaterQuickOne)
{
    // Opening a named pipe for reading waits until someone opens it for writing, and the writer
    // does so only after 300 ms. By then the worker that has missing.pas should long have failed,
    // yet its line must come second.
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "slow.pas").c_str(), 0600), 0);
    WriteFile(dir / "ok.pas", "x");
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::ofstream pipe(dir / "slow.pas", std::ios::binary);
        pipe << std::string(100, 'x');
    });
    CliOptions options;
    options.inputs = {dir / "slow.pas", dir / "missing.pas", dir / "ok.pas"};
    options.outputDir = dir / "out";
    // One worker for each input, so that the one waiting at the pipe does not hold up the other
    // two.
    options.jobs = 3;
    // The pipe delivers 100 bytes against this limit of 10, which makes the first source fail
    // while it is read and not when it is opened. The source in ok.pas is one byte long and stays
    // within the limit.
    options.maxSize = 10;
    const Outcome run = RunWith(options);
    // The thread must be joined before it goes out of scope, as destroying a running std::thread
    // ends the program. It also uses dir by reference, so it has to be done before the folder is
    // removed.
    writer.join();
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 2u) << run.err;
    EXPECT_TRUE(lines[0].starts_with("tessivohtml-cli: " + (dir / "slow.pas") + ": Cannot read")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("tessivohtml-cli: " + (dir / "missing.pas") + ": Cannot open")) << lines[1];
    EXPECT_TRUE(fs::exists(dir / "out/ok.pas.html"));
}
#endif

// The tree mixes what a folder run meets: sources at two depths, an extension in capitals, a file
// that is no source, a source that is already a page, and a folder named like the index page. A
// file cannot stand where a folder of the same name is needed, so the source below that folder
// gives way to the index.
TEST(RunBatch, FolderBecomesTheSameTreeWithAnIndex)
{
    TempDir dir;
    WriteFile(dir / "proj/main.lpr", "program Main; uses A; begin end.");
    WriteFile(dir / "proj/lib/a.PAS", "unit A; interface implementation end.");
    WriteFile(dir / "proj/lib/b.pas", "<!DOCTYPE html>");
    WriteFile(dir / "proj/docs/readme.txt", "no source");
    WriteFile(dir / "proj/index.html/x.pas", "collides with the index page");

    CliOptions options;
    options.inputs = {dir / "proj"};
    options.outputDir = dir / "site";
    options.title = "T";
    const Outcome run = RunWith(options);

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Lines(run.err), (std::vector<std::string>{
                                  "tessivohtml-cli: " + (dir / "proj/index.html/x.pas") + ": Output \"" +
                                      (dir / "site/index.html/x.pas.html") + "\" needs the folder \"" +
                                      (dir / "site/index.html") + "\", which is already taken by the index page",
                                  "tessivohtml-cli: " + (dir / "proj/lib/b.pas") +
                                      ": Source stream is already in HTML format",
                              }));
    std::vector<std::string> written;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path() / "site"))
        written.push_back(entry.path().lexically_relative(dir.path() / "site").generic_string());
    std::sort(written.begin(), written.end());
    // The list is complete, folders included: docs is not made, as it holds no source, and a.PAS
    // keeps the spelling of its extension in the page's name.
    EXPECT_EQ(written, (std::vector<std::string>{"index.html", "lib", "lib/a.PAS.html", "main.lpr.html"}));

    // Reference would leave the title empty, so the page with the title T is made by a converter
    // of its own.
    TTessivoHTML reference;
    reference.SetTitle("T");
    reference.SetPlain(ReadFile(dir / "proj/lib/a.PAS"));
    ASSERT_TRUE(reference.Convert());
    EXPECT_TRUE(ReadFile(dir / "site/lib/a.PAS.html") == reference.HTML());

    const std::string index = ReadFile(dir / "site/index.html");
    // The two numbers behind the link are the size of the source and the size of the page, in this
    // order. They are taken from the converter, so the test holds when the page's markup changes.
    EXPECT_NE(index.find("<a href=\"lib/a.PAS.html\">lib/a.PAS</a></td><td class=\"size\">" +
                         std::to_string(reference.Plain().size()) + "</td><td class=\"size\">" +
                         std::to_string(reference.HTML().size()) + "</td>"),
              std::string::npos)
        << index;
    EXPECT_NE(index.find("<a href=\"main.lpr.html\">main.lpr</a>"), std::string::npos) << index;
    EXPECT_EQ(index.find("b.pas"), std::string::npos) << "a failed file has no page to link";
    // Five files lie in the tree, but the total counts the pages written: main.lpr and a.PAS.
    EXPECT_NE(index.find("<td>2 files</td>"), std::string::npos) << index;
}

// A folder in an HTML5 format is a site: each page knows its place, the
// folders have indexes, and the names link where they are declared.
TEST(RunBatch, FolderInAnHtml5FormatBecomesASiteOfLinkedPages)
{
    // One unit declares Shout and the program calls it, which is the least that gives a link from
    // one page to another. The unit lies a folder deeper than the program, so links up and links
    // down the tree both occur.
    TempDir dir;
    WriteFile(dir / "proj/main.lpr", "program Main;\nuses Lib.Strings;\nbegin\n  Shout('hi');\nend.\n");
    WriteFile(dir / "proj/lib/Lib.Strings.pas",
              "unit Lib.Strings;\ninterface\nprocedure Shout(const S: string);\nimplementation\n"
              "procedure Shout(const S: string);\nbegin\nend;\nend.\n");
    WriteFile(dir / "proj/lib/page.pas", "<!DOCTYPE html>");

    struct Row {
        const char* what;
        std::string title;  // --title
        std::string expected;
    };
    // An empty title falls back to the path in the tree. In the second row {name} and {path} are
    // replaced while {x}, which is no known field, stays as written. Both rows write to the same
    // site folder, so the second run also has to replace the pages of the first.
    for (const Row& row : std::vector<Row>{
             {"the path in the tree by default", "", "<title>lib/Lib.Strings.pas</title>"},
             {"a title made of the name and the path", "{name} ({path}) {x}",
              "<title>Lib.Strings.pas (lib/Lib.Strings.pas) {x}</title>"},
         }) {
        SCOPED_TRACE(row.what);
        CliOptions options;
        options.format = TOutputFormat::Css;
        // The slash at the end is deliberate: the last part of such a path is empty in
        // std::filesystem, yet the site must still be called proj in the breadcrumbs and in the
        // index heading.
        options.inputs = {dir / "proj/"};
        options.outputDir = dir / "site";
        options.title = row.title;
        const Outcome run = RunWith(options);

        // The source that is a page fails alone.
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(Lines(run.err), (std::vector<std::string>{"tessivohtml-cli: " + (dir / "proj/lib/page.pas") +
                                                            ": Source stream is already in HTML format"}));
        EXPECT_FALSE(fs::exists(dir / "site/lib/page.pas.html"));

        // This page lies in lib, so its links to the symbol index have to start with ../ while
        // those of main.lpr.html start with lib/.
        const std::string unit = ReadFile(dir / "site/lib/Lib.Strings.pas.html");
        EXPECT_NE(unit.find(row.expected), std::string::npos) << unit;
        EXPECT_NE(unit.find("<html lang=\"en\">"), std::string::npos);
        // The breadcrumbs lead to the folder's index and to the root's, named
        // by the tree's folder whatever the input's spelling.
        EXPECT_NE(unit.find("<li><a href=\"../index.html\">proj</a></li><li><a href=\"index.html\">lib</a></li>"
                            "<li aria-current=\"page\">Lib.Strings.pas</li>"),
                  std::string::npos)
            << unit;
        EXPECT_NE(unit.find("<h1>lib/Lib.Strings.pas</h1>"), std::string::npos);
        EXPECT_NE(unit.find("<span id=L1>"), std::string::npos);
        // The declaration is anchored and leads to its uses.
        EXPECT_NE(unit.find("<a href=../symbols/S1.html#Shout id=Shout>"
                            "Shout</a>"),
                  std::string::npos)
            << unit;

        const std::string main = ReadFile(dir / "site/main.lpr.html");
        // The unit's name in the uses clause leads to the top of its page, without a fragment. The
        // call below leads to the anchor of the declaration, the id=Shout checked above.
        EXPECT_NE(main.find("<a href=lib/Lib.Strings.pas.html>Lib</a>"), std::string::npos) << main;
        EXPECT_NE(main.find("<a href=lib/Lib.Strings.pas.html#Shout>Shout</a>"),
                  std::string::npos)
            << main;

        const std::string index = ReadFile(dir / "site/index.html");
        EXPECT_NE(index.find("<h1>proj</h1>"), std::string::npos) << index;
        EXPECT_NE(index.find("<a href=\"lib/index.html\">lib/</a>"), std::string::npos) << index;
        EXPECT_NE(index.find("<a href=\"symbols.html\">"), std::string::npos);
        EXPECT_EQ(index.find("page.pas"), std::string::npos) << "a failed source has no page to link";
        EXPECT_TRUE(fs::exists(dir / "site/lib/index.html"));
        const std::string symbols = ReadFile(dir / "site/symbols.html");
        // A part of the symbol index is labelled with its first and last name. Shout is the one
        // name in this part, so it stands at both ends.
        EXPECT_NE(symbols.find("<li><a href=\"symbols/S1.html\">Shout to Shout</a>"), std::string::npos) << symbols;
        // ReadScriptData splits the script into the name it is stored under and its JSON text. The
        // name has to agree with the file name, S1.
        const auto [name, json] = site::ReadScriptData(ReadFile(dir / "site/symbols/S1.js"));
        EXPECT_EQ(name, "S1");
        // The row is compared as literal text, so adding, dropping or reordering a field fails
        // here; code that reads these rows has to change along with it.
        EXPECT_NE(json.find("[\"Shout\",\"\",10,0,0,3,\"\",\"\",\"(const S: string)\",2,2,1,1]"), std::string::npos) << json;
    }
}

// A batch of single pages titled by their names: the names are text of the
// page, in its charset; the rest of the title is the user's HTML.
TEST(RunBatch, NamesInTheTitlesOfSinglePagesAreText)
{
    // The first name already contains &amp;, and as text its & must be escaped once more, to
    // &amp;amp;; a step that spares existing entities would show the wrong name. The bytes C3 A4
    // in the second name are U+00E4 in UTF-8: the Classic page keeps them as they are, the Inline
    // page writes &#xE4;.
    TempDir dir;
    const std::string hostile = "a&amp;b.pas", umlaut = "T\xC3\xA4pfel.pas";
    WriteFile(PathOf(dir / ("in/" + hostile)), "begin end");
    WriteFile(PathOf(dir / ("in/" + umlaut)), "{ T\xE4pfel }");  // an old windows-1252 source
    struct Row {
        TOutputFormat format;
        std::string name;
        const char* title;
    };
    for (const Row& row : std::vector<Row>{
             {TOutputFormat::Classic, hostile, "<TITLE><i>a&amp;amp;b.pas</i></TITLE>"},
             {TOutputFormat::Classic, umlaut, "<TITLE><i>T\xC3\xA4pfel.pas</i></TITLE>"},
             {TOutputFormat::Inline, hostile, "<title><i>a&amp;amp;b.pas</i></title>"},
             {TOutputFormat::Inline, umlaut, "<title><i>T&#xE4;pfel.pas</i></title>"},
         }) {
        SCOPED_TRACE(row.name);
        CliOptions options;
        options.format = row.format;
        // The tags around the field must come out unchanged while the name put in for {path} is
        // escaped, so the escaping has to be done on the name before it goes into the title.
        options.title = "<i>{path}</i>";
        options.inputs = {dir / ("in/" + row.name)};
        options.outputDir = dir / "out";
        const Outcome run = RunWith(options);
        EXPECT_EQ(run.status, 0) << run.err;
        // Classic and Inline write the same page name into the same folder, so the page is read
        // straight after its own run, before the next row replaces it.
        const std::string page = ReadFile(PathOf(dir / ("out/" + row.name + ".html")));
        EXPECT_NE(page.find(row.title), std::string::npos) << page;
    }
}

// A page that cannot be written, where none stood before: the indexes and
// symbols.html are made of the pages written, and name nothing of it.
TEST(RunBatch, APageNotWrittenIsInNoIndexAndNotInTheSymbols)
{
    TempDir dir;
    WriteFile(dir / "src/a.pas",
              "unit A;\ninterface\nuses B;\nprocedure P;\nimplementation\nprocedure P; begin Q; end;\nend.\n");
    // The first unit calls Q of this one, so its page has links to Q although the page that
    // declares Q cannot be written.
    WriteFile(dir / "src/sub/b.pas",
              "unit B;\ninterface\nprocedure Q;\nimplementation\nprocedure Q; begin end;\nend.\n");
    fs::create_directories(PathOf(dir / "site/sub/b.pas.html"));  // no file can go there
    CliOptions options;
    options.format = TOutputFormat::Css;
    options.inputs = {dir / "src"};
    options.outputDir = dir / "site";
    const Outcome run = RunWith(options);
    EXPECT_EQ(run.status, 1);
    // The failed page is reported once; the indexes that leave it out add no line of their own.
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find(dir / "src/sub/b.pas"), std::string::npos) << run.err;
    const std::string index = ReadFile(dir / "site/index.html");
    EXPECT_NE(index.find("href=\"a.pas.html\""), std::string::npos) << index;
    EXPECT_EQ(index.find("b.pas"), std::string::npos) << index;
    const std::string symbols = ReadFile(dir / "site/symbols.html");
    EXPECT_NE(symbols.find(">P to P</a> <small>1 entry</small>"), std::string::npos) << symbols;
    // Q keeps its part, as a's links lead there, but the part lists nothing.
    EXPECT_NE(symbols.find(">Q to Q</a> <small>0 entries</small>"), std::string::npos) << symbols;
    // The quotes in the second search matter: they find Q as a whole name in the data and not just
    // any letter Q.
    const std::string part = site::ReadScriptData(ReadFile(dir / "site/symbols/Q1.js")).second;
    EXPECT_EQ(part.find("b.pas"), std::string::npos) << part;
    EXPECT_EQ(part.find("\"Q\""), std::string::npos) << part;
}

// A plain file named a stands where the folder a would go, so neither it nor a/b below it can be
// made. Both folders are reported ahead of the sources, then the two sources under them fail,
// while the pages in c and at the top are written as usual. The order must be the same with one
// worker and with eight.
TEST(RunBatch, FolderOfPagesThatCannotBeMadeIsReportedFirstAndOnlyThePagesBelowItFail)
{
    TempDir dir;
    WriteFile(dir / "proj/a/b/deep.pas", "unit Deep;");
    WriteFile(dir / "proj/a/x.pas", "unit X;");
    WriteFile(dir / "proj/c/ok.pas", "unit Ok;");
    WriteFile(dir / "proj/top.pas", "unit Top;");
    for (unsigned jobs : {1u, 8u}) {
        SCOPED_TRACE(jobs);
        const std::string site = "site" + std::to_string(jobs);
        // Each worker count gets an output folder of its own, with the file in the way put there
        // before the run.
        WriteFile(dir / (site + "/a"), "a file where the pages of proj/a would go");
        CliOptions options;
        options.inputs = {dir / "proj"};
        options.outputDir = dir / site;
        options.jobs = jobs;
        const Outcome run = RunWith(options);

        EXPECT_EQ(run.status, 1);
        const std::vector<std::string> lines = Lines(run.err);
        ASSERT_GE(lines.size(), 4u) << run.err;
        EXPECT_TRUE(lines[0].starts_with("tessivohtml-cli: " + (dir / (site + "/a")) + ": Cannot create the folder: "))
            << lines[0];
        EXPECT_TRUE(lines[1].starts_with("tessivohtml-cli: " + (dir / (site + "/a/b")) +
                                         ": Cannot create the folder: "))
            << lines[1];
        EXPECT_TRUE(lines[2].starts_with("tessivohtml-cli: " + (dir / "proj/a/b/deep.pas") + ": Cannot ")) << lines[2];
        EXPECT_TRUE(lines[3].starts_with("tessivohtml-cli: " + (dir / "proj/a/x.pas") + ": Cannot ")) << lines[3];
        // The file in the way belongs to the user and must survive; making room for the folder by
        // removing it would fail here.
        EXPECT_EQ(ReadFile(dir / (site + "/a")), "a file where the pages of proj/a would go");
        EXPECT_TRUE(ReadFile(dir / (site + "/c/ok.pas.html")) == Reference("unit Ok;"));
        EXPECT_TRUE(ReadFile(dir / (site + "/top.pas.html")) == Reference("unit Top;"));
        EXPECT_TRUE(fs::exists(dir / (site + "/index.html")));
    }
}

// A folder makes many pages and -o names a single file, so the two do not go together. The
// folder's path appears twice in the line: first as the input the report is about, then inside the
// message.
TEST(RunBatch, AFolderWithoutDirIsRefusedByName)
{
    TempDir dir;
    WriteFile(dir / "src/a.pas", "a");
    CliOptions options;
    options.inputs = {dir / "src"};
    options.output = dir / "a.html";
    const Outcome run = RunWith(options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tessivohtml-cli: " + (dir / "src") + ": \"" + (dir / "src") +
                           "\" is a folder; a folder is converted with -d DIR\n");
    EXPECT_FALSE(fs::exists(dir / "a.html"));
}

// Covers both ways of naming the output and both kinds of failure, a source that is refused once
// read and one that cannot be opened. In all four rows the page of an earlier run has to stay as
// it was.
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
        {"HTML source, -d", " <HTML>", true},
        {"missing source, -d", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string input = dir / "in.pas";
        // With a folder the page's name is the whole input name plus .html, in.pas.html; with -o
        // it is the name given.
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
        // The default-made iterator is the end, so the distance is the number of entries in the
        // folder. One entry means that just the old page is there.
        EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(output).parent_path()), {}), 1)
            << "a temporary file was left behind";
    }
}

// The standard output page serves as the measure for both ways of saving. One of them replaces an
// old page and the other writes a new file into a folder that the run has to make.
TEST(RunBatch, BigPageSavedWhileItIsMadeEqualsTheStandardOutputPage)
{
    // Several MB of page: saved in pieces on the way, by the durable single
    // save and by a folder batch alike.
    std::string source;
    // The shift binds tighter than the comparison, so the loop runs until the source has at least
    // 3 * 1048576 = 3145728 bytes. The running number keeps the lines different, so a piece saved
    // twice or in the wrong place cannot go unnoticed.
    for (int i = 0; source.size() < 3u << 20; ++i)
        source += "procedure P" + std::to_string(i) + "; { <a & b> } begin Write('x', $1F) end;\r\n";
    const std::string page = RunWith(CliOptions{}, source).out;
    ASSERT_GT(page.size(), source.size());

    TempDir dir;
    WriteFile(dir / "big.pas", source);
    WriteFile(dir / "out.html", "old page");
    CliOptions single;
    single.inputs = {dir / "big.pas"};
    single.output = dir / "out.html";
    EXPECT_EQ(RunWith(single).status, 0);
    EXPECT_EQ(ReadFile(dir / "out.html"), page);

    CliOptions folder;
    folder.inputs = {dir / "big.pas"};
    folder.outputDir = dir / "pages";
    EXPECT_EQ(RunWith(folder).status, 0);
    EXPECT_EQ(ReadFile(dir / "pages/big.pas.html"), page);
}

// Both ends are bad here: the source is a page and the output's folder does not exist. The refusal
// of the source is what must be reported, and the missing folder must not have been made on the
// way.
TEST(RunBatch, RefusedSourceIsReportedBeforeAnUnwritableOutput)
{
    TempDir dir;
    WriteFile(dir / "in.pas", "<html>");
    CliOptions options;
    options.inputs = {dir / "in.pas"};
    options.output = dir / "missing/out.html";
    const Outcome run = RunWith(options);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(HTMLSourceRefusal), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

// The tag is found behind an empty line, so leading white space does not hide a page. With no
// input named, the report says standard input where a path would stand.
TEST(RunBatch, FailedConversionWritesNothingToStdout)
{
    const Outcome run = RunWith(CliOptions{}, "\r\n<HTML>");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "tessivohtml-cli: standard input: Source stream is already in HTML format\n");
}

// Opening the output for writing would empty the source before it is read, so the two paths have
// to be compared first. The last check makes sure the source still has its text.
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

namespace {

// With fragment set the output starts at the style element, without the page around it. The source
// has no line feed at its end, and the last line must still be wrapped as L2 and closed right
// before </pre>.
TEST(RunBatch, FormatsWorkWithTheStandardStreams)
{
    CliOptions options;
    options.format = TOutputFormat::Inline;
    options.fragment = true;
    options.lineNumbers = true;
    const Outcome run = RunWith(options, "if\nx");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("<style>\n")) << run.out;
    EXPECT_NE(run.out.find("<span id=\"L2\" class=\"tv-l\">x</span></pre>"), std::string::npos) << run.out;
}

// Both readings and the token stream: through the standard streams and into
// a folder, where the token stream's files are no pages.
TEST(RunBatch, ReadingsAndTheTokenStream)
{
    // A line of the token stream gives the kind, the offset and the length. The procedure takes
    // bytes 0 to 8, the space is at 9, P at 10, and virtual starts at 13 with length 7. After it
    // come the semicolon at 20 and the line feed at 21, so {$R+} starts at 22 and is 5 long. Only
    // its kind changes with the reading: directive in the modern one, comment in the classic one.
    const std::string source = "procedure P; virtual;\n{$R+} Name := 1;";
    CliOptions tokens;
    tokens.format = TOutputFormat::Tokens;
    Outcome run = RunWith(tokens, source);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("reserved\t0\t9\nwhitespace\t9\t1\nidentifier\t10\t1\nsymbol\t11\t1\n"
                                    "whitespace\t12\t1\nreserved\t13\t7\n"))
        << run.out;
    EXPECT_NE(run.out.find("directive\t22\t5\n"), std::string::npos) << run.out;
    tokens.reading = TReading::Classic;
    run = RunWith(tokens, source);
    EXPECT_NE(run.out.find("comment\t22\t5\n"), std::string::npos) << run.out;

    CliOptions classic;
    classic.reading = TReading::Classic;
    run = RunWith(classic, source);
    TTessivoHTML old;
    TOutputOptions oldReading;
    oldReading.Reading = TReading::Classic;
    old.SetOutputOptions(oldReading);
    old.SetPlain(source);
    ASSERT_TRUE(old.Convert());
    EXPECT_EQ(run.out, old.HTML());
    // Guards the check before it: if the two readings gave the same page for this source, a batch
    // that ignored the option would pass too.
    EXPECT_NE(run.out, RunWith(CliOptions{}, source).out);

    TempDir dir;
    WriteFile(dir / "src/a.pas", source);
    WriteFile(dir / "src/b/c.pp", "x");
    // The options are used again with the classic reading still set from above. For the one-letter
    // source the reading makes no difference.
    tokens.inputs = {dir / "src"};
    tokens.outputDir = dir / "out";
    run = RunWith(tokens);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(dir / "out/b/c.pp.tokens"), "identifier\t0\t1\n");
    EXPECT_TRUE(fs::exists(dir / "out/a.pas.tokens"));
    EXPECT_FALSE(fs::exists(dir / "out/a.pas.html"));
    const std::string index = ReadFile(dir / "out/index.html");
    EXPECT_NE(index.find("<a href=\"b/c.pp.tokens\">b/c.pp</a>"), std::string::npos) << index;
}

// The sheet lies one folder above the pages and has a space in its name, so the link needs ../ and
// %20, while the file on disk keeps the plain space.
TEST(RunBatch, FolderBatchWritesTheStyleSheetOnceAndLinksIt)
{
    TempDir dir;
    WriteFile(dir / "a.pas", "begin end");
    WriteFile(dir / "b.pas", "{c}");
    CliOptions options;
    options.format = TOutputFormat::Css;
    options.scheme = "ocean";
    options.darkScheme = "twilight";
    options.stylesheet = dir / "site/style sheet.css";
    options.outputDir = dir / "site/pages";
    options.inputs = {dir / "a.pas", dir / "b.pas"};
    const Outcome run = RunWith(options);
    ASSERT_EQ(run.status, 0) << run.err;

    // The speed settings 3 and 2 must yield the same elements as the scheme names ocean and
    // twilight in the options; the sheet is built from them by the same StyleSheetText and
    // compared whole.
    TTessivoHTML ocean, twilight;
    ApplySpeedSetting(ocean, 3);
    ApplySpeedSetting(twilight, 2);
    EXPECT_EQ(ReadFile(dir / "site/style sheet.css"), StyleSheetText(ocean.Elements(), &twilight.Elements(), TReading::Modern));
    for (const char* page : {"site/pages/a.pas.html", "site/pages/b.pas.html"}) {
        const std::string html = ReadFile(dir / page);
        EXPECT_NE(html.find("<link rel=\"stylesheet\" href=\"../style%20sheet.css\">"), std::string::npos) << html;
        EXPECT_EQ(html.find("<style>"), std::string::npos);
    }
}

// The link grows by one ../ for each folder below the output folder: site/sub/x/e.pas.html needs
// ../../tv.css to reach site/tv.css. Since neighbours in the list often lie at different depths, a
// link worked out for one folder and used again for the next would be wrong.
TEST(RunBatch, PagesInSubfoldersLinkTheStyleSheetFromWhereTheyAre)
{
    // Several pages per folder, the folders taking turns, on one worker and on many.
    const std::pair<const char*, const char*> pages[] = {
        {"a.pas", "tv.css"},         {"c.pas", "tv.css"},           {"sub/b.pas", "../tv.css"},
        {"sub/d.pas", "../tv.css"},  {"sub/x/e.pas", "../../tv.css"}, {"sub/x/f.pas", "../../tv.css"},
        {"sub2/g.pas", "../tv.css"},
    };
    for (unsigned jobs : {1u, 4u}) {
        SCOPED_TRACE(jobs);
        // A new folder for each worker count, so that the second run starts without the pages and
        // the style sheet of the first.
        TempDir dir;
        for (const auto& [source, href] : pages)
            WriteFile(dir / ("src/" + std::string(source)), "begin end");
        CliOptions options;
        options.format = TOutputFormat::Css;
        options.stylesheet = dir / "site/tv.css";
        options.outputDir = dir / "site";
        options.inputs = {dir / "src"};
        options.jobs = jobs;
        const Outcome run = RunWith(options);
        ASSERT_EQ(run.status, 0) << run.err;
        for (const auto& [source, href] : pages) {
            const std::string html = ReadFile(dir / ("site/" + std::string(source) + ".html"));
            EXPECT_NE(html.find("href=\"" + std::string(href) + "\""), std::string::npos) << source << "\n" << html;
        }
    }
}

// Names beyond ASCII reach the pages, their folders and their links unchanged,
// on Windows too, where the system's names are not bytes.
TEST(RunBatch, NamesBeyondAsciiKeepTheirSpellingInPagesAndLinks)
{
    TempDir dir;
    const std::string cafe = "caf\xC3\xA9", u = "\xC3\xBC", re = "r\xC3\xA9";  // UTF-8 "café", "ü", "ré"
    WriteFile(PathOf(dir / ("src/" + cafe + "/" + u + ".pas")), "begin end");
    fs::create_directories(PathOf(dir / re));
    CliOptions options;
    options.format = TOutputFormat::Css;
    options.stylesheet = dir / (re + "/tv.css");
    options.outputDir = dir / "site";
    options.inputs = {dir / "src"};
    const Outcome run = RunWith(options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    const fs::path page = PathOf(dir / ("site/" + cafe + "/" + u + ".pas.html"));
    ASSERT_TRUE(fs::exists(page)) << run.err;
    // A link carries the UTF-8 bytes in percent form, so é, the bytes C3 A9, becomes %C3%A9. The
    // page lies in site/café, two folders below the one that holds ré, hence the two steps up.
    EXPECT_NE(ReadFile(page).find("href=\"../../r%C3%A9/tv.css\""), std::string::npos) << ReadFile(page);
    EXPECT_NE(ReadFile(dir / "site/index.html").find("<a href=\"caf%C3%A9/%C3%BC.pas.html\">"), std::string::npos);
    EXPECT_TRUE(fs::exists(PathOf(dir / (re + "/tv.css"))));
}

// The first row puts the sheet below a.pas, which is a file and cannot serve as a folder; the
// second names a sheet without write permission. In both, the page must not be made, since it
// would link to a sheet that was not written.
TEST(RunBatch, FailedStyleSheetWriteConvertsNothingAndLeavesNoFile)
{
    TempDir dir;
    WriteFile(dir / "a.pas", "begin end");
    WriteFile(dir / "old.css", "kept");
    ASSERT_EQ(::chmod((dir / "old.css").c_str(), 0444), 0);
    struct Row {
        const char* what;
        std::string stylesheet;
        std::string reason;  // part of the error line
    };
    const Row rows[] = {
        {"folder cannot be made", dir / "a.pas/s.css", "Cannot create the folder"},
        {"read-only sheet", dir / "old.css", "Cannot write"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CliOptions options;
        options.format = TOutputFormat::Css;
        options.stylesheet = row.stylesheet;
        options.inputs = {dir / "a.pas"};
        options.output = dir / "a.html";
        const Outcome run = RunWith(options);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(row.reason), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(dir / "a.html"));
        EXPECT_EQ(ReadFile(dir / "a.pas"), "begin end");
    }
    EXPECT_EQ(ReadFile(dir / "old.css"), "kept");
    // The whole folder is listed to show that neither a page nor a half-written temporary file
    // remains after the two runs.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"a.pas", "old.css"}));
    // Windows removes no read-only file, so the folder would outlive the test.
    fs::permissions(dir / "old.css", fs::perms::owner_write, fs::perm_options::add);
}

// A style sheet where a source, a page, the index or the output is (or will
// be) is refused as a usage error before anything at all is written.
TEST(RunBatch, StyleSheetInTheWayOfTheRunIsRefusedBeforeAnythingIsWritten)
{
    // The reason is part of each row, because a refusal for some other cause would give the same
    // status 2 and hide that the check in question is gone.
    struct Row {
        const char* what;
        std::string stylesheet;            // under the test folder
        std::vector<std::string> inputs;   // under the test folder
        std::string output;                // -o, under the test folder; empty: -d out
        std::string reason;                // part of the error line
    };
    const std::vector<Row> rows = {
        {"a source found in a folder", "src/sub/b.pas", {"src"}, "", "is the source"},
        {"the source named", "src/a.pas", {"src/a.pas"}, "x.html", "is the source"},
        {"a page of a named file", "out/a.pas.html", {"src/a.pas"}, "", "is the page of"},
        {"a page of a folder", "out/sub/b.pas.html", {"src"}, "", "is the page of"},
        {"the index", "out/index.html", {"src"}, "", "is the index page"},
        {"a folder of pages", "out/sub", {"src"}, "", "is where the folder"},
        {"the symbols page of a site", "out/symbols.html", {"src"}, "", "is the symbols page"},
        {"the script of a site", "out/site.js", {"src"}, "", "is the site's own script"},
        {"the style sheet of a site", "out/site.css", {"src"}, "", "is the site's own style sheet"},
        {"a part of the symbol index", "out/symbols/A1.html", {"src"}, "", "is in the folder of the symbol index"},
        {"data of the symbol index", "out/symbols/names1.js", {"src"}, "", "is in the folder of the symbol index"},
        {"the index of a folder of a site", "out/sub/index.html", {"src"}, "", "is the index page of the folder"},
        {"the output", "page.html", {"src/a.pas"}, "page.html", "is the output"},
#ifndef _WIN32
        {"a link to a source", "lnk.css", {"src"}, "", "is the source"},
        {"a link to a page to be", "to-page.css", {"src"}, "", "is the page of"},
        {"a hard link to an old page", "old-page.css", {"src"}, "", "is the page of"},
#endif
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh folder for each row, so a file written by one run cannot make the checks of the
        // next one fail or pass.
        TempDir dir;
        WriteFile(dir / "src/a.pas", "begin end.");
        WriteFile(dir / "src/sub/b.pas", "unit b;");
#ifndef _WIN32
        fs::create_symlink(dir / "src/a.pas", dir / "lnk.css");
        // The target is relative to the folder of the link and does not exist yet, so the check
        // has to follow the link to a page that is still to be written.
        fs::create_symlink("out/a.pas.html", dir / "to-page.css");
        WriteFile(dir / "old/a.pas.html", "old page");
        // A hard link has no target path to follow; the two names can be matched only by asking
        // whether they are the same file.
        fs::create_hard_link(dir / "old/a.pas.html", dir / "old-page.css");
#endif
        CliOptions options;
        options.format = TOutputFormat::Css;
        options.stylesheet = dir / row.stylesheet;
        for (const std::string& input : row.inputs)
            options.inputs.push_back(dir / input);
        // The hard link leads to a page in old, so that row must write its pages there to get in
        // the way; the other rows without -o use out, which must not exist afterwards.
        if (row.output.empty())
            options.outputDir = dir / (row.stylesheet == "old-page.css" ? "old" : "out");
        else
            options.output = dir / row.output;
        const Outcome run = RunWith(options);
        // Status 2 sets this refusal apart from the 1 of a run that started and failed.
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
        EXPECT_NE(run.err.find(row.reason), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(dir / "out"));
        EXPECT_FALSE(fs::exists(dir / "page.html"));
        EXPECT_FALSE(fs::exists(dir / "x.html"));
        EXPECT_EQ(ReadFile(dir / "src/a.pas"), "begin end.");
        EXPECT_EQ(ReadFile(dir / "src/sub/b.pas"), "unit b;");
#ifndef _WIN32
        EXPECT_EQ(ReadFile(dir / "old/a.pas.html"), "old page");
#endif
    }
}

// The sheet goes into a folder that is not there yet. It has to be made before the sheet is
// written, and the page must link to it by the path from its own folder, style/tv.css.
TEST(RunBatch, MissingFolderOfTheStyleSheetIsMade)
{
    TempDir dir;
    WriteFile(dir / "src/a.pas", "begin end.");
    CliOptions options;
    options.format = TOutputFormat::Css;
    options.stylesheet = dir / "site/style/tv.css";
    options.inputs = {dir / "src/a.pas"};
    options.output = dir / "site/a.html";
    // The folder of the page is made here, so the style folder is the one thing the run has to
    // add.
    fs::create_directories(dir.path() / "site");
    const Outcome run = RunWith(options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(ReadFile(dir / "site/style/tv.css").find(".tv-k"), std::string::npos);
    EXPECT_NE(ReadFile(dir / "site/a.html").find("<link rel=\"stylesheet\" href=\"style/tv.css\">"), std::string::npos);
}

}  // namespace
