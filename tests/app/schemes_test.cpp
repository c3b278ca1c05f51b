// Schemes as files in the real window: saved under a name and offered beside
// the built-in ones, exported, changed and imported back, a bad file refused
// naming its line with nothing stored changed, and the converter reading the
// exported file as the window's scheme.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QProcess>

#include "app/colorspage.h"
#include "app/files.h"
#include "settings/scheme.h"
#include "settings/schemefile.h"
#include "settings/userstore.h"
#include "windowfixture.h"

namespace {

// Tests here act through the combo box and the named actions, then check the scheme model, the
// list of entries and the files on disk. The saved schemes outlive a window, so the folder is
// emptied on both sides of each test.
class SchemesTest : public WindowFixture {
protected:
    void SetUp() override
    {
        // The saved schemes live in the session's data folder: each test starts without any.
        QDir(SavedSchemesFolder()).removeRecursively();
        WindowFixture::SetUp();
        action(Command::ShowColors)->trigger();
    }
    void TearDown() override
    {
        // The base is torn down first, so the folder is removed after the fixture has finished
        // with its window.
        WindowFixture::TearDown();
        QDir(SavedSchemesFolder()).removeRecursively();
    }

    ColorsPage& colors() const { return PartOf<ColorsPage>(*window); }
    QComboBox* box() const { return window->findChild<QComboBox*>(QStringLiteral("ColorSpeedSetting")); }
    // Finds an action by its object name, for the scheme actions that these tests do not reach
    // through a Command.
    void trigger(const char* name) { window->findChild<QAction*>(QLatin1String(name))->trigger(); }
    QStringList entries() const
    {
        // The texts are listed as they stand, so the entry without text that parts the saved
        // schemes from the built-in ones appears as "" in the expected lists.
        QStringList texts;
        for (int i = 0; i < box()->count(); ++i)
            texts << box()->itemText(i);
        return texts;
    }
    // The user picks an entry of the combo box.
    void choose(const QString& entry)
    {
        const int index = box()->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        box()->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated, which Qt keeps for a choice made by the user.
        // Without emitting it here the box would change and the scheme would not be loaded.
        emit box()->activated(index);
    }
};

TEST_F(SchemesTest, ASchemeSavedUnderANameIsOfferedBesideTheBuiltInOnes)
{
    choose(QStringLiteral("Twilight"));
    colors().selectElement(ekComment);
    // Space toggles the Bold box of the selected element, so the saved table differs from the
    // built-in Twilight and cannot be mistaken for it later.
    QTest::keyClick(window->findChild<QWidget*>(QStringLiteral("Bold")), Qt::Key_Space);
    const TElementTable mine = PartOf<SchemeModel>(*window).editor().Table();

    dialogs->textAnswer = QStringLiteral("  Night  ");
    trigger("SaveSchemeAction");
    EXPECT_EQ(dialogs->textShown, QStringList{QStringLiteral("Twilight")});
    EXPECT_EQ(entries(), (QStringList{"Default", "Classic", "Twilight", "Ocean", "", "Night"}));
    EXPECT_EQ(box()->currentText(), QStringLiteral("Night"));

    // Another scheme is loaded in between; otherwise choosing Night would compare the table with
    // the one still in the editor.
    choose(QStringLiteral("Ocean"));
    EXPECT_EQ(PartOf<SchemeModel>(*window).editor().Table(), SpeedSettingTables[3]);
    choose(QStringLiteral("Night"));
    EXPECT_EQ(PartOf<SchemeModel>(*window).editor().Table(), mine);
    // A saved scheme has no index among the built-in ones, which the editor tells by -1.
    EXPECT_EQ(PartOf<SchemeModel>(*window).editor().SpeedSetting(), -1);
    EXPECT_EQ(action(Command::Stop)->isEnabled(), false);
    EXPECT_EQ(colors().undoAction()->text(), QStringLiteral("&Undo Scheme"));

    // Saved for the next start, in a file of its own.
    window->close();
    open();
    action(Command::ShowColors)->trigger();
    EXPECT_EQ(box()->currentText(), QStringLiteral("Night"));
    EXPECT_TRUE(QFile::exists(SavedSchemesFolder() + QStringLiteral("/Night.ini")));

    // A name that is none is refused; deleting asks first.
    dialogs->textAnswer = QStringLiteral("   ");
    // The name is trimmed, as "  Night  " was above, and here nothing is left of it, so an error
    // is reported.
    trigger("SaveSchemeAction");
    ASSERT_EQ(dialogs->errors.size(), 1);
    dialogs->answers = {true};
    trigger("DeleteSchemeAction");
    EXPECT_EQ(dialogs->questions.constLast(), QStringLiteral("Delete the saved scheme \"Night\" ?"));
    // With the last saved scheme gone, the empty entry before it goes as well.
    EXPECT_EQ(entries(), (QStringList{"Default", "Classic", "Twilight", "Ocean"}));
    EXPECT_FALSE(QFile::exists(SavedSchemesFolder() + QStringLiteral("/Night.ini")));
}

TEST_F(SchemesTest, ASchemeExportedChangedAndImportedComesBackAndTheConverterReadsIt)
{
    choose(QStringLiteral("Classic"));
    colors().selectElement(ekString);
    QTest::keyClick(window->findChild<QWidget*>(QStringLiteral("Italic")), Qt::Key_Space);
    const TElementTable exported = colors().schemeForConversion();
    dialogs->schemeFileAnswer = path("mine.ini");
    trigger("ExportSchemeAction");
    // The dialog suggests the name of the entry picked, although the scheme has since been
    // changed; the file is still saved under the name answered.
    EXPECT_EQ(dialogs->schemeFileAsked,
              QStringList{QStringLiteral("save ") + QDir(DocumentsFolder()).filePath(QStringLiteral("Classic.ini"))});
    EXPECT_EQ(ReadBytes(path("mine.ini")), QByteArray::fromStdString(SchemeFileText(exported)));

    // The converter reads the file as the window's scheme.
    WriteBytes(path("unit.pas"), PascalSource);
    useFiles(path("unit.pas"), path("unit.html"));
    ASSERT_TRUE(run(Command::FileToFile));
    const PageTexts texts = PartOf<PropertiesPage>(*window).texts();
    QProcess cli;
    // No -o is given, so the page comes on standard output. The title and body texts are passed
    // separately because the window takes them from its Properties page and not from the scheme.
    cli.start(QStringLiteral(TESSIVO_CLI_PATH),
              {QStringLiteral("--scheme"), path("mine.ini"), QStringLiteral("--title"), QString::fromStdString(texts.title),
               QStringLiteral("--body-start"), QString::fromStdString(texts.bodyStart), QStringLiteral("--body-end"),
               QString::fromStdString(texts.bodyEnd), path("unit.pas")});
    ASSERT_TRUE(cli.waitForFinished(30'000));
    EXPECT_EQ(cli.readAllStandardOutput(), ReadBytes(path("unit.html")));

    choose(QStringLiteral("Ocean"));
    dialogs->schemeFileAnswer = path("mine.ini");
    trigger("ImportSchemeAction");
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    EXPECT_EQ(PartOf<SchemeModel>(*window).editor().Table(), exported);
    EXPECT_EQ(box()->currentText(), QStringLiteral("mine"));
    // The import is one undo step: undoing it once brings back the whole Ocean table that was
    // loaded before it.
    colors().undoAction()->trigger();
    EXPECT_EQ(PartOf<SchemeModel>(*window).editor().Table(), SpeedSettingTables[3]);
}

TEST_F(SchemesTest, ABadFileIsRefusedNamingItsLineAndNothingStoredChanges)
{
    choose(QStringLiteral("Twilight"));
    window->close();  // everything stored
    open();
    action(Command::ShowColors)->trigger();
    // Opens the settings anew on each call, so it lists what is stored at that moment as key=value
    // texts. It is called while the window is open and again after it has closed.
    const auto highlight = [] {
        const auto settings = OpenUserSettings();
        settings->beginGroup(QStringLiteral("Highlight"));
        QStringList values;
        for (const QString& key : settings->allKeys())
            values << key + '=' + settings->value(key).toString();
        return values;
    };
    const QStringList stored = highlight();
    // Two empty lists would compare equal at the end and prove nothing.
    ASSERT_FALSE(stored.isEmpty());
    const TElementTable before = PartOf<SchemeModel>(*window).editor().Table();
    std::string text = SchemeFileText(SpeedSettingTables[1]);
    text.insert(text.find("Symbol="), "Symbol\n");
    WriteBytes(path("bad.ini"), QByteArray::fromStdString(text));
    dialogs->schemeFileAnswer = path("bad.ini");
    trigger("ImportSchemeAction");

    ASSERT_EQ(dialogs->errors.size(), 1);
    EXPECT_EQ(dialogs->errors[0], "The scheme file \"" + path("bad.ini") +
                                      "\" is refused: line 6: \"Symbol\" is neither a [section] nor a name=record line");
    EXPECT_EQ(PartOf<SchemeModel>(*window).editor().Table(), before);
    EXPECT_FALSE(colors().undoAction()->isEnabled());
    EXPECT_EQ(entries().size(), SpeedSettingCount);
    // Closing writes the settings, so a change kept in memory by the refused import would reach
    // the store here. The comparison therefore comes after the close.
    window->close();
    EXPECT_EQ(highlight(), stored);
    EXPECT_TRUE(QDir(SavedSchemesFolder()).entryList(QDir::Files).isEmpty());
}

}  // namespace
