#include "conversionrunner.h"

#include <cstring>
#include <new>

#include <QCoreApplication>
#include <QMimeData>

#include "errortext.h"
#include "fileio/fileio.h"
#include "files.h"
#include "richclip.h"
#include "siterun.h"

// The run itself, on the runner's thread.
class ConversionWorker : public QObject {
    Q_OBJECT

public:
    explicit ConversionWorker(const std::atomic<bool>& stopRequested) : stopRequested_(stopRequested) {}

    void run(std::shared_ptr<const ConversionRequest> request, quint64 run);

signals:
    void progressed(int percent);
    void done(std::shared_ptr<ConversionResult> result);

private:
    void convert(const ConversionRequest& request, ConversionResult& result);
    void buildSite(const ConversionRequest& request, ConversionResult& result);
    // With the converter set up for the request: its page into the file, or
    // onto the clipboard (made here, handed over by the window).
    void convertToFile(const ConversionRequest& request, ConversionResult& result);
    void convertToClipboard(const ConversionRequest& request, ConversionResult& result);
    bool stopping() const { return stopRequested_.load(std::memory_order_relaxed); }

    const std::atomic<bool>& stopRequested_;
    // Kept from run to run: it keeps what it built from an unchanged scheme.
    TTessivoHTML converter_;
};

namespace {

std::string LocalName(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Takes the page piece by piece into the saver while it is made, so a big
// page never sits whole in memory, and asks the converter to stop as soon as
// the runner is told to. The converter's own flag is touched on this thread
// only.
class SaverSink : public TOutputSink {
public:
    SaverSink(fileio::FileSaver& saver, TTessivoHTML& converter, const std::atomic<bool>& stop, QByteArray* copy)
        : saver_(saver), converter_(converter), stop_(stop), copy_(copy)
    {
    }
    void Write(std::string_view bytes) override
    {
        if (stop_.load(std::memory_order_relaxed)) {
            converter_.Stop();
            return;
        }
        saver_.Write(bytes);
        if (copy_)
            copy_->append(bytes.data(), qsizetype(bytes.size()));
        written_ += qint64(bytes.size());
    }
    qint64 written() const { return written_; }

private:
    fileio::FileSaver& saver_;
    TTessivoHTML& converter_;
    const std::atomic<bool>& stop_;
    QByteArray* copy_;
    qint64 written_ = 0;
};

// Takes the page into one buffer while it is made: the converter keeps no
// copy of its own.
class BufferSink : public TOutputSink {
public:
    BufferSink(QByteArray& page, TTessivoHTML& converter, const std::atomic<bool>& stop)
        : page_(page), converter_(converter), stop_(stop)
    {
    }
    void Write(std::string_view bytes) override
    {
        if (stop_.load(std::memory_order_relaxed)) {
            converter_.Stop();
            return;
        }
        page_.append(bytes.data(), qsizetype(bytes.size()));
    }

private:
    QByteArray& page_;
    TTessivoHTML& converter_;
    const std::atomic<bool>& stop_;
};

}  // namespace

void ConversionWorker::run(std::shared_ptr<const ConversionRequest> request, quint64 run)
{
    auto result = std::make_shared<ConversionResult>();
    result->run = run;
    try {
        convert(*request, *result);
    } catch (const std::bad_alloc&) {
        result->ending = ConversionResult::Ending::Failed;
        result->message = tr("Not enough memory for the conversion; the source is too large.");
    } catch (const std::exception& e) {
        result->ending = ConversionResult::Ending::Failed;
        result->message = ErrorText(e);
    }
    if (result->ending != ConversionResult::Ending::Completed)
        result->clipboard.reset();
    // The converter keeps its plan for the next run, not the source.
    converter_.SetPlain({});
    emit done(result);
}

void ConversionWorker::buildSite(const ConversionRequest& request, ConversionResult& result)
{
    using Ending = ConversionResult::Ending;
    const SiteBuildResult site =
        BuildSite(request.siteBuilder, request.site, stopRequested_, [this](int percent) { emit progressed(percent); });
    switch (site.ending) {
    case SiteBuildResult::Ending::Completed:
        result.ending = Ending::Completed;
        break;
    case SiteBuildResult::Ending::Stopped:
        result.ending = Ending::Stopped;
        break;
    case SiteBuildResult::Ending::Failed:
        result.ending = Ending::Failed;
        break;
    }
    result.message = site.message;
    result.failures = site.failures;
    result.sourceBytes = qint64(site.sourceBytes);
    result.pageBytes = qint64(site.pageBytes);
}

void ConversionWorker::convert(const ConversionRequest& request, ConversionResult& result)
{
    using Ending = ConversionResult::Ending;
    result.ending = Ending::Stopped;
    if (request.source == TextPlace::Folder) {
        buildSite(request, result);
        return;
    }

    std::shared_ptr<std::string> source = request.loaded;
    if (!source) {
        if (request.source == TextPlace::File) {
            source = std::make_shared<std::string>(fileio::ReadFile(LocalName(request.sourcePath)));
        } else {
            const QByteArray utf8 = request.clipboardText.toUtf8();
            source = std::make_shared<std::string>(utf8.constData(), std::size_t(utf8.size()));
        }
    }
    result.sourceBytes =
        request.source == TextPlace::File ? FileSizeByName(request.sourcePath) : qint64(source->size());
    if (stopping())
        return;
    if (!request.acceptNul && std::memchr(source->data(), 0, source->size())) {
        result.ending = Ending::HoldsNul;
        result.loaded = std::move(source);
        return;
    }

    converter_.SetElements(request.scheme);
    converter_.SetOutputOptions(request.options);
    converter_.SetTitle(request.title);
    converter_.SetAddBodyStart(request.bodyStart);
    converter_.SetAddBodyEnd(request.bodyEnd);
    converter_.SetOnProgress([this](TTessivoHTML& converter, int percent) {
        if (stopping())
            converter.Stop();
        emit progressed(percent);
    });
    // The converter takes its own copy; ours goes at once.
    converter_.SetPlain(std::move(*source));
    source.reset();

    if (request.target == TextPlace::File)
        convertToFile(request, result);
    else
        convertToClipboard(request, result);
}

void ConversionWorker::convertToFile(const ConversionRequest& request, ConversionResult& result)
{
    // Made before the conversion, so that a target that cannot be written
    // fails at once; dropped without Commit, it leaves the old file.
    fileio::FileSaver saver(LocalName(request.outputPath));
    SaverSink sink(saver, converter_, stopRequested_, request.options.Fragment ? &result.page : nullptr);
    const bool completed = converter_.Convert(sink);
    if (!completed || stopping()) {
        result.page.clear();
        return;
    }
    // The page's style sheet, once the page is complete: a stopped run
    // changes neither, and one that cannot be written keeps the old page.
    if (!request.styleSheet.isEmpty())
        fileio::SaveFile(LocalName(request.styleSheet), request.styleSheetText);
    // Past this point the new page is in place: a stop comes too late.
    saver.Commit();
    result.pageBytes = sink.written();
    result.ending = ConversionResult::Ending::Completed;
}

void ConversionWorker::convertToClipboard(const ConversionRequest& request, ConversionResult& result)
{
    BufferSink sink(result.page, converter_, stopRequested_);
    const bool completed = converter_.Convert(sink);
    if (!completed || stopping()) {
        result.page.clear();
        return;
    }
    result.pageBytes = result.page.size();
    // The listing is made before the clipboard is touched, so a failure
    // leaves it as it was.
    const std::string listing = InlineListing(request.scheme, converter_.Plain(), request.options.Reading);
    std::unique_ptr<QMimeData> data = ClipboardResult(result.page, listing);
    data->moveToThread(QCoreApplication::instance()->thread());
    result.clipboard = std::move(data);
    if (stopping()) {
        result.clipboard.reset();
        result.page.clear();
        return;
    }
    result.ending = ConversionResult::Ending::Completed;
}

ConversionRunner::ConversionRunner(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<std::shared_ptr<const ConversionRequest>>();
    qRegisterMetaType<std::shared_ptr<ConversionResult>>();
    worker_ = new ConversionWorker(stopRequested_);
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(worker_, &ConversionWorker::progressed, this, &ConversionRunner::progressed, Qt::QueuedConnection);
    connect(worker_, &ConversionWorker::done, this, &ConversionRunner::onWorkerDone, Qt::QueuedConnection);
    thread_.setObjectName(QStringLiteral("conversion"));
    thread_.start();
}

ConversionRunner::~ConversionRunner()
{
    stopAndWait();
    thread_.quit();
    thread_.wait();
}

bool ConversionRunner::start(ConversionRequest request)
{
    if (running_)
        return false;
    running_ = true;
    const quint64 run = ++runs_;
    stopRequested_.store(false);
    clock_.start();
    // Before the worker can take the run: a stop asked for meanwhile stops it
    // before it reads anything, however busy the machine is.
    emit started();
    auto shared = std::make_shared<const ConversionRequest>(std::move(request));
    QMetaObject::invokeMethod(worker_, [worker = worker_, shared, run] { worker->run(shared, run); }, Qt::QueuedConnection);
    return true;
}

void ConversionRunner::stop()
{
    stopRequested_.store(true);
}

void ConversionRunner::stopAndWait()
{
    if (!running_)
        return;
    stop();
    // The thread takes its calls in order: this empty one runs, and the wait
    // ends, once the run before it has returned. The run never waits for the
    // interface thread, so the two cannot wait for each other.
    QMetaObject::invokeMethod(worker_, [] {}, Qt::BlockingQueuedConnection);
    running_ = false;
}

void ConversionRunner::onWorkerDone(std::shared_ptr<ConversionResult> result)
{
    // The end of a run dropped by stopAndWait arrives after it.
    if (!running_ || result->run != runs_)
        return;
    running_ = false;
    emit finished(std::move(result), clock_.elapsed());
}

#include "conversionrunner.moc"
