// The main window: a toolbar and menus, the three pages and the status bar,
// put together from parts that each own their controls (the pages, the
// actions, the status fields, the conversion runner, the settings keeper).
// The handlers here read what they need from the parts, start a run or show
// its end, and nothing more.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QPoint>
#include <QString>
#include <QStringList>

#include "conversionrunner.h"
#include "dialogs.h"
#include "fileio.h"
#include "windowactions.h"

class ColorsPage;
class FilesPage;
class FormStorage;
class PropertiesPage;
class QTabWidget;
class QTemporaryDir;
class SettingsKeeper;
class StatusFields;

inline constexpr char HomepageAddress[] = "https://www.mirtavel.example/tessivohtml/";
inline constexpr char MakerEmail[] = "tessivohtml@mirtavel.example";

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Files of the command line, of a later start handed over, or of a drop:
    // the first becomes the source with FILE.html as the output, the others
    // go to Recent sources, and the status bar says so. Before the first show
    // they are kept until the stored paths have been restored.
    void openFiles(const QStringList& files);
    // Shows the window over the others (for files handed over).
    void bringToFront();
    // Where the first show puts the window: offset from another instance's.
    void setPlacement(QPoint topLeft) { placement_ = topLeft; }

    // Saves every setting with the placement now, as at logout or on SIGTERM;
    // the store's error (said on standard error too), empty for none.
    QString saveSettings();

    // Replaces the message boxes and the desktop opener (tests answer through it).
    void setDialogs(std::unique_ptr<Dialogs> dialogs);

    QAction* action(WindowActions::Command command) const { return actions_->action(command); }
    WindowActions& actions() const { return *actions_; }
    FilesPage& filesPage() const { return *files_; }
    PropertiesPage& propertiesPage() const { return *properties_; }
    ColorsPage& colorsPage() const { return *colors_; }
    const ConversionRunner& runner() const { return *runner_; }
    // The page shown: 0 Files, 1 HTML Properties, 2 Colors.
    int currentPage() const;

    QString modeText() const;
    QString statusText() const;
    // The preview's file in the instance folder.
    QString previewFile() const;

signals:
    // A run has ended and its end is shown (a question it asked included).
    void runEnded();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct LastResult {
        TextPlace target = TextPlace::File;
        QString output;
        std::string page;  // for a clipboard target or a fragment
        bool fragment = false;
    };

    void connectParts();
    void runCommand(TextPlace source, TextPlace target, const QString& mode);
    bool mayWrite(const QString& output);
    void startRun(ConversionRequest request);
    void runFinished(std::shared_ptr<ConversionResult> result, qint64 elapsedMs);
    void showFailure(const QString& message);
    void viewResult();
    void browseSource();
    void about();
    void homepage();
    void pullBackOntoScreen();
    void pullBackWhenFramed(int triesLeft);

    // This instance's own folder for the preview and View result; removed
    // with the window (and by the file layer's handlers on a signal).
    std::unique_ptr<QTemporaryDir> privateFolder_;
    std::vector<std::unique_ptr<fileio::RemovedOnSignal>> signalCleanup_;
    std::unique_ptr<Dialogs> dialogs_;
    QTabWidget* pages_ = nullptr;
    FilesPage* files_ = nullptr;
    PropertiesPage* properties_ = nullptr;
    ColorsPage* colors_ = nullptr;
    WindowActions* actions_ = nullptr;
    StatusFields* status_ = nullptr;
    ConversionRunner* runner_ = nullptr;
    FormStorage* storage_ = nullptr;
    SettingsKeeper* settings_ = nullptr;
    // What the run under way was asked for, for asking again after a question.
    ConversionRequest request_;
    std::optional<LastResult> last_;
    QStringList pendingFiles_;
    std::optional<QPoint> placement_;
    bool firstShown_ = false;
};
