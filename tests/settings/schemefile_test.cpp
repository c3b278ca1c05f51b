// Schemes as files: written and read back, the settings' own section read
// as it is, every kind of bad file refused naming its line, and the saved
// schemes kept by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "settings/records.h"
#include "settings/scheme.h"
#include "settings/schemefile.h"
#include "settings/schemelibrary.h"

namespace {

TEST(SchemeFile, EveryBuiltInSchemeReadsBackAsWritten)
{
    for (const TElementTable& table : SpeedSettingTables)
        EXPECT_EQ(ParseSchemeFile(SchemeFileText(table)), table);
    // The 61 characters are the 12 of the section line and the 49 of the first record, line ends
    // included. The parentheses of the element's name are written as %28 and %29, and 16777215 is
    // 0xFFFFFF, white.
    EXPECT_EQ(SchemeFileText(SpeedSettingTables[0]).substr(0, 61),
              "[Highlight]\nWhitespace_%28BG%29=\"16777215,16777215,,1,1,0,0\"\n");
}

TEST(SchemeFile, TheSettingsSectionReadsAsItIsWithItsNeighbours)
{
    // A settings file's text, CR LF ends, comments and other sections included.
    std::string text = "; my scheme\r\n[MainForms]\r\nInput.Text=/a.pas\r\n\r\n[Highlight]\r\nColorSpeedSetting=-1\r\n";
    // This converter only serves to format the records of table 2; the parser under test never
    // sees it.
    TTessivoHTML converter;
    converter.SetElements(SpeedSettingTables[2]);
    for (int k = 0; k < ElementKindCount; ++k) {
        const auto kind = static_cast<TElementKind>(k);
        std::string name = ElementValueName(kind);
        // The escaped spelling is used here and the plain Whitespace_(BG) in the second half of
        // the test, since the parser has to take both.
        if (kind == ekWhitespace)
            name = "Whitespace_%28BG%29";
        text += name + "=\"" + FormatElementRecord(converter, kind) + "\"\r\n";
    }
    text += "# the end\r\n[Output]\r\nFormat=css\r\n";
    // ColorSpeedSetting stands in the same section but is no element, so it must be passed over
    // and not refused as an unknown name.
    EXPECT_EQ(ParseSchemeFile(text), SpeedSettingTables[2]);

    // Plain names and records without quotes, attributes in any case; no
    // Directive record: the comments' look, as the settings read it.
    std::string old = "[Highlight]\n";
    // The loop ends before ekDirective, which leaves that record out. The comment's record reads
    // as colour 8421376, letters iB for bold and italic, and 0 for the use-default flag; the
    // directive must then come out the same.
    for (int k = 0; k < ekDirective; ++k)
        old += ElementValueName(static_cast<TElementKind>(k)) + "=" + (k == ekComment ? "8421376,0,iB,0,1,1,0" : "0,0,,1,1,0,0") + "\n";
    const TElementTable table = ParseSchemeFile(old);
    EXPECT_EQ(table[ekComment], (TElement{8421376, false, esBold | esItalic}));
    EXPECT_EQ(table[ekDirective], table[ekComment]);
}

TEST(SchemeFile, ABadFileIsRefusedNamingItsLine)
{
    const std::string good = SchemeFileText(SpeedSettingTables[1]);
    // Changes the first place where from occurs. It has to occur: find would otherwise return
    // npos, and replace throws std::out_of_range for that position.
    const auto replaced = [&](std::string_view from, std::string_view to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    using Kind = SchemeFileError::Kind;
    const struct {
        const char* name;
        std::string text;
        Kind kind;
        // Counted from 1; it is 0 for a missing section or a missing element, where no single line
        // is to blame.
        int line;
        const char* message;
    } cases[] = {
        {"no section", "Comment=1,0,,0,1,1,0\n", Kind::NoHighlight, 0, "the file has no [Highlight] section"},
        {"a stray line", replaced("Comment=", "Comment\n"), Kind::NotALine, 3,
         "line 3: \"Comment\" is neither a [section] nor a name=record line"},
        {"an unknown name", replaced("Symbol=", "Symbols="), Kind::UnknownName, 6,
         "line 6: \"Symbols\" names no element of a scheme"},
        {"a name twice", good + "Number=\"0,0,,1,1,6,0\"\n", Kind::Twice, 11, "line 11: \"Number\" is given twice"},
        {"a colour that is no number", replaced("\"12632256,", "\"silver,"), Kind::BadRecord, 3,
         "line 3: \"silver,8388608,,0,1,1,0\" is no element record"},
        {"other letters", replaced("65535,8388608,,1,1,3", "65535,8388608,X,1,1,3"), Kind::BadRecord, 5, "line 5:"},
        {"a flag of 2", replaced("65535,8388608,,1,1,3", "65535,8388608,,2,1,3"), Kind::BadRecord, 5, "line 5:"},
        {"a field short", replaced(",1,1,3,0\"", ",1,1,3\""), Kind::BadRecord, 5, "line 5:"},
        {"an element missing", replaced("String=\"65535,8388608,,1,1,5,0\"\n", ""), Kind::Missing, 0,
         "the file has no record for \"String\""},
    };
    for (const auto& c : cases) {
        // Adds the case's name to the failure messages, as the checks below are the same lines for
        // each case.
        SCOPED_TRACE(c.name);
        try {
            ParseSchemeFile(c.text);
            // Reached only if the parser accepted the text. ADD_FAILURE does not leave the test,
            // so the remaining cases still run.
            ADD_FAILURE() << "taken";
        } catch (const SchemeFileError& e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_EQ(e.line(), c.line);
            EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << e.what();
        }
    }
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// Gives each test a library in a temporary folder of its own. SetUp only works out the path and
// creates no folder, so the tests also cover a library that starts with nothing on disk.
class SchemeLibraryTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The random number keeps test runs that overlap in time from sharing, and deleting, one
        // folder.
        folder_ = fs::temp_directory_path() / ("tessivo-schemes-" + std::to_string(std::random_device()()));
        library_.emplace((folder_ / "schemes").string());
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const SchemeLibrary::Scheme& scheme : library_->Schemes())
            names.push_back(scheme.name);
        return names;
    }

    fs::path folder_;
    // Optional because the library needs its folder when it is constructed, and that is not known
    // until SetUp.
    std::optional<SchemeLibrary> library_;
};

TEST_F(SchemeLibraryTest, SchemesAreSavedByNameAndListedInTheirOrder)
{
    EXPECT_TRUE(library_->Schemes().empty());
    library_->Save("night", SpeedSettingTables[2]);
    library_->Save("Beach", SpeedSettingTables[3]);
    // Names a file name could not hold as they are.
    library_->Save("a/b: c.d", SpeedSettingTables[1]);
    library_->Save(".hidden", SpeedSettingTables[0]);
    // The order ignores case: by plain byte values "Beach" would come before "a/b: c.d", as
    // capitals sort before small letters.
    EXPECT_EQ(Names(), (std::vector<std::string>{".hidden", "a/b: c.d", "Beach", "night"}));
    EXPECT_EQ(library_->Schemes()[2].table, SpeedSettingTables[3]);
    for (const auto& entry : fs::directory_iterator(folder_ / "schemes"))
        EXPECT_EQ(entry.path().filename().string().find_first_of("/:"), std::string::npos) << entry.path();
    // The slash and the colon become %2F and %3A, while a dot inside the name stays. Only a
    // leading dot is escaped, as the next line shows.
    EXPECT_EQ(SchemeLibrary::FileName("a/b: c.d"), "a%2Fb%3A c.d.ini");
    EXPECT_EQ(SchemeLibrary::FileName(".hidden"), "%2Ehidden.ini");

    // The same name in other letters replaces it; a file that is no scheme is left out.
    library_->Save("NIGHT", SpeedSettingTables[0]);
    // Both streams are temporaries, closed at the end of their statements, so the files are
    // complete before Names() reads the folder. The first has the right ending but a bad record;
    // the second is no .ini file.
    std::ofstream(folder_ / "schemes/broken.ini") << "[Highlight]\nComment=x\n";
    std::ofstream(folder_ / "schemes/notes.txt") << "mine";
    EXPECT_EQ(Names(), (std::vector<std::string>{".hidden", "a/b: c.d", "Beach", "NIGHT"}));
    // The count stayed at four and the entry now holds table 0 instead of 2, so the save replaced
    // the old scheme and did not add a second one.
    EXPECT_EQ(library_->Schemes()[3].table, SpeedSettingTables[0]);

    library_->Remove("Beach");
    EXPECT_EQ(Names(), (std::vector<std::string>{".hidden", "a/b: c.d", "NIGHT"}));
}

TEST(SchemeLibrary, NamesAreOneToSixtyCharactersWithoutControlCharacters)
{
    EXPECT_TRUE(SchemeLibrary::IsName("Ocean at night"));
    EXPECT_TRUE(SchemeLibrary::IsName(std::string(60, 'x')));
    // Six characters of "Nacht " plus one umlaut plus 53 make 60, so a limit that counted bytes
    // would wrongly refuse this name.
    EXPECT_TRUE(SchemeLibrary::IsName("Nacht \xc3\xbc" + std::string(53, 'x')));  // 60 characters, 61 bytes
    EXPECT_FALSE(SchemeLibrary::IsName(std::string(61, 'x')));
    EXPECT_FALSE(SchemeLibrary::IsName(""));
    EXPECT_FALSE(SchemeLibrary::IsName("   "));
    EXPECT_FALSE(SchemeLibrary::IsName("tab\there"));
}

}  // namespace
