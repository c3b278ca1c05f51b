// The real window in a private store and a temporary folder, driven as a user
// drives it: through its commands (actions), keys and the pages' few
// operations. Questions and error boxes are answered by a fake.
#pragma once

#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "app/colorspage.h"
#include "fakedialogs.h"
#include "app/filespage.h"
#include "app/mainwindow.h"
#include "app/outputgroup.h"
#include "app/previewpane.h"
#include "privatestore.h"
#include "app/propertiespage.h"
#include "settings/schememodel.h"
#include "app/statusfields.h"
#include "windowfiles.h"

// A part of the window, found in its object tree.
template <typename Part>
Part& PartOf(const QObject& window)
{
    auto* part = window.findChild<Part*>();
    if (!part)
        throw std::logic_error("the window has no such part");
    return *part;
}

// The page shown: 0 Files, 1 HTML Properties, 2 Colors.
inline int CurrentPage(const QObject& window)
{
    return window.findChild<QTabWidget*>(QStringLiteral("Pages"))->currentIndex();
}

class WindowFixture : public PrivateStoreTest {
protected:
    using Command = WindowActions::Command;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        PrivateStoreTest::SetUp();
        open();
    }

    void TearDown() override
    {
        window.reset();
        PrivateStoreTest::TearDown();
    }

    // A new window, as at program start, answering through a fake; shown, so
    // that keys reach it.
    void open(bool show = true)
    {
        window.reset();
        window = std::make_unique<MainWindow>();
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        window->setDialogs(std::move(fake));
        // The test program is not the window's: its builder is named.
        window->setSiteBuilder(QStringLiteral(TESSIVO_SITEBUILDER_PATH));
        if (show) {
            window->show();
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        }
    }

    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    void useFiles(const QString& source, const QString& output)
    {
        PartOf<FilesPage>(*window).setSourcePath(source);
        PartOf<FilesPage>(*window).setOutputPath(output);
    }

    QAction* action(Command command) const { return PartOf<WindowActions>(*window).action(command); }

    // Triggers the command and waits for the run it starts to end (at once
    // for a command refused before it starts).
    bool run(Command command)
    {
        QSignalSpy ended(window.get(), &MainWindow::runEnded);
        action(command)->trigger();
        return ended.count() > 0 || ended.wait(60'000);
    }

    // The same through the command's key.
    bool press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QSignalSpy ended(window.get(), &MainWindow::runEnded);
        QTest::keyClick(window.get(), key, modifiers);
        return ended.count() > 0 || ended.wait(60'000);
    }

    // Alt and the letter, as a label's or a box's underlined letter: a box is
    // clicked a moment later, as a pressed key releases it.
    void mnemonic(Qt::Key key, QWidget* target = nullptr)
    {
        QTest::keyClick(target ? target : window.get(), key, Qt::AltModifier);
        QTest::qWait(150);
    }

    // Runs answer with the modal dialog (a file or colour dialog) as soon as
    // it is open.
    static void whenModal(std::function<void(QWidget*)> answer, int triesLeft = 100)
    {
        QTimer::singleShot(30, [answer = std::move(answer), triesLeft]() mutable {
            if (QWidget* dialog = QApplication::activeModalWidget())
                answer(dialog);
            else if (triesLeft > 1)
                whenModal(std::move(answer), triesLeft - 1);
        });
    }

    // Commands back on, Stop off: the state after every run, however it ended.
    void expectIdle() const
    {
        EXPECT_TRUE(action(Command::FileToFile)->isEnabled());
        EXPECT_TRUE(action(Command::ClipToFile)->isEnabled());
        EXPECT_TRUE(action(Command::ClipToClip)->isEnabled());
        EXPECT_FALSE(action(Command::Stop)->isEnabled());
    }

    // What an engine of its own makes of the source with the window's scheme
    // and page texts: the page every command must write.
    QByteArray expected(const std::string& source, const TOutputOptions& options = {}) const
    {
        const PageTexts texts = PartOf<PropertiesPage>(*window).texts();
        TTessivoHTML converter;
        TElementTable table = PartOf<SchemeModel>(*window).editor().Table();
        table[ekWhitespace].Styles = 0;
        converter.SetElements(table);
        converter.SetTitle(texts.title);
        converter.SetAddBodyStart(texts.bodyStart);
        converter.SetAddBodyEnd(texts.bodyEnd);
        converter.SetOutputOptions(options);
        converter.SetPlain(source);
        EXPECT_TRUE(converter.Convert());
        return QByteArray(converter.HTML().data(), qsizetype(converter.HTML().size()));
    }

    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;
    FakeDialogs* dialogs = nullptr;
};
