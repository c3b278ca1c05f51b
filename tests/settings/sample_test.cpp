#include <string>

#include <gtest/gtest.h>

#include "outputchoice.h"
#include "sample.h"
#include "scheme.h"

namespace {

TEST(SampleSource, Is21LinesEndedByCrLf)
{
    EXPECT_EQ(SampleSource.size(), 382u);
    std::size_t lines = 0;
    for (std::size_t i = 0; i < SampleSource.size(); ++i) {
        if (SampleSource[i] == '\n') {
            ++lines;
            EXPECT_TRUE(i > 0 && SampleSource[i - 1] == '\r') << "LF without CR at " << i;
        } else if (SampleSource[i] == '\r') {
            EXPECT_TRUE(i + 1 < SampleSource.size() && SampleSource[i + 1] == '\n') << "CR without LF at " << i;
        }
    }
    EXPECT_EQ(lines, 21u);
    EXPECT_TRUE(SampleSource.starts_with("{ Syntax Highlighting }\r\nprocedure TForm1.Button1Click"));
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
    EXPECT_EQ(converter.OutputOptions(), cssLines);
    EXPECT_TRUE(converter.HTML().starts_with("<style>")) << converter.HTML();
    EXPECT_EQ(shown, FragmentPage(converter.HTML(), true));
    EXPECT_NE(shown.find("id=\"L21\""), std::string::npos);
}

TEST(FragmentPage, PutsTheFragmentInTheBodyOfAPlainPage)
{
    EXPECT_EQ(FragmentPage("<PRE>x</PRE>", true),
              "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title></title>\n</head>\n<body>\n"
              "<PRE>x</PRE>\n</body>\n</html>\n");
    EXPECT_NE(FragmentPage("<pre>Gr\xfc\xdf</pre>", false).find("<meta charset=\"windows-1252\">"), std::string::npos);
}

}  // namespace
