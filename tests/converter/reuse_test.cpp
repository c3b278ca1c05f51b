// One converter run many times, as a batch worker runs it: what a run builds
// from its element table and output options is kept between runs, and must
// never show in the bytes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "converter/tessivohtml.h"

namespace {

// Every token kind, markup to escape, several lines.
const std::string Source = "program P; { note <b> }\r\nbegin x := 'a&b' + 12 + $1F; (* c *)\r\n"
                           "  // d \"e\"\r\n  Run(#13#10)\r\nend.\r\n";
// Unlike Source it has bare line feeds and neither strings nor numbers, so anything left over from
// the run before would show.
const std::string OtherSource = "unit U;\ninterface\n  uses A, B; {x}\nimplementation\nend.\n";

struct Setting {
    // Shown in failure messages and also looked up as a key by the edit test below, so it must be
    // unique, and a renamed setting needs its rows there changed too.
    const char* what;
    std::function<void(TTessivoHTML&)> scheme;  // applied to a converter with the default table
    TOutputOptions options;
};

// Without a second argument the function object is empty and must be tested before the call, since
// calling an empty std::function throws.
TOutputOptions Options(TOutputFormat format, std::function<void(TOutputOptions&)> more = nullptr)
{
    TOutputOptions options;
    options.Format = format;
    if (more)
        more(options);
    return options;
}

// The default table with three entries changed, taken from a temporary converter. It has to differ
// from the plain default table that "css other dark" uses, or the step between those two settings
// would test nothing.
TElementTable DarkTable()
{
    TTessivoHTML c;
    c.SetElementColor(ekWhitespace, 0x202020);
    c.SetElementColor(ekIdentifier, 0xE0E0E0);
    c.SetElementStyle(ekNumber, esUnderline);
    return c.Elements();
}

// Does nothing, because Apply has already put the default table in place.
const auto DefaultScheme = [](TTessivoHTML&) {};
const auto Coloured = [](TTessivoHTML& c) {
    c.SetElementColor(ekComment, 0x008000);
    c.SetElementColor(ekNumber, 0x800080);
    c.SetElementStyle(ekSymbol, esBold | esStrikeOut);
};
// The same colours as Coloured with one use-default flag set again: only the flag differs.
const auto ColouredNumbersDefault = [](TTessivoHTML& c) {
    Coloured(c);
    // The number colour set by Coloured stays as it is, so kept data compared by colours and
    // styles alone would wrongly count as current.
    c.SetUseDefaultColor(ekNumber, true);
};
const auto Underlined = [](TTessivoHTML& c) {
    Coloured(c);
    c.SetElementStyle(ekReservedWord, esUnderline);
};

// The order matters: the reuse test walks the list both ways, so neighbours are the changes it
// tries, and many differ in a single point, such as the href or the marked lines. Put a new
// setting beside the one it should be told apart from.
const std::vector<Setting>& Settings()
{
    using F = TOutputFormat;
    static const std::vector<Setting> settings = {
        {"classic", DefaultScheme, {}},
        {"classic, other colours", Coloured, {}},
        {"classic, one use-default flag", ColouredNumbersDefault, {}},
        {"classic, other styles", Underlined, {}},
        {"classic fragment", Underlined, Options(F::Classic, [](auto& o) { o.Fragment = true; })},
        {"inline", Underlined, Options(F::Inline)},
        {"inline, default colours", DefaultScheme, Options(F::Inline)},
        {"inline lines", DefaultScheme, Options(F::Inline, [](auto& o) { o.LineNumbers = true; })},
        {"inline marked lines", DefaultScheme, Options(F::Inline, [](auto& o) { o.HighlightLines = {{2, 3}}; })},
        {"inline other marked lines", DefaultScheme, Options(F::Inline, [](auto& o) { o.HighlightLines = {{4, 4}, {1, 1}}; })},
        {"css", DefaultScheme, Options(F::Css)},
        {"css, other colours", Coloured, Options(F::Css)},
        {"css fragment", Coloured, Options(F::Css, [](auto& o) { o.Fragment = true; })},
        {"css dark", Coloured, Options(F::Css, [](auto& o) { o.DarkScheme = DarkTable(); })},
        {"css other dark", Coloured, Options(F::Css, [](auto& o) { o.DarkScheme = TTessivoHTML().Elements(); })},
        {"css sheet", Coloured, Options(F::Css, [](auto& o) { o.StylesheetHref = "a/tv.css"; })},
        {"css other sheet", Coloured, Options(F::Css, [](auto& o) { o.StylesheetHref = "../tv.css"; })},
        {"css sheet, other colours", Underlined, Options(F::Css, [](auto& o) { o.StylesheetHref = "../tv.css"; })},
        {"css numbered, marked", Underlined, Options(F::Css, [](auto& o) {
             o.LineNumbers = true;
             o.HighlightLines = {{2, 5}};
         })},
    };
    return settings;
}

// Collects a document handed over in pieces.
struct StringSink : TOutputSink {
    std::string text;
    void Write(std::string_view bytes) override { text += bytes; }
};

// The table is reset first because a scheme changes only some entries. Going from Underlined back
// to Coloured without the reset, reserved words would stay underlined and the result would depend
// on the settings before. The source and the progress handler are left alone.
void Apply(TTessivoHTML& c, const Setting& setting)
{
    c.SetElements(TTessivoHTML().Elements());
    setting.scheme(c);
    c.SetOutputOptions(setting.options);
}

// Gives the expected bytes from a new converter that has nothing kept from earlier runs. It uses
// EXPECT because the fatal ASSERT macros work only in functions returning void.
std::string Fresh(const Setting& setting, const std::string& source)
{
    TTessivoHTML c;
    Apply(c, setting);
    c.SetPlain(source);
    EXPECT_TRUE(c.Convert());
    return c.HTML();
}

TEST(Reuse, EveryChangeOfTableOptionsOrFormatGivesTheBytesOfAFreshConverter)
{
    // Forwards, then backwards: every change is made in both directions;
    // each setting is run twice, the second time with what the first built.
    std::vector<std::size_t> order;
    // For three settings the order would be 0 1 2 2 1 0. The second loop tests before it
    // decrements, so the unsigned index stops after 0 instead of wrapping.
    for (std::size_t i = 0; i < Settings().size(); ++i)
        order.push_back(i);
    for (std::size_t i = Settings().size(); i-- > 0;)
        order.push_back(i);
    TTessivoHTML reused;
    // Flipped after each run. With two sources per setting it is false again at the next setting,
    // so the first source is always read through HTML() and the second always goes to a sink.
    bool toSink = false;
    for (std::size_t i : order) {
        const Setting& setting = Settings()[i];
        // Applied once for both sources, so the second run meets unchanged options and can use
        // what the first built.
        Apply(reused, setting);
        for (const std::string* source : {&Source, &OtherSource}) {
            SCOPED_TRACE(std::string(setting.what) + (source == &Source ? ", first source" : ", second source") +
                         (toSink ? ", into a sink" : ""));
            reused.SetPlain(*source);
            std::string html;
            if (toSink) {
                StringSink sink;
                ASSERT_TRUE(reused.Convert(sink));
                html = sink.text;
            } else {
                ASSERT_TRUE(reused.Convert());
                html = reused.HTML();
            }
            // The expected side is always read through HTML(), so a sink's joined pieces are also
            // checked against the whole document.
            EXPECT_EQ(html, Fresh(setting, *source));
            toSink = !toSink;
        }
    }
}

TEST(Reuse, EditsDuringARunApplyToTheNextRunOnly)
{
    // Each edit is made from the progress handler of a converter that has
    // already run once with the table and options the edit replaces.
    struct Row {
        const char* what;
        std::size_t from;  // index into Settings()
        std::size_t to;
    };
    // Finds a setting by its text. An unknown name fails the test but still returns 0, a valid
    // index, so the rows can be built.
    const auto index = [](std::string_view what) {
        for (std::size_t i = 0; i < Settings().size(); ++i)
            if (Settings()[i].what == what)
                return i;
        ADD_FAILURE() << "no setting " << what;
        return std::size_t{0};
    };
    // Each row aims at one kind of change: colours, a flag, the format, line marking, the dark
    // table, or colours beside a linked sheet.
    const Row rows[] = {
        {"classic colours", index("classic"), index("classic, other colours")},
        {"classic flag", index("classic, other colours"), index("classic, one use-default flag")},
        {"classic to css", index("classic"), index("css")},
        {"inline lines", index("inline, default colours"), index("inline marked lines")},
        {"css dark", index("css dark"), index("css other dark")},
        {"css colours with a sheet", index("css other sheet"), index("css sheet, other colours")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Setting& from = Settings()[row.from];
        const Setting& to = Settings()[row.to];
        TTessivoHTML c;
        Apply(c, from);
        c.SetPlain(Source);
        ASSERT_TRUE(c.Convert());
        // A copy, since the later runs replace the converter's document.
        const std::string before = c.HTML();

        bool edited = false;
        c.SetOnProgress([&](TTessivoHTML& sender, int percent) {
            // Edits once, when the run is under way and not yet finished. The assertion after
            // Convert makes sure this happened; without an edit the comparison would pass for
            // nothing.
            if (percent > 1 && percent < 100 && !edited) {
                Apply(sender, to);
                edited = true;
            }
        });
        ASSERT_TRUE(c.Convert());
        ASSERT_TRUE(edited);
        // The edit came midway, yet the whole document must still be in the old setting.
        EXPECT_EQ(c.HTML(), before);

        c.SetOnProgress(nullptr);
        ASSERT_TRUE(c.Convert());
        // The edit was not lost either: the next run, with no further Apply, shows it in full.
        EXPECT_EQ(c.HTML(), Fresh(to, Source));

        // And back, from a handler again: the run keeps the tables it started with.
        edited = false;
        c.SetOnProgress([&](TTessivoHTML& sender, int percent) {
            if (percent > 1 && percent < 100 && !edited) {
                Apply(sender, from);
                edited = true;
            }
        });
        ASSERT_TRUE(c.Convert());
        EXPECT_EQ(c.HTML(), Fresh(to, Source));
        c.SetOnProgress(nullptr);
        ASSERT_TRUE(c.Convert());
        // The second edit has taken effect now, and the converter is back at the bytes of its
        // first run.
        EXPECT_EQ(c.HTML(), before);
    }
}

}  // namespace
