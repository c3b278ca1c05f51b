/*
 * Renders a Pascal sample or the start of the source into an HTML file, with the scheme and
 * options of the moment, and shows it in an embedded browser with a find bar. A switch between the
 * two and the browser's start ask the scheduler for a rendering at once, a changed source only
 * marks the preview stale; the scheduler calls back into render(), which fetches its input anew,
 * writes the file and then tells the view. view_ is null until the first show, so code that uses
 * it tests it. Trouble with the source goes to the note, other failures to failed().
 */
#include "previewpane.h"

#include <QButtonGroup>
#include <QFile>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include "errortext.h"
#include "fileio/fileio.h"
#include "files.h"
#include "app/widgets/previewview.h"
#include "settings/sample.h"
#include "statustext.h"

PreviewPane::PreviewPane(Input input, std::function<QString()> sourcePath, const QTemporaryDir* folder,
                         QWidget* parent)
    : QWidget(parent), input_(std::move(input)), sourcePath_(std::move(sourcePath)), folder_(folder)
{
    setMinimumSize(50, 50);
    setAccessibleName(tr("Preview"));
    setAccessibleDescription(tr("The sample or the source, shown with the scheme being edited"));
    // With no usable folder pageFile_ stays empty. render() tests that and throws before it
    // dereferences folder_.
    if (folder_ && folder_->isValid())
        pageFile_ = folder_->filePath(QLatin1String(TempFileBaseName));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(2);
    createControls();
    // The scheduler reports a failure by its message: in the user's language.
    const auto renderWorded = [this] {
        try {
            render();
        } catch (const std::exception& e) {
            throw std::runtime_error(ErrorText(e).toStdString());
        }
    };
    scheduler_ = new PreviewScheduler(renderWorded, [] { return false; }, this);
    connect(scheduler_, &PreviewScheduler::failed, this, &PreviewPane::failed);
}

void PreviewPane::createControls()
{
    sampleButton_ = new QRadioButton(tr("Sam&ple"));
    sampleButton_->setObjectName(QStringLiteral("PreviewSample"));
    sampleButton_->setAccessibleDescription(tr("The preview shows a sample of Pascal"));
    sampleButton_->setChecked(true);
    sourceButton_ = new QRadioButton(tr("Sou&rce"));
    sourceButton_->setObjectName(QStringLiteral("PreviewSource"));
    sourceButton_->setAccessibleDescription(tr("The preview shows the source file named on the Files page"));
    auto* group = new QButtonGroup(this);
    group->addButton(sampleButton_);
    group->addButton(sourceButton_);
    noteLabel_ = new QLabel;
    noteLabel_->setObjectName(QStringLiteral("PreviewNote"));
    // An error text may hold angle brackets; as plain text they are not read as markup.
    noteLabel_->setTextFormat(Qt::PlainText);
    // Replaces the label's own minimum, the width of its text, so a long message does not keep the
    // pane from being made narrow.
    noteLabel_->setMinimumWidth(20);
    noteLabel_->setAccessibleDescription(tr("What the preview shows of the source"));

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 0, 8, 0);
    bar->addWidget(sampleButton_);
    bar->addWidget(sourceButton_);
    bar->addSpacing(12);
    bar->addWidget(noteLabel_, 1);
    layout_->addLayout(bar);

    // One connection serves both buttons: the group is exclusive, so a switch either way toggles
    // Source once.
    connect(sourceButton_, &QRadioButton::toggled, this,
            [this](bool on) { setShows(on ? Shows::Source : Shows::Sample); });
    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &PreviewPane::sourceChanged);
}

void PreviewPane::createFindBar()
{
    // Made without a parent: inserting it into layout_ below gives it to the pane, and its own
    // layout gives it the parts.
    findBar_ = new QWidget;
    findBar_->setObjectName(QStringLiteral("FindBar"));
    findEdit_ = new QLineEdit;
    findEdit_->setObjectName(QStringLiteral("FindText"));
    findEdit_->setAccessibleName(tr("Find"));
    findEdit_->setAccessibleDescription(tr("Text to find in the preview: Enter the next, Shift+Enter the one before"));
    findEdit_->setClearButtonEnabled(true);
    findEdit_->installEventFilter(this);
    // No letter of its own: Ctrl+F reaches it, and the menus take the
    // letters left.
    auto* label = new QLabel(tr("Find:"));
    label->setBuddy(findEdit_);
    const auto button = [this](const char* name, const QString& caption, const QString& description, bool backward) {
        auto* b = new QToolButton;
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setAccessibleName(description);
        b->setToolTip(description);
        b->setAccessibleDescription(description);
        // The connection outlives this function, so backward is captured by value.
        connect(b, &QToolButton::clicked, this, [this, backward] { find(backward); });
        return b;
    };
    findResult_ = new QLabel;
    findResult_->setObjectName(QStringLiteral("FindResult"));
    findResult_->setAccessibleDescription(tr("How many matches the preview holds"));
    auto* layout = new QHBoxLayout(findBar_);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(label);
    layout->addWidget(findEdit_, 1);
    layout->addWidget(button("FindPrevious", QStringLiteral("\u25B2"), tr("The match before"), true));
    layout->addWidget(button("FindNext", QStringLiteral("\u25BC"), tr("The next match"), false));
    layout->addWidget(findResult_);
    // Below the Sample and Source switch, above the page.
    layout_->insertWidget(1, findBar_);
    // Each edit searches forward at once; emptying the field comes through here too and clears the
    // result.
    connect(findEdit_, &QLineEdit::textChanged, this, [this] { find(false); });
}

void PreviewPane::showFind()
{
    // Made when first asked for: its arrows' glyphs take a search through the
    // fonts, a few milliseconds of every start otherwise.
    if (!findBar_)
        createFindBar();
    findBar_->show();
    findEdit_->setFocus(Qt::ShortcutFocusReason);
    // closeFind() leaves the old text in the field. Selected, it can be typed over or searched
    // again with Enter.
    findEdit_->selectAll();
}

bool PreviewPane::findShown() const
{
    return findBar_ && findBar_->isVisible();
}

QString PreviewPane::findResult() const
{
    return findResult_ ? findResult_->text() : QString();
}

void PreviewPane::find(bool backward)
{
    // No browser, no page to search: the pane was not shown yet, or the browser failed to start.
    if (!view_)
        return;
    const QString text = findEdit_->text();
    if (text.isEmpty()) {
        findResult_->clear();
        view_->findText({}, false);
        return;
    }
    // The answer comes through the callback: active 2 and count 5 read "2 of 5", a count of 0
    // reads "Not found".
    view_->findText(text, backward, [this](int active, int count) {
        findResult_->setText(count == 0 ? tr("Not found") : tr("%1 of %2").arg(active).arg(count));
    });
}

// Called only from the event filter of findEdit_, so the bar and its result label exist by then;
// view_ may still be null.
void PreviewPane::closeFind()
{
    findBar_->hide();
    if (view_)
        view_->findText({}, false);
    findResult_->clear();
}

bool PreviewPane::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != findEdit_)
        return QWidget::eventFilter(watched, event);
    // Esc closes the find bar here, not Stop (which has Esc everywhere else).
    auto* key = static_cast<QKeyEvent*>(event);
    // Qt sends ShortcutOverride before it tries the shortcuts. Accepting it makes Esc arrive as an
    // ordinary KeyPress, which closes the bar below. Both kinds are QKeyEvents, and the cast
    // pointer is read only after the type is tested.
    if (event->type() == QEvent::ShortcutOverride && key->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    if (key->key() == Qt::Key_Escape) {
        closeFind();
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        find(key->modifiers() & Qt::ShiftModifier);
        return true;
    }
    return false;
}

void PreviewPane::setShows(Shows shows)
{
    if (shows == shows_)
        return;
    // Set before the button is checked: that toggles Source, which calls setShows() again with the
    // same value, and the nested call must end at the test above.
    shows_ = shows;
    (shows == Shows::Source ? sourceButton_ : sampleButton_)->setChecked(true);
    if (shows == Shows::Sample) {
        // The sample depends on no file and has no note. For the source, renderSource() sets both.
        watch({});
        noteLabel_->clear();
    }
    try {
        scheduler_->renderNow();
    } catch (const std::exception& e) {
        emit failed(ErrorText(e));
    }
}

QString PreviewPane::note() const
{
    return noteLabel_->text();
}

void PreviewPane::sourceChanged()
{
    // Nothing is lost while the sample is shown: switching to Source renders at once and asks for
    // the path anew.
    if (shows_ == Shows::Source)
        scheduler_->markStale();
}

void PreviewPane::watch(const QString& path)
{
    // An editor that saves by replacing the file ends the watch: it is made
    // again on every rendering.
    if (!watcher_->files().isEmpty())
        watcher_->removePaths(watcher_->files());
    // A file that does not exist cannot be watched; the next rendering of the source tries again.
    if (!path.isEmpty() && QFile::exists(path))
        watcher_->addPath(path);
}

std::string PreviewPane::renderSource(const TOutputOptions& options)
{
    const QString path = sourcePath_ ? sourcePath_() : QString();
    // Watched before it is read, so a change during the reading still marks the preview stale.
    watch(path);
    if (path.isEmpty()) {
        noteLabel_->setText(tr("No source file is named on the Files page."));
        return {};
    }
    try {
        const fileio::FileStart start = fileio::ReadFileStart(QFile::encodeName(path).toStdString(), PreviewSourceLimit);
        const std::string_view part = PreviewPart(start.bytes, start.whole);
        // Comes before the note is set: if it throws, the handler below writes the reason there
        // instead.
        std::string page = RenderPreview(converter_, options, part);
        noteLabel_->setText(start.whole ? QString()
                                        : tr("The first %1 of %2 are shown.")
                                              .arg(ByteSizeText(qint64(part.size())), ByteSizeText(qint64(start.size))));
        return page;
    } catch (const std::exception& e) {
        noteLabel_->setText(ErrorText(e));
        return {};
    }
}

void PreviewPane::render()
{
    if (pageFile_.isEmpty())
        throw std::runtime_error(tr("No private folder for the preview file could be made; the preview is off.")
                                     .toStdString());
    auto [table, options] = input_();
    converter_.SetElements(table);
    const std::string page = shows_ == Shows::Source ? renderSource(options) : RenderPreview(converter_, options);
    // Empty when the source could not be shown. The file and the view then keep the earlier page,
    // and rendered() is not emitted.
    if (page.empty())
        return;
    WritePrivateFile(*folder_, TempFileBaseName, QByteArrayView(page.data(), qsizetype(page.size())));
    if (view_)
        view_->showFile(pageFile_);
    emit rendered();
}

void PreviewPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs at each show. The second test keeps a browser that failed to start from being tried,
    // and reported, every time.
    if (!view_ && !browserTried_)
        startBrowser();
}

void PreviewPane::startBrowser()
{
    // A window of its own (previewview.h): the top-level window stays as it
    // is, and the browser's libraries load only now.
    browserTried_ = true;
    try {
        view_ = new PreviewView(this);
    } catch (const std::exception& e) {
        emit failed(ErrorText(e));
        return;
    }
    QWidget* shown = view_->widget();
    shown->setObjectName(QStringLiteral("SyntaxTest"));
    shown->setAccessibleName(accessibleName());
    shown->setAccessibleDescription(accessibleDescription());
    layout_->addWidget(shown, 1);
    try {
        // Earlier renderings had no view to go to; this one gives the new browser its page.
        scheduler_->renderNow();
    } catch (const std::exception& e) {
        emit failed(ErrorText(e));
    }
}
