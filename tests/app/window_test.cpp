// The real window, driven through its toolbar actions, in a temporary folder.
// Questions and error boxes are answered by a fake behind the Dialogs seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QStandardPaths>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWebEngineView>

#include "fakedialogs.h"
#include "windowfiles.h"
#include "files.h"
#include "formstorage.h"
#include "mainform.h"
#include "privatestore.h"
#include "statustext.h"
#include "userstore.h"

namespace {

// Many words, so a run reports progress many times.
QByteArray LongSource()
{
    QByteArray text = "unit Long;\r\ninterface\r\nimplementation\r\n";
    for (int i = 0; i < 2000; ++i)
        text += "procedure P" + QByteArray::number(i) + "; begin Value := Value + " + QByteArray::number(i) + "; end;\r\n";
    return text + "end.\r\n";
}

// Each window starts from an empty store, not from what an earlier test's
// window saved when it went.
class WindowTest : public PrivateStoreTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        PrivateStoreTest::SetUp();
        form = std::make_unique<TForm1>();
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        form->SetDialogs(std::move(fake));
    }

    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    static void Write(const QString& path, const QByteArray& bytes) { WriteBytes(path, bytes); }

    static QByteArray Read(const QString& path) { return ReadBytes(path); }

    QByteArray ConvertedHTML() const
    {
        const std::string& html = form->Converter().HTML();
        return QByteArray(html.data(), qsizetype(html.size()));
    }

    void UseFiles(const QString& source, const QString& output)
    {
        form->Input->setText(source);
        form->Output->setText(output);
    }

    // Commands back on, Stop off: the state after every run, however it ended.
    void ExpectIdleButtons() const
    {
        EXPECT_TRUE(form->FileToFile->isEnabled());
        EXPECT_TRUE(form->ClipToFile->isEnabled());
        EXPECT_TRUE(form->CliptoClip->isEnabled());
        EXPECT_FALSE(form->StopBtn->isEnabled());
    }

    // The report after a run; written names the file a completed run wrote.
    enum class Ending { Completed, Stopped };
    void ExpectReport(qint64 sourceBytes, qint64 htmlBytes, const QString& written = {},
                      Ending ending = Ending::Completed) const
    {
        const QString expected = QStringLiteral("^") + (ending == Ending::Stopped ? "Stopped\\. " : "") +
                                 QStringLiteral("(Time: \\d+ ms|Total Time: \\S+ s), Size: ") +
                                 QRegularExpression::escape(ByteSizeText(sourceBytes) + " > " + ByteSizeText(htmlBytes)) +
                                 (written.isEmpty() ? QString() : QRegularExpression::escape(", written to " + written)) +
                                 QStringLiteral("$");
        EXPECT_TRUE(QRegularExpression(expected).match(form->StatusPanelText(2)).hasMatch())
            << form->StatusPanelText(2).toStdString();
    }

    QTemporaryDir dir;
    std::unique_ptr<TForm1> form;
    FakeDialogs* dialogs = nullptr;
};

TEST_F(WindowTest, StartsWithTheLayoutsStates)
{
    QStringList order;
    for (QAction* action : form->ToolBar1->actions())
        order << (action->isSeparator() ? QStringLiteral("|") : action->objectName());
    EXPECT_EQ(order.join(' ').toStdString(), "FileToFile | ClipToFile CliptoClip | StopBtn | ViewBtn | MyHomeBtn WhatBtn");
    ExpectIdleButtons();
    EXPECT_FALSE(form->ViewBtn->isEnabled());

    EXPECT_EQ(form->Pages->count(), 3);
    EXPECT_EQ(form->Pages->currentWidget(), form->TabSheet1);
    EXPECT_EQ(form->ElementList->count(), 9);
    EXPECT_EQ(form->ElementList->currentRow(), 0);
    EXPECT_EQ(form->ColorSpeedSetting->count(), 4);
    EXPECT_FALSE(form->ColorSpeedSetting->isEditable());
    EXPECT_TRUE(form->ConfirmOvr->isChecked());
    EXPECT_TRUE(form->StatusPanelText(1).isEmpty());
    EXPECT_TRUE(form->StatusPanelText(2).isEmpty());
    auto* bar = form->findChild<QProgressBar*>(QStringLiteral("FProgressBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(form->minimumSize(), QSize(530, 420));
    EXPECT_TRUE(form->TempFileName().endsWith(QStringLiteral("/$tessivotmp.htm")))
        << form->TempFileName().toStdString();

    // The names later code finds the controls by.
    for (const char* name : {"Input", "Output", "ConfirmOvr", "PageTitle", "BodyStart", "BodyEnd", "ColorSpeedSetting",
                             "ElementList", "ColorGrid", "Bold", "Italic", "Underline", "Strike", "Foreground",
                             "PreviewBtn", "SyntaxTest", "StatusBar", "OpenPasDlg", "OpenHTMLDlg"})
        EXPECT_NE(form->findChild<QObject*>(QLatin1String(name)), nullptr) << name;
}

TEST_F(WindowTest, FileToFileWritesTheDocument)
{
    const QString source = Path("hello.pas");
    const QString output = Path("hello.htm");
    Write(source, PascalSource);
    UseFiles(source, output);

    form->FileToFile->trigger();

    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    EXPECT_TRUE(dialogs->questions.isEmpty());
    const QByteArray html = Read(output);
    EXPECT_EQ(html, ConvertedHTML());
    EXPECT_TRUE(html.contains("<TITLE>Howdy !!! Greetings from TessivoHTML :-)</TITLE>"));
    EXPECT_TRUE(html.contains("<H1><CENTER>My Custom Heading</CENTER></H1>\r\n\r\n<P>I can"));
    EXPECT_TRUE(html.contains("WriteLn"));
    EXPECT_EQ(form->StatusPanelText(1), QStringLiteral("F > F"));
    ExpectReport(qstrlen(PascalSource), html.size(), output);
    ExpectIdleButtons();
    EXPECT_TRUE(form->ViewBtn->isEnabled());

    form->ViewBtn->trigger();
    ASSERT_EQ(dialogs->urls.size(), 1);
    EXPECT_EQ(dialogs->urls.constLast(), QUrl::fromLocalFile(output));
}

TEST_F(WindowTest, ClipToFileTakesTheClipboardAsUtf8)
{
    const QString text = QString::fromUtf8("program Gr\xc3\xbc\xc3\x9f" "e; { caf\xc3\xa9 } begin end.");
    QGuiApplication::clipboard()->setText(text);
    const QString output = Path("clip.htm");
    UseFiles(Path("unused.pas"), output);

    form->ClipToFile->trigger();

    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    const QByteArray html = Read(output);
    EXPECT_TRUE(html.contains("Gr\xc3\xbc\xc3\x9f" "e")) << html.toStdString();
    EXPECT_TRUE(html.contains("caf\xc3\xa9"));
    EXPECT_EQ(form->StatusPanelText(1), QStringLiteral("C > F"));
    ExpectReport(text.toUtf8().size(), html.size(), output);
    EXPECT_TRUE(form->ViewBtn->isEnabled());
}

TEST_F(WindowTest, ClipToClipPutsThePageBackAndNeverAsks)
{
    QGuiApplication::clipboard()->setText(QString::fromLatin1(PascalSource));
    const QString output = Path("existing.htm");
    Write(output, "keep me");
    UseFiles(Path("unused.pas"), output);

    form->CliptoClip->trigger();

    EXPECT_TRUE(dialogs->questions.isEmpty());
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    EXPECT_EQ(Read(output), QByteArray("keep me"));
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    // The HTML part beside it is the rich clipboard's (output_test.cpp).
    EXPECT_TRUE(mime->hasHtml());
    EXPECT_EQ(mime->text().toUtf8(), ConvertedHTML());
    EXPECT_EQ(form->StatusPanelText(1), QStringLiteral("C > C"));
    ExpectReport(qstrlen(PascalSource), ConvertedHTML().size());

    // View result shows the run's own page, whatever the clipboard holds now
    // (a password, say), and not the preview's file.
    const QByteArray page = ConvertedHTML();
    QGuiApplication::clipboard()->setText(QStringLiteral("secret"));
    form->PreviewBtn->click();
    form->ViewBtn->trigger();
    ASSERT_EQ(dialogs->urls.size(), 1);
    const QString shown = dialogs->urls.constLast().toLocalFile();
    EXPECT_NE(shown, form->TempFileName());
    EXPECT_EQ(QFileInfo(shown).absolutePath(), QFileInfo(form->TempFileName()).absolutePath());
    EXPECT_EQ(Read(shown), page);

    form.reset();
    EXPECT_FALSE(QFile::exists(shown));
}

TEST_F(WindowTest, OverwriteQuestion)
{
    const struct {
        const char* name;
        bool confirm;
        std::deque<bool> answers;
        bool asked;
        bool replaced;
    } cases[] = {
        {"answered No", true, {false}, true, false},
        {"answered Yes", true, {true}, true, true},
        {"not confirmed", false, {}, false, true},
    };
    const QString source = Path("hello.pas");
    Write(source, PascalSource);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form = std::make_unique<TForm1>();
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        form->SetDialogs(std::move(fake));
        const QString output = Path("out.htm");
        Write(output, "old");
        UseFiles(source, output);
        form->ConfirmOvr->setChecked(c.confirm);
        dialogs->answers = c.answers;

        form->FileToFile->trigger();

        EXPECT_EQ(dialogs->questions, c.asked ? QStringList{QStringLiteral("Overwrite output file ?")} : QStringList{});
        EXPECT_EQ(Read(output) != "old", c.replaced);
        EXPECT_EQ(form->StatusPanelText(1), QStringLiteral("F > F"));
        // A declined overwrite ends the run before anything of it shows.
        EXPECT_EQ(form->StatusPanelText(2).isEmpty(), !c.replaced);
        EXPECT_EQ(form->ViewBtn->isEnabled(), c.replaced);
        ExpectIdleButtons();
    }
}

TEST_F(WindowTest, StopFromInsideAProgressReport)
{
    const QString source = Path("long.pas");
    Write(source, LongSource());
    UseFiles(source, Path("first.htm"));
    form->FileToFile->trigger();
    ASSERT_TRUE(form->ViewBtn->isEnabled());

    const QString output = Path("stopped.htm");
    form->Output->setText(output);
    bool commandsDuringRun = true;
    bool stopDuringRun = false;
    QString statusDuringRun;
    // Runs in the first progress report's event pump, as a click on Stop would.
    QTimer::singleShot(0, form.get(), [&] {
        commandsDuringRun = form->FileToFile->isEnabled() || form->ClipToFile->isEnabled() ||
                            form->CliptoClip->isEnabled();
        stopDuringRun = form->StopBtn->isEnabled();
        statusDuringRun = form->StatusPanelText(2);
        form->StopBtn->trigger();
    });
    form->FileToFile->trigger();

    EXPECT_FALSE(commandsDuringRun);
    EXPECT_TRUE(stopDuringRun);
    EXPECT_EQ(statusDuringRun, QStringLiteral("Processing..."));
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(output));
    EXPECT_TRUE(ConvertedHTML().isEmpty());
    ExpectReport(LongSource().size(), 0, {}, Ending::Stopped);
    EXPECT_FALSE(form->ViewBtn->isEnabled());
    ExpectIdleButtons();
}

TEST_F(WindowTest, ClosingDuringARunStopsItAndClosesAfterwards)
{
    const QString source = Path("long.pas");
    Write(source, LongSource());
    const QString output = Path("closed.htm");
    UseFiles(source, output);
    form->show();
    bool visibleAfterClose = false;
    QTimer::singleShot(0, form.get(), [&] {
        form->close();
        visibleAfterClose = form->isVisible();
    });
    form->FileToFile->trigger();

    EXPECT_TRUE(visibleAfterClose);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(QFile::exists(output));
    EXPECT_TRUE(form->StatusPanelText(2).endsWith(QStringLiteral("> 0.00 Bytes")));
}

TEST_F(WindowTest, MissingSourceReportsTheFile)
{
    // After a completed run, so that View result was on before the failure.
    Write(Path("hello.pas"), PascalSource);
    UseFiles(Path("hello.pas"), Path("hello.htm"));
    form->FileToFile->trigger();
    ASSERT_TRUE(form->ViewBtn->isEnabled());

    const QString output = Path("out.htm");
    UseFiles(Path("missing.pas"), output);

    form->FileToFile->trigger();

    ASSERT_EQ(dialogs->errors.size(), 1);
    EXPECT_TRUE(dialogs->errors[0].contains(QStringLiteral("missing.pas"))) << dialogs->errors[0].toStdString();
    // The status bar says what failed instead of staying on "Processing...".
    EXPECT_EQ(form->StatusPanelText(2), dialogs->errors[0]);
    EXPECT_FALSE(form->ViewBtn->isEnabled());
    EXPECT_FALSE(QFile::exists(output));
    ExpectIdleButtons();
}

TEST_F(WindowTest, HTMLSourceIsRefusedAndTheClipboardKept)
{
    const QString html = QStringLiteral("<HTML><BODY>already</BODY></HTML>");
    QGuiApplication::clipboard()->setText(html);

    form->CliptoClip->trigger();

    EXPECT_EQ(dialogs->errors, QStringList{QStringLiteral("Source stream is already in HTML format")});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), html);
    EXPECT_FALSE(form->ViewBtn->isEnabled());
    ExpectIdleButtons();
}

TEST_F(WindowTest, OutputThatIsTheSourceIsRefused)
{
    const QString source = Path("unit.pas");
    Write(source, PascalSource);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const QString link = Path("link.htm");
    ASSERT_TRUE(QFile::link(source, link));
    for (const QString& output : {source, dir.path() + QStringLiteral("/sub/../unit.pas"), link}) {
        SCOPED_TRACE(output.toStdString());
        dialogs->errors.clear();
        UseFiles(source, output);

        form->FileToFile->trigger();

        ASSERT_EQ(dialogs->errors.size(), 1);
        EXPECT_TRUE(dialogs->errors[0].contains(QStringLiteral("is the source file itself")))
            << dialogs->errors[0].toStdString();
        EXPECT_TRUE(dialogs->questions.isEmpty());
        EXPECT_EQ(Read(source), QByteArray(PascalSource));
        EXPECT_EQ(form->StatusPanelText(2), dialogs->errors[0]);
        ExpectIdleButtons();
    }
}

TEST_F(WindowTest, FirstShowPullsTheWindowBackOnceAtTheRightBottomAndTop)
{
    const QRect screen = form->screen()->geometry();
    const QPoint beyond(screen.right() - 100, screen.bottom() - 100);
    form->move(beyond);
    form->show();
    EXPECT_EQ(form->frameGeometry().right(), screen.right());
    EXPECT_EQ(form->frameGeometry().bottom(), screen.bottom());

    form->hide();
    form->move(beyond);
    form->show();
    EXPECT_EQ(form->frameGeometry().topLeft(), beyond);

    // Past the left edge it stays; above the top edge the title bar comes back.
    auto other = std::make_unique<TForm1>();
    other->move(screen.left() - 50, screen.top() - 40);
    other->show();
    EXPECT_LT(other->frameGeometry().left(), screen.left() - 40);
    EXPECT_EQ(other->frameGeometry().top(), screen.top());
}

TEST_F(WindowTest, AboutAndHomepage)
{
    form->WhatBtn->trigger();
    ASSERT_EQ(dialogs->infos.size(), 1);
    const QStringList lines = dialogs->infos[0].split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("TessivoHTML - PAS source code to HTML File"));
    EXPECT_TRUE(lines[1].isEmpty());
    EXPECT_TRUE(lines[2].contains(QStringLiteral("Mirtavel")));

    form->MyHomeBtn->trigger();
    EXPECT_EQ(dialogs->urls, QList<QUrl>{QUrl(QStringLiteral("https://www.mirtavel.example/tessivohtml/"))});
}

TEST_F(WindowTest, AClipboardWithoutTextIsRefusedAndKept)
{
    const QString output = Path("kept.htm");
    const struct {
        const char* name;
        QAction* command;
    } commands[] = {{"Clip to file", form->ClipToFile}, {"Clip to clip", form->CliptoClip}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        Write(output, "keep me");
        UseFiles(Path("unused.pas"), output);
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QGuiApplication::clipboard()->setImage(image);
        dialogs->errors.clear();

        c.command->trigger();

        EXPECT_EQ(dialogs->errors, QStringList{QStringLiteral("The clipboard holds no text")});
        EXPECT_TRUE(dialogs->questions.isEmpty());
        EXPECT_EQ(form->StatusPanelText(2), QStringLiteral("The clipboard holds no text"));
        EXPECT_EQ(Read(output), QByteArray("keep me"));
        EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage());
        EXPECT_FALSE(form->ViewBtn->isEnabled());
        ExpectIdleButtons();
    }
}

TEST_F(WindowTest, PathsStartInTheDocumentsFolderAndRelativeOutputsFollowTheSource)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_TRUE(form->Input->text().isEmpty());
    EXPECT_EQ(form->Output->text(), documents + QStringLiteral("/TessivoResult.html"));

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("src")));
    const QString source = Path("src/hello.pas");
    Write(source, PascalSource);
    UseFiles(source, QStringLiteral("hello.html"));
    form->FileToFile->trigger();
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    EXPECT_EQ(Read(Path("src/hello.html")), ConvertedHTML());
    ExpectReport(qstrlen(PascalSource), ConvertedHTML().size(), Path("src/hello.html"));

    // Without a source file the documents folder is the base.
    QGuiApplication::clipboard()->setText(QStringLiteral("begin end."));
    form->Output->setText(QStringLiteral("clip.html"));
    form->ClipToFile->trigger();
    EXPECT_EQ(Read(documents + QStringLiteral("/clip.html")), ConvertedHTML());
    EXPECT_TRUE(QFile::remove(documents + QStringLiteral("/clip.html")));

    form->Input->clear();
    form->FileToFile->trigger();
    ASSERT_EQ(dialogs->errors.size(), 1);
    EXPECT_TRUE(dialogs->errors[0].contains(QStringLiteral("Source File"))) << dialogs->errors[0].toStdString();
}

TEST_F(WindowTest, ViewResultSaysWhenNoBrowserStarts)
{
    const QString source = Path("hello.pas");
    Write(source, PascalSource);
    UseFiles(source, Path("hello.htm"));
    form->FileToFile->trigger();
    dialogs->browserStarts = false;
    form->ViewBtn->trigger();
    ASSERT_EQ(dialogs->errors.size(), 1);
    EXPECT_TRUE(dialogs->errors[0].contains(QStringLiteral("No web browser"))) << dialogs->errors[0].toStdString();
}

TEST_F(WindowTest, EveryCommandHasItsKeyShownInItsTooltip)
{
    const struct {
        QAction* action;
        QKeySequence key;
    } keys[] = {
        {form->FileToFile, QKeySequence(Qt::Key_F9)},
        {form->ClipToFile, QKeySequence(Qt::SHIFT | Qt::Key_F9)},
        {form->CliptoClip, QKeySequence(Qt::CTRL | Qt::Key_F9)},
        {form->StopBtn, QKeySequence(Qt::Key_Escape)},
        {form->ViewBtn, QKeySequence(Qt::Key_F5)},
        {form->WhatBtn, QKeySequence(Qt::Key_F1)},
        {form->QuitAction, QKeySequence(Qt::CTRL | Qt::Key_Q)},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.action->objectName().toStdString());
        EXPECT_EQ(k.action->shortcut(), k.key);
        if (k.action != form->QuitAction) {
            EXPECT_TRUE(k.action->toolTip().endsWith(" (" + k.key.toString(QKeySequence::NativeText) + ")"))
                << k.action->toolTip().toStdString();
        }
    }
    EXPECT_EQ(form->FileToFile->toolTip(), QStringLiteral("From File to File (F9)"));

    // The browse buttons sit in the Files page's Tab order.
    form->show();
    QWidget* order[] = {form->Input, form->SpeedButton1, form->Output, form->SpeedButton2, form->ConfirmOvr};
    auto nextTabStop = [](QWidget* w) {
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || !w->isEnabled());
        return w;
    };
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        EXPECT_EQ(nextTabStop(order[i]), order[i + 1]) << i;
}

TEST_F(WindowTest, AFileFromTheCommandLineOrADropBecomesTheSource)
{
    // Stored paths first: the command line's file wins over them.
    form->Input->setText(Path("stored.pas"));
    form->Output->setText(Path("stored.htm"));
    form->Storage->save();
    form = std::make_unique<TForm1>();
    form->SetStartFile(QStringLiteral("relative.pp"));
    form->show();
    const QString absolute = QDir::current().absoluteFilePath(QStringLiteral("relative.pp"));
    EXPECT_EQ(form->Input->text(), absolute);
    EXPECT_EQ(form->Output->text(), absolute + QStringLiteral(".html"));

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Path("dropped.lpr"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &drop);
    EXPECT_EQ(form->Input->text(), Path("dropped.lpr"));
    EXPECT_EQ(form->Output->text(), absolute + QStringLiteral(".html"));

    QMimeData text;
    text.setText(QStringLiteral("not a file"));
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    refused.setAccepted(false);
    QApplication::sendEvent(form.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST_F(WindowTest, OpenDialogCoversEveryPascalSourceAndStartsOnTheCurrentFile)
{
    const QStringList filters = form->OpenPasDlg->nameFilters();
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_EQ(filters.constFirst(), QStringLiteral("Pascal Sources (*.pas *.pp *.p *.inc *.dpr *.dpk *.lpr)"));
    EXPECT_EQ(filters.mid(1, 1), QStringList{QStringLiteral("Pascal Source (*.pas)")});

    const QString source = Path("current.pp");
    Write(source, PascalSource);
    form->Input->setText(source);
    QString shownFolder;
    QStringList preselected;
    QTimer::singleShot(0, form.get(), [&] {
        shownFolder = form->OpenPasDlg->directory().absolutePath();
        preselected = form->OpenPasDlg->selectedFiles();
        form->OpenPasDlg->reject();
    });
    form->SpeedButton1->click();
    EXPECT_EQ(shownFolder, dir.path());
    EXPECT_EQ(preselected, QStringList{source});
    EXPECT_EQ(form->Input->text(), source);
}

TEST_F(WindowTest, TheWebViewsSurfaceExistsBeforeTheFirstShow)
{
    // The view draws through a render-to-texture child. Added after the first
    // show, it makes Qt destroy and re-create the whole window (seen on X11 as
    // a blank screen a second after start); present before it, the window is
    // made once with the right surface.
    const QList<QWidget*> children = form->SyntaxTest->findChildren<QWidget*>();
    EXPECT_TRUE(std::any_of(children.begin(), children.end(), [](QWidget* w) { return w->inherits("QQuickWidget"); }));
    EXPECT_FALSE(form->testAttribute(Qt::WA_WState_Created));
}

}  // namespace
