// What the readings' data-driven cases (readingcases_test.cpp) cannot show:
// a comment read across progress pauses, the escaping of markup in every
// format, the readings' names, and the token stream's own form.
#include "probe.h"
#include "converter/tessivohtml.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

// A nested comment read in pieces, as a run that reports its progress reads
// it (a pause at every percent), ends where it ends read whole.
TEST(Readings, NestedCommentsAcrossProgressPauses)
{
    // Were nesting not followed, the comment would end at the first inner close mark and many more
    // than four tokens would come out. The inner pieces are 6 and 8 bytes, so the two sources are
    // 1818 and 2420 bytes long, nearly all of it one comment.
    for (const auto& [open, inner, close] : {std::tuple{"{", "{ x } ", "}"}, std::tuple{"(*", "(* x *) ", "*)"}}) {
        std::string source = std::string("{$mode objfpc}") + open;
        for (int i = 0; i < 300; ++i)
            source += inner;
        source += std::string(close) + " y";
        SCOPED_TRACE(open);
        TTessivoHTML c;
        TOutputOptions options;
        options.Format = TOutputFormat::Tokens;
        c.SetOutputOptions(options);
        std::vector<int> reports;
        probe::RecordProgress(c, reports);
        c.SetPlain(source);
        ASSERT_TRUE(c.Convert());
        // The directive and the tail take only 16 bytes of the source, so reports spread over the
        // run fall nearly all inside the comment. With just a few of them the checks below would
        // say little about pauses.
        EXPECT_GT(reports.size(), 50u);
        const std::vector<probe::StreamToken> tokens = probe::StreamTokens(c.HTML());
        // The four are the mode directive, the whole comment, the space and y.
        ASSERT_EQ(tokens.size(), 4u);
        EXPECT_EQ(tokens[1].kind, "comment");
        // The last two bytes are the space and y, so the comment must reach exactly to its
        // outermost close mark.
        EXPECT_EQ(tokens[1].offset + tokens[1].length, source.size() - 2);
        EXPECT_EQ(tokens[3].kind, "identifier");
    }
}

// The four markup characters are entities in every element, whatever
// token carries them.
TEST(Readings, MarkupIsEscapedInEveryElement)
{
    // The characters stand in numbers, names, operators, a string, three forms of comment, a
    // directive and assembler text. The readings may split this differently, but the checks look
    // only at the escaping, so one source serves both.
    const std::string source = "&777 &begin #&15 a<>b 'x\"y' {a&b} (*<*) // >\n{$I <x>} asm &d < end";
    for (TReading reading : Readings) {
        SCOPED_TRACE(ReadingName(reading));
        for (TOutputFormat format : {TOutputFormat::Classic, TOutputFormat::Inline, TOutputFormat::Css}) {
            SCOPED_TRACE(FormatName(format));
            TTessivoHTML c;
            TOutputOptions options;
            options.Reading = reading;
            options.Format = format;
            options.Fragment = true;
            c.SetOutputOptions(options);
            c.SetPlain(source);
            ASSERT_TRUE(c.Convert());
            const std::string& page = c.HTML();
            // The classic page writes its tag in capitals; the other formats use small letters,
            // and their tag is matched without its end so that attributes do not matter.
            const std::size_t listing = page.find(format == TOutputFormat::Classic ? "<PRE>" : "<pre");
            std::string text;
            bool inTag = false;
            // Drops the tags and keeps the text between them. The scan starts on the listing's own
            // tag, so that one is dropped too, and a '>' outside a tag is kept as text.
            for (std::size_t i = listing; i < page.size(); ++i) {
                if (page[i] == '<')
                    inTag = true;
                else if (page[i] == '>' && inTag)
                    inTag = false;
                else if (!inTag)
                    text += page[i];
            }
            // Quotes around attribute values went with the tags, so a quote found here came from
            // the source unescaped.
            EXPECT_EQ(text.find('"'), std::string::npos) << text;
            // Each ampersand left must open one of the four entities: a&b has to arrive as
            // a&amp;b, while a bare "&b" matches none of them and fails.
            for (std::size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 1))
                EXPECT_TRUE(text.compare(at, 5, "&amp;") == 0 || text.compare(at, 4, "&lt;") == 0 ||
                            text.compare(at, 4, "&gt;") == 0 || text.compare(at, 6, "&quot;") == 0)
                    << text.substr(at, 8);
        }
    }
}

TEST(Readings, Names)
{
    EXPECT_EQ(ReadingName(TReading::Modern), "modern");
    EXPECT_EQ(ReadingName(TReading::Classic), "classic");
    // Lookup ignores case; an unknown or empty name gives no value instead of a default.
    EXPECT_EQ(ReadingByName("Modern"), TReading::Modern);
    EXPECT_EQ(ReadingByName("CLASSIC"), TReading::Classic);
    EXPECT_EQ(ReadingByName("new"), std::nullopt);
    EXPECT_EQ(ReadingByName(""), std::nullopt);
    EXPECT_EQ(ReadingNameList(), "modern, classic");
    // Tests that leave Reading unset, such as the nested comment one above, rely on this default.
    EXPECT_EQ(TOutputOptions().Reading, TReading::Modern);
}

// The token stream itself: the kinds' names, offsets and lengths in bytes,
// neighbouring whitespace joined, nothing around it.
TEST(TokenStream, LinesOfKindOffsetAndLength)
{
    TTessivoHTML c;
    TOutputOptions options;
    options.Format = TOutputFormat::Tokens;
    c.SetOutputOptions(options);
    c.SetTitle("ignored");
    // The tab, the control byte, the byte E9 and the space after x make one whitespace token of 4
    // bytes at offset 4, which puts the directive at 8.
    c.SetPlain("if x\t\x01\xE9 {$R+}'a'//c\r\n$1 asm ret end\n");
    ASSERT_TRUE(c.Convert());
    EXPECT_EQ(c.HTML(),
              "reserved\t0\t2\nwhitespace\t2\t1\nidentifier\t3\t1\nwhitespace\t4\t4\ndirective\t8\t5\n"
              "string\t13\t3\ncomment\t16\t3\nwhitespace\t19\t2\nnumber\t21\t2\nwhitespace\t23\t1\n"
              "reserved\t24\t3\nwhitespace\t27\t1\nassembler\t28\t3\nwhitespace\t31\t1\nreserved\t32\t3\n"
              "whitespace\t35\t1\n");
    // Empty input is a successful run with no lines, not a stopped one.
    c.SetPlain("");
    ASSERT_TRUE(c.Convert());
    EXPECT_EQ(c.HTML(), "");
    // The classic reading has no directive here: the same {$R+} comes out as a comment.
    options.Reading = TReading::Classic;
    c.SetOutputOptions(options);
    c.SetPlain("{$R+} x");
    ASSERT_TRUE(c.Convert());
    EXPECT_EQ(c.HTML(), "comment\t0\t5\nwhitespace\t5\t1\nidentifier\t6\t1\n");
}

TEST(TokenStream, RefusesWhatIsNoToken)
{
    // One option is wrong at a time, each reset before the next, so every throw has a single
    // cause. The refusal comes from Convert; SetOutputOptions has to accept the combination.
    TTessivoHTML c;
    TOutputOptions options;
    options.Format = TOutputFormat::Tokens;
    options.Fragment = true;
    c.SetOutputOptions(options);
    c.SetPlain("x");
    EXPECT_THROW(c.Convert(), TessivoError);
    options.Fragment = false;
    options.LineNumbers = true;
    c.SetOutputOptions(options);
    EXPECT_THROW(c.Convert(), TessivoError);
    options.LineNumbers = false;
    options.StylesheetHref = "a.css";
    c.SetOutputOptions(options);
    EXPECT_THROW(c.Convert(), TessivoError);
}

}  // namespace
