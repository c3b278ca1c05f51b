/*
 * Checks the text that the preview is made from, then the preview pages themselves. The first test
 * pins the sample's size, line ends and some passages; later ones search the pages for parts of
 * the same text, so a change to the sample has to be followed here. RenderPreview puts the sample
 * into the converter it is given and leaves it there, which lets the tests compare the returned
 * page with converter.HTML() afterwards.
 */
#include <string>

#include <gtest/gtest.h>

#include "settings/outputchoice.h"
#include "settings/sample.h"
#include "settings/scheme.h"

namespace {

TEST(SampleSource, Is22LinesEndedByCrLf)
{
    EXPECT_EQ(SampleSource.size(), 394u);
    std::size_t lines = 0;
    for (std::size_t i = 0; i < SampleSource.size(); ++i) {
        if (SampleSource[i] == '\n') {
            ++lines;
            // The index is tested first, so an LF at position 0 fails the check instead of reading
            // before the start.
            EXPECT_TRUE(i > 0 && SampleSource[i - 1] == '\r') << "LF without CR at " << i;
        } else if (SampleSource[i] == '\r') {
            EXPECT_TRUE(i + 1 < SampleSource.size() && SampleSource[i + 1] == '\n') << "CR without LF at " << i;
        }
    }
    EXPECT_EQ(lines, 22u);
    EXPECT_TRUE(SampleSource.starts_with("{ Syntax Highlighting }\r\n{$R *.dfm}\r\nprocedure TForm1.Button1Click"));
    EXPECT_NE(SampleSource.find("\r\n    MOV AX,1234H\r\n"), std::string_view::npos);
    EXPECT_NE(SampleSource.find("  X := 10;\r\n\r\n  for I"), std::string_view::npos);
    EXPECT_TRUE(SampleSource.ends_with("\r\n  end;\r\nend;\r\n"));
}

TEST(RenderPreview, ConvertsTheSampleWithoutThePageTexts)
{
    TTessivoHTML converter;
    ApplySpeedSetting(converter, 2);
    converter.SetTitle("My title");
    converter.SetAddHeader("<!-- head -->");
    converter.SetAddBodyStart("<H1>Start</H1>");
    converter.SetAddBodyEnd("<HR>End");
    converter.SetPlain("program Other;");

    const std::string page = RenderPreview(converter);

    EXPECT_EQ(page, converter.HTML());
    EXPECT_EQ(converter.Plain(), SampleSource);
    EXPECT_NE(page.find("<TITLE></TITLE>"), std::string::npos);
    EXPECT_NE(page.find("BGCOLOR=\"" + ColorToHTML(0x000000) + "\""), std::string::npos);
    EXPECT_NE(page.find("Syntax Highlighting"), std::string::npos);
    // The search minds case: the sample's own lower-case "end;" does not count as "End", nor would
    // an upper-case HEAD tag count as "head".
    for (const char* text : {"My title", "head", "Start", "End", "Other"})
        EXPECT_EQ(page.find(text), std::string::npos) << text;
}

TEST(RenderPreview, ShowsTheChosenFormatAndAFragmentInsideAPage)
{
    TTessivoHTML converter;
    TOutputOptions inlinePage;
    inlinePage.Format = TOutputFormat::Inline;
    const std::string page = RenderPreview(converter, inlinePage);
    EXPECT_EQ(page, converter.HTML());
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n")) << page;
    EXPECT_NE(page.find("<span style="), std::string::npos);

    TOutputOptions cssLines;
    cssLines.Format = TOutputFormat::Css;
    cssLines.Fragment = true;
    cssLines.LineNumbers = true;
    const std::string shown = RenderPreview(converter, cssLines);
    // The options stay in the converter, whose own HTML is the bare fragment beginning with its
    // style element; the returned page is that fragment wrapped by FragmentPage.
    EXPECT_EQ(converter.OutputOptions(), cssLines);
    EXPECT_TRUE(converter.HTML().starts_with("<style>")) << converter.HTML();
    EXPECT_EQ(shown, FragmentPage(converter.HTML(), true));
    EXPECT_NE(shown.find("id=\"L22\""), std::string::npos);
}

// Each element while it is edited: the directive and the asm block too.
TEST(RenderPreview, ShowsEveryElement)
{
    TTessivoHTML converter;
    TElementTable table = converter.Elements();
    // The loop below reads one entry for each element kind, so a new kind needs a colour here too.
    const TColor colours[] = {0xFFFFFF, 0x000080, 0x800000, 0x000000, 0x808000, 0xFF0000, 0x800080, 0x0000FF, 0x008000};
    for (int k = 0; k < ElementKindCount; ++k)
        table[k] = {colours[k], false, 0};
    converter.SetElements(table);
    TOutputOptions css;
    css.Format = TOutputFormat::Css;
    const std::string page = RenderPreview(converter, css);
    for (const char* span : {"tv-c", "tv-k", "tv-y", "tv-s", "tv-n", "tv-a", "tv-d"})
        EXPECT_NE(page.find(std::string("<span class=\"") + span + "\">"), std::string::npos) << span;
    EXPECT_NE(page.find("<span class=\"tv-d\">{$R *.dfm}"), std::string::npos) << page;
    // The span opens at MOV: the four blanks that indent the line in the sample stay outside it.
    EXPECT_NE(page.find("<span class=\"tv-a\">MOV AX,1234H"), std::string::npos) << page;
}

TEST(FragmentPage, PutsTheFragmentInTheBodyOfAPlainPage)
{
    EXPECT_EQ(FragmentPage("<PRE>x</PRE>", true),
              "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title></title>\n</head>\n<body>\n"
              "<PRE>x</PRE>\n</body>\n</html>\n");
    // FC and DF are single-byte letters in windows-1252 and not valid UTF-8, so the flag has to
    // switch the declared charset.
    EXPECT_NE(FragmentPage("<pre>Gr\xfc\xdf</pre>", false).find("<meta charset=\"windows-1252\">"), std::string::npos);
}

}  // namespace
