#include "batch.h"

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <istream>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

#include "fileio.h"
#include "progress.h"
#include "schemes.h"
#include "siteindex.h"
#include "sourcefile.h"
#include "sourcetree.h"
#include "tessivohtml.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view StdinName = "standard input";
constexpr std::string_view ClearLine = "\r\033[K";
constexpr auto ProgressInterval = std::chrono::milliseconds(100);

unsigned CoresAvailable()
{
#ifdef __linux__
    // The cores this process may run on, which a container or taskset can limit.
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

bool IsStdStream(std::string_view name)
{
    return name.empty() || name == StdStreamName;
}

std::string ReadAll(std::istream& in, std::uint64_t limit)
{
    std::string text;
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > limit)
            throw TessivoError("Cannot read standard input: it is larger than the size limit of " +
                               fileio::SizeText(limit));
    }
    if (in.bad())
        throw TessivoError("Cannot read standard input");
    return text;
}

// A failure as reported: a source over the size limit says how to raise it.
std::string FailureText(const std::exception& e)
{
    const auto* file = dynamic_cast<const fileio::FileError*>(&e);
    std::string text = e.what();
    if ((file && file->error() == EFBIG) || text.find(": it is larger than the size limit of ") != std::string::npos)
        text += " (--max-size raises it)";
    return text;
}

// A stray line break in a file name or a system message must not split the report.
std::string OneLine(std::string_view text)
{
    std::string line(text);
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    return line;
}

// Everything written to standard error; used by the reporting thread only.
class Reporter {
public:
    explicit Reporter(const BatchStreams& io) : io_(io) {}
    ~Reporter() { ClearProgress(); }

    void Line(std::string_view name, std::string_view reason)
    {
        ClearProgress();
        io_.err << ProgramName << ": " << OneLine(name) << ": " << OneLine(reason) << '\n' << std::flush;
    }

    void Progress(const ProgressFigures& figures)
    {
        io_.err << ClearLine << ProgressText(figures) << std::flush;
        progressShown_ = true;
    }

    void ClearProgress()
    {
        if (progressShown_)
            io_.err << ClearLine << std::flush;
        progressShown_ = false;
    }

private:
    const BatchStreams& io_;
    bool progressShown_ = false;
};

// A link from a page in pageFolder to the file: relative, '/'-separated, with
// the bytes a URL cannot hold as they are percent-encoded.
std::string LinkTo(const fs::path& file, const fs::path& pageFolder)
{
    std::error_code ec;
    const fs::path target = fs::weakly_canonical(fs::absolute(file, ec), ec);
    const fs::path from = fs::weakly_canonical(fs::absolute(pageFolder.empty() ? "." : pageFolder, ec), ec);
    fs::path relative = ec ? file : target.lexically_relative(from);
    if (relative.empty())
        relative = file;
    std::string link = fileio::NameOf(relative.make_preferred());
    std::replace(link.begin(), link.end(), static_cast<char>(fs::path::preferred_separator), '/');
    return PageAddress(link);
}

// The output options of the command line on the prototype; the style
// sheet's rules go to sheetText. Returns false after reporting a failure.
bool SetUpOutput(TTessivoHTML& prototype, const CliOptions& options, Reporter& report, std::string& sheetText)
{
    TOutputOptions output;
    output.Format = options.format;
    output.Reading = options.reading;
    output.Fragment = options.fragment;
    output.LineNumbers = options.lineNumbers;
    output.HighlightLines = options.highlightLines;
    if (!options.darkScheme.empty()) {
        const SchemeChoice* dark = FindScheme(options.darkScheme);
        TTessivoHTML darkConverter;
        try {
            if (!dark)
                throw TessivoError("Unknown scheme \"" + options.darkScheme + "\" (valid: " + SchemeNameList() + ")");
            dark->apply(darkConverter);
        } catch (const std::exception& e) {
            report.Line("--dark-scheme " + options.darkScheme, e.what());
            return false;
        }
        output.DarkScheme = darkConverter.Elements();
    }
    if (!options.stylesheet.empty()) {
        const TElementTable* dark = output.DarkScheme ? &*output.DarkScheme : nullptr;
        sheetText = StyleSheetText(prototype.Elements(), dark, output.Reading);
        // Each page gets its own link (RunSettings); this one holds for standard output.
        output.StylesheetHref = LinkTo(fileio::PathOf(options.stylesheet), ".");
    }
    prototype.SetOutputOptions(std::move(output));
    return true;
}

// Where a save to the name writes: the place its last part's links lead to,
// with the links among its folders resolved too.
fs::path WhereSaved(const std::string& name)
{
    fs::path current = fileio::PathOf(name);
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(current, ec)); ++hops) {
        const fs::path next = fs::read_symlink(current, ec);
        if (ec)
            break;
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    const fs::path absolute = fs::absolute(current, ec);
    return fs::weakly_canonical(ec ? current : absolute, ec);
}

// Pages' places as the file system compares them.
std::string PlaceKey(std::string place)
{
#if defined(_WIN32) || defined(__APPLE__)
    for (char& c : place)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
#endif
    return place;
}

// Why the style sheet cannot go where it is asked to, or empty: it would
// replace a source of the run, a page or the index the run writes (or be
// replaced by one), take the place of a folder of pages, or be the output.
// jobs: every job of the run, those found in folders included.
std::string StyleSheetClash(const CliOptions& options, const std::vector<SourceJob>& jobs, const SourcePlan* plan)
{
    const std::string& sheet = options.stylesheet;
    const std::string named = "--stylesheet \"" + sheet + "\"";
    const std::optional<fileio::FileId> sheetId = fileio::IdOf(sheet);
    if (sheetId) {
        for (const SourceJob& job : jobs) {
            if (job.kind != SourceJob::Kind::Convert)
                continue;
            if (!IsStdStream(job.input) && fileio::IdOf(job.input) == sheetId)
                return named + " is the source \"" + job.input + "\" of this run; the style sheet would replace it";
            if (!IsStdStream(job.output) && fileio::IdOf(job.output) == sheetId)
                return named + " is the page of \"" + job.input + "\"; the page would replace the style sheet";
        }
    }
    const fs::path sheetPlace = WhereSaved(sheet);
    if (!options.output.empty() && !IsStdStream(options.output) && WhereSaved(options.output) == sheetPlace)
        return named + " is the output \"" + options.output + "\" itself";
    if (!plan)
        return {};
    const fs::path folder = WhereSaved(options.outputDir);
    const fs::path relative = sheetPlace.lexically_relative(folder);
    if (relative.empty() || *relative.begin() == "..")
        return {};
    const std::string place = PlaceKey(fileio::NameOf(relative.generic_string()));
    if (plan->writeIndex && place == "index.html")
        return named + " is the index page \"" + plan->indexFile + "\" of this run";
    for (const SourceJob& job : jobs) {
        if (job.kind != SourceJob::Kind::Convert || job.page.empty())
            continue;
        const std::string page = PlaceKey(job.page);
        if (page == place)
            return named + " is the page of \"" + job.input + "\"; the page would replace the style sheet";
        if (page.size() > place.size() && page.starts_with(place) && page[place.size()] == '/')
            return named + " is where the folder of the page of \"" + job.input + "\" goes";
    }
    return {};
}

// Makes the style sheet's folder when it is missing and writes the sheet.
bool WriteStyleSheet(const std::string& sheet, const std::string& text, Reporter& report)
{
    try {
        const fs::path folder = fileio::PathOf(sheet).parent_path();
        if (!folder.empty())
            fs::create_directories(folder);
        fileio::SaveFile(sheet, text);
    } catch (const fs::filesystem_error& e) {
        report.Line(sheet, "Cannot create the folder \"" + fileio::NameOf(e.path1()) + "\": " + e.code().message());
        return false;
    } catch (const std::exception& e) {
        report.Line(sheet, e.what());
        return false;
    }
    return true;
}

// Every worker converts with its own converter, set up as this prototype: the
// options are applied and the scheme (the stored one perhaps) is read once,
// however many workers run.
struct RunSettings {
    const TTessivoHTML& prototype;
    std::string stylesheet;  // set: every page links it relative to the page's own folder
    std::uint64_t maxSize = fileio::DefaultReadLimit;  // the largest source read

    // One worker's links to the style sheet by page folder: working one out
    // takes a dozen file system calls, and a folder holds many pages.
    using Links = std::unordered_map<fs::path::string_type, std::string>;

    // The options for one page: the style sheet's link depends on where it goes.
    void ConfigureFor(TTessivoHTML& converter, const std::string& output, Links& links) const
    {
        if (stylesheet.empty())
            return;
        const fs::path pageFolder = IsStdStream(output) ? fs::path(".") : fileio::PathOf(output).parent_path();
        auto link = links.find(pageFolder.native());
        if (link == links.end())
            link = links.emplace(pageFolder.native(), LinkTo(fileio::PathOf(stylesheet), pageFolder)).first;
        TOutputOptions options = prototype.OutputOptions();
        options.StylesheetHref = link->second;
        converter.SetOutputOptions(std::move(options));
    }

    void Configure(TTessivoHTML& converter) const
    {
        converter.SetTitle(prototype.Title());
        converter.SetAddHeader(prototype.AddHeader());
        converter.SetAddBodyStart(prototype.AddBodyStart());
        converter.SetAddBodyEnd(prototype.AddBodyEnd());
        converter.SetElements(prototype.Elements());
        converter.SetOutputOptions(prototype.OutputOptions());
    }
};

struct Outcome {
    bool done = false;
    bool ok = false;
    std::string message;  // the failure, or the note of a skipped file
    std::uint64_t sourceSize = 0;
    std::uint64_t pageSize = 0;
};

// A page saved as the converter writes it. The file is opened with the first
// piece, so a source the converter refuses leaves the target alone.
class SaveSink final : public TOutputSink {
public:
    SaveSink(const std::string& path, fileio::Durability durability) : path_(path), durability_(durability) {}

    void Write(std::string_view bytes) override
    {
        if (!saver_)
            saver_.emplace(path_, durability_);
        saver_->Write(bytes);
        bytes_ += bytes.size();
    }
    void Commit()
    {
        if (!saver_)
            saver_.emplace(path_, durability_);
        saver_->Commit();
    }
    std::uint64_t Bytes() const { return bytes_; }

private:
    const std::string& path_;
    const fileio::Durability durability_;
    std::optional<fileio::FileSaver> saver_;
    std::uint64_t bytes_ = 0;
};

// Converts jobs on several threads, taking them while a walk still plans
// them; this thread reports in input order and draws the progress line once
// the plan is complete. The workers make the folders of pages first, each
// after its parent, and a page waits only for its own folder.
class Runner final : public PlanSink {
public:
    Runner(const RunSettings& settings, const BatchStreams& io, Reporter& report, fileio::Durability durability,
           unsigned workers)
        : settings_(settings), io_(io), report_(report), durability_(durability), workers_(std::max(1u, workers)),
          start_(Clock::now()), partial_(workers_)
    {
    }

    ~Runner()
    {
        Close();
    }

    // A folder to make, after its parent; a failed one is reported before
    // the jobs, whose pages below it then fail one by one.
    void Folder(std::string folder) override
    {
        {
            std::lock_guard lock(mutex_);
            FolderTask& task = folders_.emplace_back();
            task.path = std::move(folder);
            if (const auto parent = folderOf_.find(FolderOf(task.path)); parent != folderOf_.end())
                task.parent = parent->second;
            folderOf_.emplace(task.path, &task);
        }
        workToDo_.notify_one();
    }

    void Job(SourceJob job) override
    {
        std::size_t wanted = 0;
        {
            std::lock_guard lock(mutex_);
            const std::size_t index = tasks_.size();
            Task& task = tasks_.emplace_back();
            task.job = std::move(job);
            if (task.job.kind == SourceJob::Kind::Convert) {
                bytes_ += task.job.size;
                ++converting_;
            }
            Turn& turn = TurnOf(FolderOf(task.job.output));
            task.folder = turn.folder;
            turn.jobs.push_back(index);
            if (!turn.queued) {
                queue_.push_back(static_cast<std::size_t>(&turn - turns_.data()));
                turn.queued = true;
            }
            ++pending_;
            // A lone job is left to Finish, which may spare the thread.
            if (converting_ >= 2)
                wanted = std::min<std::size_t>(workers_, converting_);
        }
        workToDo_.notify_one();
        StartWorkers(wanted);
    }

    // Once every job is in: converts what is left and reports. Returns
    // whether every job succeeded (skipped ones count as success).
    bool Finish()
    {
        Close();
        if (threads_.empty()) {
            std::size_t jobs = 0;
            std::size_t converting = 0;
            {
                std::lock_guard lock(mutex_);
                jobs = tasks_.size();
                converting = converting_;
            }
            if (jobs == 1 && !io_.showProgress)
                Work(0);  // one file with nothing to draw meanwhile: no thread to start
            else
                StartWorkers(std::clamp<std::size_t>(converting, 1, workers_));
        }
        ReportAll();
        threads_.clear();
        report_.ClearProgress();
        return !failed_;
    }

    // The files written, in input order; after Finish.
    std::vector<std::string> Written() const
    {
        std::vector<std::string> files;
        for (const Task& task : tasks_)
            if (task.outcome.ok && task.job.kind == SourceJob::Kind::Convert && !IsStdStream(task.job.output))
                files.push_back(task.job.output);
        return files;
    }

    // The folders of pages, made or not; after Finish.
    std::vector<std::string> Folders() const
    {
        std::vector<std::string> folders;
        for (const FolderTask& folder : folders_)
            folders.push_back(folder.path);
        return folders;
    }

    std::vector<IndexEntry> IndexEntries() const
    {
        std::vector<IndexEntry> entries;
        for (const Task& task : tasks_)
            if (task.outcome.ok && !task.job.page.empty())
                entries.push_back({task.job.page, task.outcome.sourceSize, task.outcome.pageSize});
        return entries;
    }

private:
    enum FolderState : int { Pending, Made, Failed };

    struct FolderTask {
        std::string path;
        const FolderTask* parent = nullptr;  // none: the parent exists already
        std::atomic<int> state{Pending};     // FolderState; changed under the lock
        std::string error;                   // written by its maker before the state
    };

    struct Task {
        SourceJob job;
        const FolderTask* folder = nullptr;  // where the page goes, when the run makes it
        Outcome outcome;
    };

    // The pages of one folder. The folders take turns, one page each: pages
    // written at once into one folder wait on each other for it, replacing
    // old pages most of all (a third faster over 2,000 pages).
    struct Turn {
        const FolderTask* folder = nullptr;
        std::vector<std::size_t> jobs;
        std::size_t next = 0;  // the first job not yet taken
        bool queued = false;   // waits in queue_ for its turn
    };

    // "DIR/a/b.pp.html" -> "DIR/a"; "" for a bare name.
    static std::string_view FolderOf(std::string_view path)
    {
        const std::size_t cut = path.find_last_of("/\\");
        return cut == std::string_view::npos ? std::string_view() : path.substr(0, cut);
    }

    // Under the lock. Most pages go into the same folder as the one before.
    Turn& TurnOf(std::string_view folder)
    {
        if (!turns_.empty() && folder == lastFolder_)
            return turns_[lastTurn_];
        auto [place, added] = turnOf_.try_emplace(folder, turns_.size());
        if (added) {
            Turn& turn = turns_.emplace_back();
            if (const auto made = folderOf_.find(folder); made != folderOf_.end())
                turn.folder = made->second;
        }
        lastFolder_ = folder;
        lastTurn_ = place->second;
        return turns_[lastTurn_];
    }

    void StartWorkers(std::size_t count)
    {
        while (threads_.size() < count) {
            const unsigned worker = static_cast<unsigned>(threads_.size());
            threads_.emplace_back([this, worker] { Work(worker); });
        }
    }

    void Close()
    {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        workToDo_.notify_all();
    }

    // What a worker does next: a folder to make, a job, or (neither) stop.
    struct Next {
        FolderTask* folder = nullptr;
        Task* task = nullptr;
    };

    Next Take()
    {
        std::unique_lock lock(mutex_);
        workToDo_.wait(lock, [&] { return nextFolder_ < folders_.size() || pending_ > 0 || closed_; });
        if (nextFolder_ < folders_.size())
            return {&folders_[nextFolder_++], nullptr};
        if (pending_ == 0)
            return {};
        --pending_;
        Turn& turn = turns_[queue_.front()];
        queue_.pop_front();
        Task* task = &tasks_[turn.jobs[turn.next++]];
        if (turn.next < turn.jobs.size())
            queue_.push_back(static_cast<std::size_t>(&turn - turns_.data()));
        else
            turn.queued = false;
        return {nullptr, task};
    }

    // A folder is taken after its parent, so the wait for the parent is for
    // a worker already making it.
    void Make(FolderTask& folder)
    {
        if (folder.parent)
            WaitFor(*folder.parent);
        std::error_code ec;
        fs::create_directory(fileio::PathOf(folder.path), ec);
        if (ec)
            folder.error = ec.message();
        bool last = false;
        {
            std::lock_guard lock(mutex_);
            folder.state.store(ec ? Failed : Made, std::memory_order_release);
            last = ++foldersDone_ == folders_.size();
        }
        folderMade_.notify_all();
        if (last)
            changed_.notify_one();
    }

    // Not std::atomic::wait: where the system has no futex, the library's
    // version of it can miss a wake-up (seen with mingw-w64's GCC 12).
    void WaitFor(const FolderTask& folder)
    {
        if (folder.state.load(std::memory_order_acquire) != Pending)
            return;
        std::unique_lock lock(mutex_);
        folderMade_.wait(lock, [&] { return folder.state.load(std::memory_order_relaxed) != Pending; });
    }

    void Work(unsigned worker)
    {
        TTessivoHTML converter;
        settings_.Configure(converter);
        RunSettings::Links links;
        std::uint64_t size = 0;
        if (io_.showProgress)
            converter.SetOnProgress([&](TTessivoHTML&, int percent) {
                partial_[worker].store(size * static_cast<unsigned>(percent) / 100, std::memory_order_relaxed);
            });
        for (;;) {
            const Next next = Take();
            if (next.folder) {
                Make(*next.folder);
                continue;
            }
            if (!next.task)
                return;
            const SourceJob& job = next.task->job;
            size = job.size;
            if (job.kind == SourceJob::Kind::Convert && next.task->folder)
                WaitFor(*next.task->folder);
            Outcome outcome = Convert(converter, links, job);
            partial_[worker].store(0, std::memory_order_relaxed);
            bool awaited = false;
            {
                std::lock_guard lock(mutex_);
                outcome.done = true;
                next.task->outcome = std::move(outcome);
                ++filesDone_;
                if (job.kind == SourceJob::Kind::Convert)
                    bytesDone_ += job.size;
                awaited = next.task == awaited_;
            }
            // Only the job the report is at wakes it: thousands of wake-ups
            // for pages it cannot report yet cost more than the pages' writes.
            if (awaited)
                changed_.notify_one();
        }
    }

    Outcome Convert(TTessivoHTML& converter, RunSettings::Links& links, const SourceJob& job) const
    {
        Outcome outcome;
        if (job.kind != SourceJob::Kind::Convert) {
            outcome.ok = job.kind == SourceJob::Kind::Skip;
            outcome.message = job.message;
            return outcome;
        }
        try {
            if (IsStdStream(job.input)) {
                converter.SetPlain(io_.readIn ? io_.readIn(settings_.maxSize) : ReadAll(io_.in, settings_.maxSize));
            } else {
                LoadFromFile(converter, job.input, settings_.maxSize);
                if (!IsStdStream(job.output) && fileio::SameFile(job.input, job.output))
                    throw TessivoError("Output \"" + job.output + "\" is the input file itself");
            }
            settings_.ConfigureFor(converter, job.output, links);
            if (IsStdStream(job.output)) {
                if (!converter.Convert())
                    throw TessivoError("Conversion was stopped");
                const std::string& html = converter.HTML();
                io_.out.write(html.data(), static_cast<std::streamsize>(html.size()));
                io_.out.flush();
                if (!io_.out)
                    throw TessivoError("Cannot write standard output");
                outcome.pageSize = html.size();
            } else {
                // The page is saved while it is made; the old file stays
                // until the whole page is written.
                SaveSink sink(job.output, durability_);
                if (!converter.Convert(sink))
                    throw TessivoError("Conversion was stopped");
                sink.Commit();
                outcome.pageSize = sink.Bytes();
            }
            outcome.ok = true;
            outcome.sourceSize = converter.Plain().size();
        } catch (const std::exception& e) {
            outcome.message = FailureText(e);
        }
        return outcome;
    }

    // After Close: the jobs and folders are all known.
    void ReportAll()
    {
        std::size_t reported = 0;
        auto nextDraw = start_ + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(io_.progressDelay));
        std::unique_lock lock(mutex_);
        bool foldersReported = false;
        while (reported < tasks_.size() || !foldersReported) {
            if (io_.showProgress && Clock::now() >= nextDraw) {
                ProgressFigures figures;
                figures.filesDone = filesDone_;
                figures.files = tasks_.size();
                figures.bytesDone = bytesDone_;
                for (const auto& bytes : partial_)
                    figures.bytesDone += bytes.load(std::memory_order_relaxed);
                figures.bytes = bytes_;
                figures.seconds = std::chrono::duration<double>(Clock::now() - start_).count();
                report_.Progress(figures);
                nextDraw = Clock::now() + ProgressInterval;
            }
            awaited_ = reported < tasks_.size() ? &tasks_[reported] : nullptr;
            changed_.wait_for(lock, ProgressInterval, [&] {
                return foldersDone_ == folders_.size() &&
                       (reported == tasks_.size() || tasks_[reported].outcome.done);
            });
            if (foldersDone_ < folders_.size())
                continue;
            if (!foldersReported) {
                for (const FolderTask& folder : folders_) {
                    if (folder.state.load(std::memory_order_acquire) == Failed) {
                        report_.Line(folder.path, "Cannot create the folder: " + folder.error);
                        failed_ = true;
                    }
                }
                foldersReported = true;
            }
            for (; reported < tasks_.size() && tasks_[reported].outcome.done; ++reported) {
                const Outcome& outcome = tasks_[reported].outcome;
                if (!outcome.ok)
                    failed_ = true;
                if (!outcome.message.empty())
                    report_.Line(ShownName(tasks_[reported].job), outcome.message);
            }
        }
    }

    static std::string_view ShownName(const SourceJob& job)
    {
        return IsStdStream(job.input) ? StdinName : std::string_view(job.input);
    }

    const RunSettings& settings_;
    const BatchStreams& io_;
    Reporter& report_;
    const fileio::Durability durability_;
    const unsigned workers_;  // at most
    const Clock::time_point start_;
    std::vector<std::atomic<std::uint64_t>> partial_;  // bytes done of the file each worker converts

    std::mutex mutex_;  // guards what follows; the deques keep their elements in place
    std::condition_variable changed_;   // a job or folder is done: for the reporting thread
    std::condition_variable workToDo_;  // for the workers
    std::condition_variable folderMade_;
    std::deque<Task> tasks_;            // in input order
    std::deque<FolderTask> folders_;    // parents first
    std::unordered_map<std::string_view, const FolderTask*> folderOf_;
    std::size_t nextFolder_ = 0;  // the first folder not yet taken
    std::vector<Turn> turns_;
    std::unordered_map<std::string_view, std::size_t> turnOf_;
    std::string_view lastFolder_;
    std::size_t lastTurn_ = 0;
    std::deque<std::size_t> queue_;  // the turns with jobs to take, next first
    std::size_t pending_ = 0;        // jobs not yet taken
    std::size_t converting_ = 0;
    bool closed_ = false;  // every job is in
    std::uint64_t bytes_ = 0;
    std::uint64_t bytesDone_ = 0;
    std::size_t filesDone_ = 0;
    std::size_t foldersDone_ = 0;
    const Task* awaited_ = nullptr;  // the job the report waits for
    bool failed_ = false;

    std::vector<std::jthread> threads_;  // last: they end before what they use
};

int RunIntoFolder(const CliOptions& options, const RunSettings& settings, const BatchStreams& io,
                  Reporter& report, const std::string& sheetText)
{
    // The token stream is no HTML page.
    const std::string_view suffix = options.format == TOutputFormat::Tokens ? ".tokens" : HtmlPageSuffix;
    // With a style sheet the whole plan is known before anything is written,
    // so that a sheet in the way of a source or a page stops the run at once.
    std::optional<SourcePlan> planned;
    if (!options.stylesheet.empty()) {
        planned = PlanIntoFolder(options.inputs, options.outputDir, io.showProgress, suffix);
        if (const std::string clash = StyleSheetClash(options, planned->jobs, &*planned); !clash.empty()) {
            io.err << ProgramName << ": " << OneLine(clash) << '\n' << std::flush;
            return 2;
        }
    }
    std::error_code ec;
    fs::create_directories(fileio::PathOf(options.outputDir), ec);
    if (ec) {
        report.Line(options.outputDir, "Cannot create the folder: " + ec.message());
        return 1;
    }
    if (planned && !WriteStyleSheet(options.stylesheet, sheetText, report))
        return 1;
    // Opened before the first page is written, so that its flush sees every
    // failed write-back of the batch.
    fileio::BatchFlush flush({options.outputDir});
    // Each page is replaced atomically at once; durability is paid once, below.
    Runner runner(settings, io, report, fileio::Durability::Deferred, options.jobs ? options.jobs : CoresAvailable());
    SourcePlan plan;
    if (planned) {
        for (std::string& folder : planned->folders)
            runner.Folder(std::move(folder));
        for (SourceJob& job : planned->jobs)
            runner.Job(std::move(job));
        plan = std::move(*planned);
    } else {
        plan = PlanIntoFolder(options.inputs, options.outputDir, io.showProgress, runner, suffix);
    }
    bool ok = runner.Finish();

    // A new folder is durable once its entry in its parent is: syncing the
    // folder itself syncs that parent too.
    std::vector<std::string> written = runner.Written();
    const std::vector<std::string> folders = runner.Folders();
    written.insert(written.end(), folders.begin(), folders.end());
    written.push_back(options.outputDir);
    if (plan.writeIndex) {
        try {
            fileio::SaveFile(plan.indexFile, IndexPage(plan.indexTitle, runner.IndexEntries(), suffix),
                             fileio::Durability::Deferred);
            written.push_back(plan.indexFile);
        } catch (const std::exception& e) {
            report.Line(plan.indexFile, e.what());
            ok = false;
        }
    }
    try {
        flush.Flush(written);
    } catch (const std::exception& e) {
        report.Line(options.outputDir, e.what());
        ok = false;
    }
    return ok ? 0 : 1;
}

}  // namespace

int RunBatch(const CliOptions& options, BatchStreams io)
{
    Reporter report(io);
    const SchemeChoice* scheme = FindScheme(options.scheme);
    if (!scheme) {
        report.Line("--scheme", "Unknown scheme \"" + options.scheme + "\" (valid: " + SchemeNameList() + ")");
        return 1;
    }
    TTessivoHTML prototype;
    prototype.SetTitle(options.title);
    prototype.SetAddHeader(options.header);
    prototype.SetAddBodyStart(options.bodyStart);
    prototype.SetAddBodyEnd(options.bodyEnd);
    try {
        scheme->apply(prototype);
    } catch (const std::exception& e) {
        report.Line("--scheme " + options.scheme, e.what());
        return 1;
    }
    std::string sheetText;
    if (!SetUpOutput(prototype, options, report, sheetText))
        return 1;
    const RunSettings settings{prototype, options.stylesheet, options.maxSize};

    if (!options.outputDir.empty())
        return RunIntoFolder(options, settings, io, report, sheetText);

    SourceJob job;
    job.input = options.inputs.empty() ? std::string(StdStreamName) : options.inputs.front();
    job.output = options.output;
    std::error_code ec;
    if (!IsStdStream(job.input)) {
        if (fs::is_directory(fileio::PathOf(job.input), ec)) {
            job.kind = SourceJob::Kind::Fail;
            job.message = "\"" + job.input + "\" is a folder; a folder is converted with -d DIR";
        }
        const std::uintmax_t size = fs::file_size(fileio::PathOf(job.input), ec);
        job.size = ec ? 0 : size;
    }
    if (!options.stylesheet.empty()) {
        if (const std::string clash = StyleSheetClash(options, {job}, nullptr); !clash.empty()) {
            io.err << ProgramName << ": " << OneLine(clash) << '\n' << std::flush;
            return 2;
        }
        if (!WriteStyleSheet(options.stylesheet, sheetText, report))
            return 1;
    }
    Runner runner(settings, io, report, fileio::Durability::Durable, 1);
    runner.Job(std::move(job));
    return runner.Finish() ? 0 : 1;
}
