// The document frame of a run and the style spans written between tokens.
#include "probe.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace std::string_literals;
using probe::Footer;
using probe::Header;
using probe::Listing;
using probe::ListingOf;
using probe::RecordProgress;

namespace {

// The length matters: 28 bytes make each byte about 3.57 percent, and the progress lists in the
// Run tests are worked out from that. An edit here changes those numbers.
const std::string CodeLine = "if Count > $1F then {done}\r\n";

TEST(ColorToHTML, NamesTheSixteenColoursAndWritesOthersAsRGB)
{
    struct Row {
        // Unsigned, so that values with the top bit set, such as 0x80000005, fit the table without
        // narrowing. The call casts them to TColor.
        std::uint32_t color;
        const char* text;
    };
    // Red is the lowest byte: 0x123456 has red 56, green 34 and blue 12 and is written "#563412".
    // Names are matched against the whole 32-bit value, so 0x80000000 becomes "#000000" although
    // its low 24 bits are those of Black.
    const Row rows[] = {
        {0x000000, "Black"},   {0x000080, "Maroon"}, {0x008000, "Green"},  {0x008080, "Olive"},
        {0x800000, "Navy"},    {0x800080, "Purple"}, {0x808000, "Teal"},   {0x808080, "Gray"},
        {0xC0C0C0, "Silver"},  {0x0000FF, "Red"},    {0x00FF00, "Lime"},   {0x00FFFF, "Yellow"},
        {0xFF0000, "Blue"},    {0xFF00FF, "Fuchsia"}, {0xFFFF00, "Aqua"},  {0xFFFFFF, "White"},
        {0x123456, "#563412"}, {0x000001, "#010000"}, {0x0A0B0C, "#0C0B0A"}, {0xABCDEF, "#EFCDAB"},
        {0xFFFFFE, "#FEFFFF"}, {0x800001, "#010080"},
        // System colours: the low 24 bits, never a name.
        {0x80000005, "#050000"}, {0xFF123456, "#563412"}, {0x01FFFFFF, "#FFFFFF"},
        {0xFFFFFFFF, "#FFFFFF"}, {0x80000000, "#000000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.color);
        EXPECT_EQ(ColorToHTML(static_cast<TColor>(row.color)), row.text);
    }
}

// The page texts hold percent signs, ampersands and angle brackets on purpose. They must be
// neither used as a format string nor escaped, unlike the source text. The body texts stand
// directly against the PRE tags, with no line end added.
TEST(Frame, PageTextsAreCopiedVerbatimAroundTheListing)
{
    TTessivoHTML c;
    c.SetTitle("Tom & Jerry <100%>");
    c.SetAddHeader("<meta name=\"x\" content=\"%s\">\r\n");
    c.SetAddBodyStart("<h1>a &amp; b</h1>%d");
    c.SetAddBodyEnd("<p>50% & <</p>");
    c.SetPlain("x");
    ASSERT_TRUE(c.Convert());
    EXPECT_EQ(c.HTML(),
        "<HTML>\r\n<HEAD>\r\n<TITLE>Tom & Jerry <100%></TITLE>\r\n"
        "<META NAME=\"GENERATOR\" CONTENT=\"TessivoHTML by Mirtavel (tessivohtml@mirtavel.example)\">\r\n"
        "<meta name=\"x\" content=\"%s\">\r\n"
        "</HEAD>\r\n<BODY TEXT=\"Black\" BGCOLOR=\"White\">\r\n"
        "<h1>a &amp; b</h1>%d<PRE>x</PRE><p>50% & <</p></BODY>\r\n</HTML>");
}

TEST(Frame, EmptySourceGivesAnEmptyListing)
{
    TTessivoHTML c;
    std::vector<int> reports;
    RecordProgress(c, reports);
    EXPECT_TRUE(c.Convert());
    EXPECT_EQ(c.HTML(), Header() + Footer());
    EXPECT_NE(c.HTML().find("<PRE></PRE>"), std::string::npos);
    // With no bytes to read there are only the start and end reports and nothing between them.
    EXPECT_EQ(reports, (std::vector<int>{1, 100}));
}

// Only a source that is itself an HTML document is refused: one whose first
// bytes that are not blank (after a UTF-8 byte order mark) open a page.
const std::string HtmlDocuments[] = {
    "<html>", "<HTML>", "<Html lang=\"en\">", "<html", "<html/>", " \t\r\n\f<html>\n<body>",
    "\xEF\xBB\xBF<html>", "\xEF\xBB\xBF \r\n<!DOCTYPE html>", "<!DOCTYPE html>", "<!doctype HTML>\n<html>",
    "<!DocType  \n html >",
};
// Near misses of the page test. The tag name must end after "html", a blank must follow DOCTYPE,
// and none may follow the opening bracket. Just one complete byte order mark is skipped, and a
// vertical tab is not among the skipped blanks, though a form feed is.
const std::string PascalWithMarkup[] = {
    "{ <html> }", "x := '<HTML>';", "// a<html>b", "x <html> y", "<htmlx>", "<!DOCTYPE htm>", "<!DOCTYPEhtml>",
    "<! DOCTYPE html>", "< html>", "\xEF\xBB<html>", "\xBB\xBF<html>", "<h1>", "<!DOCTYPE xml>", "\v<html>",
    "\xEF\xBB\xBF\xEF\xBB\xBF<html>",
};

TEST(Frame, AnHtmlDocumentIsRefusedAndChangesNothing)
{
    for (TReading reading : Readings) {
        SCOPED_TRACE(ReadingName(reading));
        TTessivoHTML c;
        TOutputOptions options;
        options.Reading = reading;
        c.SetOutputOptions(options);
        c.SetPlain("x");
        // A finished run first, so that there is an earlier result which the refusals below could
        // damage.
        ASSERT_TRUE(c.Convert());
        const std::string previous = c.HTML();
        std::vector<int> reports;
        // Attached after the first run, so the list can hold only reports of refused runs, and it
        // must stay empty.
        RecordProgress(c, reports);
        // A run that starts would empty the whitespace style and clear the stop request. Both are
        // set here so that finding them unchanged afterwards shows that the refusal comes before
        // any of that work.
        c.SetElementStyle(ekWhitespace, esBold);
        c.Stop();
        for (const auto& source : HtmlDocuments) {
            SCOPED_TRACE(testing::PrintToString(source));
            c.SetPlain(source);
            try {
                c.Convert();
                // Reached only if Convert did not throw. Without it, a source wrongly accepted
                // could pass this block unnoticed.
                ADD_FAILURE() << "converted";
            } catch (const TessivoError& e) {
                EXPECT_STREQ(e.what(), "Source stream is already in HTML format");
                EXPECT_EQ(e.code(), TessivoError::Code::HTMLSource);
            }
            EXPECT_EQ(c.HTML(), previous);
            EXPECT_TRUE(reports.empty());
            EXPECT_EQ(c.ElementStyle(ekWhitespace), esBold);
            EXPECT_TRUE(c.StopRequested());
            EXPECT_FALSE(c.Running());
        }
    }
}

TEST(Frame, MarkupInsideAPascalSourceConverts)
{
    // Full of opening brackets and half tags, but it begins with "if". That first word already
    // decides that the source is no page, whatever follows.
    const std::string filler = "if a<b then <h <Html> <hTML> x<=y <H\n";
    for (TReading reading : Readings) {
        SCOPED_TRACE(ReadingName(reading));
        TOutputOptions options;
        options.Reading = reading;
        for (const auto& source : PascalWithMarkup) {
            SCOPED_TRACE(testing::PrintToString(source));
            TTessivoHTML c;
            c.SetOutputOptions(options);
            c.SetPlain(source);
            EXPECT_TRUE(c.Convert());
        }
        // A page further down a long source is no reason either.
        TTessivoHTML c;
        c.SetOutputOptions(options);
        c.SetPlain(filler + "<html>\n<body>\n" + filler);
        EXPECT_TRUE(c.Convert());
    }
}

TEST(Frame, OtherSpellingsOfTheTagConvert)
{
    // In the first three rows text stands before the tag, and in the last a blank breaks it, so
    // none is a page. The brackets come out as entities, and the letters keep their case.
    const std::pair<std::string, std::string> rows[] = {
        {"x <Html>", "x &lt;Html&gt;"},
        {"x <html", "x &lt;html"},
        {"x <HTML >", "x &lt;HTML &gt;"},
        {"< html>", "&lt; html&gt;"},
    };
    for (const auto& [source, listing] : rows) {
        SCOPED_TRACE(source);
        TTessivoHTML c;
        EXPECT_EQ(ListingOf(c, source), listing);
    }
}

TEST(Frame, WhitespaceStylesAreEmptiedByEveryRun)
{
    TTessivoHTML c;
    // The styles must neither show in the listing nor outlast the run, so the element reads 0
    // afterwards.
    c.SetElementStyle(ekWhitespace, esBold | esUnderline);
    EXPECT_EQ(ListingOf(c, " x "), " x ");
    EXPECT_EQ(c.ElementStyle(ekWhitespace), 0);
}

// The page's text colour is taken from the identifier entry and its background from the whitespace
// entry. The default flags are first set and then cleared to show that they make no difference to
// the body tag.
TEST(Frame, BodyColoursAreTheStoredOnesWhateverTheFlags)
{
    TTessivoHTML c;
    c.SetElementColor(ekIdentifier, 0x123456);
    c.SetUseDefaultColor(ekIdentifier, true);
    c.SetElementColor(ekWhitespace, 0x00FF00);
    c.SetUseDefaultColor(ekWhitespace, true);
    c.SetPlain("x y");
    ASSERT_TRUE(c.Convert());
    EXPECT_EQ(c.HTML(), Header("#563412", "Lime") + "x y" + Footer());

    c.SetUseDefaultColor(ekIdentifier, false);
    c.SetUseDefaultColor(ekWhitespace, false);
    c.SetElementColor(ekWhitespace, 0x123456);  // the identifier colour: no FONT
    ASSERT_TRUE(c.Convert());
    EXPECT_EQ(c.HTML(), Header("#563412", "#563412") + "x y" + Footer());
}

// Each row adjusts the constructor's table and converts one source.
struct SpanRow {
    const char* what;
    // May be null, for a row that uses the constructor's table as it stands. CheckSpans tests it
    // before the call, because calling an empty std::function throws.
    std::function<void(TTessivoHTML&)> setup;
    std::string source;
    std::string listing;
};

void CheckSpans(const std::vector<SpanRow>& rows)
{
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A new converter for each row, so that one row's setup cannot leak into the next.
        TTessivoHTML c;
        if (row.setup)
            row.setup(c);
        EXPECT_EQ(ListingOf(c, row.source), row.listing);
    }
}

// Replaces all three settings of an element. The styles are not added to those of the
// constructor's table: passing 0 for a reserved word would take its bold away.
void Colour(TTessivoHTML& c, TElementKind kind, TColor color, bool useDefault, TElementStyles styles)
{
    c.SetElementColor(kind, color);
    c.SetUseDefaultColor(kind, useDefault);
    c.SetElementStyle(kind, styles);
}

TEST(Spans, BlanksStayInsideSpansAndNothingStaysOpenAtTheEnd)
{
    // A blank stays in the open bold or italic span, where it looks the same, and the span closes
    // when the next element differs. Strikeout would draw a line through the blank, so it closes
    // before it and opens again. The last row shows that even a line end is kept inside the
    // comment's span.
    CheckSpans({
        {"comment then identifier", nullptr, "{ c } x", "<FONT COLOR=\"Navy\"><I>{ c } </I></FONT>x"},
        {"reserved word then string", nullptr, "if 'a'", "<B>if </B><FONT COLOR=\"Blue\">'a'</FONT>"},
        {"strikeout closes at blanks and at the end",
            [](TTessivoHTML& c) { c.SetElementStyle(ekReservedWord, esStrikeOut); }, "begin end",
            "<STRIKE>begin</STRIKE> <STRIKE>end</STRIKE>"},
        {"one bold span over two words, closed at the end", nullptr, "begin end", "<B>begin end</B>"},
        {"a line of code", nullptr, CodeLine,
            "<B>if </B>Count &gt; $1F <B>then </B><FONT COLOR=\"Navy\"><I>{done}\r\n</I></FONT>"},
    });
}

// A FONT tag needs two things: the element's default flag is clear, and its colour differs from
// the identifier's, which the page already uses as its text colour. Attributes do not depend on
// this, so a comment without a FONT is still italic.
TEST(Spans, NoFontForDefaultColourOrTheIdentifierColour)
{
    CheckSpans({
        {"comment with the default flag",
            [](TTessivoHTML& c) { c.SetUseDefaultColor(ekComment, true); }, "{c} x", "<I>{c} </I>x"},
        {"comment in the identifier colour",
            [](TTessivoHTML& c) { c.SetElementColor(ekComment, 0x000000); }, "{c} x", "<I>{c} </I>x"},
        {"identifier with a colour of its own",
            [](TTessivoHTML& c) { Colour(c, ekIdentifier, 0x0000FF, false, 0); }, "x y", "x y"},
        {"string in the identifier colour",
            [](TTessivoHTML& c) { c.SetElementColor(ekIdentifier, 0xFF0000); }, "'a' x", "'a' x"},
        {"flag clear and colour different",
            [](TTessivoHTML& c) { Colour(c, ekNumber, 0x00FF00, false, 0); }, "x 1",
            "x <FONT COLOR=\"Lime\">1</FONT>"},
    });
}

TEST(Spans, Switching)
{
    // The expected strings fix the nesting: FONT outermost, then B, I, U and STRIKE, closed in
    // reverse. When the attributes stay equal and just the colour changes, as from {a} to 'b', the
    // italic is closed as well and opened again inside the new FONT.
    CheckSpans({
        {"all four attributes nest inside the colour",
            [](TTessivoHTML& c) { Colour(c, ekReservedWord, 0x0000FF, false, AllElementStyles); }, "begin",
            "<FONT COLOR=\"Red\"><B><I><U><STRIKE>begin</STRIKE></U></I></B></FONT>"},
        // The run starts with no attributes open, so a first element with
        // exactly {underline} opens and later closes its own span.
        {"first element underlined", [](TTessivoHTML& c) { c.SetElementStyle(ekReservedWord, esUnderline); },
            "begin", "<U>begin</U>"},
        {"equal attributes and colours write nothing, one flag set",
            [](TTessivoHTML& c) {
                Colour(c, ekString, 0x0000FF, false, esBold);
                // On its own this flag would leave the number without a FONT. Here it stays inside
                // the string's open span, because stored colour and attributes are equal and so
                // nothing is switched.
                Colour(c, ekNumber, 0x0000FF, true, esBold);
            },
            "'a'1", "<FONT COLOR=\"Red\"><B>'a'1</B></FONT>"},
        {"equal attributes, new colour: FONT outside the attributes",
            [](TTessivoHTML& c) { c.SetElementStyle(ekString, esItalic); }, "{a}'b'",
            "<FONT COLOR=\"Navy\"><I>{a}</I></FONT><FONT COLOR=\"Blue\"><I>'b'</I></FONT>"},
        {"back to the open element: colour changes inside the attributes",
            [](TTessivoHTML& c) { c.SetElementStyle(ekString, esItalic); }, "{a}'b'{c}",
            "<FONT COLOR=\"Navy\"><I>{a}</I></FONT><FONT COLOR=\"Blue\"><I>'b'</FONT><FONT COLOR=\"Navy\">{c}</I></FONT>"},
        {"symbols and numbers share the page colour", nullptr, "x:=1;", "x:=1;"},
        {"bold word after a comment", nullptr, "{a}begin",
            "<FONT COLOR=\"Navy\"><I>{a}</I></FONT><B>begin</B>"},
    });
}

// The tables of the "ocean" scheme set by hand: a whitespace colour of its
// own, different from the identifier colour.
void UseOcean(TTessivoHTML& c)
{
    // The whitespace colour becomes the page background, Aqua, and the identifier's blue becomes
    // its text colour. Black therefore differs from the text colour, so symbols and reserved words
    // need a FONT tag here, which they do not with the constructor's table.
    Colour(c, ekWhitespace, 0xFFFF00, false, 0);
    Colour(c, ekComment, 0x808000, false, esItalic);
    Colour(c, ekReservedWord, 0x000000, false, esBold);
    Colour(c, ekIdentifier, 0xFF0000, true, 0);
    Colour(c, ekSymbol, 0x000000, false, 0);
    Colour(c, ekString, 0x800080, false, 0);
    Colour(c, ekNumber, 0x008080, false, 0);
    Colour(c, ekAssembler, 0xFF0000, true, 0);
}

TEST(Spans, WhitespaceNeverGetsAColourTagOfItsOwn)
{
    TTessivoHTML c;
    UseOcean(c);
    c.SetPlain("x; begin {c}");
    ASSERT_TRUE(c.Convert());
    // The blank after the semicolon stands outside any span, while the one after begin stays in
    // the bold span. Neither gets a tag in Aqua, and the identifier x needs none because blue is
    // already the text colour.
    EXPECT_EQ(c.HTML(),
        Header("Blue", "Aqua")
            + "x<FONT COLOR=\"Black\">;</FONT> <FONT COLOR=\"Black\"><B>begin </B></FONT><FONT COLOR=\"Teal\"><I>{c}</I></FONT>"
            + Footer());

    c.SetPlain("begin x");
    ASSERT_TRUE(c.Convert());
    EXPECT_EQ(Listing(c.HTML()), "<FONT COLOR=\"Black\"><B>begin </B></FONT>x");

    // The UTF-8 bytes of an umlaut start no token; they must show in the text
    // colour, not in the background colour.
    EXPECT_EQ(ListingOf(c, "Gr\xC3\xB6" "e"), "Gr\xC3\xB6" "e");
}

TEST(Spans, EditsDuringARunApplyToTheNextRun)
{
    TTessivoHTML c;
    c.SetPlain("a begin x begin");
    bool edited = false;
    c.SetOnProgress([&](TTessivoHTML& sender, int percent) {
        // The edit happens once, at the first report after the start: the source has 15 bytes, so
        // that is 6 percent, ahead of both reserved words. If a run read the live table, the first
        // begin would already be underlined.
        if (percent > 1 && percent < 100 && !edited) {
            sender.SetElementStyle(ekReservedWord, esUnderline);
            sender.SetElementColor(ekIdentifier, 0x0000FF);
            edited = true;
        }
    });
    ASSERT_TRUE(c.Convert());
    // Guards against an empty success: had the handler never made its edits, the bold listing
    // below would prove nothing.
    ASSERT_TRUE(edited);
    EXPECT_EQ(Listing(c.HTML()), "a <B>begin </B>x <B>begin</B>");
    // The edit is stored at once, though the run that was under way did not use it.
    EXPECT_EQ(c.ElementStyle(ekReservedWord), esUnderline);

    // The second run uses the edits. Identifiers, and with them the page text, are now red, so
    // black reserved words need a FONT tag, and the underline closes before the blank. The handler
    // is removed so that it plays no part in this run.
    c.SetOnProgress(nullptr);
    ASSERT_TRUE(c.Convert());
    EXPECT_EQ(Listing(c.HTML()),
        "a <FONT COLOR=\"Black\"><U>begin</U></FONT> x <FONT COLOR=\"Black\"><U>begin</U></FONT>");
}

TEST(Frame, ALeadingLineEndSurvivesTheBrowsersDroppedLineFeed)
{
    // An HTML parser drops one line feed directly after the PRE tag, so a spare one is written
    // when the source begins with a line end. A lone carriage return counts too, since it is read
    // as a line end. A leading blank or an empty source gets nothing extra.
    const std::pair<std::string, std::string> rows[] = {
        {"\nx", "\n\nx"},
        {"\r\nx", "\n\r\nx"},
        {"\rx", "\n\rx"},
        {" \nx", " \nx"},
        {"", ""},
    };
    for (const auto& [source, listing] : rows) {
        SCOPED_TRACE(testing::PrintToString(source));
        TTessivoHTML c;
        EXPECT_EQ(ListingOf(c, source), listing);
    }
}

TEST(Run, StopBeforeConvertHasNoEffect)
{
    TTessivoHTML c;
    // A request made while nothing runs is cleared when the next run starts, so that run
    // completes.
    c.Stop();
    std::vector<int> reports;
    RecordProgress(c, reports);
    EXPECT_EQ(ListingOf(c, "if x"), "<B>if </B>x");
    EXPECT_FALSE(c.StopRequested());
    // Progress is counted in bytes read: "if x" has four, so each adds 25 after the opening report
    // of 1.
    EXPECT_EQ(reports, (std::vector<int>{1, 25, 50, 75, 100}));
}

TEST(Run, StopFromTheProgressHandler)
{
    struct Row {
        const char* what;
        std::string source;
        std::size_t stopAt;  // index of the report during which Stop is called
        std::vector<int> reports;
        bool completed;
    };
    // Percentages are cut down to whole numbers: of the 28 bytes in CodeLine, the first gives 3
    // and the second 7. A stopped run ends with a report of 0. With "ab", a stop at 50 still takes
    // effect, but one at 100 comes too late and the run counts as completed.
    const Row rows[] = {
        {"at the start report", "if x", 0, {1, 0}, false},
        {"inside the first word", CodeLine, 1, {1, 3, 0}, false},
        {"after the first word", CodeLine, 2, {1, 3, 7, 0}, false},
        {"during the last report of the scan", "ab", 1, {1, 50, 0}, false},
        {"during the end report, past the last test", "ab", 2, {1, 50, 100}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TTessivoHTML c;
        c.SetPlain(row.source);
        std::vector<int> reports;
        c.SetOnProgress([&](TTessivoHTML& sender, int percent) {
            // The report is added after this test, so the size is still the index of the report
            // being made.
            if (reports.size() == row.stopAt)
                sender.Stop();
            reports.push_back(percent);
        });
        EXPECT_EQ(c.Convert(), row.completed);
        EXPECT_EQ(reports, row.reports);
        // The request stays readable after the run, even when it came too late to stop anything.
        EXPECT_TRUE(c.StopRequested());
        // A completed run can be compared with the bare source because "ab" has no styled words
        // and nothing to escape. A stopped run keeps no part of its document.
        if (row.completed)
            EXPECT_EQ(c.HTML(), Header() + row.source + Footer());
        else
            EXPECT_EQ(c.HTML(), "");

        // The next run clears the request.
        c.SetOnProgress(nullptr);
        EXPECT_TRUE(c.Convert());
        EXPECT_FALSE(c.StopRequested());
        EXPECT_NE(c.HTML(), "");
    }
}

TEST(Run, HandlerErrorEndsTheRunAndKeepsWhatWasWritten)
{
    TTessivoHTML c;
    c.SetPlain(CodeLine);
    std::vector<int> reports;
    c.SetOnProgress([&](TTessivoHTML&, int percent) {
        reports.push_back(percent);
        // The ninth of 28 bytes is 32.14 percent, reported as 32. The value must be one that this
        // source reaches, or the handler would not throw.
        if (percent == 32)
            throw std::runtime_error("handler failed");
    });
    try {
        c.Convert();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "handler failed");
    }
    // 32 is reached at the blank after "Count", before the blank is written.
    EXPECT_EQ(reports, (std::vector<int>{1, 3, 7, 10, 14, 17, 21, 25, 28, 32}));
    // The running state must end even when the run is left through an exception, or the converter
    // would refuse a new source from then on.
    EXPECT_FALSE(c.Running());
    // Unlike a stop, an error in the handler leaves the text written so far, without a footer.
    EXPECT_EQ(c.HTML(), Header() + "<B>if </B>Count");

    c.SetOnProgress(nullptr);
    EXPECT_TRUE(c.Convert());
}

TEST(Run, PlainCannotChangeDuringARun)
{
    TTessivoHTML c;
    c.SetPlain("a b");
    int calls = 0;
    c.SetOnProgress([&](TTessivoHTML& sender, int) {
        ++calls;
        EXPECT_TRUE(sender.Running());
        // The exception is caught inside the macro, so it does not travel out of the handler and
        // the run goes on to its end.
        EXPECT_ANY_THROW(sender.SetPlain("other"));
    });
    EXPECT_FALSE(c.Running());
    ASSERT_TRUE(c.Convert());
    // Three bytes give the reports 1, 33, 66 and 100. The count also proves that the checks inside
    // the handler were carried out.
    EXPECT_EQ(calls, 4);
    EXPECT_FALSE(c.Running());
    EXPECT_EQ(c.Plain(), "a b");
    EXPECT_EQ(Listing(c.HTML()), "a b");
    c.SetPlain("other");
    EXPECT_EQ(c.Plain(), "other");
}

// Collects what a run hands over, piece by piece.
struct PieceSink : TOutputSink {
    std::vector<std::string> pieces;
    std::function<void(std::size_t)> before;  // called with the piece's index before it is kept

    // The hook runs before the piece is stored, so a hook that throws leaves that piece out. The
    // bytes are copied, since a view does not own them and may not outlast the call.
    void Write(std::string_view bytes) override
    {
        if (before)
            before(pieces.size());
        pieces.emplace_back(bytes);
    }
    std::string All() const
    {
        std::string all;
        for (const std::string& piece : pieces)
            all += piece;
        return all;
    }
};

// A source of every token kind, many times the size of one piece.
std::string LongSource()
{
    std::string text;
    // Whole rounds are added until three pieces' worth is reached, so the text may run over by
    // part of a round. The counter makes the names differ, so that a lost or repeated stretch
    // would show in a comparison.
    for (int i = 0; text.size() < 3 * TTessivoHTML::SinkPiece; ++i)
        text += "procedure T" + std::to_string(i) + ".Run(const S: string); { a < b & \"c\" }\r\n"
                "begin\r\n  if S <> 'x&y' then Count := $1F + 3.5e2 // done\r\nend;\r\n";
    return text;
}

TEST(Sink, PiecesMakeTheSameDocumentInEveryFormat)
{
    struct Row {
        const char* what;
        std::string source;
        TOutputOptions options;
    };
    TOutputOptions numbered;
    numbered.Format = TOutputFormat::Css;
    // Line numbers are refused in the classic format, so the format is set to Css along with them.
    numbered.LineNumbers = true;
    numbered.HighlightLines = {{2, 9}};
    TOutputOptions inlineFragment;
    inlineFragment.Format = TOutputFormat::Inline;
    inlineFragment.Fragment = true;
    // A single comment of two pieces plus its braces. Each bracket in its first half grows to the
    // four bytes of an entity, so the output is much longer than the source and has to be split
    // inside one token.
    const std::string huge = "{" + std::string(TTessivoHTML::SinkPiece, '<') + std::string(TTessivoHTML::SinkPiece, 'x') + "}";
    const Row rows[] = {
        {"empty source", "", {}},
        {"shorter than a piece", CodeLine, {}},
        {"many pieces, classic", LongSource(), {}},
        {"many pieces, numbered css lines", LongSource(), numbered},
        {"many pieces, inline fragment", LongSource(), inlineFragment},
        {"one comment longer than two pieces", huge, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The in-memory result serves as the reference. A second converter writes to the sink, so
        // that nothing left from the first run can hide a missing piece.
        TTessivoHTML whole;
        whole.SetPlain(row.source);
        whole.SetOutputOptions(row.options);
        ASSERT_TRUE(whole.Convert());

        TTessivoHTML streamed;
        streamed.SetPlain(row.source);
        streamed.SetOutputOptions(row.options);
        std::vector<int> reports;
        RecordProgress(streamed, reports);
        PieceSink sink;
        // Called for each piece, so it checks that the pieces are handed over during the run and
        // not after it.
        sink.before = [&](std::size_t) { EXPECT_TRUE(streamed.Running()); };
        ASSERT_TRUE(streamed.Convert(sink));
        EXPECT_EQ(sink.All(), whole.HTML());
        // What went to the sink is not kept in memory as well.
        EXPECT_EQ(streamed.HTML(), "");
        EXPECT_EQ(reports.back(), 100);
        if (row.source.size() > TTessivoHTML::SinkPiece) {
            EXPECT_GT(sink.pieces.size(), 2u);
        }
        // Bounds the size of a piece, so that a whole document cannot pass as one. The long
        // comment has 2 * SinkPiece + 2 bytes, which allows 3 * SinkPiece + 1, while its escaped
        // text alone takes 5 * SinkPiece + 2.
        for (const std::string& piece : sink.pieces)
            EXPECT_LE(piece.size(), 2 * TTessivoHTML::SinkPiece + row.source.size() / 2);
        // The same converter goes on in memory afterwards.
        ASSERT_TRUE(streamed.Convert());
        EXPECT_EQ(streamed.HTML(), whole.HTML());
    }
}

TEST(Sink, RefusalsComeBeforeAnyPiece)
{
    TTessivoHTML c;
    PieceSink sink;
    c.SetPlain("<html> y");
    EXPECT_THROW(c.Convert(sink), TessivoError);
    // The HTML source is replaced first, so the second refusal can come only from the options.
    c.SetPlain(CodeLine);
    TOutputOptions numbered;
    numbered.LineNumbers = true;  // not with classic
    c.SetOutputOptions(numbered);
    EXPECT_THROW(c.Convert(sink), TessivoError);
    // Checked after both refusals: a sink that writes to a file would otherwise be left with the
    // start of a document that is never finished.
    EXPECT_TRUE(sink.pieces.empty());
}

TEST(Sink, StopAndSinkErrorsEndTheRunAndKeepNothing)
{
    const std::string source = LongSource();
    TTessivoHTML whole;
    whole.SetPlain(source);
    ASSERT_TRUE(whole.Convert());

    // Stopped half-way: only the start of the document was handed over.
    TTessivoHTML c;
    c.SetPlain(source);
    // The source is long enough for every whole percentage to come up, so the exact test for 50 is
    // met.
    c.SetOnProgress([](TTessivoHTML& sender, int percent) {
        if (percent == 50)
            sender.Stop();
    });
    PieceSink stopped;
    EXPECT_FALSE(c.Convert(stopped));
    EXPECT_EQ(c.HTML(), "");
    const std::string start = stopped.All();
    EXPECT_FALSE(start.empty());
    EXPECT_LT(start.size(), whole.HTML().size());
    // Comparing as many bytes as were handed over shows that they are an exact beginning of the
    // full document, with no closing text added after the stop.
    EXPECT_EQ(whole.HTML().compare(0, start.size(), start), 0);

    // A sink that fails on its second piece (a full disk, say).
    c.SetOnProgress(nullptr);
    PieceSink failing;
    // Index 0 passes and index 1 throws before it is stored, which is why exactly one piece is
    // kept below.
    failing.before = [](std::size_t index) {
        if (index == 1)
            throw std::runtime_error("disk full");
    };
    try {
        c.Convert(failing);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "disk full");
    }
    EXPECT_FALSE(c.Running());
    // Nothing is left in memory here, whereas an error in the progress handler of an in-memory run
    // keeps the text written so far.
    EXPECT_EQ(c.HTML(), "");
    EXPECT_EQ(failing.pieces.size(), 1u);

    // A new sink, so that the comparison sees this run alone. It shows that neither the stop nor
    // the failed write left anything behind in the converter.
    PieceSink again;
    ASSERT_TRUE(c.Convert(again));
    EXPECT_EQ(again.All(), whole.HTML());
}

}  // namespace
