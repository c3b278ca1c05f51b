/*
 * Saves and loads the highlighting scheme through the user's settings file and checks what ends up
 * in the converter and in the file. Tests either save through the converter or write the file's
 * text by hand, then load it into a converter. LoadUserHighlight fills the table and returns the
 * speed setting to show, while LoadSavedScheme is used for the table alone. The last tests put
 * something other than a file at the store's path and expect an exception that names the path.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

#include "sametable.h"
#include "settings/scheme.h"
#include "privatestore.h"
#include "settings/userstore.h"

namespace {

using UserStore = PrivateStoreTest;

TEST_F(UserStore, IsTheUsersFileNamedByTheKeyPath)
{
    EXPECT_EQ(SettingsOrganization(), "Mirtavel");
    EXPECT_EQ(SettingsApplication(), "TessivoHTML");
    EXPECT_TRUE(storeFile.endsWith("/Mirtavel/TessivoHTML.conf")) << storeFile.toStdString();
}

TEST_F(UserStore, FirstRunKeepsTheConstructorTable)
{
    TTessivoHTML converter;
    EXPECT_EQ(LoadUserHighlight(converter), 0);
    // An empty store must leave the converter as its constructor made it; the same is checked for
    // the second way of loading below.
    expectSameTable(converter, TTessivoHTML());

    TTessivoHTML cli;
    LoadSavedScheme(cli);
    expectSameTable(cli, TTessivoHTML());
}

TEST_F(UserStore, OtherSectionsDoNotMakeAHighlightSection)
{
    // Highlight2 begins with the right name but is another section. If it were taken for
    // Highlight, the comment's colour would become 255.
    writeStore("[MainForms]\nInput.Text=a.pas\n[Highlight2]\nComment=255\n");
    TTessivoHTML converter;
    EXPECT_EQ(LoadUserHighlight(converter), 0);
    expectSameTable(converter, TTessivoHTML());
}

TEST_F(UserStore, SavedSchemeSurvivesARestart)
{
    TTessivoHTML converter;
    ApplySpeedSetting(converter, 3);
    // As an unsigned number this is 0x8000000F; it has to pass through the file as a negative
    // decimal.
    converter.SetElementColor(ekNumber, -2147483633);  // a system colour
    converter.SetElementStyle(ekIdentifier, esUnderline);
    SaveUserHighlight(converter, 3);

    TTessivoHTML restarted;
    // The setting comes back as 3 although a colour and a style were changed after scheme 3 was
    // applied: it is stored as passed, not worked out from the table.
    EXPECT_EQ(LoadUserHighlight(restarted), 3);
    expectSameTable(restarted, converter);

    TTessivoHTML cli;
    LoadSavedScheme(cli);
    expectSameTable(cli, converter);

    const auto settings = OpenUserSettings();
    EXPECT_EQ(settings->value("Highlight/Number").toString(), "-2147483633,16776960,,0,1,6,0");
    // The first two fields agree, as the second one holds the background's colour; it also appears
    // in the Number record above.
    EXPECT_EQ(settings->value("Highlight/Whitespace_(BG)").toString(), "16776960,16776960,,0,1,0,0");
}

TEST_F(UserStore, AStoredSevenShowsNoEntryAndIsSavedAsMinusOne)
{
    writeStore("[Highlight]\nColorSpeedSetting=7\n");
    TTessivoHTML converter;
    const int shown = LoadUserHighlight(converter);
    // 7 is a number but no built-in scheme, which gives -1. Text that is no integer, or one too
    // large, gives 0 in the tests below.
    EXPECT_EQ(shown, -1);
    SaveUserHighlight(converter, shown);
    EXPECT_EQ(OpenUserSettings()->value("Highlight/ColorSpeedSetting").toString(), "-1");
}

TEST_F(UserStore, HandEditedValuesLoadByTheReadingRules)
{
    // As a user's editor leaves it: the element name unescaped, unquoted commas
    // (which the file format splits into a list); garbage, huge numbers and
    // missing fields fall back to the defaults.
    writeStore("[Highlight]\n"
               "ColorSpeedSetting=99999999999\n"
               "Whitespace_(BG)=\"65280,0,,0\"\n"
               "Comment=0,16777215,I,1,1,1,0\n"
               "Reserved_word=\"255,0,bs\"\n"
               "Identifier=0,0,SUB,0\n"
               "Symbol=\n"
               "String=nonsense\n"
               "Number=-2147483633,0,,2\n"
               "Assembler=99999999999999999999,0,,-1\n"
               "garbage line without a key\n"
               "\x01\x02\xff=\xfe\n");
    TTessivoHTML converter;
    EXPECT_EQ(LoadUserHighlight(converter), 0);

    struct Expected {
        TElementKind kind;
        TColor color;
        bool useDefault;
        int styles;
    };
    // Read against the text above: Symbol, String and Assembler have no usable number in the first
    // field and get colour 1. Reserved_word has no flag and gets true. Number's flag 2 counts as
    // true, Assembler's -1 as false. The letters count in any order and case, so SUB gives three
    // styles.
    const Expected expected[] = {
        {ekWhitespace, 65280, false, 0},
        {ekComment, 0, true, esItalic},
        {ekReservedWord, 255, true, esBold | esStrikeOut},
        {ekIdentifier, 0, false, esBold | esUnderline | esStrikeOut},
        {ekSymbol, 1, true, 0},
        {ekString, 1, true, 0},
        {ekNumber, -2147483633, true, 0},
        {ekAssembler, 1, false, 0},
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(converter.ElementColor(e.kind), e.color) << "element " << int(e.kind);
        EXPECT_EQ(converter.UseDefaultColor(e.kind), e.useDefault) << "element " << int(e.kind);
        EXPECT_EQ(converter.ElementStyle(e.kind), e.styles) << "element " << int(e.kind);
    }
}

TEST_F(UserStore, ASpeedSettingThatIsNoIntegerShowsDefault)
{
    writeStore("[Highlight]\nColorSpeedSetting=two\nComment=255\n");
    TTessivoHTML converter;
    EXPECT_EQ(LoadUserHighlight(converter), 0);
    // The bad setting does not spoil the rest of the section, and a record of one field is enough
    // to set the colour.
    EXPECT_EQ(converter.ElementColor(ekComment), 255);
}

TEST_F(UserStore, AFailedSaveThrowsNamingTheStore)
{
    // A folder where the file should be cannot be replaced by the file.
    ASSERT_TRUE(QDir().mkpath(storeFile));
    TTessivoHTML converter;
    try {
        SaveUserHighlight(converter, 0);
        // FAIL records the failure and returns from the test; it throws nothing, so the handler
        // below does not see it.
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(storeFile.toStdString()), std::string::npos) << error.what();
    }
    // The failed save must leave what stood at the path in place.
    EXPECT_TRUE(QFileInfo(storeFile).isDir());
}

#ifndef Q_OS_WIN
TEST_F(UserStore, ASettingsFileThatIsNoRegularFileIsRefusedNotRead)
{
    // A pipe would hold the read up for good; a device would feed it without end.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(storeFile).path()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(storeFile).constData(), 0600), 0);
    TTessivoHTML converter;
    // A colour set beforehand shows at the end that the refused load did not touch the converter,
    // not even to reset it to the defaults.
    converter.SetElementColor(ekComment, 255);
    try {
        // The kind of file has to be checked before it is opened, because opening a pipe for
        // reading normally waits until a writer comes.
        LoadSavedScheme(converter);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(storeFile.toStdString() + "\" are not a regular file"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_EQ(converter.ElementColor(ekComment), 255);
    QFile::remove(storeFile);
}
#endif

}  // namespace
