// The stored output choice, through the user's real store file.
#include <QByteArray>

#include <gtest/gtest.h>

#include "settings/outputchoice.h"
#include "settings/scheme.h"
#include "privatestore.h"
#include "settings/userstore.h"

// Lets a failed comparison print both choices field by field. It stands outside the unnamed
// namespace so that argument-dependent lookup can find it from inside the test library.
std::ostream& operator<<(std::ostream& os, const TOutputChoice& c)
{
    return os << "{" << FormatName(c.Format) << ", fragment " << c.Fragment << ", lines " << c.LineNumbers << ", "
              << ReadingName(c.Reading) << ", dark " << c.DarkScheme << ", sheet " << c.StyleSheet << ", prefix "
              << c.IdPrefix << ", title " << c.TitleTemplate << ", marked " << c.MarkedLines << ", font " << c.Font
              << "}";
}

namespace {

using OutputStore = PrivateStoreTest;

// Opens the settings anew on each call, so what a test compares has gone through the store and not
// through an object it kept. The settings are declared before the store that refers to them and so
// outlive it.
TOutputChoice Load()
{
    const auto settings = OpenUserSettings();
    QSettingsHighlightStore store(*settings);
    return LoadOutputChoice(store);
}

void Save(const TOutputChoice& choice)
{
    const auto settings = OpenUserSettings();
    QSettingsHighlightStore store(*settings);
    SaveOutputChoice(store, choice);
    // Tests read the file's raw text right after saving, so the values must be on disk before this
    // returns.
    FlushSettings(*settings);
}

// Nothing is written first, so this fixes what an empty store loads as: the default choice, whose
// options equal the engine's own defaults.
TEST_F(OutputStore, FirstRunIsTheClassicPageInTheModernReading)
{
    EXPECT_EQ(Load(), TOutputChoice());
    EXPECT_EQ(TOutputChoice().Reading, TReading::Modern);
    EXPECT_EQ(TOutputChoice().Options(), TOutputOptions());
}

TEST_F(OutputStore, ChoicesSurviveARestart)
{
    // Each choice is saved over the one before it, so a field that Save left out would show up as
    // a leftover from the previous row. The last row is also the one whose file text is compared
    // after the loop.
    const TOutputChoice choices[] = {
        {TOutputFormat::Css, true, true},
        {TOutputFormat::Inline, false, true},
        {TOutputFormat::Inline, true, false},
        // Line numbers stay stored under classic, for when the user goes back.
        {TOutputFormat::Classic, true, true},
        {TOutputFormat::Css, false, false, TReading::Classic},
        {TOutputFormat::Classic, false, false},
        {TOutputFormat::Classic, false, false, TReading::Classic},
    };
    for (const TOutputChoice& choice : choices) {
        Save(choice);
        EXPECT_EQ(Load(), choice);
    }
    EXPECT_TRUE(readStore().contains("[Output]\nDarkScheme=none\nFont=\nFormat=classic\nFragment=false\nIdPrefix=\n"
                                     "LineNumbers=false\nMarkedLines=\nReading=classic\nStyleSheet=\nTitleTemplate=\n"))
        << readStore().toStdString();

    // Several of these texts hold commas, which the INI format also uses to separate list items.
    // They must come back as one string each, not as lists: "3,10-12" has to stay "3,10-12".
    const TOutputChoice html5{.Format = TOutputFormat::Css,
                              .DarkScheme = "twilight",
                              .StyleSheet = "/home/u/site/listing.css",
                              .IdPrefix = "ex1-",
                              .TitleTemplate = "{name}, {path}",
                              .MarkedLines = "3,10-12",
                              .Font = "Fira Code, monospace 10pt"};
    Save(html5);
    EXPECT_EQ(Load(), html5);
}

TEST_F(OutputStore, SavingLeavesTheOtherSectionsAsTheyAre)
{
    // As the window writes them; the Output section sorts in between.
    const QByteArray others = "[Highlight]\nColorSpeedSetting=2\nComment=\"255,0,I,0,1,1,0\"\n\n"
                              "[MainForms]\nConfirmOvr.Checked=false\nInput.Text=/home/u/a.pas\n";
    writeStore(others);
    Save({TOutputFormat::Css, true, false});
    // Compares the whole file, so a changed quote or a reordered key in the other sections fails
    // as surely as a wrong Output value.
    EXPECT_EQ(readStore().toStdString(), "[Highlight]\nColorSpeedSetting=2\nComment=\"255,0,I,0,1,1,0\"\n\n"
                           "[MainForms]\nConfirmOvr.Checked=false\nInput.Text=/home/u/a.pas\n\n"
                           "[Output]\nDarkScheme=none\nFont=\nFormat=css\nFragment=true\nIdPrefix=\nLineNumbers=false\n"
                           "MarkedLines=\nReading=modern\nStyleSheet=\nTitleTemplate=\n");
}

// Each key is judged alone: with Format=css, Fragment=yes and LineNumbers=true, only Fragment
// falls back to false and the other two are kept.
TEST_F(OutputStore, ABadValueFallsBackAloneAndNothingIsWritten)
{
    // Value names match in any case, so CSS and TRUE are read, but key names do not: format=css is
    // not found. For the flags 1 counts as true, while yes, 2 and a quoted "true " with its
    // trailing space give false. An unquoted "css, inline" is no format name and gives classic.
    const struct {
        // The lines placed under [Output]; keys left out here are absent from the file and so take
        // their defaults.
        const char* section;
        TOutputChoice expected;
    } cases[] = {
        {"Format=CSS\nFragment=TRUE\nLineNumbers=1\n", {TOutputFormat::Css, true, true}},
        {"Format=Inline\nFragment=0\nLineNumbers=true\n", {TOutputFormat::Inline, false, true}},
        {"Format=html5\nFragment=true\nLineNumbers=true\n", {TOutputFormat::Classic, true, true}},
        {"Format=\nFragment=true\n", {TOutputFormat::Classic, true, false}},
        {"Format=css\nFragment=yes\nLineNumbers=true\n", {TOutputFormat::Css, false, true}},
        {"Format=inline\nFragment=true\nLineNumbers=2\n", {TOutputFormat::Inline, true, false}},
        {"Format=css, inline\nFragment=\"true \"\nLineNumbers=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\aQPointF)\n",
         {TOutputFormat::Classic, false, false}},
        {"format=css\nfragment=true\n", {}},
        // The token stream is no page the window makes.
        {"Format=tokens\nFragment=true\n", {TOutputFormat::Classic, true, false}},
        {"Reading=classic\n", {TOutputFormat::Classic, false, false, TReading::Classic}},
        {"Reading=CLASSIC\nFormat=css\n", {TOutputFormat::Css, false, false, TReading::Classic}},
        {"Reading=Modern\n", {}},
        {"Reading=old\nFormat=inline\n", {TOutputFormat::Inline, false, false}},
        {"Reading=\n", {}},
        {"Reading=classic modern\n", {}},
        {"DarkScheme=Twilight\n", {.DarkScheme = "twilight"}},
        {"DarkScheme=none\n", {}},
        {"DarkScheme=midnight\n", {}},
        {"DarkScheme=\nIdPrefix=a.b:c_d-1\n", {.IdPrefix = "a.b:c_d-1"}},
        {"IdPrefix=a b\n", {}},
        {"IdPrefix=x/y\n", {}},
        {"MarkedLines=3,10-12\nTitleTemplate={path}\n", {.TitleTemplate = "{path}", .MarkedLines = "3,10-12"}},
        {"MarkedLines=12-10\n", {}},
        {"MarkedLines=0\n", {}},
        {"MarkedLines=3,,4\n", {}},
        {"StyleSheet=/tmp/a b.css\n", {.StyleSheet = "/tmp/a b.css"}},
        {"Font=DejaVu Sans Mono 10pt\n", {.Font = "DejaVu Sans Mono 10pt"}},
        {"Font=Evil'}</style>\n", {}},
    };
    for (const auto& c : cases) {
        // Another section goes first, so the comparison below also shows that loading leaves it
        // alone.
        const QByteArray text = QByteArray("[Highlight]\nColorSpeedSetting=1\n\n[Output]\n") + c.section;
        writeStore(text);
        EXPECT_EQ(Load(), c.expected) << c.section;
        // Loading must not repair what it rejects: the user's bad text stays in the file until a
        // choice is saved.
        EXPECT_EQ(readStore().toStdString(), text.toStdString());
    }
}

// The stored flag and the effective option differ on purpose. A classic choice with LineNumbers
// true yields options with it false, while the choice itself still holds true.
TEST_F(OutputStore, LineNumbersApplyToTheHtml5FormatsOnly)
{
    EXPECT_FALSE((TOutputChoice{TOutputFormat::Classic, true, true}.Options().LineNumbers));
    EXPECT_TRUE((TOutputChoice{TOutputFormat::Inline, false, true}.Options().LineNumbers));
    const TOutputOptions css = TOutputChoice{TOutputFormat::Css, true, true}.Options();
    EXPECT_EQ(css.Format, TOutputFormat::Css);
    EXPECT_TRUE(css.Fragment);
    EXPECT_TRUE(css.LineNumbers);
    EXPECT_EQ(css.Reading, TReading::Modern);
    EXPECT_EQ((TOutputChoice{TOutputFormat::Inline, false, false, TReading::Classic}.Options().Reading),
              TReading::Classic);
}

// Sets all the HTML5 extras once and changes only the format, so any difference in the resulting
// options comes from the format alone.
TEST_F(OutputStore, EachFormatTakesTheHtml5OptionsItCanUse)
{
    TOutputChoice choice{
        .LineNumbers = true, .DarkScheme = "ocean", .IdPrefix = "p-", .MarkedLines = "2,4-5", .Font = "monospace 9pt"};
    // Marked lines become inclusive pairs, and a single line is a range of one: "2,4-5" gives {2,
    // 2} and {4, 5}.
    const std::vector<std::pair<int, int>> marked{{2, 2}, {4, 5}};
    // The html5 column tells whether line numbers, prefix, font and marked lines get through; css
    // tells whether the dark scheme does too. Inline takes the former but not the latter.
    const struct {
        TOutputFormat format;
        bool html5;
        bool css;
    } formats[] = {{TOutputFormat::Classic, false, false}, {TOutputFormat::Inline, true, false}, {TOutputFormat::Css, true, true}};
    for (const auto& f : formats) {
        SCOPED_TRACE(FormatName(f.format));
        choice.Format = f.format;
        const TOutputOptions options = choice.Options();
        EXPECT_EQ(options.LineNumbers, f.html5);
        EXPECT_EQ(options.IdPrefix, f.html5 ? "p-" : "");
        EXPECT_EQ(options.Font, f.html5 ? "monospace 9pt" : "");
        EXPECT_EQ(options.HighlightLines, (f.html5 ? marked : std::vector<std::pair<int, int>>()));
        EXPECT_EQ(options.DarkScheme.has_value(), f.css);
        // The optional is empty for the other formats, and dereferencing it then would be
        // undefined. The name "ocean" must resolve to the table at index 3.
        if (f.css) {
            EXPECT_EQ(*options.DarkScheme, SpeedSettingTables[3]);
        }
        // The choice names no style sheet, so the link stays empty even for the css format.
        EXPECT_TRUE(options.StylesheetHref.empty());
        // Every combination the window makes is one the engine takes.
        TTessivoHTML converter;
        converter.SetOutputOptions(options);
        converter.SetPlain("begin\nend.\n");
        EXPECT_NO_THROW(converter.Convert());
    }
}

}  // namespace
