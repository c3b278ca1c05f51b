// Names and other texts written into a page: escaped for where they go, and
// for the charset the page declares, which the source and the user's texts
// decide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/tessivohtml.h"

namespace {

TEST(PageText, IsEscapedAndShowsEveryCharacterInThePagesCharset)
{
    struct Row {
        const char* text;
        TPageCharset charset;
        const char* html;
    };
    constexpr auto utf8 = TPageCharset::Utf8;
    constexpr auto ansi = TPageCharset::Windows1252;
    constexpr auto classic = TPageCharset::Undeclared;
    const std::vector<Row> rows = {
        {"x</title><img src=x>", utf8, "x&lt;/title&gt;&lt;img src=x&gt;"},
        {"a b &amp; \"c\" 'd' `e`", utf8, "a b &amp;amp; &quot;c&quot; 'd' `e`"},
        // A byte that is no UTF-8, and a control character, as U+FFFD.
        {"d\xE9/T\xC3\xA4pfel\x1B", utf8, "d\xEF\xBF\xBD/T\xC3\xA4pfel\xEF\xBF\xBD"},
        // On a windows-1252 page every character beyond ASCII is a reference.
        {"d\xE9/T\xC3\xA4pfel\x1B", ansi, "d&#xFFFD;/T&#xE4;pfel&#xFFFD;"},
        {"\xE2\x82\xAC \xF0\x9F\x98\x80 <", ansi, "&#x20AC; &#x1F600; &lt;"},
        // The classic page declares no charset: its bytes stay as they are.
        {"d\xE9<\x1B>", classic, "d\xE9&lt;\x1B&gt;"},
        {"", utf8, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        std::string html = "<";
        AppendHtmlText(html, row.text, row.charset);
        EXPECT_EQ(html, std::string("<") + row.html);
    }
}

TEST(PageCharset, IsDecidedByTheSourceAndThePageTexts)
{
    TTessivoHTML c;
    TOutputOptions options;
    options.Format = TOutputFormat::Css;
    c.SetOutputOptions(options);
    c.SetPlain("x := 'T\xC3\xA4pfel';");
    EXPECT_EQ(PageCharset(c), TPageCharset::Utf8);
    c.SetAddBodyEnd("\xE9");
    EXPECT_EQ(PageCharset(c), TPageCharset::Windows1252);
    c.SetAddBodyEnd("");
    c.SetPlain("{ T\xE4pfel }");
    EXPECT_EQ(PageCharset(c), TPageCharset::Windows1252);
    options.Format = TOutputFormat::Classic;
    c.SetOutputOptions(options);
    EXPECT_EQ(PageCharset(c), TPageCharset::Undeclared);
}

// The listing's label is text: the engine writes it for the page's charset.
TEST(PageText, TheListingsLabelIsWrittenForThePagesCharset)
{
    TOutputOptions options;
    options.Format = TOutputFormat::Inline;
    options.Site = true;
    for (const auto& [source, label] : std::vector<std::pair<std::string, std::string>>{
             {"x", "aria-label=\"Source of d\xEF\xBF\xBD/T\xC3\xA4pfel &quot;&lt;&quot;\""},
             {"{ \xE4 }", "aria-label=\"Source of d&#xFFFD;/T&#xE4;pfel &quot;&lt;&quot;\""},
         }) {
        TTessivoHTML c;
        c.SetOutputOptions(options);
        c.SetListingLabel("Source of d\xE9/T\xC3\xA4pfel \"<\"");
        c.SetPlain(source);
        ASSERT_TRUE(c.Convert());
        EXPECT_NE(c.HTML().find(label), std::string::npos) << c.HTML();
    }
}

}  // namespace
