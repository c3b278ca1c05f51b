// Runs one conversion at a time on a thread of its own, with a converter of
// its own: the window hands over a request holding everything the run needs
// (paths, texts, the scheme and the output options as they were when it
// started) and hears of its progress and its end through queued signals. The
// interface thread never waits for a run, except for its end when the window
// goes.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include <QByteArray>
#include <QElapsedTimer>
#include <QMetaType>
#include <QMimeData>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include "sitejob.h"
#include "converter/tessivohtml.h"

// Where a run's text comes from or goes to.
enum class TextPlace : std::uint8_t {
    Clipboard,
    File,
    Folder,  // a tree of sources (source), a site (target)
};

struct ConversionRequest {
    TextPlace source = TextPlace::File;
    TextPlace target = TextPlace::File;
    QString sourcePath;     // for a file source
    QString outputPath;     // for a file target: absolute
    QString clipboardText;  // for a clipboard source, taken on the interface thread
    // A source already read by an earlier attempt (one that asked about NUL
    // bytes); used instead of reading it again.
    std::shared_ptr<std::string> loaded;
    bool acceptNul = false;  // convert a source holding NUL bytes without asking
    std::string title;
    std::string bodyStart;
    std::string bodyEnd;
    TElementTable scheme{};
    TOutputOptions options;
    // For a file target in css: the style sheet the page links, written
    // when the page is, and its rules.
    QString styleSheet;
    std::string styleSheetText;
    // For a folder source: the site to build, and the program that builds it.
    SiteJob site;
    QString siteBuilder;
};

struct ConversionResult {
    enum class Ending {
        Completed,
        Stopped,
        Failed,
        HoldsNul,  // the source holds NUL bytes and the run asks first; `loaded` has it
    };
    Ending ending = Ending::Failed;
    QString message;  // why it failed
    qint64 sourceBytes = 0;
    qint64 pageBytes = 0;
    // The page, kept when a later View result needs it: a clipboard target, or
    // a fragment (shown inside a page of its own). Empty otherwise. For a
    // clipboard target the clipboard's text shares its bytes.
    QByteArray page;
    // For a clipboard target: the page as text and the inline listing as HTML,
    // made on the run's thread for the interface thread, which hands it on.
    std::unique_ptr<QMimeData> clipboard;
    std::shared_ptr<std::string> loaded;
    // For a site: "NAME: REASON" of each source that made no page.
    QStringList failures;
    quint64 run = 0;  // which start() it answers
};

Q_DECLARE_METATYPE(std::shared_ptr<const ConversionRequest>)
Q_DECLARE_METATYPE(std::shared_ptr<ConversionResult>)

class ConversionWorker;

class ConversionRunner : public QObject {
    Q_OBJECT

public:
    explicit ConversionRunner(QObject* parent = nullptr);
    // Stops a run and waits until its thread has ended.
    ~ConversionRunner() override;

    bool running() const { return running_; }
    // Starts the run; false (and nothing started) while one is running.
    bool start(ConversionRequest request);
    // Asks the run to end: the old target is kept as it was, whatever phase
    // it is in. Safe to call at any time.
    void stop();
    // stop(), then waits until the run's thread has finished with it, for the
    // window's end; the run's result is dropped.
    void stopAndWait();

signals:
    // A run begins; emitted before its thread takes it, so a stop() from here
    // ends it before it reads its source.
    void started();
    // 0..100 as the converter reports it.
    void progressed(int percent);
    // The run's end, however it ended; elapsedMs from the start to the end.
    void finished(std::shared_ptr<ConversionResult> result, qint64 elapsedMs);

private:
    void onWorkerDone(std::shared_ptr<ConversionResult> result);

    QThread thread_;
    ConversionWorker* worker_ = nullptr;  // lives on thread_, deleted when it ends
    // Read by the run on its thread while it runs, which no queued call
    // reaches until the run returns.
    std::atomic<bool> stopRequested_{false};
    QElapsedTimer clock_;
    bool running_ = false;
    quint64 runs_ = 0;
};
