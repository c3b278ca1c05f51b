// The Colors page of the real window: the scheme editor with its history, the
// live preview and the settings that outlive the window, two windows at once
// included, with the store in the run's own folder.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QColorDialog>
#include <QEventLoop>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>

#include "app/widgets/colorgrid.h"
#include "app/previewpane.h"
#include "app/widgets/previewview.h"
#include "settings/sample.h"
#include "settings/scheme.h"
#include "app/statustext.h"
#include "app/settingskeeper.h"
#include "settings/userstore.h"
#include "windowfixture.h"

// Found by the test framework's printer next to TElement.
std::ostream& operator<<(std::ostream& os, const TElement& e)
{
    // The cast prints the style bits as a number, whatever their own type would print as.
    return os << "{" << e.Color << ", " << e.UseDefaultColor << ", " << int(e.Styles) << "}";
}

namespace {

using Entry = TElement;

// Drives the window as a user would, by keys and actions, and checks the result in the scheme
// model, the preview and the store. The helpers that reach into the window dereference it, so
// open() or openOnColors() has to come first; after a second open() they speak of the new window.
class ColorsTest : public WindowFixture {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test's body from running, so no test goes on without
        // its folder.
        ASSERT_TRUE(dir.isValid());
        PrivateStoreTest::SetUp();
    }

    void openOnColors()
    {
        open();
        action(Command::ShowColors)->trigger();
    }

    // Takes the name without its group, while stored() takes the whole key. The flush puts the
    // value in the store before a window is opened to read it.
    void store(const QString& name, const QVariant& value)
    {
        auto settings = OpenUserSettings();
        settings->setValue(QStringLiteral("Highlight/") + name, value);
        FlushSettings(*settings);
    }

    // Opens the store for each read, so a test sees what was written there and not what a window
    // holds in memory.
    QVariant stored(const QString& name) { return OpenUserSettings()->value(name); }

    const SchemeEditor& editor() const { return PartOf<SchemeModel>(*window).editor(); }
    Entry entry(TElementKind k) const { return editor().Element(k); }
    void select(TElementKind k) { PartOf<ColorsPage>(*window).selectElement(k); }
    // This is the scheduler, which knows whether the page is stale; tests that need the page
    // itself or its note ask ColorsPage for the pane.
    PreviewScheduler& preview() { return PartOf<ColorsPage>(*window).preview().scheduler(); }

    // The user picks a built-in scheme in the combo box.
    void pick(int speedSetting)
    {
        auto* box = window->findChild<QWidget*>(QStringLiteral("ColorSpeedSetting"));
        box->setFocus();
        // Home goes to the first entry, so the number of Down presses is the index: pick(2) ends
        // on entry 2 wherever the box stood before. On the way it passes the entries between.
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < speedSetting; ++i)
            QTest::keyClick(box, Qt::Key_Down);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // The key goes to the widget with the focus, so the mnemonic or focus change before it
        // decides who gets it; the window is the fallback.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), k, m);
    }
};

TEST_F(ColorsTest, FirstRunShowsDefaultAndKeepsTheConvertersTable)
{
    openOnColors();
    EXPECT_EQ(editor().Table(), TTessivoHTML().Elements());
    EXPECT_EQ(editor().SpeedSetting(), 0);
    EXPECT_EQ(PartOf<ColorsPage>(*window).selectedElement(), ekWhitespace);
    EXPECT_FALSE(action(Command::ShowColors)->text().isEmpty());
    // Loading the scheme is no edit: the history starts empty.
    EXPECT_FALSE(PartOf<ColorsPage>(*window).undoAction()->isEnabled());
}

TEST_F(ColorsTest, StoredSchemeLoadsWithoutApplyingTheSpeedSettingAndIsSavedBackCanonical)
{
    // An index that is expected to come back as -1 and to be saved as -1, while the records beside
    // it are still read.
    store(QStringLiteral("ColorSpeedSetting"), 7);
    store(QStringLiteral("Comment"), QStringLiteral("0,16777215,I,1,1,1,0"));
    // A record may stop early and use small letters: with no fourth field the default colour
    // applies, and "bs" is bold and strikeout. The Identifier record has 0 there, which turns the
    // default colour off.
    store(QStringLiteral("Reserved_word"), QStringLiteral("255,0,bs"));
    store(QStringLiteral("Identifier"), QStringLiteral("0,0,SUB,0"));
    store(QStringLiteral("Symbol"), QString());
    open();

    EXPECT_EQ(entry(ekComment), (Entry{0, true, esItalic}));
    EXPECT_EQ(entry(ekReservedWord), (Entry{255, true, esBold | esStrikeOut}));
    EXPECT_EQ(entry(ekIdentifier), (Entry{0, false, esBold | esUnderline | esStrikeOut}));
    EXPECT_EQ(entry(ekSymbol), (Entry{1, true, 0}));
    EXPECT_EQ(entry(ekString), (Entry{0, true, 0}));  // missing: the default record
    EXPECT_EQ(editor().SpeedSetting(), -1);

    // Closing saves the scheme, so the store can be read right after. The records come back with
    // all seven fields and the style letters in capitals.
    window->close();
    EXPECT_EQ(stored(QStringLiteral("Highlight/ColorSpeedSetting")).toInt(), -1);
    EXPECT_EQ(stored(QStringLiteral("Highlight/Comment")).toString(), QStringLiteral("0,0,I,1,1,1,0"));
    EXPECT_EQ(stored(QStringLiteral("Highlight/Reserved_word")).toString(), QStringLiteral("255,0,BS,1,1,2,0"));

    // A shown, not applied, index: the stored "Twilight" leaves the records as they are.
    store(QStringLiteral("ColorSpeedSetting"), 2);
    open();
    EXPECT_EQ(editor().SpeedSetting(), 2);
    EXPECT_EQ(entry(ekReservedWord), (Entry{255, true, esBold | esStrikeOut}));
}

TEST_F(ColorsTest, ShowingAnElementChangesNothing)
{
    store(QStringLiteral("Number"), QStringLiteral("1193046,0,U,0,1,6,0"));  // $123456: no cell holds it
    openOnColors();
    const TElementTable before = editor().Table();
    for (int k = ElementKindCount - 1; k >= 0; --k) {
        // Marked current before each selection, so a stale state could only come from selecting
        // that element.
        preview().markCurrent();
        select(TElementKind(k));
        EXPECT_EQ(preview().state(), PreviewScheduler::Current) << k;
    }
    EXPECT_EQ(editor().Table(), before);
    EXPECT_FALSE(PartOf<ColorsPage>(*window).undoAction()->isEnabled());
    select(ekNumber);
    // The grid shows no cell as chosen rather than the nearest one, and the element keeps its
    // exact colour.
    EXPECT_EQ(window->findChild<ColorGrid*>()->ForegroundIndex(), -1);
}

TEST_F(ColorsTest, EditsByKeyWriteIntoTheSelectedElementAndCanAllBeUndone)
{
    openOnColors();
    select(ekComment);  // navy, italic, own colour
    const TElementTable start = editor().Table();

    // Each style mnemonic toggles its own bit: bold joins the italic already there, and the second
    // key takes only the italic away.
    mnemonic(Qt::Key_B);
    EXPECT_EQ(entry(ekComment).Styles, esBold | esItalic);
    EXPECT_EQ(preview().state(), PreviewScheduler::Stale);
    mnemonic(Qt::Key_I);
    EXPECT_EQ(entry(ekComment).Styles, esBold);

    // The grid: Alt+C reaches it, arrows move, Space picks.
    mnemonic(Qt::Key_C);
    // Fatal, since the keys below go to whichever widget has the focus.
    ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("ColorGrid"));
    // Home is cell 0, each Down adds a row of four and Right adds one: 4 + 4 + 1 is cell 9, Red.
    key(Qt::Key_Home);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Right);
    EXPECT_EQ(entry(ekComment).Color, 0x800000);  // moved, not picked
    key(Qt::Key_Space);
    // Colours hold red in the lowest byte and blue in the highest, so 0x0000FF is red and the navy
    // before it was 0x800000.
    EXPECT_EQ(entry(ekComment).Color, 0x0000FF);  // Red, row 3 column 2

    mnemonic(Qt::Key_D);
    EXPECT_TRUE(entry(ekComment).UseDefaultColor);
    // With the default colour in use the element's own colour is not in effect, and the grid shows
    // its foreground as disabled.
    EXPECT_FALSE(window->findChild<ColorGrid*>()->ForegroundEnabled());

    pick(1);  // Classic
    EXPECT_EQ(editor().Table(), SpeedSettingTables[1]);
    EXPECT_EQ(PartOf<ColorsPage>(*window).undoAction()->text(), QStringLiteral("&Undo Scheme Classic"));

    // Back step by step to where it started, then forward again.
    int undone = 0;
    // The bound ends the loop should undo stay enabled; the count below then fails instead of the
    // test hanging.
    while (PartOf<ColorsPage>(*window).undoAction()->isEnabled() && undone < 10) {
        QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
        ++undone;
    }
    // Bold, italic, the red cell, the default colour and the scheme: one step each. Moving about
    // in the grid adds none.
    EXPECT_EQ(undone, 5);
    EXPECT_EQ(editor().Table(), start);
    // The scheme's index is part of the history: undo brings it back with the table, and redo does
    // too.
    EXPECT_EQ(editor().SpeedSetting(), 0);
    for (int i = 0; i < undone; ++i)
        QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor().Table(), SpeedSettingTables[1]);
    EXPECT_EQ(editor().SpeedSetting(), 1);
}

TEST_F(ColorsTest, OtherColourTakesAnyColour)
{
    openOnColors();
    select(ekString);
    // Arranged before the key is pressed, as the dialog that Alt+O opens has to be answered while
    // it is up.
    whenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<QColorDialog*>(modal);
        // A failure here leaves only this callback, not the test; the checks after the mnemonic
        // still run.
        ASSERT_NE(dialog, nullptr);
        dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
        dialog->accept();
    });
    mnemonic(Qt::Key_O);
    // Red 0x12 goes to the lowest byte and blue 0x56 to the highest, which gives 0x563412, or
    // 5649426 in decimal as the store writes it below.
    EXPECT_EQ(entry(ekString).Color, 0x563412);
    EXPECT_FALSE(entry(ekString).UseDefaultColor);
    EXPECT_EQ(window->findChild<ColorGrid*>()->ForegroundIndex(), -1);
    window->close();
    EXPECT_EQ(stored(QStringLiteral("Highlight/String")).toString().section(',', 0, 0), QStringLiteral("5649426"));
}

TEST_F(ColorsTest, SpeedSettingSetsEveryElementAndRendersAtOnce)
{
    openOnColors();
    select(ekReservedWord);
    // Watching starts before the pick, so that the renderings it causes are counted.
    QSignalSpy renders(&PartOf<ColorsPage>(*window).preview(), &PreviewPane::rendered);
    pick(1);  // Classic

    EXPECT_EQ(editor().Table(), SpeedSettingTables[1]);
    EXPECT_EQ(PartOf<ColorsPage>(*window).selectedElement(), ekReservedWord);
    // At least one, not exactly one: the pick is several key presses, and no tick has run yet. The
    // page must be there without waiting for the scheduler.
    EXPECT_GE(renders.count(), 1);
    const qsizetype after = renders.count();
    EXPECT_EQ(preview().state(), PreviewScheduler::Current);
    // A tick on a current page must not render it again.
    preview().tick();
    EXPECT_EQ(renders.count(), after);
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

TEST_F(ColorsTest, ABurstOfEditsCostsOneRendering)
{
    openOnColors();
    QSignalSpy renders(&PartOf<ColorsPage>(*window).preview(), &PreviewPane::rendered);
    // Settles whatever opening the page left to do, so the count taken next belongs to the edits
    // alone.
    preview().tick();
    const qsizetype before = renders.count();
    select(ekComment);
    for (Qt::Key k : {Qt::Key_B, Qt::Key_U, Qt::Key_K})
        mnemonic(k);
    // The three edits only mark the page stale; the first tick renders them together and the
    // second finds nothing to do.
    preview().tick();
    preview().tick();
    EXPECT_EQ(renders.count(), before + 1);
}

TEST_F(ColorsTest, PreviewPageShowsTheSchemeWithoutThePageTexts)
{
    openOnColors();
    PreviewView* view = PartOf<ColorsPage>(*window).preview().view();
    ASSERT_NE(view, nullptr);
    QSignalSpy loaded(view, &PreviewView::loadFinished);
    pick(2);  // Twilight: black page
    ASSERT_TRUE(loaded.wait(20'000));
    // The pick passes other entries and may start several loads. The loop goes on until half a
    // second brings no further one, so the script below reads the last page and not one about to
    // be replaced.
    while (loaded.wait(500)) {
    }
    // The signal's argument says whether the load succeeded; the last one counts.
    ASSERT_TRUE(loaded.constLast().constFirst().toBool());

    QVariant result;
    QEventLoop loop;
    // The answer arrives later through the event loop, so the test runs a loop of its own until
    // the callback ends it.
    view->runJavaScript(
        QStringLiteral("[getComputedStyle(document.body).backgroundColor, document.title,"
                       " document.body.innerText.startsWith('{ Syntax Highlighting }')]"),
        [&](const QVariant& value) {
            result = value;
            loop.quit();
        });
    // Ends the wait if no answer comes; the result is then no list of three and the size check
    // fails.
    QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
    loop.exec();
    const QVariantList values = result.toList();
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values[0].toString(), QStringLiteral("rgb(0, 0, 0)"));
    EXPECT_EQ(values[1].toString(), QString());
    EXPECT_TRUE(values[2].toBool());
}

// The page the preview shows of a source: what the engine makes of it with
// the window's scheme and output, the page texts left out.
QByteArray PreviewOf(const std::string& source, const TElementTable& scheme, const TOutputOptions& options)
{
    TTessivoHTML converter;
    TElementTable table = scheme;
    // The table is copied so that the whitespace styles can be cleared. The tests compare this
    // page with the pane's byte for byte, so it has to be made with the same change.
    table[ekWhitespace].Styles = 0;
    converter.SetElements(table);
    const std::string page = RenderPreview(converter, options, source);
    // The size is passed along, so a zero byte in the page would not cut it short.
    return QByteArray(page.data(), qsizetype(page.size()));
}

TEST_F(ColorsTest, ThePreviewShowsTheSourceAndFollowsItsEdits)
{
    openOnColors();
    PreviewPane& pane = PartOf<ColorsPage>(*window).preview();
    const QString source = path("unit.pas");
    WriteBytes(source, PascalSource);
    PartOf<FilesPage>(*window).setSourcePath(source);
    PartOf<FilesPage>(*window).output().showChoice({TOutputFormat::Css, false, true});
    // No tick follows: switching to the source is expected to render it at once.
    mnemonic(Qt::Key_R);  // Source
    ASSERT_EQ(pane.shows(), PreviewPane::Shows::Source);
    // Read after the choice was set, and good for the whole test, as the output choice does not
    // change again.
    const TOutputOptions options = PartOf<FilesPage>(*window).output().choice().Options();
    EXPECT_EQ(ReadBytes(PartOf<PreviewPane>(*window).pageFile()), PreviewOf(PascalSource, editor().Table(), options));
    EXPECT_TRUE(pane.note().isEmpty()) << pane.note().toStdString();

    // An edit of the scheme, of the file and of its name: each shows at the next tick.
    pick(3);
    // Compared without a tick, since picking a scheme renders by itself.
    EXPECT_EQ(ReadBytes(PartOf<PreviewPane>(*window).pageFile()), PreviewOf(PascalSource, editor().Table(), options));
    WriteBytes(source, "program Edited;\r\nbegin\r\nend.\r\n");
    QSignalSpy renders(&pane, &PreviewPane::rendered);
    // The change on disk is noticed only after a while, so the test gives it up to 100 rounds of
    // 20 ms, about two seconds, with a tick in each. If it is never noticed, the comparison below
    // fails.
    for (int i = 0; i < 100 && renders.isEmpty(); ++i) {
        QTest::qWait(20);
        preview().tick();
    }
    EXPECT_EQ(ReadBytes(PartOf<PreviewPane>(*window).pageFile()), PreviewOf("program Edited;\r\nbegin\r\nend.\r\n", editor().Table(), options));
    const QString other = path("other.pas");
    WriteBytes(other, "unit Other;\r\nend.\r\n");
    PartOf<FilesPage>(*window).setSourcePath(other);
    // One tick is enough here: the new name is given through the page itself, with no wait for the
    // disk.
    preview().tick();
    EXPECT_EQ(ReadBytes(PartOf<PreviewPane>(*window).pageFile()), PreviewOf("unit Other;\r\nend.\r\n", editor().Table(), options));

    mnemonic(Qt::Key_P);  // Sample
    EXPECT_EQ(pane.shows(), PreviewPane::Shows::Sample);
    EXPECT_EQ(ReadBytes(PartOf<PreviewPane>(*window).pageFile()), PreviewOf(std::string(SampleSource), editor().Table(), options));
}

TEST_F(ColorsTest, ThePreviewShowsTheStartOfALargeSourceAndSaysSo)
{
    openOnColors();
    PreviewPane& pane = PartOf<ColorsPage>(*window).preview();
    std::string big;
    // Grows well past the limit, so that the cut falls inside the text.
    while (big.size() <= 3 * PreviewSourceLimit)
        big += "  Value := Value + 12345; { a comment }\n";
    const QString source = path("big.pas");
    WriteBytes(source, QByteArray::fromStdString(big));
    PartOf<FilesPage>(*window).setSourcePath(source);
    pane.setShows(PreviewPane::Shows::Source);

    // The expected part ends with the last whole line within the limit. Were the limit 100, with
    // these lines of 40 bytes, the search from 99 would find the line end at 79 and the part would
    // be 80 bytes, two lines.
    const std::string part = big.substr(0, big.rfind('\n', PreviewSourceLimit - 1) + 1);
    ASSERT_LE(part.size(), PreviewSourceLimit);
    EXPECT_EQ(ReadBytes(PartOf<PreviewPane>(*window).pageFile()),
              PreviewOf(part, editor().Table(), PartOf<FilesPage>(*window).output().choice().Options()));
    EXPECT_EQ(pane.note(), QStringLiteral("The first %1 of %2 are shown.")
                               .arg(ByteSizeText(qint64(part.size())), ByteSizeText(qint64(big.size()))));
}

TEST_F(ColorsTest, ASourceThePreviewCannotShowIsSaidAndThePageStays)
{
    openOnColors();
    PreviewPane& pane = PartOf<ColorsPage>(*window).preview();
    const QByteArray sample = ReadBytes(PartOf<PreviewPane>(*window).pageFile());
    // An empty page would make the comparisons in the loop prove nothing.
    ASSERT_FALSE(sample.isEmpty());
    // Named like a source but holding a page: the content is what gets it refused.
    WriteBytes(path("page.pas"), "<!DOCTYPE html><html></html>");
    const struct {
        const char* name;
        QString source;
        QString note;
    } cases[] = {
        {"none named", {}, QStringLiteral("No source file is named on the Files page.")},
        {"missing", path("missing.pas"), "Cannot open \"" + path("missing.pas") + "\": No such file or directory"},
        {"an HTML page", path("page.pas"), QStringLiteral("Source stream is already in HTML format")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PartOf<FilesPage>(*window).setSourcePath(c.source);
        pane.setShows(PreviewPane::Shows::Source);
        // Switching may have tried the source already; marked stale, the page is tried again at
        // the tick, and the note has to hold.
        preview().markStale();
        preview().tick();
        EXPECT_EQ(pane.note(), c.note);
        // The last good page stays in place while the note explains.
        EXPECT_EQ(ReadBytes(PartOf<PreviewPane>(*window).pageFile()), sample);
        // The trouble is told in the note alone; the preview opens no error dialog.
        EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
        // Back to the sample, so that each case starts from the same page.
        pane.setShows(PreviewPane::Shows::Sample);
    }
}

TEST_F(ColorsTest, WindowPlacementAndStoredControlsSurviveARestart)
{
    open();
    window->resize(700, 520);
    PartOf<FilesPage>(*window).setSourcePath(QStringLiteral("/src/unit1.pas"));
    PartOf<FilesPage>(*window).setOutputPath(QStringLiteral("/out/unit1.htm"));
    PartOf<FilesPage>(*window).setConfirmOverwrite(false);
    action(Command::ShowProperties)->trigger();
    mnemonic(Qt::Key_T);
    // Selects what the title field holds, so the typed text replaces it.
    key(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("My unit"));
    action(Command::ShowColors)->trigger();
    pick(3);
    // Closing writes the store; the window opened next has only that to start from.
    EXPECT_TRUE(window->close());

    open();
    EXPECT_EQ(window->size(), QSize(700, 520));
    EXPECT_EQ(PartOf<FilesPage>(*window).sourcePath(), QStringLiteral("/src/unit1.pas"));
    EXPECT_EQ(PartOf<FilesPage>(*window).outputPath(), QStringLiteral("/out/unit1.htm"));
    EXPECT_FALSE(PartOf<FilesPage>(*window).confirmOverwrite());
    EXPECT_EQ(PartOf<PropertiesPage>(*window).texts().title, "My unit");
    EXPECT_EQ(editor().SpeedSetting(), 3);
    // The whitespace colour shows that the records of the picked scheme came back too, and not
    // just its index.
    EXPECT_EQ(entry(ekWhitespace).Color, 0xFFFF00);
}

TEST_F(ColorsTest, AChangeIsStoredWithinASecond)
{
    openOnColors();
    select(ekComment);
    mnemonic(Qt::Key_B);
    PartOf<FilesPage>(*window).output().showChoice({TOutputFormat::Css, false, false});
    // Lets the keeper's delay run out with some room to spare. qWait keeps handling events, which
    // a timer needs to fire.
    QTest::qWait(SettingsKeeper::DelayMs + 300);
    // 8388608 is 0x800000, the navy the element had; bold has joined its italic, and the 0 after
    // the letters says it uses its own colour.
    EXPECT_EQ(stored(QStringLiteral("Highlight/Comment")).toString(), QStringLiteral("8388608,16777215,BI,0,1,1,0"));
    EXPECT_EQ(stored(QStringLiteral("Output/Format")).toString(), QStringLiteral("css"));
    // The window has not been closed; its placement is written on close only.
    EXPECT_FALSE(OpenUserSettings()->contains(QStringLiteral("MainForms/Geometry")));
}

TEST_F(ColorsTest, TwoWindowsKeepEachOthersChoices)
{
    open();
    // Both windows are open before either saves, so each starts from the same stored values and
    // knows nothing of the other's later changes.
    MainWindow other;
    other.show();
    // The first changes the Comment element and the page title, the second
    // the Number element, the format and the source; each saves in turn.
    window->activateWindow();
    // The mnemonic below needs an active window, and with two on screen it must be the right one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    action(Command::ShowColors)->trigger();
    select(ekComment);
    mnemonic(Qt::Key_U);
    PartOf<FilesPage>(*window).setOutputPath(QStringLiteral("/first/out.htm"));
    ASSERT_EQ(window->saveSettings(), QString());

    PartOf<ColorsPage>(other).selectElement(ekNumber);
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    PartOf<WindowActions>(other).action(Command::ShowColors)->trigger();
    // The preview's browser starts in a window of its own when the page is
    // first shown, and may take the activation; mnemonics need it back.
    QTest::qWait(100);
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    mnemonic(Qt::Key_B, &other);
    PartOf<FilesPage>(other).output().showChoice({TOutputFormat::Inline, true, false});
    PartOf<FilesPage>(other).setSourcePath(QStringLiteral("/second/in.pas"));
    // This window still holds the old Comment record and output path. Its save has to write its
    // own changes without putting those back.
    ASSERT_EQ(other.saveSettings(), QString());
    // The first saves again (its close): it undoes none of the second's.
    window->close();
    other.close();

    open();
    // From here on a third window reads the store: the underline and the output path come from the
    // first window, the bold, the format and the source from the second.
    EXPECT_EQ(entry(ekComment).Styles, esItalic | esUnderline);
    EXPECT_EQ(entry(ekNumber).Styles, esBold);
    EXPECT_EQ(PartOf<FilesPage>(*window).output().choice(), (TOutputChoice{TOutputFormat::Inline, true, false}));
    EXPECT_EQ(PartOf<FilesPage>(*window).outputPath(), QStringLiteral("/first/out.htm"));
    EXPECT_EQ(PartOf<FilesPage>(*window).sourcePath(), QStringLiteral("/second/in.pas"));
}

TEST_F(ColorsTest, HandEditedValuesComeBackCanonical)
{
    // Written as raw text to get spellings the window would not write itself. The quotes keep the
    // record one string, as QSettings reads bare commas as a list.
    writeStore("[Highlight]\nColorSpeedSetting=+2\nComment=\"0,0,iub,2\"\n"
               "[Output]\nFormat=CSS\nFragment=1\nLineNumbers=maybe\n");
    open();
    // Opening and closing without an edit is enough to rewrite the values.
    window->close();
    EXPECT_EQ(stored(QStringLiteral("Highlight/ColorSpeedSetting")).toInt(), 2);
    // The letters are put in the order BIU, the 2 counts as true and becomes 1, and the record is
    // filled up to seven fields.
    EXPECT_EQ(stored(QStringLiteral("Highlight/Comment")).toString(), QStringLiteral("0,0,BIU,1,1,1,0"));
    EXPECT_EQ(stored(QStringLiteral("Output/Format")).toString(), QStringLiteral("css"));
    EXPECT_EQ(stored(QStringLiteral("Output/Fragment")).toString(), QStringLiteral("true"));
    // A word that is no truth value is read as false, while the 1 of Fragment is true.
    EXPECT_EQ(stored(QStringLiteral("Output/LineNumbers")).toString(), QStringLiteral("false"));
}

TEST_F(ColorsTest, TheColourGridIsAListOfNamedColoursForScreenReaders)
{
    openOnColors();
    select(ekString);  // blue
    auto* grid = window->findChild<ColorGrid*>();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(grid);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Color"));
    // Fatal, because the checks below fetch children by number up to 12.
    ASSERT_EQ(list->childCount(), 16);
    QStringList names;
    for (int i = 0; i < list->childCount(); ++i)
        names << list->child(i)->text(QAccessible::Name);
    EXPECT_EQ(names.join(' ').toStdString(),
              "Black Maroon Green Olive Navy Purple Teal Gray Silver Red Lime Yellow Blue Fuchsia Aqua White");
    // Cell 12 is Blue, the colour of the selected element; the selected state has to be on that
    // cell and not on the first.
    EXPECT_TRUE(list->child(12)->state().selected);
    EXPECT_FALSE(list->child(0)->state().selected);
    // A child and its index have to lead back to each other: cell 5 asked for its place answers 5.
    EXPECT_EQ(list->indexOfChild(list->child(5)), 5);

    // The cell's action picks it, as Space does.
    QAccessibleActionInterface* press = list->child(9)->actionInterface();
    ASSERT_NE(press, nullptr);
    // Cell 9 is Red, the same one the key test reaches by arrows, and the action has to write the
    // same colour into the element.
    press->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(entry(ekString).Color, 0x0000FF);
}

}  // namespace
