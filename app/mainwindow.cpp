/*
 * Builds the converter's main window and joins its parts: the pages supply paths, texts, scheme
 * and options, the runner converts, and the window reports the outcome. A command gathers a
 * ConversionRequest, startRun keeps a slim copy in request_ and passes the full one to the runner,
 * and runFinished reads request_ again to interpret the result. A completed run is remembered in
 * last_, which viewing, printing and PDF export share. Checks that fail throw, and the command
 * that made them shows the text. Settings load in the constructor, while the stored placement and
 * files to open wait for the first show.
 */
#include "mainwindow.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeData>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include "colorspage.h"
#include "errortext.h"
#include "filespage.h"
#include "files.h"
#include "app/widgets/formstorage.h"
#include "outputgroup.h"
#include "previewpane.h"
#include "resultprinter.h"
#include "propertiespage.h"
#include "schemecommands.h"
#include "settings/schememodel.h"
#include "settingskeeper.h"
#include "siterun.h"
#include "statusfields.h"
#include "statustext.h"

namespace {

constexpr char HomepageAddress[] = "https://www.mirtavel.example/tessivohtml/";
constexpr char MakerEmail[] = "tessivohtml@mirtavel.example";

// The local files a drag carries, folders left out.
QStringList DroppedFiles(const QMimeData* data)
{
    // Stays empty for a drag without data or URLs. The drag's own order is kept, which matters
    // because openFiles takes the first file as the source.
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isDir())
            files << url.toLocalFile();
    return files;
}

// A file is copied or linked into the program, never moved: a file manager
// that honours a move would delete the dropped file.
bool TakeDrop(QDropEvent* event)
{
    // Enter, move and drop all pass through here, so the three agree on what is taken. Copy is
    // preferred to link, and a drag that offers neither, such as one that allows a move alone, is
    // refused.
    if (DroppedFiles(event->mimeData()).isEmpty())
        return false;
    if (event->possibleActions() & Qt::CopyAction)
        event->setDropAction(Qt::CopyAction);
    else if (event->possibleActions() & Qt::LinkAction)
        event->setDropAction(Qt::LinkAction);
    else
        return false;
    // Plain accept() keeps the action set above; acceptProposedAction() would put the drag's
    // proposed action back, which may be a move.
    event->accept();
    return true;
}

// A fragment as a browser should see it: inside a page of its own.
std::string ViewedPage(const QByteArray& fragment)
{
    // Stateless makes an incomplete sequence at the end count as an error. Otherwise the decoder
    // would hold it back for a next call, and a fragment cut inside a character would pass as
    // valid UTF-8.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The text itself is not used, but storing it in a QString is what makes the decoding happen;
    // without this line hasError() would have nothing to report.
    [[maybe_unused]] const QString text = decoder(fragment);
    return FragmentPage(std::string_view(fragment.constData(), std::size_t(fragment.size())), !decoder.hasError());
}

}  // namespace

// The order of construction matters: the private folder, the Files page and the scheme exist
// before the Colors page that is given them, and the pages before the actions, settings and scheme
// commands that refer to them.
MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), dialogs_(std::make_unique<MessageBoxDialogs>()), siteBuilder_(SiteBuilderProgram())
{
    setWindowTitle(tr("TessivoHTML - PAS to HTML Converter"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/tessivohtml.svg")));
    setAcceptDrops(true);

    // An invalid folder does not stop the window from opening. No paths are then registered for
    // removal, and resultPage refuses when it needs the folder.
    privateFolder_ = MakeInstanceFolder();
    if (privateFolder_->isValid()) {
        // A signal that ends the program at once skips the destructors; the
        // file layer's handlers remove these then.
        for (const QString& path : {privateFolder_->path(), privateFolder_->filePath(QLatin1String(TempFileBaseName)),
                                    privateFolder_->filePath(QLatin1String(ResultFileBaseName))})
            signalCleanup_.push_back(std::make_unique<fileio::RemovedOnSignal>(QFile::encodeName(path).toStdString()));
    }

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("Pages"));
    pages_->setAccessibleName(tr("Pages"));
    pages_->setAccessibleDescription(tr("Files, HTML Properties and Colors"));
    // The pages are made without a parent; addTab puts them under the tab widget, which then owns
    // and deletes them.
    files_ = new FilesPage;
    properties_ = new PropertiesPage;
    scheme_ = new SchemeModel(this);
    // The Colors page gets two callbacks instead of values, so each call reads the choice and
    // source path that the Files page holds at that moment.
    colors_ = new ColorsPage(*scheme_, [this] { return files_->output().choice().Options(); },
                             [this] { return files_->sourcePath(); }, privateFolder_.get());
    pages_->addTab(files_, tr("Files"));
    pages_->addTab(properties_, tr("HTML Properties"));
    pages_->addTab(colors_, tr("Colors"));
    pages_->setCurrentWidget(files_);
    setCentralWidget(pages_);

    actions_ = new WindowActions(this, colors_->undoAction(), colors_->redoAction());
    status_ = new StatusFields(statusBar());
    runner_ = new ConversionRunner(this);
    printer_ = new ResultPrinter(this);
    storage_ = new FormStorage(this);
    settings_ = new SettingsKeeper(*scheme_, files_->output(), *storage_, this);
    // The dialogs come through a callback because setDialogs may replace the object later; a
    // stored reference would then point to a deleted one.
    schemes_ = new SchemeCommands(*colors_, SavedSchemesFolder(), [this]() -> Dialogs& { return *dialogs_; }, this);
    // Connected before the load below, so that a signal sent while the settings are read already
    // finds its receiver.
    connectParts();
    try {
        settings_->load();
    } catch (const std::exception& e) {
        // A failed load still leaves a usable window. The window is not on screen yet, so the
        // message goes to the status field and not into a box.
        status_->setStatus(ErrorText(e));
    }

    // The form storage's minimum size, and wider where the toolbar's captions
    // are longer (in some languages): none of them is ever cut.
    setMinimumWidth(std::max(minimumWidth(), actions_->toolBarWidth()));
    // At least 500 wide, more if the contents ask for it: a size hint of 640 gives 640, one of 430
    // gives 500. The placement restored at the first show comes after this.
    resize(std::max(500, sizeHint().width()), 420);
}

// The run is stopped and waited for first, while the parts that its result would reach still
// exist. The signal guards are then dropped explicitly, ahead of the private folder whose paths
// they name, since members are destroyed after this body.
MainWindow::~MainWindow()
{
    runner_->stopAndWait();
    signalCleanup_.clear();
}

// Ties actions and part signals to their handlers. It dereferences the pages, actions, runner,
// printer and settings, so the constructor must have made them all before calling it.
void MainWindow::connectParts()
{
    using C = WindowActions::Command;
    // The three conversion commands differ only in the two places and in the mode text; the checks
    // that depend on the places are all made in runCommand.
    connect(actions_->action(C::FileToFile), &QAction::triggered, this,
            [this] { runCommand(TextPlace::File, TextPlace::File, QStringLiteral("F > F")); });
    connect(actions_->action(C::ClipToFile), &QAction::triggered, this,
            [this] { runCommand(TextPlace::Clipboard, TextPlace::File, QStringLiteral("C > F")); });
    connect(actions_->action(C::ClipToClip), &QAction::triggered, this,
            [this] { runCommand(TextPlace::Clipboard, TextPlace::Clipboard, QStringLiteral("C > C")); });
    connect(actions_->action(C::MakeSite), &QAction::triggered, this, &MainWindow::makeSite);
    connect(actions_->action(C::Stop), &QAction::triggered, runner_, &ConversionRunner::stop);
    connect(actions_->action(C::ViewResult), &QAction::triggered, this, &MainWindow::viewResult);
    connect(actions_->action(C::Print), &QAction::triggered, this, [this] { printResult(false); });
    connect(actions_->action(C::ExportPdf), &QAction::triggered, this, [this] { printResult(true); });
    connect(printer_, &ResultPrinter::finished, this, &MainWindow::printFinished);
    // The find bar belongs to the preview on the Colors page, so that page is brought up first;
    // otherwise the bar would open out of sight.
    connect(actions_->action(C::Find), &QAction::triggered, this, [this] {
        pages_->setCurrentWidget(colors_);
        colors_->preview().showFind();
    });
    connect(actions_->action(C::Homepage), &QAction::triggered, this, &MainWindow::homepage);
    connect(actions_->action(C::About), &QAction::triggered, this, &MainWindow::about);
    connect(actions_->action(C::OpenSource), &QAction::triggered, this, &MainWindow::browseSource);
    connect(actions_->action(C::ChooseOutput), &QAction::triggered, files_, &FilesPage::browseOutput);
    connect(actions_->action(C::Quit), &QAction::triggered, this, &QWidget::close);
    // The numbers 0, 1 and 2 here and below follow the order of the addTab calls in the
    // constructor; a page inserted there must be matched here.
    connect(actions_->action(C::ShowFiles), &QAction::triggered, this, [this] { pages_->setCurrentIndex(0); });
    connect(actions_->action(C::ShowProperties), &QAction::triggered, this, [this] { pages_->setCurrentIndex(1); });
    connect(actions_->action(C::ShowColors), &QAction::triggered, this, [this] { pages_->setCurrentIndex(2); });
    connect(actions_->action(C::ClearRecent), &QAction::triggered, settings_, &SettingsKeeper::clearRecent);
    connect(actions_, &WindowActions::recentChosen, this, &MainWindow::openRecent);
    connect(settings_, &SettingsKeeper::recentChanged, this,
            [this] { actions_->showRecentFiles(settings_->recentFiles()); });
    connect(settings_, &SettingsKeeper::saveFailed, this, [this](const QString& message) {
        status_->setStatus(message);
    });

    // A finished bar goes back to empty instead of staying full: 99 is shown as 99, but 100 is
    // shown as 0.
    connect(runner_, &ConversionRunner::progressed, status_, [this](int percent) {
        status_->setProgress(percent >= 100 ? 0 : percent);
    });
    connect(runner_, &ConversionRunner::finished, this, &MainWindow::runFinished);
    connect(colors_, &ColorsPage::failed, this, [this](const QString& message) { dialogs_->error(this, message); });
    // The preview is rendered with the output options too, so a change on the Files page makes it
    // out of date just as a scheme edit would.
    connect(&files_->output(), &OutputGroup::changed, this, [this] { colors_->preview().scheduler().markStale(); });
    connect(files_, &FilesPage::sourceChanged, &colors_->preview(), &PreviewPane::sourceChanged);
}

// The previous object is destroyed here, so it must not be replaced while one of its dialogs is
// open.
void MainWindow::setDialogs(std::unique_ptr<Dialogs> dialogs)
{
    dialogs_ = std::move(dialogs);
}

bool MainWindow::event(QEvent* event)
{
    // A hint shown in the status bar would hide its three fields while the
    // mouse rests on a button; the hint is the button's tooltip already.
    if (event->type() == QEvent::StatusTip)
        return true;
    return QMainWindow::event(event);
}

// Does its main work once. Later shows, such as after the window was hidden, pass straight to the
// base class, so neither the placement nor the source is set again.
void MainWindow::showEvent(QShowEvent* event)
{
    // The stored placement first, so that the first-show move sees it; the
    // command line's files then win over the stored paths.
    if (!firstShown_) {
        if (const QString failure = settings_->restoreForm(); !failure.isEmpty())
            status_->setStatus(failure);
        // Where the other window's inside is, offset: before the window
        // manager has framed the window, a move places its inside, and the
        // frames then stand as far apart as the insides.
        if (placement_)
            move(*placement_);
    }
    QMainWindow::showEvent(event);
    if (firstShown_)
        return;
    // Set before openFiles, which puts files back into the waiting list for as long as this is
    // false. The list is emptied by the exchange, so the same files are not opened twice.
    firstShown_ = true;
    const QStringList files = std::exchange(pendingFiles_, {});
    openFiles(files);
    files_->focusSource();
    // Runs after the base class has handled the show and after any restored or offset placement,
    // since each of those may have put part of the window off the screen.
    pullBackOntoScreen();
    // On X11 the window manager adds its frame after the show; until then the
    // frame is unknown and counts as nothing. Look again once it is there.
    if (frameGeometry() == geometry() && QGuiApplication::platformName() == QLatin1String("xcb"))
        pullBackWhenFramed(20);
}

// Looks again every 25 ms until the frame differs from the inside, then corrects the position
// once. Starting with 20 tries it gives up after about half a second, so a window that never gets
// a frame does not keep a timer going.
void MainWindow::pullBackWhenFramed(int triesLeft)
{
    // With this window as the timer's context, a shot still pending when the window is destroyed
    // is dropped and does not run on a deleted object.
    QTimer::singleShot(25, this, [this, triesLeft] {
        if (frameGeometry() != geometry())
            pullBackOntoScreen();
        else if (triesLeft > 1)
            pullBackWhenFramed(triesLeft - 1);
    });
}

void MainWindow::pullBackOntoScreen()
{
    const QScreen* display = screen();
    // A maximized or full-screen window is placed by the system, and moving it would disturb that
    // state.
    if (!display || isMaximized() || isFullScreen())
        return;
    // The right and bottom edges are pulled back onto the screen, frame
    // included; a window reaching past the left edge was put there on purpose
    // and stays. Above the top edge only the title bar would be lost, and with
    // it the way to move the window, so that edge is pulled back too.
    const QRect bounds = display->geometry();
    const QRect frame = frameGeometry();
    QPoint topLeft = frame.topLeft();
    // QRect's right() is left + width - 1, hence the + 1. On a screen spanning 0 to 1919, a frame
    // 500 wide at 1600 ends at 2099, so it moves to 1919 - 500 + 1 = 1420 and ends exactly at
    // 1919.
    if (frame.right() > bounds.right())
        topLeft.setX(bounds.right() - frame.width() + 1);
    if (frame.bottom() > bounds.bottom())
        topLeft.setY(bounds.bottom() - frame.height() + 1);
    // Checked after the bottom edge so that the top wins for a frame taller than the screen: 1200
    // high on 1080 gives a top of -120 above, which becomes 0 here.
    if (topLeft.y() < bounds.top())
        topLeft.setY(bounds.top());
    // move() takes the position of the frame, not of the inside, which is why the calculation uses
    // frameGeometry() throughout.
    if (topLeft != frame.topLeft())
        move(topLeft);
}

// Makes the first file the source and lists all of them as recent. An empty list changes nothing,
// not even the page shown.
void MainWindow::openFiles(const QStringList& files)
{
    if (files.isEmpty())
        return;
    // Before the first show the stored paths are still to be restored and would overwrite a source
    // set now, so the files wait for showEvent. Several calls before then add up.
    if (!firstShown_) {
        pendingFiles_ += files;
        return;
    }
    QStringList absolute;
    // Made absolute at once, so that the recent entries stay right whatever the working directory
    // is later.
    for (const QString& file : files)
        absolute << QFileInfo(file).absoluteFilePath();
    // Newest first in the menu: the source on top, the others in their order.
    for (qsizetype i = absolute.size() - 1; i >= 1; --i)
        settings_->addRecent(absolute[i]);
    // Added last to end up on top: for a, b, c the loop adds c, then b, and this line adds a,
    // which gives a, b, c in the menu.
    settings_->addRecent(absolute.constFirst());
    files_->useSource(absolute.constFirst());
    pages_->setCurrentWidget(files_);
    if (absolute.size() == 2)
        status_->setStatus(tr("1 more file put in File > Recent sources"));
    else if (absolute.size() > 2)
        status_->setStatus(tr("%1 more files put in File > Recent sources").arg(absolute.size() - 1));
}

void MainWindow::openRecent(const QString& path)
{
    // The menu greys a missing file when it opens; one deleted since is not
    // taken as the source without a word.
    if (!QFileInfo(path).isFile()) {
        showFailure(tr("The source \"%1\" is not there any more.").arg(path));
        return;
    }
    openFiles({path});
}

// show() alone leaves a minimized window minimized, so showNormal() comes first. It is kept to
// that case because it would also undo a maximized state.
void MainWindow::bringToFront()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

// Returns the failure's text, empty when the save succeeded, and leaves it to the caller how to
// show it.
QString MainWindow::saveSettings()
{
    return settings_->saveAtExit();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Nothing is left half written: a run ends with its old target kept.
    runner_->stopAndWait();
    // The run is over once stopAndWait returns, so the actions are switched back here without
    // waiting for runFinished.
    actions_->setRunning(false);
    // A failed save is reported but does not keep the window open. The box comes before the base
    // class handles the close, while the window is still there as its parent.
    const QString failure = settings_->saveAtExit();
    if (!failure.isEmpty())
        dialogs_->error(this, failure);
    QMainWindow::closeEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    TakeDrop(event);
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event)
{
    // Repeated for each move so that copy or link stays the chosen action while the pointer
    // travels over the window, whatever the drag proposes.
    TakeDrop(event);
}

void MainWindow::dropEvent(QDropEvent* event)
{
    if (TakeDrop(event))
        openFiles(DroppedFiles(event->mimeData()));
}

void MainWindow::browseSource()
{
    pages_->setCurrentWidget(files_);
    // A cancelled dialog adds nothing to the recent list; the path is read back from the page
    // because browseSource puts the choice there.
    if (files_->browseSource())
        settings_->addRecent(QFileInfo(files_->sourcePath()).absoluteFilePath());
}

namespace {

// Ends a command from any depth. The exception is caught in the command that called, which shows
// its text, so code after a Refuse can rely on the condition having held.
[[noreturn]] void Refuse(const QString& message)
{
    throw TessivoError(message.toStdString());
}

}  // namespace

// Checks and gathers everything a run needs, then starts it. Each way out past the running() test
// leads to one runEnded: sent here for a refusal or a declined overwrite, and by runFinished once
// a run was started.
void MainWindow::runCommand(TextPlace source, TextPlace target, const QString& mode)
{
    if (runner_->running())
        return;
    status_->setMode(mode);
    try {
        ConversionRequest request;
        request.source = source;
        request.target = target;
        if (source == TextPlace::File) {
            request.sourcePath = files_->sourcePath();
            if (request.sourcePath.isEmpty())
                Refuse(tr("No source file is named; choose one under \"Source File\"."));
        }
        if (target == TextPlace::File) {
            // For a clipboard source the source path is still empty at this point, so the output
            // path has to be resolved without one.
            request.outputPath = ResolveOutputPath(files_->outputPath(), request.sourcePath);
            if (request.outputPath.isEmpty())
                Refuse(tr("No output file is named; choose one under \"Output File\"."));
        }
        // Writing to the same file would replace the Pascal text with its own HTML page, so this
        // is refused outright, whatever the overwrite setting says.
        if (source == TextPlace::File && target == TextPlace::File &&
            IsSameFile(request.sourcePath, request.outputPath))
            Refuse(tr("The output file \"%1\" is the source file itself; choose another output file.")
                       .arg(request.outputPath));
        // The clipboard is read before the question, which would be pointless
        // for a run that cannot start. Without text (an image, say) nothing is
        // written and the clipboard keeps what it holds.
        if (source == TextPlace::Clipboard) {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            request.clipboardText = data && data->hasText() ? data->text() : QString();
            if (request.clipboardText.isEmpty())
                Refuse(tr("The clipboard holds no text"));
        }
        // Declining is the user's answer and no failure, so it gets a status text without a
        // message box. Anyone waiting for the command's end is told all the same.
        if (target == TextPlace::File && !mayWrite(request.outputPath)) {
            status_->setStatus(tr("Nothing was written: \"%1\" is kept as it was.").arg(request.outputPath));
            emit runEnded();
            return;
        }
        // This can still refuse, for a style sheet that clashes with the source or output. Nothing
        // has started by then, so the handler below ends the command like any other refusal.
        describePage(request);
        startRun(std::move(request));
    } catch (const std::exception& e) {
        showFailure(ErrorText(e));
        emit runEnded();
    }
}

// Copies the page texts, scheme and options into the request, so that edits made during the run do
// not reach it. The request's target and paths must be filled in already, because the title and
// the style sheet depend on them.
void MainWindow::describePage(ConversionRequest& request)
{
    const TOutputChoice choice = files_->output().choice();
    const PageTexts texts = properties_->texts();
    // A title template on the Files page takes precedence over the title on the HTML Properties
    // page; with an empty template the latter is used as typed.
    request.title = choice.TitleTemplate.empty() ? texts.title : ExpandedTitle(choice.TitleTemplate, request.sourcePath);
    request.bodyStart = texts.bodyStart;
    request.bodyEnd = texts.bodyEnd;
    request.scheme = colors_->schemeForConversion();
    request.options = choice.Options();
    // A page on the clipboard keeps its rules: it has no folder to link from.
    if (request.target != TextPlace::File || choice.Format != TOutputFormat::Css || choice.StyleSheet.empty())
        return;
    const QString sheet = QDir::cleanPath(ResolveOutputPath(QString::fromStdString(choice.StyleSheet), request.sourcePath));
    // The plain comparison of the paths refuses an equal path whether or not a file exists there
    // yet. Without these tests, page and style sheet would be written over each other, or over the
    // source.
    if (IsSameFile(sheet, request.sourcePath) || IsSameFile(sheet, request.outputPath) || sheet == request.outputPath)
        Refuse(tr("The style sheet \"%1\" is the source or the output file; choose another style sheet.").arg(sheet));
    request.styleSheet = sheet;
    // Made from the same scheme and options as the page, so that the rules in the sheet fit the
    // page that links to it.
    request.styleSheetText = StyleSheetText(request.scheme, request.options);
    request.options.StylesheetHref = StyleSheetLink(sheet, request.outputPath);
}

// Asks for the two folders, checks them and starts a run over a whole folder. As in runCommand,
// runEnded follows once the dialog was accepted, while cancelling the dialog ends silently.
void MainWindow::makeSite()
{
    if (runner_->running())
        return;
    // The first call suggests folders derived from the current source path; later calls offer what
    // was last accepted.
    QString sources = siteSources_.isEmpty() ? DefaultSiteSources(files_->sourcePath()) : siteSources_;
    QString site = siteFolder_.isEmpty() ? DefaultSiteFolder(sources) : siteFolder_;
    if (!dialogs_->chooseSite(this, sources, site))
        return;
    // Remembered before the checks, so that after a refusal the dialog opens again with the same
    // entries to correct.
    siteSources_ = sources;
    siteFolder_ = site;
    status_->setMode(QStringLiteral("D > S"));
    try {
        if (!QFileInfo(sources).isDir())
            Refuse(tr("\"%1\" is no folder; choose the folder of the sources.").arg(sources));
        const QString folder = QDir::cleanPath(QDir(sources).absolutePath());
        const QString target = ResolveSiteFolder(site, folder);
        if (target.isEmpty())
            Refuse(tr("No folder for the site is named; choose one."));
        if (IsSameFile(folder, target))
            Refuse(tr("The site's folder \"%1\" is the folder of the sources itself; choose another folder.")
                       .arg(target));
        // The question depends on an index.html in the target folder, which is taken as the sign
        // of an earlier site. A folder holding only other files is used without asking.
        if (files_->confirmOverwrite() && QFileInfo::exists(target + QStringLiteral("/index.html")) &&
            !dialogs_->ask(this, tr("Replace the site in this folder ?"), target)) {
            status_->setStatus(tr("Nothing was written: \"%1\" is kept as it was.").arg(target));
            emit runEnded();
            return;
        }
        ConversionRequest request;
        request.source = TextPlace::Folder;
        request.target = TextPlace::Folder;
        request.sourcePath = folder;
        request.outputPath = target;
        request.site = siteJob(folder, target);
        request.siteBuilder = siteBuilder_;
        startRun(std::move(request));
    } catch (const std::exception& e) {
        showFailure(ErrorText(e));
        emit runEnded();
    }
}

// Collects the site's settings by value. Paths go through encodeName because the job holds them as
// byte strings in the file system's encoding.
SiteJob MainWindow::siteJob(const QString& sources, const QString& site)
{
    SiteJob job;
    job.folder = QFile::encodeName(sources).toStdString();
    job.output = QFile::encodeName(site).toStdString();
    const PageTexts texts = properties_->texts();
    job.bodyStart = texts.bodyStart;
    job.bodyEnd = texts.bodyEnd;
    job.scheme = colors_->schemeForConversion();
    const TOutputChoice choice = files_->output().choice();
    job.options = choice.SiteOptions();
    // Passed on unexpanded, unlike the title in describePage, since a folder has no single source
    // path to expand it with.
    job.title = choice.TitleTemplate;
    if (job.options.Format == TOutputFormat::Css && !choice.StyleSheet.empty())
        job.stylesheet = QFile::encodeName(QDir::cleanPath(ResolveSiteFolder(QString::fromStdString(choice.StyleSheet), sources)))
                             .toStdString();
    return job;
}

// True means the run may go on, not that the file was checked for writing. It asks only if
// confirmation is on and a file exists; a folder of that name gets no question, as there is no
// file to overwrite.
bool MainWindow::mayWrite(const QString& output)
{
    if (!files_->confirmOverwrite())
        return true;
    const QFileInfo existing(output);
    if (!existing.exists() || existing.isDir())
        return true;
    // The question is about the Files page's file: show it.
    pages_->setCurrentWidget(files_);
    return dialogs_->ask(this, tr("Overwrite output file ?"), existing.absoluteFilePath());
}

// Used for first runs and for the repeat after a NUL question. The request is moved away in the
// last line, so later steps must read request_ instead.
void MainWindow::startRun(ConversionRequest request)
{
    // What a question asks again after the run; the source itself, which
    // may be large, comes back with the run's result.
    request_ = request;
    request_.loaded.reset();
    request_.clipboardText.clear();
    status_->setProgress(0);
    status_->setStatus(tr("Processing..."));
    actions_->setRunning(true);
    runner_->start(std::move(request));
}

// The status text is set before the box opens, so the message can still be read in the window
// after the box is closed.
void MainWindow::showFailure(const QString& message)
{
    status_->setProgress(0);
    status_->setStatus(message);
    dialogs_->error(this, message);
}

// Decides by the run's ending and tells the listeners at the bottom. Only a completed run changes
// last_, so after a failed or stopped one View result still shows the earlier result.
void MainWindow::runFinished(std::shared_ptr<ConversionResult> result, qint64 elapsedMs)
{
    using Ending = ConversionResult::Ending;
    actions_->setRunning(false);
    status_->setProgress(0);
    switch (result->ending) {
    case Ending::HoldsNul: {
        const QString what = request_.source == TextPlace::File ? request_.sourcePath : tr("The clipboard's text");
        if (dialogs_->ask(this, tr("The source holds NUL bytes, so it is no Pascal text. Convert it all the same?"),
                          what)) {
            ConversionRequest again = request_;
            // The source already read is handed back, so it need not be read again. For a
            // clipboard source this is the one copy left, because startRun cleared the text in
            // request_.
            again.loaded = result->loaded;
            again.acceptNul = true;
            startRun(std::move(again));
            // Leaves without runEnded: the command goes on as a second run, whose own ending sends
            // the signal.
            return;
        }
        status_->setStatus(tr("Nothing was converted: the source holds NUL bytes."));
        break;
    }
    case Ending::Failed:
        showFailure(result->message);
        break;
    case Ending::Stopped:
        status_->setStatus(tr("Stopped. %1").arg(RunReportText(elapsedMs, result->sourceBytes, result->pageBytes)));
        break;
    case Ending::Completed:
        showCompleted(*result, elapsedMs);
        break;
    }
    emit runEnded();
}

// Publishes a finished run: the clipboard first where that is the target, then the report, last_
// and the recent list. It moves parts out of the result, so the caller must not use them
// afterwards.
void MainWindow::showCompleted(ConversionResult& result, qint64 elapsedMs)
{
    // release() gives up ownership because the clipboard takes over the object passed to
    // setMimeData and deletes it itself.
    if (request_.target == TextPlace::Clipboard && result.clipboard)
        QGuiApplication::clipboard()->setMimeData(result.clipboard.release());
    QString report = RunReportText(elapsedMs, result.sourceBytes, result.pageBytes);
    if (request_.target != TextPlace::Clipboard)
        report += tr(", written to %1").arg(request_.outputPath);
    if (request_.target == TextPlace::Folder) {
        // View result opens the site's root index.
        last_ = LastResult{TextPlace::File, QDir(request_.outputPath).filePath(QStringLiteral("index.html")), {}, false};
        if (!result.failures.isEmpty()) {
            // The count in the status covers all failures, while the box lists no more than 20:
            // with 35 failures the status says 35 and the box names the first 20.
            report += result.failures.size() == 1
                          ? tr("; 1 source made no page")
                          : tr("; %1 sources made no page").arg(result.failures.size());
            dialogs_->error(this, tr("These sources made no page:") + QStringLiteral("\n") +
                                      result.failures.mid(0, 20).join(QLatin1Char('\n')));
        }
    } else {
        // The page is kept for a file target as well, since a fragment is shown from this copy and
        // not from the file written.
        last_ = LastResult{request_.target, request_.outputPath, std::move(result.page), request_.options.Fragment};
    }
    actions_->setResultAvailable(true);
    status_->setStatus(report);
    if (request_.source == TextPlace::File)
        settings_->addRecent(QFileInfo(request_.sourcePath).absoluteFilePath());
    QApplication::beep();
}

// Gives the path of a page a browser can open, or throws. A full page written to a file is opened
// where it is; a clipboard result or a fragment is first written to the private folder under one
// fixed name. last_ must be set.
QString MainWindow::resultPage()
{
    // The last completed run's own result: the file it wrote, or for a
    // clipboard target the copy kept of it, whatever the clipboard holds now.
    // A fragment is shown from that copy, inside a page.
    QString page = last_->output;
    if (last_->target == TextPlace::Clipboard || last_->fragment) {
        if (!privateFolder_->isValid())
            Refuse(tr("No private folder could be made for the result page."));
        if (last_->fragment) {
            const std::string shown = ViewedPage(last_->page);
            return WritePrivateFile(*privateFolder_, ResultFileBaseName,
                                    QByteArrayView(shown.data(), qsizetype(shown.size())));
        }
        return WritePrivateFile(*privateFolder_, ResultFileBaseName, last_->page);
    }
    // The file may have been deleted or renamed since the run, and no copy of it is used here, so
    // the user is asked to convert again.
    if (!QFileInfo(page).isFile())
        Refuse(tr("The result \"%1\" is not there any more; convert again to make it.").arg(page));
    return QFileInfo(page).absoluteFilePath();
}

// Errors appear in a box alone and leave the status line as it is, so the report of the last run
// stays readable.
void MainWindow::viewResult()
{
    if (!last_)
        return;
    QString page;
    try {
        page = resultPage();
    } catch (const std::exception& e) {
        dialogs_->error(this, ErrorText(e));
        return;
    }
    if (!dialogs_->openUrl(QUrl::fromLocalFile(page)))
        dialogs_->error(this, tr("No web browser could be started to show \"%1\".").arg(page));
}

// Starts a print or PDF export and returns; printFinished reports the end. The busy() test also
// protects printDevice_ and printedTo_, which belong to the job under way until then.
void MainWindow::printResult(bool toPdf)
{
    if (!last_ || printer_->busy())
        return;
    try {
        const QString page = resultPage();
        if (toPdf) {
            // completeBaseName drops the last suffix only: a result unit.pas.html suggests
            // unit.pas.pdf in its own folder. A clipboard result has no file name, so it suggests
            // TessivoResult.pdf in the documents folder.
            const QString suggested =
                QFileInfo(last_->target == TextPlace::File ? last_->output : QDir(DocumentsFolder()).filePath(
                                                                                QStringLiteral("TessivoResult")))
                    .completeBaseName();
            const QString folder = last_->target == TextPlace::File ? QFileInfo(last_->output).absolutePath()
                                                                    : DocumentsFolder();
            const QString pdf = dialogs_->choosePdfFile(this, QDir(folder).filePath(suggested + QStringLiteral(".pdf")));
            if (pdf.isEmpty())
                return;
            // Also tells printFinished which kind of job ran: a path means a PDF, an empty string
            // means paper, which is why the printing branch clears it.
            printedTo_ = pdf;
            status_->setStatus(tr("Making the PDF..."));
            printer_->exportPdf(page, pdf);
            return;
        }
        // Held in a member because the printer object works on it through a plain pointer and may
        // still need it after this method has returned.
        printDevice_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (!dialogs_->choosePrinter(this, *printDevice_))
            return;
        printedTo_.clear();
        status_->setStatus(tr("Printing..."));
        printer_->print(page, printDevice_.get());
    } catch (const std::exception& e) {
        showFailure(ErrorText(e));
    }
}

// Reports the end of a print or export by the path in printedTo_, and sends printEnded after
// success and failure alike.
void MainWindow::printFinished(bool ok, const QString& message)
{
    if (!ok)
        showFailure(message);
    else if (printedTo_.isEmpty())
        status_->setStatus(tr("The result was printed."));
    else
        status_->setStatus(tr("The result was saved as a PDF to %1").arg(printedTo_));
    emit printEnded();
}

void MainWindow::about()
{
    // arg() applies to the last literal only, since a member call binds tighter than +. A percent
    // sign in a translated part is therefore left alone.
    const QString text = tr("TessivoHTML - PAS source code to HTML File") + QStringLiteral("\n\n") +
                         tr("Copyright (c) 2026 Mirtavel") +
                         QStringLiteral("\n%1\n%2").arg(QLatin1String(MakerEmail), QLatin1String(HomepageAddress));
    dialogs_->info(this, tr("About TessivoHTML"), text);
}

void MainWindow::homepage()
{
    dialogs_->openUrl(QUrl(QLatin1String(HomepageAddress)));
}
