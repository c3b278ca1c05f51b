// The Colors page of the real window: the scheme editor, the live preview and
// the settings that outlive the window, with the store in the run's own folder.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "colorgrid.h"
#include "fakedialogs.h"
#include "mainform.h"
#include "privatestore.h"
#include "previewscheduler.h"
#include "scheme.h"
#include "userstore.h"

// Found by the test framework's printer next to TElement.
std::ostream& operator<<(std::ostream& os, const TElement& e)
{
    return os << "{" << e.Color << ", " << e.UseDefaultColor << ", " << int(e.Styles) << "}";
}

namespace {

using Entry = TElement;

Entry EntryOf(TTessivoHTML& c, TElementKind k)
{
    return c.Elements()[k];
}

class ColorsTest : public PrivateStoreTest {
protected:

    // A new window, as at program start, answering through a fake.
    void Open()
    {
        form = std::make_unique<TForm1>();
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        form->SetDialogs(std::move(fake));
        renders = std::make_unique<QSignalSpy>(form->PreviewBtn, &QPushButton::clicked);
    }

    void Store(const QString& name, const QVariant& value)
    {
        auto settings = OpenUserSettings();
        settings->setValue(QStringLiteral("Highlight/") + name, value);
        FlushSettings(*settings);
    }

    QVariant Stored(const QString& name)
    {
        return OpenUserSettings()->value(QStringLiteral("Highlight/") + name);
    }

    void Select(TElementKind k) { form->ElementList->setCurrentRow(k); }
    void Pick(int speedSetting)
    {
        form->ColorSpeedSetting->setCurrentIndex(speedSetting);
        emit form->ColorSpeedSetting->activated(speedSetting);
    }
    PreviewScheduler& Preview() { return *form->RefreshPreview; }

    std::unique_ptr<TForm1> form;
    FakeDialogs* dialogs = nullptr;
    std::unique_ptr<QSignalSpy> renders;
};

TEST_F(ColorsTest, FirstRunShowsDefaultAndKeepsTheConvertersTable)
{
    Open();
    TTessivoHTML fresh;
    for (int k = 0; k < ElementKindCount; ++k)
        EXPECT_EQ(EntryOf(form->Converter(), TElementKind(k)), EntryOf(fresh, TElementKind(k))) << k;
    EXPECT_EQ(form->ColorSpeedSetting->currentText(), QStringLiteral("Default"));
    // The editor shows the selected element from the start.
    EXPECT_EQ(form->ElementList->currentRow(), 0);
    EXPECT_TRUE(form->Foreground->isChecked());
    EXPECT_EQ(form->ColorGrid->GetForegroundColor(), 0xFFFFFF);
    EXPECT_EQ(Preview().state(), PreviewScheduler::Stale);
}

TEST_F(ColorsTest, StoredSchemeLoadsWithoutApplyingTheSpeedSettingAndIsSavedBack)
{
    Store(QStringLiteral("ColorSpeedSetting"), 7);
    Store(QStringLiteral("Comment"), QStringLiteral("0,16777215,I,1,1,1,0"));
    Store(QStringLiteral("Reserved_word"), QStringLiteral("255,0,bs"));
    Store(QStringLiteral("Identifier"), QStringLiteral("0,0,SUB,0"));
    Store(QStringLiteral("Symbol"), QString());
    Open();

    TTessivoHTML& c = form->Converter();
    EXPECT_EQ(EntryOf(c, ekComment), (Entry{0, true, esItalic}));
    EXPECT_EQ(EntryOf(c, ekReservedWord), (Entry{255, true, esBold | esStrikeOut}));
    EXPECT_EQ(EntryOf(c, ekIdentifier), (Entry{0, false, esBold | esUnderline | esStrikeOut}));
    EXPECT_EQ(EntryOf(c, ekSymbol), (Entry{1, true, 0}));
    EXPECT_EQ(EntryOf(c, ekString), (Entry{0, true, 0}));  // missing: the default record
    EXPECT_EQ(form->ColorSpeedSetting->currentIndex(), -1);

    form.reset();
    EXPECT_EQ(Stored(QStringLiteral("ColorSpeedSetting")).toInt(), -1);
    EXPECT_EQ(Stored(QStringLiteral("Comment")).toString(), QStringLiteral("0,0,I,1,1,1,0"));
    EXPECT_EQ(Stored(QStringLiteral("Reserved_word")).toString(), QStringLiteral("255,0,BS,1,1,2,0"));

    // A shown, not applied, index: the stored "Twilight" leaves the records as they are.
    Store(QStringLiteral("ColorSpeedSetting"), 2);
    Open();
    EXPECT_EQ(form->ColorSpeedSetting->currentText(), QStringLiteral("Twilight"));
    EXPECT_EQ(EntryOf(form->Converter(), ekReservedWord), (Entry{255, true, esBold | esStrikeOut}));
}

TEST_F(ColorsTest, ShowingAnElementChangesNothing)
{
    Store(QStringLiteral("Number"), QStringLiteral("1193046,0,U,0,1,6,0"));  // $123456: no cell holds it
    Open();
    TTessivoHTML& c = form->Converter();
    // Downwards, so that every step changes the selection (row 0 starts selected).
    for (int k = ElementKindCount - 1; k >= 0; --k) {
        SCOPED_TRACE(k);
        const Entry before = EntryOf(c, TElementKind(k));
        Preview().markStale();
        Select(TElementKind(k));
        EXPECT_EQ(EntryOf(c, TElementKind(k)), before);
        EXPECT_EQ(form->Bold->isChecked(), bool(before.Styles & esBold));
        EXPECT_EQ(form->Italic->isChecked(), bool(before.Styles & esItalic));
        EXPECT_EQ(form->Underline->isChecked(), bool(before.Styles & esUnderline));
        EXPECT_EQ(form->Foreground->isChecked(), before.UseDefaultColor);
        EXPECT_EQ(form->ColorGrid->ForegroundEnabled(), !before.UseDefaultColor);
        EXPECT_EQ(Preview().state(), PreviewScheduler::Current);
    }
    Select(ekNumber);
    EXPECT_EQ(form->ColorGrid->ForegroundIndex(), -1);
    EXPECT_EQ(c.ElementColor(ekNumber), 0x123456);
}

TEST_F(ColorsTest, EditsWriteIntoTheSelectedElementAndMarkThePreviewStale)
{
    Open();
    TTessivoHTML& c = form->Converter();
    Select(ekComment);  // navy, italic, own colour

    form->Bold->setChecked(true);
    EXPECT_EQ(c.ElementStyle(ekComment), esBold | esItalic);
    form->Bold->setChecked(false);
    EXPECT_EQ(c.ElementStyle(ekComment), esItalic);
    EXPECT_EQ(Preview().state(), PreviewScheduler::Stale);

    form->ColorGrid->SetForegroundIndex(TColorGrid::ColorToIndex(0x0000FF));
    EXPECT_EQ(c.ElementColor(ekComment), 0x0000FF);

    form->Foreground->setChecked(true);
    EXPECT_TRUE(c.UseDefaultColor(ekComment));
    EXPECT_FALSE(form->ColorGrid->ForegroundEnabled());
    form->Foreground->setChecked(false);
    EXPECT_FALSE(c.UseDefaultColor(ekComment));
    EXPECT_TRUE(form->ColorGrid->ForegroundEnabled());
    EXPECT_EQ(c.ElementColor(ekComment), 0x0000FF);  // kept while the default was in force
}

TEST_F(ColorsTest, SpeedSettingSetsEveryElementAndRendersAtOnce)
{
    Open();
    Select(ekReservedWord);
    const qsizetype before = renders->count();
    Pick(1);  // Classic

    for (int k = 0; k < ElementKindCount; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(EntryOf(form->Converter(), TElementKind(k)),
                  SpeedSettingTables[1][k]);
    }
    EXPECT_EQ(form->ElementList->currentRow(), int(ekReservedWord));
    EXPECT_FALSE(form->Foreground->isChecked());  // shown: white with the flag clear
    EXPECT_EQ(form->ColorGrid->GetForegroundColor(), 0xFFFFFF);
    EXPECT_EQ(renders->count(), before + 1);
    EXPECT_EQ(Preview().state(), PreviewScheduler::Current);
    Preview().tick();
    EXPECT_EQ(renders->count(), before + 1);
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

TEST_F(ColorsTest, ABurstOfEditsCostsOneRendering)
{
    Open();
    Preview().tick();  // the first preview after start-up
    EXPECT_EQ(renders->count(), 1);
    Preview().tick();
    EXPECT_EQ(renders->count(), 1);

    Select(ekComment);
    form->Bold->setChecked(true);
    form->Underline->setChecked(true);
    form->Strike->setChecked(true);
    Preview().tick();
    Preview().tick();
    EXPECT_EQ(renders->count(), 2);
}

TEST_F(ColorsTest, APreviewDueDuringAConversionWaitsUntilTheConverterIsIdle)
{
    QTemporaryDir dir;
    Open();
    Preview().tick();
    const qsizetype before = renders->count();
    QByteArray source;
    for (int i = 0; i < 3000; ++i)
        source += "begin Value := Value + 1; end;\r\n";
    QFile file(dir.filePath(QStringLiteral("long.pas")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(source);
    file.close();
    form->Input->setText(file.fileName());
    form->Output->setText(dir.filePath(QStringLiteral("long.htm")));

    int ticksDuringRun = 0;
    auto progress = form->Converter().OnProgress();
    form->Converter().SetOnProgress([&](TTessivoHTML& sender, int percent) {
        if (percent == 50) {
            Preview().markStale();
            Preview().tick();
            ++ticksDuringRun;
            EXPECT_EQ(renders->count(), before);
            EXPECT_EQ(Preview().state(), PreviewScheduler::Stale);
        }
        progress(sender, percent);
    });
    form->FileToFile->trigger();
    EXPECT_EQ(ticksDuringRun, 1);
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("long.htm"))));

    Preview().tick();
    EXPECT_EQ(renders->count(), before + 1);
    EXPECT_TRUE(form->FileToFile->isEnabled());
}

// A question box handles events while it is open; a preview due then must not
// run and turn the commands back on in the middle of the command.
class AskingDialogs : public FakeDialogs {
public:
    explicit AskingDialogs(std::function<void()> whileAsked) : whileAsked_(std::move(whileAsked)) {}
    bool ask(QWidget*, const QString& text) override
    {
        questions << text;
        whileAsked_();
        return true;
    }

private:
    std::function<void()> whileAsked_;
};

TEST_F(ColorsTest, APreviewDueWhileTheOverwriteQuestionIsOpenWaits)
{
    QTemporaryDir dir;
    Open();
    Preview().tick();
    const qsizetype before = renders->count();
    bool commandsEnabledWhileAsked = true;
    form->SetDialogs(std::make_unique<AskingDialogs>([&] {
        Preview().markStale();
        Preview().tick();
        commandsEnabledWhileAsked = form->FileToFile->isEnabled();
    }));
    for (const char* name : {"a.pas", "a.htm"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("begin end.");
    }
    form->Input->setText(dir.filePath(QStringLiteral("a.pas")));
    form->Output->setText(dir.filePath(QStringLiteral("a.htm")));

    form->FileToFile->trigger();
    EXPECT_FALSE(commandsEnabledWhileAsked);
    EXPECT_EQ(renders->count(), before);
    EXPECT_EQ(Preview().state(), PreviewScheduler::Stale);
    Preview().tick();
    EXPECT_EQ(renders->count(), before + 1);
}

TEST_F(ColorsTest, PreviewPageShowsTheSchemeWithoutThePageTexts)
{
    Open();
    form->show();
    QSignalSpy loaded(form->SyntaxTest, &QWebEngineView::loadFinished);
    Pick(2);  // Twilight: black page
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(20'000));
    ASSERT_TRUE(loaded.constLast().constFirst().toBool());

    QVariant result;
    QEventLoop loop;
    form->SyntaxTest->page()->runJavaScript(
        QStringLiteral("[getComputedStyle(document.body).backgroundColor, document.title,"
                       " document.body.innerText.startsWith('{ Syntax Highlighting }')]"),
        [&](const QVariant& value) {
            result = value;
            loop.quit();
        });
    QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
    loop.exec();
    const QVariantList values = result.toList();
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values[0].toString(), QStringLiteral("rgb(0, 0, 0)"));
    EXPECT_EQ(values[1].toString(), QString());
    EXPECT_TRUE(values[2].toBool());
}

TEST_F(ColorsTest, WindowPlacementAndStoredControlsSurviveARestart)
{
    Open();
    form->show();
    form->resize(700, 520);
    form->Input->setText(QStringLiteral("/src/unit1.pas"));
    form->Output->setText(QStringLiteral("/out/unit1.htm"));
    form->ConfirmOvr->setChecked(false);
    form->PageTitle->setPlainText(QStringLiteral("My unit"));
    form->BodyStart->setPlainText(QStringLiteral("<H1>Top</H1>\n<HR>"));
    form->BodyEnd->setPlainText(QStringLiteral("bye"));
    Pick(3);
    EXPECT_TRUE(form->close());
    form.reset();

    Open();
    form->show();
    EXPECT_EQ(form->size(), QSize(700, 520));
    EXPECT_EQ(form->Input->text(), QStringLiteral("/src/unit1.pas"));
    EXPECT_EQ(form->Output->text(), QStringLiteral("/out/unit1.htm"));
    EXPECT_FALSE(form->ConfirmOvr->isChecked());
    EXPECT_EQ(form->PageTitle->toPlainText(), QStringLiteral("My unit"));
    EXPECT_EQ(form->BodyStart->toPlainText(), QStringLiteral("<H1>Top</H1>\n<HR>"));
    EXPECT_EQ(form->BodyEnd->toPlainText(), QStringLiteral("bye"));
    EXPECT_EQ(form->ColorSpeedSetting->currentText(), QStringLiteral("Ocean"));
    EXPECT_EQ(form->Converter().ElementColor(ekWhitespace), 0xFFFF00);
}

}  // namespace
