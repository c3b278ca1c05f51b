// The real window, driven through its commands and keys, in a temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>

#include "app/files.h"
#include "app/previewpane.h"
#include "app/statustext.h"
#include "settings/userstore.h"
#include "windowfixture.h"

namespace {

// Big enough that a run lasts a while: about 24 MB of Pascal.
QByteArray BigSource()
{
    QByteArray line = "procedure P; begin Value := Value + 12345; Text := 'abc'; end; { comment }\r\n";
    QByteArray text;
    // A line is 76 bytes, so 300,000 of them make 22,800,000; reserving that at once spares the
    // loop from growing the array again and again.
    text.reserve(line.size() * 300'000);
    for (int i = 0; i < 300'000; ++i)
        text += line;
    return text;
}

// Adds two checks to the fixture: one for the line a run leaves in the status field, one for files
// it leaves in the folder. The tests lean on the fixture's dialogs, which answer questions from a
// queue and note errors and opened addresses, so a run needs nobody at the screen.
class WindowTest : public WindowFixture {
protected:
    // The report after a run; written names the file a completed run wrote.
    enum class Ending { Completed, Stopped };
    void expectReport(qint64 sourceBytes, qint64 htmlBytes, const QString& written = {},
                      Ending ending = Ending::Completed) const
    {
        // The time differs from run to run, so it is matched by form, in milliseconds or as a
        // total in seconds. The rest is escaped, since a path such as out.htm holds characters
        // with a meaning in a pattern, and the anchors make a leftover or missing part fail. A
        // stopped run begins with Stopped and, without a written name, ends after the sizes.
        const QString pattern = QStringLiteral("^") + (ending == Ending::Stopped ? "Stopped\\. " : "") +
                                QStringLiteral("(Time: \\d+ ms|Total Time: \\S+ s), Size: ") +
                                QRegularExpression::escape(ByteSizeText(sourceBytes) + " > " + ByteSizeText(htmlBytes)) +
                                (written.isEmpty() ? QString() : QRegularExpression::escape(", written to " + written)) +
                                QStringLiteral("$");
        EXPECT_TRUE(QRegularExpression(pattern).match(PartOf<StatusFields>(*window).status()).hasMatch())
            << PartOf<StatusFields>(*window).status().toStdString();
    }

    // Files in the folder other than those named.
    QStringList strayFiles(const QStringList& known) const
    {
        QStringList stray;
        // Hidden files and, on Unix, pipes and other special files are listed too, so a temporary
        // file with a leading dot does not escape the check.
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (!known.contains(name))
                stray << name;
        return stray;
    }
};

TEST_F(WindowTest, StartsWithTheLayoutsStates)
{
    QStringList order;
    // A separator is written as a bar, so the grouping is compared along with the order.
    for (QAction* a : window->findChild<QToolBar*>(QStringLiteral("ToolBar1"))->actions())
        order << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    EXPECT_EQ(order.join(' ').toStdString(), "FileToFile | ClipToFile CliptoClip | StopBtn | ViewBtn | MyHomeBtn WhatBtn");
    QStringList captions;
    for (Command c : {Command::FileToFile, Command::ClipToFile, Command::ClipToClip, Command::Stop, Command::ViewResult,
                      Command::Homepage, Command::About})
        captions << action(c)->iconText();
    EXPECT_EQ(captions.join('|').toStdString(), "File to file|Clip to file|Clip to clip|Ooops !|View result|Homepage|What");
    expectIdle();
    EXPECT_FALSE(action(Command::ViewResult)->isEnabled());

    EXPECT_EQ(CurrentPage(*window), 0);
    EXPECT_TRUE(PartOf<StatusFields>(*window).mode().isEmpty());
    EXPECT_TRUE(PartOf<StatusFields>(*window).status().isEmpty());
    // 530 x 420, or wider where the toolbar's captions need it.
    EXPECT_EQ(window->minimumSize(), QSize(std::max(530, PartOf<WindowActions>(*window).toolBarWidth()), 420));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("TessivoHTML - PAS to HTML Converter"));
    EXPECT_TRUE(PartOf<PreviewPane>(*window).pageFile().endsWith(QStringLiteral("/$tessivotmp.htm"))) << PartOf<PreviewPane>(*window).pageFile().toStdString();
    // Focus starts in the Source field.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Input"));

    // The names the stored values are kept under.
    for (const char* name : {"Input", "Output", "ConfirmOvr", "PageTitle", "BodyStart", "BodyEnd", "ColorSpeedSetting"})
        EXPECT_NE(window->findChild<QObject*>(QLatin1String(name)), nullptr) << name;
}

TEST_F(WindowTest, MenusNameEveryCommandWithItsKey)
{
    QStringList menus;
    // All menus become one text, so an entry that is added, lost, moved or given another key fails
    // here.
    for (QAction* menu : window->menuBar()->actions()) {
        QStringList entries;
        for (QAction* a : menu->menu()->actions()) {
            if (a->isSeparator())
                continue;
            QString entry = a->text().remove('&');
            if (a->menu())
                entry += " >";
            else if (!a->shortcut().isEmpty())
                entry += " [" + a->shortcut().toString() + "]";
            entries << entry;
        }
        menus << menu->text().remove('&') + ": " + entries.join(", ");
    }
    EXPECT_EQ(menus.join('\n').toStdString(),
              "File: Open source... [Ctrl+O], Recent sources >, Choose output... [Ctrl+Shift+O], "
              "Make a site from a folder..., Print... [Ctrl+P], Export as PDF..., Quit [Ctrl+Q]\n"
              "Edit: Undo [Ctrl+Z], Redo [Ctrl+Shift+Z], Find in the preview... [Ctrl+F]\n"
              "Convert: File to file [F9], Clip to file [Shift+F9], Clip to clip [Ctrl+F9], Stop [Esc]\n"
              "View: View result [F5], Files [Ctrl+1], HTML Properties [Ctrl+2], Colors [Ctrl+3]\n"
              "Help: About [F1], Homepage");
    EXPECT_EQ(action(Command::FileToFile)->toolTip(), QStringLiteral("From File to File (F9)"));
    EXPECT_EQ(action(Command::Stop)->toolTip(), QStringLiteral("Stop the conversion (Esc)"));
    EXPECT_EQ(action(Command::Homepage)->toolTip(), QStringLiteral("See my homepage ?"));

    // The pages by key.
    QTest::keyClick(window.get(), Qt::Key_3, Qt::ControlModifier);
    // Page 0 is showing at the start, so the keys are tried from the last page to the first; each
    // press then has to move. Ctrl+3 gives index 2, as the pages count from 0.
    EXPECT_EQ(CurrentPage(*window), 2);
    QTest::keyClick(window.get(), Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(CurrentPage(*window), 1);
    QTest::keyClick(window.get(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(CurrentPage(*window), 0);
}

TEST_F(WindowTest, FileToFileWritesTheDocument)
{
    const QString source = path("hello.pas");
    const QString output = path("hello.htm");
    WriteBytes(source, PascalSource);
    useFiles(source, output);

    // press must not return before the run has ended: the checks below read the file and the
    // status straight away.
    ASSERT_TRUE(press(Qt::Key_F9));

    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    EXPECT_TRUE(dialogs->questions.isEmpty());
    const QByteArray html = ReadBytes(output);
    EXPECT_EQ(html, expected(PascalSource));
    EXPECT_TRUE(html.contains("<TITLE>Howdy !!! Greetings from TessivoHTML :-)</TITLE>"));
    EXPECT_TRUE(html.contains("<H1><CENTER>My Custom Heading</CENTER></H1>\r\n\r\n<P>I can"));
    EXPECT_EQ(PartOf<StatusFields>(*window).mode(), QStringLiteral("F > F"));
    expectReport(qstrlen(PascalSource), html.size(), output);
    expectIdle();
    EXPECT_TRUE(action(Command::ViewResult)->isEnabled());
    // Only the source and the page may be left; a temporary file of the save would show up here.
    EXPECT_EQ(strayFiles({"hello.pas", "hello.htm"}), QStringList());

    QTest::keyClick(window.get(), Qt::Key_F5);
    ASSERT_EQ(dialogs->urls.size(), 1);
    EXPECT_EQ(dialogs->urls.constLast(), QUrl::fromLocalFile(output));
}

TEST_F(WindowTest, ClipToFileTakesTheClipboardAsUtf8)
{
    // The literal is split after \x9f because a hex escape takes in as many hex digits as follow,
    // and the e of the word is one.
    const QString text = QString::fromUtf8("program Gr\xc3\xbc\xc3\x9f" "e; { caf\xc3\xa9 } begin end.");
    QGuiApplication::clipboard()->setText(text);
    const QString output = path("clip.htm");
    // The source field names a file that was not made; a run from the clipboard must not need it.
    useFiles(path("unused.pas"), output);

    ASSERT_TRUE(press(Qt::Key_F9, Qt::ShiftModifier));

    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    const QByteArray html = ReadBytes(output);
    EXPECT_EQ(html, expected(text.toStdString()));
    EXPECT_EQ(PartOf<StatusFields>(*window).mode(), QStringLiteral("C > F"));
    // Sizes count UTF-8 bytes, not characters: this text has 34 characters, three of them two
    // bytes long, so the source counts as 37.
    expectReport(text.toUtf8().size(), html.size(), output);
}

TEST_F(WindowTest, ClipToClipPutsThePageBackAndNeverAsks)
{
    QGuiApplication::clipboard()->setText(QString::fromLatin1(PascalSource));
    const QString output = path("existing.htm");
    // An existing output file could bring up the overwrite question if this run touched it; both
    // the question and a change to these bytes must stay away.
    WriteBytes(output, "keep me");
    useFiles(path("unused.pas"), output);

    ASSERT_TRUE(press(Qt::Key_F9, Qt::ControlModifier));

    EXPECT_TRUE(dialogs->questions.isEmpty());
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    EXPECT_EQ(ReadBytes(output), QByteArray("keep me"));
    const QByteArray page = expected(PascalSource);
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    // The HTML part beside it is the rich clipboard's (output_test.cpp).
    EXPECT_TRUE(mime->hasHtml());
    EXPECT_EQ(mime->text().toUtf8(), page);
    EXPECT_EQ(PartOf<StatusFields>(*window).mode(), QStringLiteral("C > C"));
    expectReport(qstrlen(PascalSource), page.size());

    // View result shows the run's own page, whatever the clipboard holds now
    // (a password, say), and not the preview's file.
    QGuiApplication::clipboard()->setText(QStringLiteral("secret"));
    PartOf<ColorsPage>(*window).preview().render();
    // The page has to come from a file of its own beside the preview's, since the clipboard has
    // moved on and render has just remade the preview's file.
    action(Command::ViewResult)->trigger();
    ASSERT_EQ(dialogs->urls.size(), 1);
    const QString shown = dialogs->urls.constLast().toLocalFile();
    EXPECT_NE(shown, PartOf<PreviewPane>(*window).pageFile());
    EXPECT_EQ(QFileInfo(shown).absolutePath(), QFileInfo(PartOf<PreviewPane>(*window).pageFile()).absolutePath());
    EXPECT_EQ(ReadBytes(shown), page);

    // The shown file must go when the window is destroyed.
    window.reset();
    EXPECT_FALSE(QFile::exists(shown));
}

TEST_F(WindowTest, OverwriteQuestionNamesTheFileOnTheFilesPage)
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
    const QString source = path("hello.pas");
    WriteBytes(source, PascalSource);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a newly opened window, so the noted questions and the state of View
        // result belong to this case alone.
        open();
        const QString output = path("out.htm");
        WriteBytes(output, "old");
        useFiles(source, output);
        PartOf<FilesPage>(*window).setConfirmOverwrite(c.confirm);
        dialogs->answers = c.answers;
        int pageWhenAsked = -1;
        // The page is noted while the question is up, not after it. The run starts from the Colors
        // page, so 0 can only come from a switch to the Files page made before asking; -1 stays
        // when nothing is asked.
        dialogs->whileAsked = [&] { pageWhenAsked = CurrentPage(*window); };
        action(Command::ShowColors)->trigger();

        ASSERT_TRUE(run(Command::FileToFile));

        EXPECT_EQ(dialogs->questions, c.asked ? QStringList{QStringLiteral("Overwrite output file ?")} : QStringList{});
        if (c.asked) {
            EXPECT_EQ(dialogs->details, QStringList{output});
            EXPECT_EQ(pageWhenAsked, 0);
        }
        EXPECT_EQ(ReadBytes(output) != "old", c.replaced);
        EXPECT_EQ(PartOf<StatusFields>(*window).mode(), QStringLiteral("F > F"));
        if (c.replaced) {
            expectReport(qstrlen(PascalSource), ReadBytes(output).size(), output);
        } else {
            EXPECT_EQ(PartOf<StatusFields>(*window).status(), "Nothing was written: \"" + output + "\" is kept as it was.");
        }
        EXPECT_EQ(action(Command::ViewResult)->isEnabled(), c.replaced);
        expectIdle();
    }
}

TEST_F(WindowTest, StopInEveryPhaseKeepsTheOldTarget)
{
    const QString source = path("big.pas");
    const QByteArray big = BigSource();
    WriteBytes(source, big);
    const QString small = path("small.pas");
    WriteBytes(small, PascalSource);
    const QString output = path("out.htm");
    PartOf<FilesPage>(*window).setConfirmOverwrite(false);
    // A completed run first: View result stays on after the stopped ones.
    useFiles(small, output);
    ASSERT_TRUE(run(Command::FileToFile));
    const QByteArray old = ReadBytes(output);
    ASSERT_FALSE(old.isEmpty());

    // Each phase is found by the run's own signals: started for the reading, then the first
    // progress of at least 1 and of at least 60 percent. The thresholds depend on how progress is
    // shared out between the phases, so a change there needs new ones.
    const struct {
        const char* phase;
        int atPercent;  // -1: as soon as the run has started (reading the source)
    } phases[] = {{"reading", -1}, {"converting", 1}, {"saving", 60}};
    for (const auto& phase : phases) {
        SCOPED_TRACE(phase.phase);
        useFiles(source, output);
        bool commandsOffDuringRun = false;
        bool stopOnDuringRun = false;
        QString statusDuringRun;
        bool stopped = false;
        // Progress can be reported again after the key press, so only the first call acts. The
        // states are noted here, in the middle of the run, and checked after it; by then the
        // commands are on again.
        const auto stopNow = [&] {
            if (stopped)
                return;
            stopped = true;
            commandsOffDuringRun = !action(Command::FileToFile)->isEnabled() &&
                                   !action(Command::ClipToFile)->isEnabled() && !action(Command::ClipToClip)->isEnabled();
            stopOnDuringRun = action(Command::Stop)->isEnabled();
            statusDuringRun = PartOf<StatusFields>(*window).status();
            QTest::keyClick(window.get(), Qt::Key_Escape);
        };
        QMetaObject::Connection hook =
            phase.atPercent < 0 ? QObject::connect(&PartOf<ConversionRunner>(*window), &ConversionRunner::started, window.get(), stopNow)
                                : QObject::connect(&PartOf<ConversionRunner>(*window), &ConversionRunner::progressed, window.get(),
                                          [&](int percent) {
                                              if (percent >= phase.atPercent)
                                                  stopNow();
                                          });
        ASSERT_TRUE(run(Command::FileToFile));
        // The handler holds this turn's locals by reference, so it must be gone before the next
        // turn starts another run.
        QObject::disconnect(hook);

        EXPECT_TRUE(stopped);
        EXPECT_TRUE(commandsOffDuringRun);
        EXPECT_TRUE(stopOnDuringRun);
        EXPECT_EQ(statusDuringRun, QStringLiteral("Processing..."));
        EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
        EXPECT_EQ(ReadBytes(output), old);
        // A stopped run reports the whole source but 0 bytes of HTML and no file, even when it was
        // stopped in the saving.
        expectReport(big.size(), 0, {}, Ending::Stopped);
        EXPECT_TRUE(action(Command::ViewResult)->isEnabled());
        expectIdle();
        EXPECT_EQ(strayFiles({"big.pas", "small.pas", "out.htm"}), QStringList());
    }
}

// A stop that comes when the page is made but not yet saved: the run ends
// stopped, not completed. The target is a pipe whose reader holds the run in
// its last write, the page's end with a long body end, while the stop comes.
TEST_F(WindowTest, AStopAfterTheConversionBeforeTheSaveStops)
{
    const QString source = path("small.pas");
    WriteBytes(source, PascalSource);
    const QString pipe = path("out.pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString endMark = QStringLiteral("<!--the end-->");
    auto* bodyEnd = window->findChild<QPlainTextEdit*>(QStringLiteral("BodyEnd"));
    ASSERT_NE(bodyEnd, nullptr);
    // 1,048,576 letters after the mark are more than a pipe holds by default on Linux, 64 KiB, so
    // the writer cannot finish until the reader takes the rest.
    bodyEnd->setPlainText(endMark + QString(1 << 20, QLatin1Char('x')));
    PartOf<FilesPage>(*window).setConfirmOverwrite(false);
    useFiles(source, pipe);
    // Opening a pipe for reading blocks until somebody opens it for writing, and the run that will
    // do so has not started; O_NONBLOCK avoids that wait. The flag is taken off again right after,
    // so that later reads wait for data while the run holds the pipe open.
    const int reader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ::fcntl(reader, F_SETFL, 0);
    std::atomic<bool> stoppedInTheEnd{false};
    std::thread drain([&] {
        std::string got;
        char buffer[4096];
        // Until the run opens the pipe, a read finds no writer and ends at once.
        for (int idle = 0; idle < 3000;) {
            const ssize_t n = ::read(reader, buffer, sizeof buffer);
            if (n <= 0) {
                // Nothing read after some data means that the run has closed the pipe. Before any
                // data it counts as idle, and 3000 turns of 10 ms end the thread after about 30
                // seconds if the run never opens the pipe, so that join returns.
                if (!got.empty())
                    break;
                ++idle;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            got.append(buffer, std::size_t(n));
            // The end is in the run's last write, which waits for this
            // reader: the scan is over, the save not yet made.
            if (!stoppedInTheEnd && got.find(endMark.toStdString()) != std::string::npos) {
                // Widgets may be used only in the GUI thread, so the key press is queued to the
                // window and carried out by the event loop that turns while run waits.
                std::promise<void> pressed;
                QMetaObject::invokeMethod(
                    window.get(),
                    [&] {
                        QTest::keyClick(window.get(), Qt::Key_Escape);
                        pressed.set_value();
                    },
                    Qt::QueuedConnection);
                // Reading stops until Esc has been handled. With the pipe full the run is still
                // inside its write, so the stop comes before the save; reading on first could let
                // the run complete.
                pressed.get_future().wait();
                // From here the loop only empties the pipe, which lets the held write go on and
                // the run end.
                stoppedInTheEnd = true;
            }
        }
    });
    const bool ended = run(Command::FileToFile);
    // run has to end first: closing its side of the pipe is what ends the reading thread. The
    // reader's descriptor is closed only when that thread is done with it.
    drain.join();
    ::close(reader);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(stoppedInTheEnd);
    expectReport(qint64(std::strlen(PascalSource)), 0, {}, Ending::Stopped);
}

TEST_F(WindowTest, ClosingDuringARunStopsItAndClosesAtOnce)
{
    const QString source = path("big.pas");
    WriteBytes(source, BigSource());
    const QString output = path("closed.htm");
    WriteBytes(output, "old");
    PartOf<FilesPage>(*window).setConfirmOverwrite(false);
    useFiles(source, output);
    bool closed = false;
    QObject::connect(&PartOf<ConversionRunner>(*window), &ConversionRunner::progressed, window.get(), [&](int percent) {
        // closed is set before the key press, so further progress that arrives while the window
        // closes does not press the keys again.
        if (percent >= 5 && !closed) {
            closed = true;
            QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
        }
    });
    // trigger is used instead of run, and the wait is done here for at most 600 times 10 ms, so
    // the state right after the close can be seen: hidden, no longer running, old file kept.
    action(Command::FileToFile)->trigger();
    for (int i = 0; i < 600 && !closed; ++i)
        QTest::qWait(10);
    ASSERT_TRUE(closed);
    // No further waiting: the run must already be over when the close has returned, not some time
    // later.
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(PartOf<ConversionRunner>(*window).running());
    EXPECT_EQ(ReadBytes(output), QByteArray("old"));
    EXPECT_EQ(strayFiles({"big.pas", "closed.htm"}), QStringList());
}

TEST_F(WindowTest, AFailureKeepsTheLastResultForViewResult)
{
    WriteBytes(path("hello.pas"), PascalSource);
    useFiles(path("hello.pas"), path("hello.htm"));
    ASSERT_TRUE(run(Command::FileToFile));
    ASSERT_TRUE(action(Command::ViewResult)->isEnabled());

    const QString output = path("out.htm");
    useFiles(path("missing.pas"), output);
    ASSERT_TRUE(run(Command::FileToFile));

    ASSERT_EQ(dialogs->errors.size(), 1);
    EXPECT_TRUE(dialogs->errors[0].contains(QStringLiteral("missing.pas"))) << dialogs->errors[0].toStdString();
    // The status bar says what failed instead of staying on "Processing...".
    EXPECT_EQ(PartOf<StatusFields>(*window).status(), dialogs->errors[0]);
    EXPECT_FALSE(QFile::exists(output));
    expectIdle();
    // View result still shows the page that was made.
    EXPECT_TRUE(action(Command::ViewResult)->isEnabled());
    action(Command::ViewResult)->trigger();
    ASSERT_EQ(dialogs->urls.size(), 1);
    EXPECT_EQ(dialogs->urls.constLast(), QUrl::fromLocalFile(path("hello.htm")));
}

TEST_F(WindowTest, RefusedSourcesAndTargets)
{
    const QString source = path("unit.pas");
    WriteBytes(source, PascalSource);
    // The folder has to exist for sub/../unit.pas to lead back to the source.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const QString link = path("link.htm");
    // link becomes a symbolic link to the source, so writing through it would overwrite the Pascal
    // file.
    ASSERT_TRUE(QFile::link(source, link));
    const struct {
        const char* name;
        Command command;
        QString clipboard;
        QString output;
        const char* message;
    } cases[] = {
        {"an HTML clipboard", Command::ClipToClip, "<HTML><BODY>already</BODY></HTML>", {},
         "Source stream is already in HTML format"},
        {"the source itself", Command::FileToFile, {}, source, "is the source file itself"},
        {"another spelling of it", Command::FileToFile, {}, dir.path() + "/sub/../unit.pas", "is the source file itself"},
        {"a link to it", Command::FileToFile, {}, link, "is the source file itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->errors.clear();
        if (!c.clipboard.isEmpty())
            QGuiApplication::clipboard()->setText(c.clipboard);
        useFiles(source, c.output);

        ASSERT_TRUE(run(c.command));

        ASSERT_EQ(dialogs->errors.size(), 1);
        EXPECT_TRUE(dialogs->errors[0].contains(QLatin1String(c.message))) << dialogs->errors[0].toStdString();
        // The refusal comes without a question: nobody is asked about overwriting a target that
        // cannot be used.
        EXPECT_TRUE(dialogs->questions.isEmpty());
        EXPECT_EQ(ReadBytes(source), QByteArray(PascalSource));
        EXPECT_EQ(PartOf<StatusFields>(*window).status(), dialogs->errors[0]);
        if (!c.clipboard.isEmpty()) {
            EXPECT_EQ(QGuiApplication::clipboard()->text(), c.clipboard);
        }
        // None of the cases completes a run in this window, so View result is still off as at the
        // start.
        EXPECT_FALSE(action(Command::ViewResult)->isEnabled());
        expectIdle();
    }
}

TEST_F(WindowTest, ASourceWithNulBytesIsConvertedOnlyWhenTheUserSaysSo)
{
    const QString source = path("binary.pas");
    // The length is given because a C string would end at the NUL: 5 letters, the NUL, 4
    // characters for the end and its dot, and 2 for the line end make 12.
    const QByteArray bytes("begin\0end.\r\n", 12);
    WriteBytes(source, bytes);
    const QString output = path("binary.htm");
    useFiles(source, output);

    dialogs->answers = {false};
    ASSERT_TRUE(run(Command::FileToFile));
    ASSERT_EQ(dialogs->questions.size(), 1);
    EXPECT_TRUE(dialogs->questions[0].contains(QStringLiteral("NUL"))) << dialogs->questions[0].toStdString();
    EXPECT_EQ(dialogs->details.constLast(), source);
    EXPECT_FALSE(QFile::exists(output));
    EXPECT_EQ(PartOf<StatusFields>(*window).status(), QStringLiteral("Nothing was converted: the source holds NUL bytes."));
    expectIdle();

    dialogs->answers = {true};
    ASSERT_TRUE(run(Command::FileToFile));
    // questions goes on counting over both runs. After the No there is no output file, so the
    // second question is again about the NUL and not about overwriting.
    EXPECT_EQ(dialogs->questions.size(), 2);
    EXPECT_EQ(ReadBytes(output), expected(bytes.toStdString()));
    expectReport(bytes.size(), ReadBytes(output).size(), output);
}

TEST_F(WindowTest, FirstShowPullsTheWindowBackOnceAtTheRightBottomAndTop)
{
    open(false);
    const QRect screen = window->screen()->geometry();
    // The window is at least 530 x 420, so from 100 pixels before the corner it reaches past the
    // right and bottom edges.
    const QPoint beyond(screen.right() - 100, screen.bottom() - 100);
    window->move(beyond);
    window->show();
    // The whole frame, not just the area inside it, must end on the screen's last pixel; right()
    // and bottom() of a QRect are that pixel itself.
    EXPECT_EQ(window->frameGeometry().right(), screen.right());
    EXPECT_EQ(window->frameGeometry().bottom(), screen.bottom());

    window->hide();
    // Shown for the second time the window stays where it is put, so one that a user has pushed
    // half off the screen is not moved.
    window->move(beyond);
    window->show();
    EXPECT_EQ(window->frameGeometry().topLeft(), beyond);

    // Past the left edge it stays; above the top edge the title bar comes back.
    MainWindow other;
    // A second window is needed, as the first has used up its one correction.
    other.move(screen.left() - 50, screen.top() - 40);
    other.show();
    EXPECT_LT(other.frameGeometry().left(), screen.left() - 40);
    EXPECT_EQ(other.frameGeometry().top(), screen.top());
}

TEST_F(WindowTest, AboutAndHomepage)
{
    QTest::keyClick(window.get(), Qt::Key_F1);
    ASSERT_EQ(dialogs->infos.size(), 1);
    const QStringList lines = dialogs->infos[0].split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("TessivoHTML - PAS source code to HTML File"));
    EXPECT_TRUE(lines[1].isEmpty());
    EXPECT_TRUE(lines[2].contains(QStringLiteral("Mirtavel")));

    action(Command::Homepage)->trigger();
    EXPECT_EQ(dialogs->urls, QList<QUrl>{QUrl(QStringLiteral("https://www.mirtavel.example/tessivohtml/"))});
}

TEST_F(WindowTest, AClipboardWithoutTextIsRefusedAndKept)
{
    const QString output = path("kept.htm");
    for (Command command : {Command::ClipToFile, Command::ClipToClip}) {
        SCOPED_TRACE(int(command));
        WriteBytes(output, "keep me");
        useFiles(path("unused.pas"), output);
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        // The image must survive the refusal: a Clip to clip that wrote its result anyway would
        // replace it.
        QGuiApplication::clipboard()->setImage(image);
        dialogs->errors.clear();

        ASSERT_TRUE(run(command));

        EXPECT_EQ(dialogs->errors, QStringList{QStringLiteral("The clipboard holds no text")});
        EXPECT_TRUE(dialogs->questions.isEmpty());
        EXPECT_EQ(PartOf<StatusFields>(*window).status(), QStringLiteral("The clipboard holds no text"));
        EXPECT_EQ(ReadBytes(output), QByteArray("keep me"));
        EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage());
        expectIdle();
    }
}

TEST_F(WindowTest, PathsStartInTheDocumentsFolderAndRelativeOutputsFollowTheSource)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_TRUE(PartOf<FilesPage>(*window).sourcePath().isEmpty());
    EXPECT_EQ(PartOf<FilesPage>(*window).outputPath(), documents + QStringLiteral("/TessivoResult.html"));

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("src")));
    const QString source = path("src/hello.pas");
    WriteBytes(source, PascalSource);
    // The relative name is joined to the source's folder: with the source in src, hello.html
    // becomes src/hello.html.
    useFiles(source, QStringLiteral("hello.html"));
    ASSERT_TRUE(run(Command::FileToFile));
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    EXPECT_EQ(ReadBytes(path("src/hello.html")), expected(PascalSource));
    expectReport(qstrlen(PascalSource), ReadBytes(path("src/hello.html")).size(), path("src/hello.html"));

    // Without a source file the documents folder is the base.
    QGuiApplication::clipboard()->setText(QStringLiteral("begin end."));
    PartOf<FilesPage>(*window).setOutputPath(QStringLiteral("clip.html"));
    // The source field still names src/hello.pas, but a clipboard run must not take its folder as
    // the base.
    ASSERT_TRUE(run(Command::ClipToFile));
    EXPECT_EQ(ReadBytes(documents + QStringLiteral("/clip.html")), expected("begin end."));
    // Removed by the test itself, since this page does not lie under a name made with path().
    EXPECT_TRUE(QFile::remove(documents + QStringLiteral("/clip.html")));

    PartOf<FilesPage>(*window).setSourcePath({});
    ASSERT_TRUE(run(Command::FileToFile));
    ASSERT_EQ(dialogs->errors.size(), 1);
    EXPECT_TRUE(dialogs->errors[0].contains(QStringLiteral("Source File"))) << dialogs->errors[0].toStdString();
}

TEST_F(WindowTest, ViewResultSaysWhenThePageIsGone)
{
    const QString source = path("hello.pas");
    WriteBytes(source, PascalSource);
    useFiles(source, path("hello.htm"));
    ASSERT_TRUE(run(Command::FileToFile));
    // The page goes after the run but before F5, so its existence has to be tested at the time of
    // the key press, not remembered from the run.
    ASSERT_TRUE(QFile::remove(path("hello.htm")));
    QTest::keyClick(window.get(), Qt::Key_F5);
    EXPECT_TRUE(dialogs->urls.isEmpty());
    EXPECT_EQ(dialogs->errors,
              QStringList{"The result \"" + path("hello.htm") + "\" is not there any more; convert again to make it."});
}

TEST_F(WindowTest, HintsLeaveTheStatusFieldsShownAndAScreenReaderReadsThem)
{
    WriteBytes(path("hello.pas"), PascalSource);
    useFiles(path("hello.pas"), path("hello.htm"));
    ASSERT_TRUE(run(Command::FileToFile));
    QWidget* button = window->findChild<QToolBar*>(QStringLiteral("ToolBar1"))->widgetForAction(action(Command::About));
    // Hovering over a button sends such an event, and QMainWindow by default answers it with a
    // temporary status bar message, which hides the bar's ordinary widgets. An empty message and
    // three visible fields show that this does not happen here.
    QStatusTipEvent tip(action(Command::About)->statusTip());
    QApplication::sendEvent(button, &tip);
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty());
    for (const char* name : {"ProgressBar", "StatusPanel1", "StatusPanel2"})
        EXPECT_TRUE(window->findChild<QWidget*>(QLatin1String(name))->isVisible()) << name;

    // The fields' names are what they say; their descriptions what they are.
    const struct {
        const char* name;
        QString text;
    } fields[] = {{"StatusPanel1", PartOf<StatusFields>(*window).mode()}, {"StatusPanel2", PartOf<StatusFields>(*window).status()}};
    for (const auto& field : fields) {
        // A screen reader asks through this interface, so the test reads the name from it and not
        // from the widget's own property.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(window->findChild<QWidget*>(QLatin1String(field.name)));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Name), field.text) << field.name;
        EXPECT_FALSE(a->text(QAccessible::Description).isEmpty()) << field.name;
    }
}

TEST_F(WindowTest, TheAboutBoxHasOneCloseButton)
{
    QList<QAbstractButton*> buttons;
    QMessageBox::StandardButton which = QMessageBox::NoButton;
    // Registered before info is called, because the box is modal and info returns only once it has
    // been closed; done(0) in the handler does that.
    whenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        buttons = box->buttons();
        if (!buttons.isEmpty())
            which = box->standardButton(buttons.constFirst());
        box->done(0);
    });
    // The real dialogs are used here instead of the recording ones, as the box itself is under
    // test.
    MessageBoxDialogs().info(window.get(), QStringLiteral("About"), QStringLiteral("text"));
    EXPECT_EQ(buttons.size(), 1);
    EXPECT_EQ(which, QMessageBox::Close);
}

TEST_F(WindowTest, ViewResultSaysWhenNoBrowserStarts)
{
    const QString source = path("hello.pas");
    WriteBytes(source, PascalSource);
    useFiles(source, path("hello.htm"));
    ASSERT_TRUE(run(Command::FileToFile));
    dialogs->browserStarts = false;
    action(Command::ViewResult)->trigger();
    ASSERT_EQ(dialogs->errors.size(), 1);
    EXPECT_TRUE(dialogs->errors[0].contains(QStringLiteral("No web browser"))) << dialogs->errors[0].toStdString();
}

TEST_F(WindowTest, TabReachesTheFilesPageInOrderAndKeysJumpToTheBoxes)
{
    // The nine stops below are those of the Inline choice, set first so that the order does not
    // depend on a stored one.
    PartOf<FilesPage>(*window).output().showChoice({TOutputFormat::Inline, false, false});
    QStringList order;
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 9; ++i) {
        // The browse buttons have no object name and are listed by their accessible name.
        order << (w->objectName().isEmpty() ? w->accessibleName() : w->objectName());
        QTest::keyClick(w, Qt::Key_Tab);
        w = QApplication::focusWidget();
    }
    EXPECT_EQ(order.join(' ').toStdString(),
              "Input Browse for source file Output Browse for output file ConfirmOvr OutputFormat OutputReading "
              "Fragment LineNumbers");

    mnemonic(Qt::Key_D);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("OutputReading"));
    mnemonic(Qt::Key_O);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Output"));
    mnemonic(Qt::Key_S);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Input"));
}

TEST_F(WindowTest, FilesOfTheCommandLineOrADropBecomeTheSourceAndTheRestRecent)
{
    // The stored paths first: the command line's files win over them.
    PartOf<FilesPage>(*window).setSourcePath(path("stored.pas"));
    PartOf<FilesPage>(*window).setOutputPath(path("stored.htm"));
    // Closing stores the paths, so the window opened next starts from stored.pas and stored.htm
    // unless the files win.
    window->close();
    for (const char* name : {"a.pas", "b.pas", "c.pas"})
        WriteBytes(path(name), PascalSource);
    open(false);
    window->openFiles({path("a.pas"), path("b.pas"), path("c.pas")});
    window->show();
    EXPECT_EQ(PartOf<FilesPage>(*window).sourcePath(), path("a.pas"));
    // The ending is added to the whole name and replaces nothing: a.pas gives a.pas.html.
    EXPECT_EQ(PartOf<FilesPage>(*window).outputPath(), path("a.pas") + QStringLiteral(".html"));
    EXPECT_EQ(PartOf<StatusFields>(*window).status(), QStringLiteral("2 more files put in File > Recent sources"));
    QStringList recent;
    for (QAction* a : PartOf<WindowActions>(*window).recentMenu()->actions())
        if (!a->isSeparator() && a != action(Command::ClearRecent))
            recent << a->toolTip();
    // The source itself is in the list too, ahead of the two others; the message counts only those
    // two.
    EXPECT_EQ(recent, (QStringList{path("a.pas"), path("b.pas"), path("c.pas")}));

    // A drop: the first file becomes the source, with its own output, and the
    // drop is a copy even when a move is proposed; only-move drops are refused.
    QMimeData data;
    // The file need not exist: no dropped.lpr is written, and the path still becomes the source.
    data.setUrls({QUrl::fromLocalFile(path("dropped.lpr"))});
    // Copy is taken where it is possible, else Link. A drop that allows a move alone is refused,
    // since the sender may delete its file once a move is accepted.
    const struct {
        Qt::DropActions possible;
        Qt::DropAction proposed;
        bool accepted;
        Qt::DropAction taken;
    } drops[] = {
        {Qt::CopyAction | Qt::MoveAction, Qt::MoveAction, true, Qt::CopyAction},
        {Qt::LinkAction | Qt::MoveAction, Qt::MoveAction, true, Qt::LinkAction},
        {Qt::MoveAction, Qt::MoveAction, false, Qt::MoveAction},
    };
    for (const auto& d : drops) {
        QDragEnterEvent enter(QPoint(10, 10), d.possible, &data, Qt::LeftButton, Qt::NoModifier);
        enter.setDropAction(d.proposed);
        // Set to refused first, so an accepted event shows that the window accepted it.
        enter.setAccepted(false);
        QApplication::sendEvent(window.get(), &enter);
        EXPECT_EQ(enter.isAccepted(), d.accepted);
        QDropEvent drop(QPointF(10, 10), d.possible, &data, Qt::LeftButton, Qt::NoModifier);
        drop.setDropAction(d.proposed);
        drop.setAccepted(false);
        QApplication::sendEvent(window.get(), &drop);
        EXPECT_EQ(drop.isAccepted(), d.accepted);
        if (d.accepted) {
            EXPECT_EQ(drop.dropAction(), d.taken);
        }
    }
    EXPECT_EQ(PartOf<FilesPage>(*window).sourcePath(), path("dropped.lpr"));
    EXPECT_EQ(PartOf<FilesPage>(*window).outputPath(), path("dropped.lpr") + QStringLiteral(".html"));

    QMimeData text;
    text.setText(QStringLiteral("not a file"));
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    refused.setAccepted(false);
    QApplication::sendEvent(window.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST_F(WindowTest, RecentSourcesAreKeptGreyedWhenMissingAndCleared)
{
    for (int i = 0; i < 12; ++i) {
        const QString name = path(QStringLiteral("f%1.pas").arg(i).toUtf8().constData());
        WriteBytes(name, PascalSource);
        window->openFiles({name});
    }
    QFile::remove(path("f11.pas"));
    window->close();
    {
        const QStringList stored = OpenUserSettings()->value(QStringLiteral("Recent/Files")).toStringList();
        // Ten are kept, the newest first: of f0 to f11 the two oldest, f0 and f1, have dropped
        // out.
        ASSERT_EQ(stored.size(), 10);
        EXPECT_EQ(stored.constFirst(), path("f11.pas"));
        EXPECT_EQ(stored.constLast(), path("f2.pas"));
    }
    open();
    QList<QAction*> entries = PartOf<WindowActions>(*window).recentMenu()->actions();
    ASSERT_EQ(entries.size(), 12);  // ten files, a separator and Clear
    EXPECT_EQ(entries[0]->toolTip(), path("f11.pas"));
    // f11.pas was deleted above; it keeps its place but cannot be chosen.
    EXPECT_FALSE(entries[0]->isEnabled());
    EXPECT_TRUE(entries[1]->isEnabled());

    entries[1]->trigger();
    EXPECT_EQ(PartOf<FilesPage>(*window).sourcePath(), path("f10.pas"));
    // Choosing f10 brings it to the front, so the list now reads f10, f11, f9 and so on, which is
    // why f9 is looked for at index 2 below.
    EXPECT_EQ(PartOf<WindowActions>(*window).recentMenu()->actions()[0]->toolTip(), path("f10.pas"));

    // A file deleted while the menu is open says so when it is chosen, and
    // the source stays; the next time the menu opens it is greyed.
    QFile::remove(path("f9.pas"));
    entries = PartOf<WindowActions>(*window).recentMenu()->actions();
    ASSERT_EQ(entries[2]->toolTip(), path("f9.pas"));
    ASSERT_TRUE(entries[2]->isEnabled());
    entries[2]->trigger();
    EXPECT_EQ(PartOf<FilesPage>(*window).sourcePath(), path("f10.pas"));
    EXPECT_EQ(dialogs->errors, QStringList{"The source \"" + path("f9.pas") + "\" is not there any more."});
    // Opening the menu is imitated by its signal, which has the files looked at again. The
    // pointers in entries are used after it, so neither this nor the failed choice may replace the
    // actions.
    emit PartOf<WindowActions>(*window).recentMenu()->aboutToShow();
    EXPECT_FALSE(entries[2]->isEnabled());
    EXPECT_TRUE(entries[0]->isEnabled());

    action(Command::ClearRecent)->trigger();
    // Only the Clear entry is left, without the separator, and is off as there is nothing to
    // clear.
    EXPECT_EQ(PartOf<WindowActions>(*window).recentMenu()->actions().size(), 1);
    EXPECT_FALSE(action(Command::ClearRecent)->isEnabled());
    window->close();
    EXPECT_TRUE(OpenUserSettings()->value(QStringLiteral("Recent/Files")).toStringList().isEmpty());
}

TEST_F(WindowTest, OpenDialogCoversEveryPascalSourceAndStartsOnTheCurrentFile)
{
    const QString source = path("current.pp");
    WriteBytes(source, PascalSource);
    PartOf<FilesPage>(*window).setSourcePath(source);
    QStringList filters;
    QString shownFolder;
    QStringList preselected;
    // The dialog is modal and holds up the key press that opens it, so what it shows is copied out
    // by a handler set beforehand. Rejecting it closes it and must leave the source as it was.
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        shownFolder = dialog->directory().absolutePath();
        preselected = dialog->selectedFiles();
        dialog->reject();
    });
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_EQ(filters.constFirst(), QStringLiteral("Pascal Sources (*.pas *.pp *.p *.inc *.dpr *.dpk *.lpr)"));
    // mid(1, 1) gives an empty list where there is no second filter, so that fails the comparison
    // instead of reading past the end.
    EXPECT_EQ(filters.mid(1, 1), QStringList{QStringLiteral("Pascal Source (*.pas)")});
    EXPECT_EQ(shownFolder, dir.path());
    EXPECT_EQ(preselected, QStringList{source});
    EXPECT_EQ(PartOf<FilesPage>(*window).sourcePath(), source);
}

TEST_F(WindowTest, TheBrowserStartsOnlyWhenTheColorsPageIsShown)
{
    EXPECT_FALSE(PartOf<ColorsPage>(*window).preview().browserStarted());
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("SyntaxTest")), nullptr);
    // Renderings before write the file only.
    PartOf<ColorsPage>(*window).preview().render();
    EXPECT_TRUE(QFile::exists(PartOf<PreviewPane>(*window).pageFile()));
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("SyntaxTest")), nullptr);

    // The id is taken before the browser exists. If adding the browser made Qt create the native
    // window anew, the id would change.
    const WId before = window->winId();
    action(Command::ShowColors)->trigger();
    EXPECT_TRUE(PartOf<ColorsPage>(*window).preview().browserStarted());
    ASSERT_NE(window->findChild<QWidget*>(QStringLiteral("SyntaxTest")), nullptr);
    // The browser's window is a child of the top-level, which stays the same.
    EXPECT_EQ(window->winId(), before);
}

TEST_F(WindowTest, EveryControlHasAnAccessibleNameAndDescription)
{
    QStringList missing;
    for (int page = 0; page < 3; ++page) {
        // The arithmetic needs ShowFiles and the commands for the two other pages to follow each
        // other in Command in the order of the pages.
        PartOf<WindowActions>(*window).action(Command(Command::ShowFiles + page))->trigger();
        for (QWidget* w : window->findChildren<QWidget*>()) {
            // Only what Tab can reach on the page now showing is tested; widgets on the other
            // pages are not visible and get their turn with their page.
            if (!w->isVisible() || !(w->focusPolicy() & Qt::TabFocus) || w->inherits("QTabBar"))
                continue;
            // The parents are searched, not w itself: widgets inside the web view are passed over,
            // while the view has to have a name and a description like the rest.
            bool insideBrowser = false;
            for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
                insideBrowser = insideBrowser || p->inherits("QWebEngineView");
            if (insideBrowser)
                continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            const QString name = a ? a->text(QAccessible::Name) : QString();
            const QString description = a ? a->text(QAccessible::Description) : QString();
            if (name.isEmpty() || description.isEmpty())
                missing << QStringLiteral("%1 %2 (%3 / %4)")
                               .arg(QLatin1String(w->metaObject()->className()), w->objectName(), name, description);
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join('\n').toStdString();
    // Looked up by name, so it is checked whether or not Tab reaches it.
    auto* progress = window->findChild<QWidget*>(QStringLiteral("ProgressBar"));
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(progress->accessibleName().isEmpty());
    // The button has no object name; it is found as the widget that follows Input in the focus
    // order.
    auto* browse = QAccessible::queryAccessibleInterface(window->findChild<QWidget*>(QStringLiteral("Input"))->nextInFocusChain());
    EXPECT_EQ(browse->text(QAccessible::Name), QStringLiteral("Browse for source file"));
}

TEST_F(WindowTest, ALongStatusKeepsItsWholeTextAsTooltip)
{
    // None of these folders exist, so the run fails and its message carries the whole path into
    // the status field.
    const QString deep = path("a-folder-with-a-long-name/another-folder-with-a-long-name/yet-another-one/missing.pas");
    useFiles(deep, path("x.htm"));
    ASSERT_TRUE(run(Command::FileToFile));
    auto* field = window->findChild<QWidget*>(QStringLiteral("StatusPanel2"));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(PartOf<StatusFields>(*window).status().contains(deep));
    // The field may be too narrow for the text; the tooltip then still gives all of it.
    EXPECT_EQ(field->toolTip(), PartOf<StatusFields>(*window).status());
    // It does not make the window wider.
    EXPECT_LT(field->minimumSizeHint().width(), 100);
}

}  // namespace
