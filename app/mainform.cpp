#include "mainform.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QStatusBar>

#include "colorgrid.h"
#include "fileio.h"
#include "files.h"
#include "formstorage.h"
#include "previewscheduler.h"
#include "userstore.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent), FConverter(std::make_unique<TTessivoHTML>()), FDialogs(std::make_unique<MessageBoxDialogs>())
{
    CreateLayout();
    FormCreate();
    Form1 = this;
}

TForm1::~TForm1()
{
    FormDestroy();
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::FormCreate()
{
    FLastTarget = tpNone;
    FLastOutput.clear();
    FPrivateFolder = MakeInstanceFolder();
    if (FPrivateFolder->isValid()) {
        FTempFileName = FPrivateFolder->filePath(QLatin1String(TempFileBaseName));
        // A SIGINT or SIGTERM skips the destructors; the handler removes these.
        for (const QString& path : {FPrivateFolder->path(), FTempFileName,
                                    FPrivateFolder->filePath(QLatin1String(ResultFileBaseName))})
            FSignalCleanup.push_back(std::make_unique<fileio::RemovedOnSignal>(QFile::encodeName(path).toStdString()));
    }
    ElementList->setCurrentRow(0);

    FProgressBar = new QProgressBar;
    FProgressBar->setObjectName(QStringLiteral("FProgressBar"));
    FProgressBar->setRange(0, 100);
    FProgressBar->setValue(0);
    FProgressBar->setTextVisible(false);
    FProgressBar->setFixedWidth(150);
    StatusBar->insertWidget(0, FProgressBar);

    FConverter->SetOnProgress([this](TTessivoHTML& sender, int percent) { ConverterProgress(sender, percent); });

    RefreshPreview = new PreviewScheduler([this] { PreviewBtn->click(); }, [this] { return ConversionBusy(); }, this);
    connect(RefreshPreview, &PreviewScheduler::failed, this, [this](const QString& message) { FDialogs->error(this, message); });
    ConnectColorsPage();

    // The stored index is only shown: the element records are what counts.
    ColorSpeedSetting->setCurrentIndex(LoadUserHighlight(*FConverter));
    LoadOutputGroup();
    // The editor shows the loaded table from the start; showing changes nothing,
    // and the first tick still renders the first preview.
    ElementListClick();
    RefreshPreview->markStale();

    Storage = new FormStorage(this);
}

void TForm1::showEvent(QShowEvent* event)
{
    // The stored placement first, so that the first-show move sees it; the
    // command line's file then wins over the stored paths.
    if (!FFirstShown) {
        Storage->restore();
        if (!FStartFile.isEmpty())
            UseSourceFile(FStartFile, true);
    }
    QMainWindow::showEvent(event);
    FormShow();
}

void TForm1::FormShow()
{
    if (FFirstShown)
        return;
    FFirstShown = true;
    PullBackOntoScreen();
    // On X11 the window manager adds its frame after the show; until then the
    // frame is unknown and counts as nothing. Look again once it is there.
    if (frameGeometry() == geometry() && QGuiApplication::platformName() == QLatin1String("xcb"))
        PullBackWhenFramed(20);
}

void TForm1::PullBackWhenFramed(int triesLeft)
{
    QTimer::singleShot(25, this, [this, triesLeft] {
        if (frameGeometry() != geometry())
            PullBackOntoScreen();
        else if (triesLeft > 1)
            PullBackWhenFramed(triesLeft - 1);
    });
}

void TForm1::PullBackOntoScreen()
{
    const QScreen* display = screen();
    if (!display || isMaximized() || isFullScreen())
        return;
    // The right and bottom edges are pulled back onto the screen, frame
    // included; a window reaching past the left edge was put there on purpose
    // and stays. Above the top edge only the title bar would be lost, and with
    // it the way to move the window, so that edge is pulled back too.
    const QRect bounds = display->geometry();
    const QRect frame = frameGeometry();
    QPoint topLeft = frame.topLeft();
    if (frame.right() > bounds.right())
        topLeft.setX(bounds.right() - frame.width() + 1);
    if (frame.bottom() > bounds.bottom())
        topLeft.setY(bounds.bottom() - frame.height() + 1);
    if (topLeft.y() < bounds.top())
        topLeft.setY(bounds.top());
    if (topLeft != frame.topLeft())
        move(topLeft);
}

void TForm1::UseSourceFile(const QString& path, bool withOutput)
{
    const QString source = QFileInfo(path).absoluteFilePath();
    Input->setText(source);
    if (withOutput)
        Output->setText(source + QStringLiteral(".html"));
}

namespace {

// The first local file a drag carries, or empty.
QString DroppedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isDir())
            return url.toLocalFile();
    return {};
}

}  // namespace

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    const QString file = DroppedFile(event->mimeData());
    if (file.isEmpty())
        return;
    UseSourceFile(file, false);
    event->acceptProposedAction();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The run is inside this window's call stack (the progress handler pumps
    // events): stop it and close once it has returned.
    if (FConverter->Running()) {
        FCloseRequested = true;
        FConverter->Stop();
        event->ignore();
        return;
    }
    // The highlight settings are saved here too, while a message box can still
    // be shown; the destructor saves them only for a window never closed.
    QStringList failures;
    auto attempt = [&failures](const auto& save) {
        try {
            save();
        } catch (const std::exception& e) {
            failures << QString::fromUtf8(e.what());
        }
    };
    attempt([this] { Storage->save(); });
    attempt([this] { SaveOutputGroup(); });
    attempt([this] {
        SaveUserHighlight(*FConverter, ColorSpeedSetting->currentIndex());
        FHighlightSaved = true;
    });
    if (!failures.isEmpty())
        FDialogs->error(this, failures.join(QLatin1Char('\n')));
    QMainWindow::closeEvent(event);
}

void TForm1::FinishConversion()
{
    if (FCloseRequested) {
        FCloseRequested = false;
        close();
    }
}

void TForm1::FormDestroy()
{
    // No message box from a destructor: a failure here goes to the log.
    if (!FHighlightSaved) {
        try {
            SaveUserHighlight(*FConverter, ColorSpeedSetting->currentIndex());
        } catch (const std::exception& e) {
            qWarning("tessivohtml: %s", e.what());
        }
    }
    // No editor handler or preview may run on controls being torn down.
    RefreshPreview->disconnect(this);
    for (QObject* control : std::initializer_list<QObject*>{ElementList, ColorGrid, Bold, Italic, Underline, Strike,
                                                            Foreground, ColorSpeedSetting, PreviewBtn})
        control->disconnect(this);
    delete RefreshPreview;
    RefreshPreview = nullptr;

    delete FProgressBar;
    FProgressBar = nullptr;
    // The controls go before the converter: a list or box that reports a change
    // while it is torn down may reach a handler that uses FConverter.
    delete takeCentralWidget();
    Pages = nullptr;
    FConverter.reset();
    FSignalCleanup.clear();
    FPrivateFolder.reset();
}

QString TForm1::StatusPanelText(int index) const
{
    switch (index) {
    case 1:
        return FModePanel->text();
    case 2:
        return FStatusPanel->text();
    default:
        return {};
    }
}

void TForm1::SetStatusText(const QString& s)
{
    FStatusPanel->setText(s);
    // A long path or message may not fit the panel.
    FStatusPanel->setToolTip(s);
}

void TForm1::SetDialogs(std::unique_ptr<Dialogs> dialogs)
{
    FDialogs = std::move(dialogs);
}

void TForm1::WhatBtnClick()
{
    const QString text = QStringLiteral("TessivoHTML - PAS source code to HTML File\n"
                                        "\n"
                                        "Copyright (c) 2026 Mirtavel\n"
                                        "%1\n"
                                        "%2")
                             .arg(QLatin1String(MakerEmail), QLatin1String(HomepageAddress));
    FDialogs->info(this, QStringLiteral("About TessivoHTML"), text);
}

void TForm1::MyHomeClick()
{
    FDialogs->openUrl(QUrl(QLatin1String(HomepageAddress)));
}
