// The HTML5 formats and the output options: spans, classes, lines, charset,
// fragments, the style sheet text and the checks of option combinations.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "converter/tessivohtml.h"

namespace {

// Starts from a default TOutputOptions, so whatever a test does not set itself keeps its default.
// The default format is the classic one, which the rows about refused combinations further down
// rely on.
TOutputOptions Format(TOutputFormat format)
{
    TOutputOptions options;
    options.Format = format;
    return options;
}

// The converted document, or the error message of Convert.
std::string Convert(TTessivoHTML& c, std::string source, TOutputOptions options)
{
    // Replaces the source and the options but nothing else, so titles, colours and handlers set on
    // c earlier stay in force. Tests use this to run one converter several times.
    c.SetPlain(std::move(source));
    c.SetOutputOptions(std::move(options));
    try {
        // A run that ends with false gets a text of its own, so a stopped run cannot pass for a
        // page left from an earlier run.
        if (!c.Convert())
            return "<stopped>";
    } catch (const TessivoError& e) {
        // The prefix lets a row compare the refusal and its exact wording in one string. Other
        // exception types pass through and fail the test.
        return std::string("error: ") + e.what();
    }
    // Returned by value, so a caller can hold one page while the same converter makes the next.
    return c.HTML();
}

// What lies between the listing's <pre ...> start tag and its </pre>.
std::string PreContent(const std::string& html)
{
    // The search is case-sensitive and finds the lower-case tag of the HTML5 formats; the classic
    // page writes <PRE> and needs its own extraction.
    const auto open = html.find("<pre");
    // The attributes have to be free of a raw '>', since the first one found counts as the end of
    // the start tag. Searching from npos only gives npos again, so the check can wait until all
    // three positions are known.
    const auto start = html.find('>', open);
    const auto close = html.rfind("</pre>");
    if (open == std::string::npos || close == std::string::npos)
        return "<no listing in: " + html + ">";
    // For <pre class="tv">x</pre> start is 15 and close is 17, so one character from 16 on is
    // taken, the x.
    return html.substr(start + 1, close - start - 1);
}

// One conversion and the exact text expected inside its pre element. The source is a std::string
// so that it can hold NUL bytes, and setup may be null when the default colours and styles will
// do.
struct ListingRow {
    const char* what;
    std::function<void(TTessivoHTML&)> setup;
    TOutputOptions options;
    std::string source;
    std::string listing;
};

void CheckListings(const std::vector<ListingRow>& rows)
{
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A new converter for each row keeps the colours, styles and titles of one setup out of
        // the next row.
        TTessivoHTML c;
        if (row.setup)
            row.setup(c);
        EXPECT_EQ(PreContent(Convert(c, row.source, row.options)), row.listing);
    }
}

// Shared by the tests below and const: a test that needs more options changes a copy.
const TOutputOptions Inline = Format(TOutputFormat::Inline);
const TOutputOptions Css = Format(TOutputFormat::Css);

TOutputOptions WithLines(TOutputOptions options, std::vector<std::pair<int, int>> marked = {})
{
    options.LineNumbers = true;
    options.HighlightLines = std::move(marked);
    return options;
}

// Blanks join the span before them when that cannot be seen, which saves a closing and an opening
// tag: "begin end" is one span instead of two. Text that looks like the plain page gets no span at
// all.
TEST(Formats, SpansKeepTheEconomyOfTags)
{
    // An underline would show under a blank, so with this style the blank between two words must
    // stay outside and each word needs its own span.
    const auto underlinedWords = [](TTessivoHTML& c) { c.SetElementStyle(ekReservedWord, esBold | esUnderline); };
    // The last row counts on the HTML rule that a line feed directly after the pre start tag is
    // dropped. Without the added one, the source's own first line end would vanish from the
    // display.
    CheckListings({
        {"inline: blank inside the comment span, identifier plain", nullptr, Inline, "{ c } x",
            "<span style=\"color:#000080;font-style:italic\">{ c } </span>x"},
        {"css: the same with a class", nullptr, Css, "{ c } x", "<span class=\"tv-c\">{ c } </span>x"},
        {"one span over two words", nullptr, Css, "begin end", "<span class=\"tv-k\">begin end</span>"},
        {"symbols and identifiers in the page colour have no span", nullptr, Inline, "x:=1;", "x:=1;"},
        {"underline is not drawn under blanks", underlinedWords, Css, "begin end",
            "<span class=\"tv-k\">begin</span> <span class=\"tv-k\">end</span>"},
        {"markup characters are escaped", nullptr, Css, "a<b&'\"'",
            "a&lt;b&amp;<span class=\"tv-s\">'&quot;'</span>"},
        {"a first line end is doubled for the parser to drop", nullptr, Inline, "\r\nx", "\n\r\nx"},
    });
}

// With reserved words and strings in one colour, one of them with its use-default
// flag, the classic page paints the string in the page colour; so do the HTML5 formats.
TEST(Formats, LookFollowsTheClassicPageWhereColoursCoincide)
{
    // The order matters: setting a colour clears the use-default flag of that element, so the flag
    // has to be set after the reserved word's colour.
    const auto setup = [](TTessivoHTML& c) {
        c.SetElementColor(ekReservedWord, 0x0000FF);
        c.SetUseDefaultColor(ekReservedWord, true);
        c.SetElementColor(ekString, 0x0000FF);
    };
    TTessivoHTML classic;
    setup(classic);
    classic.SetPlain("if'a'");
    ASSERT_TRUE(classic.Convert());
    // Neither part gets a font colour here: the word because of its flag, the string because its
    // colour equals the word's. This is the look that the two rows below must repeat.
    EXPECT_NE(classic.HTML().find("<PRE><B>if</B>'a'</PRE>"), std::string::npos);

    // In css the string keeps its own class, whose rule would colour it, so a second class is
    // added to put the page colour back.
    CheckListings({
        {"inline", setup, Inline, "if'a'", "<span style=\"font-weight:bold\">if</span>'a'"},
        {"css: the string's class with the colour of the word", setup, Css, "if'a'",
            "<span class=\"tv-k\">if</span><span class=\"tv-s tv-xk\">'a'</span>"},
    });
    TTessivoHTML c;
    setup(c);
    // The rows above see only the inside of the pre element, so the rule behind the extra class is
    // looked up in the whole page.
    const std::string page = Convert(c, "if'a'", Css);
    EXPECT_NE(page.find(".tv-xk{color:#000000}"), std::string::npos) << page;
}

TEST(Formats, LinesAreNumberedElementsAndCutTokens)
{
    CheckListings({
        {"a comment over two lines is cut at the line end", nullptr, WithLines(Css), "{a\r\nb}\nx",
            "<span id=\"L1\" class=\"tv-l\"><span class=\"tv-c\">{a</span>\r\n</span>"
            "<span id=\"L2\" class=\"tv-l\"><span class=\"tv-c\">b}</span>\n</span>"
            "<span id=\"L3\" class=\"tv-l\">x</span>"},
        {"no element after the last line end", nullptr, WithLines(Inline), "x\n",
            "<span id=\"L1\" class=\"tv-l\">x\n</span>"},
        {"a lone CR ends a line", nullptr, WithLines(Inline), "x\ry",
            "<span id=\"L1\" class=\"tv-l\">x\r</span><span id=\"L2\" class=\"tv-l\">y</span>"},
        {"empty lines are lines", nullptr, WithLines(Css), "\n\n",
            "\n<span id=\"L1\" class=\"tv-l\">\n</span><span id=\"L2\" class=\"tv-l\">\n</span>"},
        {"an empty source has no lines", nullptr, WithLines(Css), "", ""},
        {"marked lines, css", nullptr, WithLines(Css, {{2, 2}}), "a\nb\nc",
            "<span id=\"L1\" class=\"tv-l\">a\n</span><span id=\"L2\" class=\"tv-l tv-h\">b\n</span>"
            "<span id=\"L3\" class=\"tv-l\">c</span>"},
        {"marked lines, inline, ranges overlapping and out of order", nullptr, WithLines(Inline, {{3, 9}, {1, 1}, {2, 3}}),
            "a\nb",
            "<span id=\"L1\" class=\"tv-l\" style=\"background:#d0d0d0\">a\n</span>"
            "<span id=\"L2\" class=\"tv-l\" style=\"background:#d0d0d0\">b</span>"},
        {"a range inside an earlier one keeps the earlier one's end", nullptr, WithLines(Css, {{1, 3}, {2, 2}}),
            "a\nb\nc\nd",
            "<span id=\"L1\" class=\"tv-l tv-h\">a\n</span><span id=\"L2\" class=\"tv-l tv-h\">b\n</span>"
            "<span id=\"L3\" class=\"tv-l tv-h\">c\n</span><span id=\"L4\" class=\"tv-l\">d</span>"},
        {"ranges up to the largest line number", nullptr, WithLines(Css, {{2, 2147483647}, {2147483647, 2147483647}}),
            "a\nb",
            "<span id=\"L1\" class=\"tv-l\">a\n</span><span id=\"L2\" class=\"tv-l tv-h\">b</span>"},
    });
}

TEST(Formats, LineNumbersComeFromTheStyleSheetNotTheText)
{
    TTessivoHTML c;
    const std::string page = Convert(c, "x", WithLines(Inline));
    // The class tv-g on the pre element is what the numbering rule selects by. It is needed in the
    // inline format too, because generated content cannot be written in a style attribute.
    EXPECT_NE(page.find("<pre class=\"tv-g\" style=\"color:#000000;background:#ffffff\">"), std::string::npos) << page;
    // The number has an empty alternative text: screen readers read no number a line.
    EXPECT_NE(page.find(".tv-g>.tv-l::before{counter-increment:tv-line;content:counter(tv-line);"
                        "content:counter(tv-line) / \"\";position:absolute;"),
              std::string::npos);
    // Keeps the numbers out of a selection, so copied text is the source alone.
    EXPECT_NE(page.find("user-select:none"), std::string::npos);
    // A click in the gutter goes to the line, which is then marked.
    EXPECT_NE(page.find("location.hash=l.id"), std::string::npos);
    EXPECT_NE(page.find(".tv-l:target{background:#d0d0d0}"), std::string::npos);
    // Without line numbers nothing of that is written.
    const std::string plain = Convert(c, "x", Inline);
    // The same converter has just written a numbered page, so this also shows that nothing of it
    // is carried over into the next run.
    for (const char* part : {"counter", "tv-g", "<script>", ":target"})
        EXPECT_EQ(plain.find(part), std::string::npos) << part;
}

// A parser drops NUL bytes: the HTML5 pages show each as a character of its
// own, U+2400 on a UTF-8 page and U+FFFD otherwise, wherever it stands.
TEST(Formats, NulBytesShowInTheHtml5Pages)
{
    // A lone 0x93 is not valid UTF-8, so the title alone turns the page into windows-1252. That
    // charset has no U+2400, and U+FFFD has to be written as a character reference.
    const auto windows1252 = [](TTessivoHTML& c) { c.SetTitle("\x93"); };
    using namespace std::string_literals;
    // The s suffix keeps the length of the literal; as a plain C string "a\0b" would end after the
    // a. The expected text is split before its b because b is a hex digit and would be read as
    // part of the escape \x80.
    CheckListings({
        {"between words", nullptr, Css, "a\0b"s, "a\xE2\x90\x80" "b"},
        {"in a comment and a string", nullptr, Css, "{\0}'\0'"s,
            "<span class=\"tv-c\">{\xE2\x90\x80}</span><span class=\"tv-s\">'\xE2\x90\x80'</span>"},
        {"with other controls", nullptr, Inline, "\x01\0\x02"s, "\x01\xE2\x90\x80\x02"},
        {"a page that is not UTF-8", windows1252, Css, "a\0b"s, "a&#xFFFD;b"},
        {"first on a numbered line", nullptr, WithLines(Css), "\0\n"s,
            "<span id=\"L1\" class=\"tv-l\">\xE2\x90\x80\n</span>"},
    });
}

// The classic page keeps NUL bytes as they are; a parser drops them, so the
// first byte it keeps decides whether a blank first line needs the extra
// line feed that a browser drops.
TEST(Formats, ClassicPageKeepsNulBytesAndItsFirstBlankLine)
{
    using namespace std::string_literals;
    // PreContent does not fit here, as the classic page writes its tags in capitals. Without
    // options the start tag has no attributes, so the listing begins five characters after its
    // position.
    const auto listing = [](std::string source) {
        TTessivoHTML c;
        c.SetPlain(std::move(source));
        c.Convert();
        const std::string& html = c.HTML();
        const auto start = html.find("<PRE>") + 5;
        return html.substr(start, html.rfind("</PRE>") - start);
    };
    EXPECT_EQ(listing("a\0b"s), "a\0b"s);
    // Once the NUL bytes are dropped, the line feed comes first after the tag and would be dropped
    // as well, so an extra one goes in front of everything.
    EXPECT_EQ(listing("\0\0\nx"s), "\n\0\0\nx"s);
    // Here the first byte that a parser keeps is the x, so no line feed may be added.
    EXPECT_EQ(listing("\0x\n"s), "\0x\n"s);
}

// One charset has to hold for the whole page: a single byte sequence that is not UTF-8, in the
// source, the title, the header or either body text, makes it windows-1252.
TEST(Formats, CharsetFollowsTheBytes)
{
    struct Row {
        const char* what;
        std::string source;
        std::string title;
        const char* charset;
        std::string header = {};
        std::string bodyStart = {};
        std::string bodyEnd = {};
    };
    // Validity is strict, not just a look at lead bytes. C0 AF would decode to the slash, which
    // has a one-byte form, and ED A0 80 to D800, half of a surrogate pair; both are refused as
    // UTF-8. Plain ASCII counts as UTF-8.
    const Row rows[] = {
        {"ASCII", "x", "", "utf-8"},
        {"UTF-8 umlaut", "Gr\xC3\xBC\xC3\x9F" "e", "", "utf-8"},
        {"four-byte UTF-8", "{\xF0\x9F\x98\x80}", "", "utf-8"},
        {"Latin-1 byte", "Gr\xFC" "e", "", "windows-1252"},
        {"cut sequence at the end", "x\xC3", "", "windows-1252"},
        {"overlong form", "\xC0\xAF", "", "windows-1252"},
        {"surrogate", "\xED\xA0\x80", "", "windows-1252"},
        {"page text not UTF-8", "x", "\x93quoted\x94", "windows-1252"},
        {"only the header not UTF-8", "x", "", "windows-1252", "<!-- \x93 -->"},
        {"only the body start not UTF-8", "x", "", "windows-1252", "", "\xA9 2026"},
        {"only the body end not UTF-8", "x", "", "windows-1252", "", "", "\xA9 2026"},
        {"UTF-8 page texts", "x", "Gr\xC3\xBC\xC3\x9F" "e", "utf-8", "\xC2\xA9", "\xC2\xA9", "\xC2\xA9"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TTessivoHTML c;
        c.SetTitle(row.title);
        c.SetAddHeader(row.header);
        c.SetAddBodyStart(row.bodyStart);
        c.SetAddBodyEnd(row.bodyEnd);
        const std::string page = Convert(c, row.source, Inline);
        EXPECT_NE(page.find(std::string("<meta charset=\"") + row.charset + "\">"), std::string::npos) << page;
        EXPECT_NE(page.find(row.source), std::string::npos);  // never re-encoded
    }
}

// The same converter keeps its title, header and body texts throughout, so the fragment checks
// also show that none of those texts get into a fragment.
TEST(Formats, WholePagesAndFragments)
{
    TTessivoHTML c;
    c.SetTitle("T");
    c.SetAddHeader("<!--h-->");
    c.SetAddBodyStart("<p>s</p>");
    c.SetAddBodyEnd("<p>e</p>");
    // Compared as a whole, so the order of the parts is fixed: the header text comes last in the
    // head, and the body texts stand directly around the listing with no line end added.
    EXPECT_EQ(Convert(c, "if", Inline),
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>T</title>\n"
        "<meta name=\"generator\" content=\"TessivoHTML by Mirtavel (tessivohtml@mirtavel.example)\">\n"
        "<style>\n@media print{pre{white-space:pre-wrap;overflow-wrap:anywhere}}\n</style>\n"
        "<!--h--></head>\n<body style=\"color:#000000;background:#ffffff\">\n<p>s</p>"
        "<pre style=\"color:#000000;background:#ffffff\"><span style=\"font-weight:bold\">if</span></pre>"
        "<p>e</p>\n</body>\n</html>\n");

    // A fragment brings its colours along: a host page's pre rules do not paint over it.
    TOutputOptions fragment = Format(TOutputFormat::Classic);
    fragment.Fragment = true;
    // The blank after the word lies inside the bold tag, by the same saving of tags as in the
    // HTML5 formats.
    EXPECT_EQ(Convert(c, "if x", fragment), "<PRE STYLE=\"color:Black;background:White\"><B>if </B>x</PRE>");
    fragment.Format = TOutputFormat::Inline;
    EXPECT_EQ(Convert(c, "if", fragment),
        "<pre style=\"color:#000000;background:#ffffff\"><span style=\"font-weight:bold\">if</span></pre>");
    // A css fragment's rules hold within its own scope only.
    fragment.Format = TOutputFormat::Css;
    // The style element of a fragment would reach the whole host page, so each of its rules is
    // tied to an extra class that the pre element carries.
    const std::string css = Convert(c, "if", fragment);
    const std::size_t at = css.find("pre.tv.tv-s");
    ASSERT_NE(at, std::string::npos) << css;
    // Skips the seven characters of "pre.tv." and takes the class name, "tv-s" and eight more
    // characters. The expected text is built from what is found, so the test fixes where the name
    // is used and not its value.
    const std::string scope = css.substr(at + 7, 12);
    EXPECT_EQ(css, "<style>\npre.tv." + scope + "{color:#000000 !important;background:#ffffff !important}\n." + scope +
                       " .tv-c{color:#000080;font-style:italic}\n." + scope + " .tv-k{font-weight:bold}\n." + scope +
                       " .tv-s{color:#0000ff}\n." + scope + " .tv-d{color:#008000}\n</style>\n<pre class=\"tv " +
                       scope + "\"><span class=\"tv-k\">if</span></pre>");
    // The classic reading has no directives: their rule is left out.
    fragment.Reading = TReading::Classic;
    EXPECT_EQ(Convert(c, "if", fragment).find(" .tv-d{"), std::string::npos);
    // Back to the modern reading, because the options object is changed step by step and every
    // later check inherits what was set before.
    fragment.Reading = TReading::Modern;
    fragment.StylesheetHref = "s&s.css";
    // A linked sheet uses the common class names, so the extra class and the style element both
    // go. The ampersand of the address is escaped because it stands in an attribute.
    EXPECT_EQ(Convert(c, "if", fragment),
        "<link rel=\"stylesheet\" href=\"s&amp;s.css\">\n<pre class=\"tv\"><span class=\"tv-k\">if</span></pre>");
}

TEST(Formats, LinkedStyleSheetReplacesTheStyleElement)
{
    TTessivoHTML c;
    TOutputOptions options = Css;
    options.StylesheetHref = "listing.css";
    const std::string page = Convert(c, "if", options);
    // The link is followed directly by the end of the head, since no header text is set here.
    EXPECT_NE(page.find("<link rel=\"stylesheet\" href=\"listing.css\">\n</head>"), std::string::npos) << page;
    EXPECT_EQ(page.find("<style>"), std::string::npos);
    // The page colours come from the sheet through this class, in place of the style attribute
    // that the inline format puts on the body.
    EXPECT_NE(page.find("<body class=\"tv-p\">"), std::string::npos);
}

TEST(Formats, AFontIsReadSafelyOrRefused)
{
    // A last word made of a number and a unit is the size, and what stands before it is the family
    // list. Names such as Fira Code get quotes, the generic monospace stays bare, and blanks
    // around commas are dropped. In the last row 2.0 belongs to the name, so the size is empty.
    const struct {
        const char* text;
        const char* family;
        const char* size;
    } fonts[] = {
        {"DejaVu Sans Mono 10pt", "'DejaVu Sans Mono'", "10pt"},
        {" Fira Code , monospace ", "'Fira Code',monospace", ""},
        {"12px", "", "12px"},
        {"monospace 1.25em", "monospace", "1.25em"},
        {"Source Code Pro 90%", "'Source Code Pro'", "90%"},
        {"Noto Sans Mono CJK JP 2rem", "'Noto Sans Mono CJK JP'", "2rem"},
        {"M\xc3\xbcller-Schrift_2.0", "'M\xc3\xbcller-Schrift_2.0'", ""},
    };
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.text);
        const std::optional<TListingFont> font = ListingFontOf(f.text);
        // Has to be an ASSERT: the lines below dereference the optional.
        ASSERT_TRUE(font);
        EXPECT_EQ(font->Family, f.family);
        EXPECT_EQ(font->Size, f.size);
    }
    // Nothing that could leave the CSS value or the page's markup.
    for (const char* bad : {"", "  ", "a;b", "x'y", "Evil\"}", "</style><script>", "A & B", "a{b}", "Sans,", "10pt, 12pt",
                            "0pt", ".5pt", "1.pt", "1..5pt", "a\\b", "Mono\t10pt"})
        EXPECT_FALSE(ListingFontOf(bad)) << bad;
}

TEST(Formats, TheFontIsTheListingsInBothHtml5FormatsOnly)
{
    TTessivoHTML c;
    TOutputOptions options = Inline;
    options.Font = "Fira Code, monospace 11pt";
    EXPECT_NE(Convert(c, "if", options).find("<pre style=\"color:#000000;background:#ffffff;"
                                             "font-family:'Fira Code',monospace;font-size:11pt\">"),
              std::string::npos);
    options.Format = TOutputFormat::Css;
    const std::string page = Convert(c, "if", options);
    EXPECT_NE(page.find("pre.tv{font-family:'Fira Code',monospace;font-size:11pt}\n"), std::string::npos) << page;
    EXPECT_EQ(StyleSheetText(c.Elements(), options).find("pre.tv{font-family:'Fira Code',monospace;font-size:11pt}"),
              StyleSheetText(c.Elements(), options).find("pre.tv{font"));
    // A fragment's rule holds within its own listing; another font, another class.
    options.Fragment = true;
    const std::string fragment = Convert(c, "if", options);
    options.Font = "monospace";
    EXPECT_NE(fragment.substr(0, fragment.find("<pre")), Convert(c, "if", options).substr(0, fragment.find("<pre")));
    EXPECT_NE(fragment.find(".tv-s"), std::string::npos);
    EXPECT_NE(fragment.find("{font-family:'Fira Code',monospace;font-size:11pt}"), std::string::npos);

    // The classic page takes none; a font that is none is refused.
    options = {};
    // The options were just reset to their defaults, so the format is classic again and the font,
    // valid in itself, is refused for the format alone.
    options.Font = "monospace";
    // Set and run directly, because the helper Convert turns a TessivoError into text and
    // EXPECT_THROW would see nothing.
    c.SetOutputOptions(options);
    c.SetPlain("if");
    EXPECT_THROW(c.Convert(), TessivoError);
    // Inline accepts fonts, so the refusal below can only come from the text of the font.
    options = Inline;
    options.Font = "</style>";
    c.SetOutputOptions(options);
    EXPECT_THROW(c.Convert(), TessivoError);
}

TEST(Formats, StyleSheetTextWithADarkScheme)
{
    TTessivoHTML light;
    // A copy of the light table, so the two schemes differ only in the three entries changed
    // below.
    TElementTable dark = light.Elements();
    // The whitespace colour is the page background and the identifier colour the page text, as the
    // dark rule expected below shows.
    dark[ekWhitespace].Color = 0x000000;
    dark[ekIdentifier].Color = 0xFFFFFF;
    // Takes the italic away in the dark scheme. Leaving the property out would let the light
    // rule's italic through, so the sheet has to write font-style:normal.
    dark[ekComment].Styles = 0;
    const std::string sheet = StyleSheetText(light.Elements(), &dark, TReading::Classic);
    EXPECT_NE(sheet.find("pre.tv,.tv-p{color:#000000;background:#ffffff}\n"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find(".tv-c{color:#000080;font-style:italic}\n"), std::string::npos);
    // Paper takes the light scheme.
    const auto media = sheet.find("@media screen and (prefers-color-scheme: dark) {\n");
    // The searches for dark rules start at this position, so a light rule further up cannot
    // satisfy them.
    ASSERT_NE(media, std::string::npos);
    // Under the dark block every property is restated, so no light one shows through.
    EXPECT_NE(sheet.find("pre.tv,.tv-p{color:#ffffff;background:#000000}\n", media), std::string::npos);
    EXPECT_NE(sheet.find(".tv-c{color:#000080;font-weight:normal;font-style:normal;text-decoration:none}\n", media),
        std::string::npos);
    EXPECT_NE(sheet.find(".tv-l{display:block}"), std::string::npos);  // pages of a site may number lines
    // No other media block follows the dark one, so the print rule checked below stands before it.
    EXPECT_EQ(sheet.find("@media", media + 1), std::string::npos);
    EXPECT_EQ(StyleSheetText(light.Elements(), nullptr, TReading::Classic).find("prefers-color-scheme"),
              std::string::npos);
    EXPECT_NE(sheet.find("@media print{pre{white-space:pre-wrap;"), std::string::npos) << "long lines wrap on paper";

    // The page's own rules are the same as the sheet's.
    TOutputOptions options = Css;
    options.DarkScheme = dark;
    TTessivoHTML c;
    const std::string page = Convert(c, "{c}", options);
    // The 40 characters taken end at the colon after prefers-color-scheme: the start of the dark
    // block has to be in the page.
    EXPECT_NE(page.find(sheet.substr(media, 40)), std::string::npos);
}

// The options are checked by Convert and not by their setter, so a refusal comes when the new
// source is already set. The page of the run before must survive it.
TEST(Formats, WrongCombinationsAreRefusedBeforeAnythingChanges)
{
    struct Row {
        const char* what;
        TOutputOptions options;
        std::string message;
    };
    TOutputOptions numbered;
    numbered.LineNumbers = true;
    TOutputOptions marked;
    marked.HighlightLines = {{2, 3}};
    TOutputOptions sheet = Inline;
    sheet.StylesheetHref = "a.css";
    TOutputOptions dark = Inline;
    // An empty table is enough, since the refusal depends on a dark scheme being there and not on
    // its colours.
    dark.DarkScheme = TElementTable{};
    TOutputOptions backwards = Css;
    // The first range is valid, so the message has to name the second: the check must not stop at
    // the first range.
    backwards.HighlightLines = {{1, 1}, {5, 4}};
    TOutputOptions zero = Css;
    zero.HighlightLines = {{0, 2}};
    const Row rows[] = {
        {"line numbers with classic", numbered, "Line numbers need the inline or css format, not classic"},
        {"marked lines with classic", marked, "Highlighted lines need the inline or css format, not classic"},
        {"style sheet with inline", sheet, "A style sheet needs the css format, not inline"},
        {"dark scheme with inline", dark, "A dark scheme needs the css format, not inline"},
        {"range backwards", backwards, "Highlighted lines 5-4 are not a range of line numbers from 1 up"},
        {"line zero", zero, "Highlighted lines 0-2 are not a range of line numbers from 1 up"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TTessivoHTML c;
        ASSERT_EQ(Convert(c, "x", Inline).substr(0, 15), "<!DOCTYPE html>");
        // A copy, since the converter's own page is what the refused run might overwrite. That
        // page was made from "x" and the refused run gets "y", so a change would show.
        const std::string before = c.HTML();
        EXPECT_EQ(Convert(c, "y", row.options), "error: " + row.message);
        EXPECT_EQ(c.HTML(), before);
    }
}

// A run works with the colours and styles it started with. Otherwise one page could mix two looks,
// or its style sheet could disagree with its spans.
TEST(Formats, EditsDuringARunApplyToTheNextRun)
{
    const std::string source = "a {c} begin x {d} end";
    for (const TOutputOptions& options : {Inline, Css, WithLines(Css)}) {
        TTessivoHTML plain;
        const std::string unedited = Convert(plain, source, options);
        TTessivoHTML c;
        c.SetOnProgress([](TTessivoHTML& sender, int percent) {
            // Leaves out the calls at the very start and end, so the edits fall while the run is
            // under way.
            if (percent > 1 && percent < 100) {
                sender.SetElementColor(ekComment, 0x00FF00);
                sender.SetElementStyle(ekReservedWord, esUnderline);
            }
        });
        EXPECT_EQ(Convert(c, source, options), unedited);
        // Without the handler nothing is edited during the second run, so its difference comes
        // from the edits that the first run stored.
        c.SetOnProgress(nullptr);
        EXPECT_NE(Convert(c, source, options), unedited);
    }
}

TEST(Formats, NamesOfTheFormats)
{
    // Runs over the list of formats itself, so a new entry there is checked without a change here.
    for (TOutputFormat format : OutputFormats)
        EXPECT_EQ(FormatByName(FormatName(format)), format);
    EXPECT_EQ(FormatName(TOutputFormat::Css), "css");
    // Case does not matter, but the whole name has to match: the lines below refuse a shortened
    // name and a trailing blank.
    EXPECT_EQ(FormatByName("CSS"), TOutputFormat::Css);
    EXPECT_EQ(FormatByName("Inline"), TOutputFormat::Inline);
    EXPECT_EQ(FormatByName(""), std::nullopt);
    EXPECT_EQ(FormatByName("cs"), std::nullopt);
    EXPECT_EQ(FormatByName("css "), std::nullopt);
    // The order is part of the check, not only the names.
    EXPECT_EQ(FormatNameList(), "classic, inline, css, tokens");
}

TEST(Formats, EntriesAreStoredExactly)
{
    TTessivoHTML c;
    TElementTable table = c.Elements();
    // The bits of 0x30 belong to no style kept here. The check below expects them gone, with the
    // colour and the flag stored as given.
    table[ekComment] = {0x123456, true, esUnderline | 0x30};
    c.SetElements(table);
    EXPECT_EQ(c.Elements()[ekComment], (TElement{0x123456, true, esUnderline}));
    // SetElements stores colour and flag together, while this setter changes the flag as a side
    // effect. Code that wants both must set the flag afterwards.
    c.SetElementColor(ekComment, 0x654321);  // the single-colour setter still clears the flag
    EXPECT_FALSE(c.UseDefaultColor(ekComment));
}

}  // namespace
