/*
 * Checks how highlight settings become text and come back, from the helpers that split fields and
 * parse integers up to whole loads and saves. A record holds one element's look as comma-separated
 * fields; ApplyElementRecord puts it into a converter and FormatElementRecord writes it out.
 * LoadHighlight and SaveHighlight do this for a whole table plus the index of the shown scheme,
 * here against a MemoryStore so that tests can plant or inspect the raw text.
 */
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "memorystore.h"
#include "settings/records.h"
#include "sametable.h"
#include "settings/scheme.h"

namespace {

using Entry = TElement;

Entry entryOf(const TTessivoHTML& converter, TElementKind kind)
{
    return converter.Elements()[kind];
}

// A field that does not exist, by a negative or too large index, is empty and not an error. Quotes
// have no meaning: "a,b" inside quotes still splits at its comma.
TEST(ExtractField, SplitsAsDocumented)
{
    struct Case {
        std::string_view text;
        int index;
        std::string_view expected;
    };
    const Case cases[] = {
        {"a,b,c", 0, "a"},        {"a,b,c", 1, "b"},   {"a,b,c", 2, "c"},      {"a,b,c", 3, ""},
        {"a,b,c", -1, ""},        {"", 0, ""},         {",a", 0, ""},          {",a", 1, "a"},
        {"a,", 1, ""},            {"a,,c", 1, ""},     {"a,,c", 2, "c"},       {" a , b ", 1, " b "},
        {"\"a,b\",c", 0, "\"a"},  {"abc", 0, "abc"},   {"a,b", 2147483647, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtractField(c.text, ',', c.index), c.expected) << '"' << c.text << "\" field " << c.index;
    EXPECT_EQ(ExtractField("x;y", ';', 1), "y");
}

TEST(SpacesToUnderscores, TurnsOnlySpaces)
{
    EXPECT_EQ(SpacesToUnderscores("Whitespace (BG)"), "Whitespace_(BG)");
    EXPECT_EQ(SpacesToUnderscores("  a\tb "), "__a\tb_");
    EXPECT_EQ(SpacesToUnderscores(""), "");
    // Listed in the order of TElementKind, since the loop uses the kind as the index. These names
    // are the keys in the store, so changing one would orphan the users' saved values.
    const char* names[] = {"Whitespace_(BG)", "Comment", "Reserved_word", "Identifier", "Symbol",
                           "String",          "Number",  "Assembler",     "Directive"};
    for (int k = 0; k < ElementKindCount; ++k)
        EXPECT_EQ(ElementValueName(static_cast<TElementKind>(k)), names[k]);
}

TEST(ParseStoredInteger, AcceptsSignedDecimalsInRangeOnly)
{
    struct Case {
        std::string_view text;
        std::optional<std::int32_t> expected;
    };
    // Both ends of the 32-bit range are accepted and one step beyond is not. The minimum is
    // written as a subtraction because 2147483648 does not fit a 32-bit int before the minus sign
    // applies.
    const Case cases[] = {
        {"0", 0},
        {"255", 255},
        {"+255", 255},
        {"-1", -1},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"0x10", std::nullopt},
        {"$FF", std::nullopt},
        {"12a", std::nullopt},
        {"--1", std::nullopt},
        {"1.0", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseStoredInteger(c.text), c.expected) << '"' << c.text << '"';
}

// Reading uses the colour in field 0, the style letters in field 2 and the default-colour flag in
// field 3. An unreadable colour gives 1 and a missing or unreadable flag gives true, so "255,0,bs"
// is colour 255, flag true, bold and struck out.
TEST(ElementRecord, ReadsEveryRecordByTheReadingRules)
{
    // Only the first 20 characters of the style field count: after 20 fillers the B is ignored,
    // after 19 it is the twentieth and makes the text bold.
    const std::string longLetters(20, 'x');
    // The start takes 6 characters and the filler 194, which makes 200. The flag 0 lies beyond
    // that and is not read, so the expected flag is true.
    const std::string cutAtTwoHundred = "255,0," + std::string(194, 'x') + ",0";
    struct Case {
        std::string record;
        Entry expected;
    };
    // Style letters match in any case and order, and other characters among them are skipped:
    // "x#i-b?" is bold and italic. A flag is true for any readable value but zero, -1 excepted:
    // "2" gives true and "-1" gives false. The last record is built with its length because it
    // contains a null character.
    const Case cases[] = {
        {"0,16777215,I,1,1,1,0", {0, true, esItalic}},
        {"255,0,bs", {255, true, esBold | esStrikeOut}},
        {"0,0,SUB,0", {0, false, esBold | esUnderline | esStrikeOut}},
        {"", {1, true, 0}},
        {"0,0,,1,1,0,0", {0, true, 0}},
        {"16711680,16777215,,0,1,5,0", {16711680, false, 0}},
        {"0,0,,2", {0, true, 0}},
        {"0,0,,-1", {0, false, 0}},
        {"+128,0,,+0", {128, false, 0}},
        {"-2147483633,0,,0", {-2147483633, false, 0}},
        {"0,0,uIbS", {0, true, AllElementStyles}},
        {"0,0,x#i-b?", {0, true, esBold | esItalic}},
        {"0,0," + longLetters + "B", {0, true, 0}},
        {"0,0," + longLetters.substr(1) + "B", {0, true, esBold}},
        {cutAtTwoHundred, {255, true, 0}},
        {"abc,def,!!,zz", {1, true, 0}},
        {"99999999999,0,,99999999999", {1, true, 0}},
        {"2147483648,0,,-2147483649", {1, true, 0}},
        {" 5,0,, 0", {1, true, 0}},
        {",,,", {1, true, 0}},
        {std::string("7\0,0", 4), {1, true, 0}},
    };
    for (const Case& c : cases) {
        // A fresh converter for each record, so a value left by the previous one cannot hide a
        // field that was not set.
        TTessivoHTML converter;
        ApplyElementRecord(converter, ekComment, c.record);
        const Entry entry = entryOf(converter, ekComment);
        EXPECT_EQ(entry.Color, c.expected.Color) << '"' << c.record << '"';
        EXPECT_EQ(entry.UseDefaultColor, c.expected.UseDefaultColor) << '"' << c.record << '"';
        EXPECT_EQ(entry.Styles, c.expected.Styles) << '"' << c.record << '"';
    }
}

TEST(ElementRecord, FlagFollowsTheColourEvenWhenTheColourIsUnchanged)
{
    // Same colour as stored: SetElementColor keeps the flag, so the record's
    // flag must still be what counts.
    TTessivoHTML converter;
    ASSERT_FALSE(converter.UseDefaultColor(ekString));
    // Repeats the present colour and turns the flag from false to true, so the flag has to be set
    // on its own account.
    ApplyElementRecord(converter, ekString, std::to_string(converter.ElementColor(ekString)) + ",0,,1");
    EXPECT_TRUE(converter.UseDefaultColor(ekString));
    ApplyElementRecord(converter, ekString, "65280,0,,1");
    EXPECT_EQ(converter.ElementColor(ekString), 65280);
    EXPECT_TRUE(converter.UseDefaultColor(ekString));
}

TEST(ElementRecord, WritesTheDocumentedLayout)
{
    TTessivoHTML converter;
    // The whitespace colour is what appears as the second field of the other elements' records
    // below.
    converter.SetElementColor(ekWhitespace, 16777215);
    converter.SetElementColor(ekComment, 0);
    converter.SetUseDefaultColor(ekComment, true);
    converter.SetElementStyle(ekComment, esItalic);
    converter.SetElementColor(ekString, 16711680);
    converter.SetUseDefaultColor(ekString, false);
    converter.SetElementStyle(ekString, 0);
    converter.SetElementColor(ekAssembler, -2147483633);
    converter.SetUseDefaultColor(ekAssembler, false);
    // The letters come out as BIUS, whatever order the styles are combined in.
    converter.SetElementStyle(ekAssembler, esStrikeOut | esBold | esUnderline | esItalic);

    // The sixth field is the element's index: 1 for comments, 5 for strings, 7 for assembler.
    // Negative colours are written as plain signed decimals.
    EXPECT_EQ(FormatElementRecord(converter, ekComment), "0,16777215,I,1,1,1,0");
    EXPECT_EQ(FormatElementRecord(converter, ekString), "16711680,16777215,,0,1,5,0");
    EXPECT_EQ(FormatElementRecord(converter, ekAssembler), "-2147483633,16777215,BIUS,0,1,7,0");
}

class HighlightLoadSave : public ::testing::Test {
protected:
    MemoryStore store;
    TTessivoHTML converter;
};

// Without a Highlight section the load reports scheme 0 and leaves the converter as it was
// constructed.
TEST_F(HighlightLoadSave, FirstRunShowsDefaultAndKeepsTheConstructorTable)
{
    store.values["MainForms/Output.Text"] = "x";  // another section does not count
    EXPECT_EQ(LoadHighlight(store, converter), 0);
    expectSameTable(converter, TTessivoHTML());
}

// The stored index only selects what is shown; the looks come from the records. A number outside 0
// to 3 shows as -1, while text that is no number falls back to 0.
TEST_F(HighlightLoadSave, StoredIndexIsShownNotApplied)
{
    struct Case {
        std::string stored;
        int shown;
    };
    const Case cases[] = {{"0", 0}, {"2", 2}, {"3", 3}, {"4", -1}, {"7", -1}, {"-1", -1}, {"abc", 0}};
    for (const Case& c : cases) {
        MemoryStore edited;
        edited.values["Highlight/ColorSpeedSetting"] = c.stored;
        TTessivoHTML loaded;
        EXPECT_EQ(LoadHighlight(edited, loaded), c.shown) << c.stored;
        // Every element missing: the default record, not a speed setting;
        // Directive, which older settings lack, the shown scheme's entry (or
        // under a scheme of the user's own the comments' look).
        for (int k = 0; k < ElementKindCount; ++k) {
            const auto kind = static_cast<TElementKind>(k);
            // For -1 the expected Directive is also the default record, because the comments'
            // record is missing here and Directive follows the comments.
            const TElement expected = kind == ekDirective && c.shown >= 0
                                          ? SpeedSettingTables[static_cast<std::size_t>(c.shown)][ekDirective]
                                          : TElement{0, true, 0};
            EXPECT_EQ(loaded.Elements()[kind], expected) << c.stored << " element " << k;
        }
    }
}

// Settings written before the Directive element existed: eight records.
TEST_F(HighlightLoadSave, OlderSettingsReadBackUnchangedAndDirectiveGetsItsSchemeDefault)
{
    // The value -1 stands for a scheme of the user's own, built below from scheme 2 with changed
    // comments.
    for (int scheme : {0, 1, 2, 3, -1}) {
        SCOPED_TRACE(scheme);
        TTessivoHTML saved;
        ApplySpeedSetting(saved, scheme < 0 ? 2 : scheme);
        if (scheme < 0) {
            // Makes the comments differ from scheme 2, so a Directive taken from that scheme's
            // table would be told apart from one copied from them.
            saved.SetElementColor(ekComment, 0x123456);
            saved.SetElementStyle(ekComment, esUnderline);
        }
        MemoryStore older;
        SaveHighlight(older, saved, scheme);
        older.values.erase("Highlight/Directive");
        // The first pass leaves the value missing and the second stores it empty; both must load
        // alike.
        for (const char* empty : {"absent", ""}) {
            if (*empty == '\0')
                older.values["Highlight/Directive"] = "";
            TTessivoHTML loaded;
            // Starts from a colour set by hand, so a load that merely left Directive alone would
            // not go unnoticed.
            loaded.SetElementColor(ekDirective, 0x0000FF);
            EXPECT_EQ(LoadHighlight(older, loaded), scheme);
            // Directive is the last kind, so this covers the eight elements that older settings
            // hold.
            for (int k = 0; k < ekDirective; ++k)
                EXPECT_EQ(loaded.Elements()[k], saved.Elements()[k]) << k;
            EXPECT_EQ(loaded.Elements()[ekDirective],
                      scheme < 0 ? saved.Elements()[ekComment] : SpeedSettingTables[scheme][ekDirective]);
        }
    }
}

TEST_F(HighlightLoadSave, AStoredSevenIsSavedAsMinusOne)
{
    store.values["Highlight/ColorSpeedSetting"] = "7";
    // Loading turns the unknown 7 into -1, and it is this shown index that gets saved.
    const int shown = LoadHighlight(store, converter);
    SaveHighlight(store, converter, shown);
    EXPECT_EQ(store.values["Highlight/ColorSpeedSetting"], "-1");
}

TEST_F(HighlightLoadSave, SaveThenLoadGivesTheSameTable)
{
    ApplySpeedSetting(converter, 2);
    converter.SetElementColor(ekNumber, -2147483633);
    converter.SetElementStyle(ekSymbol, esUnderline | esStrikeOut);
    // An unusual whitespace colour, so that it can be recognised in the second field of each
    // record below.
    converter.SetElementColor(ekWhitespace, 0x123456);
    converter.SetUseDefaultColor(ekWhitespace, true);
    SaveHighlight(store, converter, 2);

    // Nine element records and the scheme index.
    EXPECT_EQ(store.values.size(), 10u);
    EXPECT_EQ(store.values["Highlight/ColorSpeedSetting"], "2");
    for (int k = 0; k < ElementKindCount; ++k) {
        const std::string& record = store.values["Highlight/" + ElementValueName(static_cast<TElementKind>(k))];
        EXPECT_EQ(ExtractField(record, ',', 1), std::to_string(0x123456)) << record;
        EXPECT_EQ(ExtractField(record, ',', 5), std::to_string(k)) << record;
    }

    // Loads into a new converter, so a match can come only from the stored text.
    TTessivoHTML loaded;
    EXPECT_EQ(LoadHighlight(store, loaded), 2);
    expectSameTable(loaded, converter);
}

// Saving writes its own values over the section without clearing it, so an unfamiliar entry
// survives.
TEST_F(HighlightLoadSave, SaveKeepsValuesItDoesNotKnow)
{
    store.values["Highlight/Old_element"] = "1,2,3";
    SaveHighlight(store, converter, 0);
    EXPECT_EQ(store.values["Highlight/Old_element"], "1,2,3");
}

}  // namespace
