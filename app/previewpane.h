// The live preview under the scheme editor: the sample, or the start of the
// chosen source, rendered with the current scheme into the instance folder's
// preview file and shown by the embedded browser. The browser engine starts
// only when the pane is first shown; before that, renderings only write the
// file.
#pragma once

#include <functional>
#include <utility>

#include <QString>
#include <QWidget>

#include "settings/previewscheduler.h"
#include "converter/tessivohtml.h"

class PreviewView;
class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTemporaryDir;
class QVBoxLayout;

class PreviewPane : public QWidget {
    Q_OBJECT

public:
    // What a rendering shows: the scheme and the output options as they are now.
    using Input = std::function<std::pair<TElementTable, TOutputOptions>()>;
    // What is shown: the sample, or the source file named on the Files page.
    enum class Shows { Sample, Source };

    // sourcePath: the source file's name as the Files page has it now.
    PreviewPane(Input input, std::function<QString()> sourcePath, const QTemporaryDir* folder,
                QWidget* parent = nullptr);

    // The preview file ("$tessivotmp.htm" in the instance folder).
    QString pageFile() const { return pageFile_; }
    PreviewScheduler& scheduler() { return *scheduler_; }
    // Whether the browser has been started (the pane was shown).
    bool browserStarted() const { return view_ != nullptr; }
    PreviewView* view() const { return view_; }

    Shows shows() const { return shows_; }
    void setShows(Shows shows);
    // What the preview says about what it shows: empty for all of it, else
    // that it is the start of a large source, or why the source cannot be
    // shown.
    QString note() const;

    // Shows the find bar above the page with the keyboard in it: typing finds
    // in the page, Enter the next match, Shift+Enter the one before, Esc
    // closes it.
    void showFind();
    bool findShown() const;
    // What the find bar says of the last search ("2 of 5", "Not found").
    QString findResult() const;

    // Renders the sample or the source into the file and shows it. Throws
    // what the file layer throws for the preview file; a source that cannot
    // be read or converted is said in the note, and the page stays.
    void render();

public slots:
    // The Files page names another source.
    void sourceChanged();

signals:
    // A rendering wrote the file (and, with the browser started, showed it).
    void rendered();
    // A rendering started by the timer failed.
    void failed(const QString& message);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void createFindBar();
    void find(bool backward);
    void closeFind();
    void startBrowser();
    // The source's page, its note set; empty when it cannot be made.
    std::string renderSource(const TOutputOptions& options);
    void watch(const QString& path);

    Input input_;
    std::function<QString()> sourcePath_;
    const QTemporaryDir* folder_;
    QString pageFile_;
    TTessivoHTML converter_;
    PreviewScheduler* scheduler_;
    QVBoxLayout* layout_;
    QRadioButton* sampleButton_ = nullptr;
    QRadioButton* sourceButton_ = nullptr;
    QLabel* noteLabel_ = nullptr;
    QWidget* findBar_ = nullptr;
    QLineEdit* findEdit_ = nullptr;
    QLabel* findResult_ = nullptr;
    QFileSystemWatcher* watcher_ = nullptr;
    Shows shows_ = Shows::Sample;
    PreviewView* view_ = nullptr;
    bool browserTried_ = false;
};
