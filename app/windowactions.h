// The window's commands: the toolbar, the menu bar and their keys. Each
// command is one QAction, found by the object name it has always had.
#pragma once

#include <QKeySequence>
#include <QObject>
#include <QStringList>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

class WindowActions : public QObject {
    Q_OBJECT

public:
    enum Command {
        FileToFile,
        ClipToFile,
        ClipToClip,
        Stop,
        ViewResult,
        Homepage,
        About,
        OpenSource,
        ChooseOutput,
        Quit,
        ShowFiles,
        ShowProperties,
        ShowColors,
        ClearRecent,
        MakeSite,
        Print,
        ExportPdf,
        Find,
        CommandCount,
    };

    // undo and redo are the scheme editor's, for the Edit menu.
    WindowActions(QMainWindow* window, QAction* undo, QAction* redo);

    QAction* action(Command command) const { return actions_[command]; }

    // A run is under way: the commands that start one off, Stop on.
    void setRunning(bool running);
    // Whether a completed result exists for View result, Print and Export as PDF.
    void setResultAvailable(bool available);
    // The Recent sources menu: newest first; a missing file is greyed.
    void showRecentFiles(const QStringList& files);
    QMenu* recentMenu() const { return recentMenu_; }
    // The toolbar's width with every caption whole.
    int toolBarWidth() const;

signals:
    void recentChosen(const QString& path);

private:
    QAction* make(Command command, const char* name, const QString& text, const QKeySequence& key = {});
    void createToolBar(QMainWindow* window);
    void createMenus(QMainWindow* window, QAction* undo, QAction* redo);
    // Greys the entries whose files are gone, as the menu opens.
    void greyMissingRecentFiles();

    QAction* actions_[CommandCount] = {};
    QToolBar* toolBar_ = nullptr;
    QMenu* recentMenu_ = nullptr;
};
