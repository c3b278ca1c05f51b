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

#include <QByteArray>
#include <QMainWindow>
#include <QPoint>
#include <QString>
#include <QStringList>

#include "conversionrunner.h"
#include "dialogs.h"
#include "fileio/fileio.h"
#include "windowactions.h"

class ColorsPage;
class FilesPage;
class FormStorage;
class PropertiesPage;
class QPrinter;
class QTabWidget;
class ResultPrinter;
class QTemporaryDir;
class SchemeCommands;
class SchemeModel;
class SettingsKeeper;
class StatusFields;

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
    // Where the first show puts the window's inside (below its title bar):
    // offset from another instance's.
    void setPlacement(QPoint topLeft) { placement_ = topLeft; }

    // Saves every setting with the placement now, as at logout or on SIGTERM;
    // the store's error (said on standard error too), empty for none.
    QString saveSettings();

    // Replaces the message boxes and the desktop opener (tests answer through it).
    void setDialogs(std::unique_ptr<Dialogs> dialogs);
    // The program that builds sites (SiteBuilderProgram() unless set).
    void setSiteBuilder(const QString& program) { siteBuilder_ = program; }

signals:
    // A run has ended and its end is shown (a question it asked included).
    void runEnded();
    // A print or a PDF of the result has ended and its end is shown.
    void printEnded();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct LastResult {
        TextPlace target = TextPlace::File;
        QString output;
        QByteArray page;  // for a clipboard target or a fragment
        bool fragment = false;
    };

    void connectParts();
    void runCommand(TextPlace source, TextPlace target, const QString& mode);
    // Fills in what the page is made of: its title and texts, the scheme,
    // the output options and the style sheet it links. Throws TessivoError
    // for a style sheet that would replace the source or the page.
    void describePage(ConversionRequest& request);
    void makeSite();
    SiteJob siteJob(const QString& sources, const QString& site);
    bool mayWrite(const QString& output);
    void startRun(ConversionRequest request);
    void runFinished(std::shared_ptr<ConversionResult> result, qint64 elapsedMs);
    void showCompleted(ConversionResult& result, qint64 elapsedMs);
    void showFailure(const QString& message);
    // The page View result shows, a private copy made where needed. Throws
    // with what the user should hear.
    QString resultPage();
    void viewResult();
    void printResult(bool toPdf);
    void printFinished(bool ok, const QString& message);
    void browseSource();
    void openRecent(const QString& path);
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
    SchemeModel* scheme_ = nullptr;
    ColorsPage* colors_ = nullptr;
    WindowActions* actions_ = nullptr;
    StatusFields* status_ = nullptr;
    ConversionRunner* runner_ = nullptr;
    ResultPrinter* printer_ = nullptr;
    std::unique_ptr<QPrinter> printDevice_;
    QString printedTo_;  // the PDF being made, empty for a print
    FormStorage* storage_ = nullptr;
    SettingsKeeper* settings_ = nullptr;
    SchemeCommands* schemes_ = nullptr;
    // What the run under way was asked for, for asking again after a question.
    ConversionRequest request_;
    std::optional<LastResult> last_;
    QStringList pendingFiles_;
    std::optional<QPoint> placement_;
    QString siteBuilder_;
    // The folders of the last site asked for, offered again.
    QString siteSources_;
    QString siteFolder_;
    bool firstShown_ = false;
};
