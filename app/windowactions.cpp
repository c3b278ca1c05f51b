/*
 * Builds one QAction per command and hands the same objects to the toolbar and the menus, so
 * enabling or disabling a command acts on both at once. The constructor fills the action table
 * first, then gives the toolbar's commands their captions and hints, and after that lays out the
 * bar and the menus from that table. Later calls switch actions with the run and result states and
 * rebuild the recent sources menu, whose entries report a choice through recentChosen.
 */
#include "windowactions.h"

#include <QAction>
#include <QFileInfo>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

WindowActions::WindowActions(QMainWindow* window, QAction* undo, QAction* redo) : QObject(window)
{
    // The run keys Pascal programmers know.
    make(FileToFile, "FileToFile", tr("&File to file"), Qt::Key_F9);
    make(ClipToFile, "ClipToFile", tr("&Clip to file"), Qt::SHIFT | Qt::Key_F9);
    make(ClipToClip, "CliptoClip", tr("Clip &to clip"), Qt::CTRL | Qt::Key_F9);
    make(Stop, "StopBtn", tr("&Stop"), Qt::Key_Escape);
    make(ViewResult, "ViewBtn", tr("&View result"), Qt::Key_F5);
    make(Homepage, "MyHomeBtn", tr("&Homepage"));
    make(About, "WhatBtn", tr("&About"), Qt::Key_F1);
    // The standard keys (Open, Print, Find) follow the platform's own bindings; the others are
    // fixed.
    make(OpenSource, "OpenSourceAction", tr("&Open source..."), QKeySequence::Open);
    make(ChooseOutput, "ChooseOutputAction", tr("Choose o&utput..."), Qt::CTRL | Qt::SHIFT | Qt::Key_O);
    make(Quit, "QuitAction", tr("&Quit"), Qt::CTRL | Qt::Key_Q);
    make(ShowFiles, "ShowFilesAction", tr("&Files"), Qt::CTRL | Qt::Key_1);
    make(ShowProperties, "ShowPropertiesAction", tr("&HTML Properties"), Qt::CTRL | Qt::Key_2);
    make(ShowColors, "ShowColorsAction", tr("&Colors"), Qt::CTRL | Qt::Key_3);
    make(ClearRecent, "ClearRecentAction", tr("&Clear"));
    make(MakeSite, "MakeSiteAction", tr("Make a site from a folder..."));
    make(Print, "PrintAction", tr("&Print..."), QKeySequence::Print);
    make(ExportPdf, "ExportPdfAction", tr("Export as P&DF..."));
    make(Find, "FindAction", tr("&Find in the preview..."), QKeySequence::Find);

    // The toolbar keeps its captions and hints; the menus name the commands.
    const struct {
        Command command;
        QString caption;
        QString hint;
        const char* picture;
    } buttons[] = {
        {FileToFile, tr("File to file"), tr("From File to File"), "filetofile"},
        {ClipToFile, tr("Clip to file"), tr("From Clipboard to File"), "clipboard"},
        {ClipToClip, tr("Clip to clip"), tr("From clipboard to Clipboard"), "clipboard"},
        {Stop, tr("Ooops !"), tr("Stop the conversion"), "stop"},
        {ViewResult, tr("View result"), tr("View conversion result in browser"), "browser"},
        {Homepage, tr("Homepage"), tr("See my homepage ?"), "homepage"},
        {About, tr("What"), tr("Hmmmm..."), "about"},
    };
    for (const auto& button : buttons) {
        QAction* a = actions_[button.command];
        a->setIconText(button.caption);
        a->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(button.picture))));
        // File to file gives "From File to File (F9)"; Homepage has no key, so its tooltip is the
        // bare hint.
        a->setToolTip(a->shortcut().isEmpty()
                          ? button.hint
                          : QStringLiteral("%1 (%2)").arg(button.hint, a->shortcut().toString(QKeySequence::NativeText)));
        a->setStatusTip(button.hint);
    }
    // Must follow the loop above, because the toolbar copies each status tip into its button's
    // accessible description.
    createToolBar(window);
    createMenus(window, undo, redo);
    // Starting state: nothing runs and there is no result, so Stop, View result, Print and Export
    // are off.
    setRunning(false);
    setResultAvailable(false);
}

// Creates the action, owned by this object, and files it under its command's number in actions_.
// Without a key the shortcut stays empty, which the tooltip code tests for.
QAction* WindowActions::make(Command command, const char* name, const QString& text, const QKeySequence& key)
{
    auto* a = new QAction(text, this);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(key);
    actions_[command] = a;
    return a;
}

void WindowActions::createToolBar(QMainWindow* window)
{
    toolBar_ = new QToolBar(tr("Commands"), window);
    toolBar_->setObjectName(QStringLiteral("ToolBar1"));
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    // Keeps a right click on the bar from reaching the window, whose own menu offers to hide
    // toolbars; the hidden toggle action keeps this bar out of that menu too.
    toolBar_->setContextMenuPolicy(Qt::PreventContextMenu);
    toolBar_->toggleViewAction()->setVisible(false);
    toolBar_->setIconSize(QSize(32, 32));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    window->addToolBar(Qt::TopToolBarArea, toolBar_);
    const auto add = [this](Command command) {
        QAction* a = actions_[command];
        toolBar_->addAction(a);
        QWidget* button = toolBar_->widgetForAction(a);
        button->setMinimumSize(65, 52);
        // Reachable with Tab too, after the page's controls.
        button->setFocusPolicy(Qt::TabFocus);
        button->setAccessibleDescription(a->statusTip());
    };
    add(FileToFile);
    toolBar_->addSeparator();
    add(ClipToFile);
    add(ClipToClip);
    toolBar_->addSeparator();
    add(Stop);
    toolBar_->addSeparator();
    add(ViewResult);
    toolBar_->addSeparator();
    add(Homepage);
    add(About);
}

void WindowActions::createMenus(QMainWindow* window, QAction* undo, QAction* redo)
{
    QMenuBar* bar = window->menuBar();
    bar->setObjectName(QStringLiteral("MenuBar"));
    // Letters no page's labels use, so Alt and the letter always opens the
    // menu (Edit's every letter is a label's on some page: it has none).
    QMenu* file = bar->addMenu(tr("&File"));
    file->addAction(actions_[OpenSource]);
    recentMenu_ = file->addMenu(tr("&Recent sources"));
    recentMenu_->setObjectName(QStringLiteral("RecentMenu"));
    recentMenu_->setToolTipsVisible(true);
    // Files can come or go between two rebuilds of the list, so their presence is looked up again
    // at each opening.
    connect(recentMenu_, &QMenu::aboutToShow, this, &WindowActions::greyMissingRecentFiles);
    file->addAction(actions_[ChooseOutput]);
    file->addSeparator();
    file->addAction(actions_[MakeSite]);
    file->addSeparator();
    file->addAction(actions_[Print]);
    file->addAction(actions_[ExportPdf]);
    file->addSeparator();
    file->addAction(actions_[Quit]);

    QMenu* edit = bar->addMenu(tr("Edit"));
    edit->addAction(undo);
    edit->addAction(redo);
    edit->addSeparator();
    edit->addAction(actions_[Find]);

    QMenu* convert = bar->addMenu(tr("Co&nvert"));
    convert->addAction(actions_[FileToFile]);
    convert->addAction(actions_[ClipToFile]);
    convert->addAction(actions_[ClipToClip]);
    convert->addSeparator();
    convert->addAction(actions_[Stop]);

    QMenu* view = bar->addMenu(tr("&View"));
    view->addAction(actions_[ViewResult]);
    view->addSeparator();
    view->addAction(actions_[ShowFiles]);
    view->addAction(actions_[ShowProperties]);
    view->addAction(actions_[ShowColors]);

    QMenu* help = bar->addMenu(tr("&Help"));
    help->addAction(actions_[About]);
    help->addAction(actions_[Homepage]);

    showRecentFiles({});
}

// Disabling an action also disables its shortcut, so F9 starts nothing during a run and Escape
// triggers Stop only during one.
void WindowActions::setRunning(bool running)
{
    actions_[FileToFile]->setEnabled(!running);
    actions_[ClipToFile]->setEnabled(!running);
    actions_[ClipToClip]->setEnabled(!running);
    actions_[MakeSite]->setEnabled(!running);
    actions_[Stop]->setEnabled(running);
}

void WindowActions::setResultAvailable(bool available)
{
    actions_[ViewResult]->setEnabled(available);
    actions_[Print]->setEnabled(available);
    actions_[ExportPdf]->setEnabled(available);
}

// Rebuilds the whole menu from the list, in the order given. Clear comes last, after a separator
// if there are files.
void WindowActions::showRecentFiles(const QStringList& files)
{
    // Taken out first: clear() would delete the shared Clear action.
    recentMenu_->removeAction(actions_[ClearRecent]);
    recentMenu_->clear();
    int number = 0;
    for (const QString& path : files) {
        ++number;
        // Long paths are shortened in the middle; the whole path is the tooltip.
        QString shown = recentMenu_->fontMetrics().elidedText(path, Qt::ElideMiddle, 480);
        // Done after shortening, so the width is measured on the text as displayed and no doubled
        // ampersand is cut in two: R&D becomes R&&D, which the menu draws as R&D.
        shown.replace(QLatin1Char('&'), QLatin1String("&&"));
        // The ninth entry begins with &9 and the tenth with 1&0, which reads 10 and answers to the
        // 0 key.
        const QString number_ = number < 10 ? QStringLiteral("&%1").arg(number) : QStringLiteral("1&0");
        QAction* entry = recentMenu_->addAction(number_ + QLatin1Char(' ') + shown);
        // More than a hint: greyMissingRecentFiles takes the path back from here, as the entry's
        // text may be shortened.
        entry->setToolTip(path);
        entry->setEnabled(QFileInfo(path).isFile());
        // Captures a copy of the path, since the list may be gone when the entry is chosen.
        connect(entry, &QAction::triggered, this, [this, path] { emit recentChosen(path); });
    }
    if (!files.isEmpty())
        recentMenu_->addSeparator();
    recentMenu_->addAction(actions_[ClearRecent]);
    actions_[ClearRecent]->setEnabled(!files.isEmpty());
    recentMenu_->setEnabled(true);
}

// Works both ways: an entry whose file has come back is enabled again. Separators and Clear are
// passed over because their tooltips hold no path.
void WindowActions::greyMissingRecentFiles()
{
    for (QAction* entry : recentMenu_->actions())
        if (!entry->isSeparator() && entry != actions_[ClearRecent])
            entry->setEnabled(QFileInfo(entry->toolTip()).isFile());
}

// Uses the size hint, not the present width, so the answer is the same in a window too narrow for
// the bar.
int WindowActions::toolBarWidth() const
{
    const QMargins margins = toolBar_->contentsMargins();
    return toolBar_->sizeHint().width() + margins.left() + margins.right();
}
