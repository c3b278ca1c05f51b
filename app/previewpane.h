// The live preview under the scheme editor: the sample rendered with the
// current scheme into the instance folder's preview file and shown by the
// embedded browser. The browser engine starts only when the pane is first
// shown; before that, renderings only write the file.
#pragma once

#include <functional>
#include <utility>

#include <QString>
#include <QWidget>

#include "previewscheduler.h"
#include "tessivohtml.h"

class PreviewView;
class QTemporaryDir;
class QVBoxLayout;

class PreviewPane : public QWidget {
    Q_OBJECT

public:
    // What a rendering shows: the scheme and the output options as they are now.
    using Input = std::function<std::pair<TElementTable, TOutputOptions>()>;

    PreviewPane(Input input, const QTemporaryDir* folder, QWidget* parent = nullptr);

    // The preview file ("$tessivotmp.htm" in the instance folder).
    QString pageFile() const { return pageFile_; }
    PreviewScheduler& scheduler() { return *scheduler_; }
    // Whether the browser has been started (the pane was shown).
    bool browserStarted() const { return view_ != nullptr; }
    PreviewView* view() const { return view_; }

    // Renders the sample into the file and shows it. Throws what the file
    // layer throws.
    void render();

signals:
    // A rendering wrote the file (and, with the browser started, showed it).
    void rendered();
    // A rendering started by the timer failed.
    void failed(const QString& message);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void startBrowser();

    Input input_;
    const QTemporaryDir* folder_;
    QString pageFile_;
    TTessivoHTML converter_;
    PreviewScheduler* scheduler_;
    QVBoxLayout* layout_;
    PreviewView* view_ = nullptr;
    bool browserTried_ = false;
};
