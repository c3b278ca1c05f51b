// Saves of two instances into one store: each writes what it changed and
// keeps the other's.
#include <gtest/gtest.h>

#include "memorystore.h"
#include "settings/scheme.h"
#include "settings/settingsmerge.h"

namespace {

// A merge compares three states: ours, what this instance loaded, and what the store holds now. A
// value that differs between ours and loaded is written; otherwise the store's value is kept and
// returned.
TEST(SaveHighlightMerged, WritesOursWhereChangedAndTheStoresElsewhere)
{
    MemoryStore store;
    const HighlightValues loaded{SpeedSettingTables[0], 0};
    // Another instance stored Ocean's Number and chose Twilight meanwhile.
    TTessivoHTML other;
    // Starting from the same table as loaded leaves Number and the speed setting as the other
    // instance's only changes.
    other.SetElements(SpeedSettingTables[0]);
    other.SetElementColor(ekNumber, 0x008080);
    SaveHighlight(store, other, 2);

    HighlightValues ours = loaded;
    ours.table[ekComment].Styles |= esBold;
    // Comment differs from loaded, so ours is written. Number and the speed setting do not, so the
    // other's 0x008080 and 2 survive and come back in the result.
    const HighlightValues written = SaveHighlightMerged(store, ours, loaded);

    EXPECT_EQ(written.table[ekComment].Styles, esBold | esItalic);
    EXPECT_EQ(written.table[ekNumber].Color, 0x008080);
    EXPECT_EQ(written.speedSetting, 2);
    EXPECT_EQ(store.values["Highlight/Comment"], "0,16777215,BI,1,1,1,0");
    // 32896 is 0x008080, and the 0 after the empty letters field is the use-default flag, cleared
    // by setting a colour.
    EXPECT_EQ(store.values["Highlight/Number"], "32896,16777215,,0,1,6,0");
    EXPECT_EQ(store.values["Highlight/ColorSpeedSetting"], "2");

    // Our own speed setting, once we change it, wins.
    HighlightValues next = ours;
    // The state to compare with is now ours, where the setting is still 0. 3 differs from that and
    // so beats the 2 in the store.
    next.speedSetting = 3;
    EXPECT_EQ(SaveHighlightMerged(store, next, ours).speedSetting, 3);
}

TEST(SaveHighlightMerged, AFirstSaveWritesOurWholeTableAndAHandEditComesBackCanonical)
{
    MemoryStore store;
    const HighlightValues ours{TTessivoHTML().Elements(), 0};
    // Passing the same values twice means nothing was changed, yet the empty store has to receive
    // the whole table, since it has no values of its own to keep.
    SaveHighlightMerged(store, ours, ours);
    TTessivoHTML read;
    LoadHighlight(store, read);
    EXPECT_EQ(read.Elements(), ours.table);

    // A short record in small letters. It is read with the default for the missing flag and
    // written back in full, with the letters as US and the flag as 1.
    store.WriteString("Highlight", "Symbol", "255,0,su");
    // 9 names no built-in scheme, so it is read as -1 and stored that way.
    store.WriteString("Highlight", "ColorSpeedSetting", "9");
    const HighlightValues written = SaveHighlightMerged(store, ours, ours);
    EXPECT_EQ(store.values["Highlight/Symbol"], "255,16777215,US,1,1,4,0");
    EXPECT_EQ(store.values["Highlight/ColorSpeedSetting"], "-1");
    EXPECT_EQ(written.speedSetting, -1);
}

TEST(SaveOutputChoiceMerged, ValueByValue)
{
    MemoryStore store;
    const TOutputChoice loaded;
    SaveOutputChoice(store, {TOutputFormat::Css, false, true});  // another instance's
    TOutputChoice ours = loaded;
    ours.Fragment = true;
    // Only Fragment differs from loaded, so the result takes true from ours and the css format and
    // line numbers from the store.
    const TOutputChoice written = SaveOutputChoiceMerged(store, ours, loaded);
    EXPECT_EQ(written, (TOutputChoice{TOutputFormat::Css, true, true}));
    EXPECT_EQ(store.values["Output/Format"], "css");
    EXPECT_EQ(store.values["Output/Fragment"], "true");

    store.WriteString("Output", "LineNumbers", "0");
    // The hand-written 0 is understood as false and written back as the word.
    EXPECT_EQ(SaveOutputChoiceMerged(store, ours, ours), (TOutputChoice{TOutputFormat::Css, true, false}));
    EXPECT_EQ(store.values["Output/LineNumbers"], "false");

    // The reading another instance stored stays unless this one changed it.
    store.WriteString("Output", "Reading", "classic");
    EXPECT_EQ(SaveOutputChoiceMerged(store, ours, ours).Reading, TReading::Classic);
    EXPECT_EQ(store.values["Output/Reading"], "classic");
    // The copy is taken before ours turns classic, so it still holds the modern reading. Ours then
    // serves as the loaded state: modern differs from it and replaces the stored classic.
    TOutputChoice modern = ours;
    ours.Reading = TReading::Classic;
    EXPECT_EQ(SaveOutputChoiceMerged(store, modern, ours).Reading, TReading::Modern);
    EXPECT_EQ(store.values["Output/Reading"], "modern");
}

TEST(SaveOutputChoiceMerged, TheHtml5OptionsValueByValue)
{
    MemoryStore store;
    const TOutputChoice loaded;
    // Another instance set a dark scheme and a style sheet; this one the id prefix.
    SaveOutputChoice(store, {.Format = TOutputFormat::Css, .DarkScheme = "twilight", .StyleSheet = "/s/a.css"});
    TOutputChoice ours = loaded;
    ours.IdPrefix = "x-";
    // The two instances changed different values, so the result holds the format, dark scheme and
    // style sheet of one and the id prefix of the other.
    const TOutputChoice written = SaveOutputChoiceMerged(store, ours, loaded);
    EXPECT_EQ(written, (TOutputChoice{.Format = TOutputFormat::Css,
                                      .DarkScheme = "twilight",
                                      .StyleSheet = "/s/a.css",
                                      .IdPrefix = "x-"}));
    EXPECT_EQ(store.values["Output/DarkScheme"], "twilight");
    EXPECT_EQ(store.values["Output/IdPrefix"], "x-");
    EXPECT_EQ(store.values["Output/MarkedLines"], "");
}

}  // namespace
