#include "batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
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

std::string ReadAll(std::istream& in)
{
    std::string text;
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (in.bad())
        throw TessivoError("Cannot read standard input");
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

// The output options of the command line on the prototype; writes the style
// sheet when one is asked for. Returns false after reporting a failure.
bool SetUpOutput(TTessivoHTML& prototype, const CliOptions& options, Reporter& report)
{
    TOutputOptions output;
    output.Format = options.format;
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
        for (const std::string& input : options.inputs) {
            if (!IsStdStream(input) && fileio::SameFile(input, options.stylesheet)) {
                report.Line(options.stylesheet, "The style sheet would replace the input file \"" + input + "\"");
                return false;
            }
        }
        try {
            // The sheet usually sits among the pages, in a folder the batch creates.
            if (!options.outputDir.empty())
                fs::create_directories(fileio::PathOf(options.outputDir));
            const TElementTable* dark = output.DarkScheme ? &*output.DarkScheme : nullptr;
            fileio::SaveFile(options.stylesheet, StyleSheetText(prototype.Elements(), dark));
        } catch (const std::exception& e) {
            report.Line(options.stylesheet, e.what());
            return false;
        }
        // Each page gets its own link (RunSettings); this one holds for standard output.
        output.StylesheetHref = LinkTo(fileio::PathOf(options.stylesheet), ".");
    }
    prototype.SetOutputOptions(std::move(output));
    return true;
}

// Every worker converts with its own converter, set up as this prototype: the
// options are applied and the scheme (the stored one perhaps) is read once,
// however many workers run.
struct RunSettings {
    const TTessivoHTML& prototype;
    std::string stylesheet;  // set: every page links it relative to the page's own folder

    // The options for one page: the style sheet's link depends on where it goes.
    void ConfigureFor(TTessivoHTML& converter, const std::string& output) const
    {
        if (stylesheet.empty())
            return;
        TOutputOptions options = prototype.OutputOptions();
        const fs::path pageFolder = IsStdStream(output) ? fs::path(".") : fileio::PathOf(output).parent_path();
        options.StylesheetHref = LinkTo(fileio::PathOf(stylesheet), pageFolder);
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

// Converts jobs on several threads; this thread reports in input order and
// draws the progress line. The workers first make the folders the pages go
// into, together, each after its parent.
class Runner {
public:
    // folders: to make, parents first; a failed one is reported before the
    // jobs, whose pages below it then fail one by one.
    Runner(const std::vector<SourceJob>& jobs, const std::vector<std::string>& folders, const RunSettings& settings,
           const BatchStreams& io, Reporter& report, fileio::Durability durability)
        : jobs_(jobs), settings_(settings), io_(io), report_(report), durability_(durability),
          order_(TakingTurns(jobs)), folders_(folders), folderParents_(ParentsOf(folders)),
          folderStates_(folders.size()), folderErrors_(folders.size()), outcomes_(jobs.size())
    {
        for (const SourceJob& job : jobs)
            if (job.kind == SourceJob::Kind::Convert)
                bytes_ += job.size;
        folderIndex_.reserve(folders.size());
        for (std::size_t i = 0; i < folders.size(); ++i)
            folderIndex_.emplace(folders[i], i);
    }

    // Returns whether every job succeeded (skipped ones count as success).
    bool Run(unsigned workers)
    {
        const std::size_t converting = static_cast<std::size_t>(
            std::count_if(jobs_.begin(), jobs_.end(), [](const SourceJob& j) { return j.kind == SourceJob::Kind::Convert; }));
        workers = static_cast<unsigned>(std::clamp<std::size_t>(converting, 1, std::max(1u, workers)));
        partial_ = std::vector<std::atomic<std::uint64_t>>(workers);
        start_ = Clock::now();
        if (jobs_.size() == 1 && !io_.showProgress) {
            // One file with nothing to draw meanwhile: no thread to start.
            Work(0);
            ReportAll();
        } else {
            std::vector<std::jthread> threads;
            threads.reserve(workers);
            for (unsigned w = 0; w < workers; ++w)
                threads.emplace_back([this, w] { Work(w); });
            ReportAll();
        }
        report_.ClearProgress();
        return !failed_;
    }

    // The files written, in input order.
    std::vector<std::string> Written() const
    {
        std::vector<std::string> files;
        for (std::size_t i = 0; i < jobs_.size(); ++i)
            if (outcomes_[i].ok && jobs_[i].kind == SourceJob::Kind::Convert && !IsStdStream(jobs_[i].output))
                files.push_back(jobs_[i].output);
        return files;
    }

    std::vector<IndexEntry> IndexEntries() const
    {
        std::vector<IndexEntry> entries;
        for (std::size_t i = 0; i < jobs_.size(); ++i)
            if (outcomes_[i].ok && !jobs_[i].page.empty())
                entries.push_back({jobs_[i].page, outcomes_[i].sourceSize, outcomes_[i].pageSize});
        return entries;
    }

private:
    // The order to convert in: the folders of the pages take turns, one page
    // each. Pages written at once into one folder wait on each other for it,
    // replacing old pages most of all (a third faster over 2,000 pages).
    static std::vector<std::size_t> TakingTurns(const std::vector<SourceJob>& jobs)
    {
        std::vector<std::vector<std::size_t>> folders;
        std::unordered_map<std::string_view, std::size_t> folderOf;
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            const std::string_view folder = FolderOf(jobs[i].output);
            const auto [place, added] = folderOf.try_emplace(folder, folders.size());
            if (added)
                folders.emplace_back();
            folders[place->second].push_back(i);
        }
        std::vector<std::size_t> order;
        order.reserve(jobs.size());
        for (std::size_t turn = 0; order.size() < jobs.size(); ++turn)
            for (const std::vector<std::size_t>& folder : folders)
                if (turn < folder.size())
                    order.push_back(folder[turn]);
        return order;
    }

    // "DIR/a/b.pp.html" -> "DIR/a"; "" for a bare name.
    static std::string_view FolderOf(std::string_view path)
    {
        const std::size_t cut = path.find_last_of("/\\");
        return cut == std::string_view::npos ? std::string_view() : path.substr(0, cut);
    }

    static std::vector<std::size_t> ParentsOf(const std::vector<std::string>& folders)
    {
        std::unordered_map<std::string_view, std::size_t> index;
        std::vector<std::size_t> parents;
        for (std::size_t i = 0; i < folders.size(); ++i) {
            const auto parent = index.find(FolderOf(folders[i]));
            parents.push_back(parent == index.end() ? NoFolder : parent->second);
            index.emplace(folders[i], i);
        }
        return parents;
    }

    enum FolderState : int { Pending, Made, Failed };

    void WaitForFolder(std::size_t folder) const
    {
        if (folder != NoFolder)
            folderStates_[folder].wait(Pending, std::memory_order_acquire);
    }

    // A folder is taken after its parent, so the wait for the parent is for
    // a worker already making it.
    void MakeFolders()
    {
        for (;;) {
            const std::size_t taken = nextFolder_.fetch_add(1);
            if (taken >= folders_.size())
                return;
            WaitForFolder(folderParents_[taken]);
            std::error_code ec;
            fs::create_directory(fileio::PathOf(folders_[taken]), ec);
            if (ec)
                folderErrors_[taken] = ec.message();
            folderStates_[taken].store(ec ? Failed : Made, std::memory_order_release);
            folderStates_[taken].notify_all();
            {
                std::lock_guard lock(mutex_);
                ++foldersDone_;
            }
            changed_.notify_one();
        }
    }

    void Work(unsigned worker)
    {
        MakeFolders();
        TTessivoHTML converter;
        settings_.Configure(converter);
        std::uint64_t size = 0;
        if (io_.showProgress)
            converter.SetOnProgress([&](TTessivoHTML&, int percent) {
                partial_[worker].store(size * static_cast<unsigned>(percent) / 100, std::memory_order_relaxed);
            });
        for (;;) {
            const std::size_t taken = next_.fetch_add(1);
            if (taken >= order_.size())
                return;
            const std::size_t i = order_[taken];
            const SourceJob& job = jobs_[i];
            size = job.size;
            if (job.kind == SourceJob::Kind::Convert && !folderIndex_.empty()) {
                const auto folder = folderIndex_.find(FolderOf(job.output));
                WaitForFolder(folder == folderIndex_.end() ? NoFolder : folder->second);
            }
            Outcome outcome = Convert(converter, job);
            partial_[worker].store(0, std::memory_order_relaxed);
            {
                std::lock_guard lock(mutex_);
                outcome.done = true;
                outcomes_[i] = std::move(outcome);
                ++filesDone_;
                if (job.kind == SourceJob::Kind::Convert)
                    bytesDone_ += job.size;
            }
            changed_.notify_one();
        }
    }

    Outcome Convert(TTessivoHTML& converter, const SourceJob& job) const
    {
        Outcome outcome;
        if (job.kind != SourceJob::Kind::Convert) {
            outcome.ok = job.kind == SourceJob::Kind::Skip;
            outcome.message = job.message;
            return outcome;
        }
        try {
            if (IsStdStream(job.input)) {
                converter.SetPlain(io_.readIn ? io_.readIn() : ReadAll(io_.in));
            } else {
                converter.LoadFromFile(job.input);
                if (!IsStdStream(job.output) && fileio::SameFile(job.input, job.output))
                    throw TessivoError("Output \"" + job.output + "\" is the input file itself");
            }
            settings_.ConfigureFor(converter, job.output);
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
            outcome.message = e.what();
        }
        return outcome;
    }

    void ReportAll()
    {
        std::size_t reported = 0;
        auto nextDraw = start_ + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(io_.progressDelay));
        std::unique_lock lock(mutex_);
        bool foldersReported = false;
        while (reported < jobs_.size() || !foldersReported) {
            if (io_.showProgress && Clock::now() >= nextDraw) {
                ProgressFigures figures;
                figures.filesDone = filesDone_;
                figures.files = jobs_.size();
                figures.bytesDone = bytesDone_;
                for (const auto& bytes : partial_)
                    figures.bytesDone += bytes.load(std::memory_order_relaxed);
                figures.bytes = bytes_;
                figures.seconds = std::chrono::duration<double>(Clock::now() - start_).count();
                report_.Progress(figures);
                nextDraw = Clock::now() + ProgressInterval;
            }
            changed_.wait_for(lock, ProgressInterval, [&] {
                return foldersDone_ == folders_.size() && (reported == jobs_.size() || outcomes_[reported].done);
            });
            if (foldersDone_ < folders_.size())
                continue;
            if (!foldersReported) {
                for (std::size_t f = 0; f < folders_.size(); ++f) {
                    if (folderStates_[f].load(std::memory_order_acquire) == Failed) {
                        report_.Line(folders_[f], "Cannot create the folder: " + folderErrors_[f]);
                        failed_ = true;
                    }
                }
                foldersReported = true;
            }
            for (; reported < jobs_.size() && outcomes_[reported].done; ++reported) {
                const Outcome& outcome = outcomes_[reported];
                if (!outcome.ok)
                    failed_ = true;
                if (!outcome.message.empty())
                    report_.Line(ShownName(jobs_[reported]), outcome.message);
            }
        }
    }

    static std::string_view ShownName(const SourceJob& job)
    {
        return IsStdStream(job.input) ? StdinName : std::string_view(job.input);
    }

    const std::vector<SourceJob>& jobs_;
    const RunSettings& settings_;
    const BatchStreams& io_;
    Reporter& report_;
    const fileio::Durability durability_;
    std::uint64_t bytes_ = 0;
    Clock::time_point start_;
    const std::vector<std::size_t> order_;
    std::atomic<std::size_t> next_{0};  // the next place in order_ to take
    static constexpr std::size_t NoFolder = static_cast<std::size_t>(-1);
    const std::vector<std::string>& folders_;
    const std::vector<std::size_t> folderParents_;  // NoFolder: the parent exists already
    std::unordered_map<std::string_view, std::size_t> folderIndex_;
    std::atomic<std::size_t> nextFolder_{0};
    std::vector<std::atomic<int>> folderStates_;  // FolderState
    std::vector<std::string> folderErrors_;       // each written by its maker before its state
    std::vector<std::atomic<std::uint64_t>> partial_;  // bytes done of the file each worker converts

    std::mutex mutex_;  // guards what follows
    std::condition_variable changed_;
    std::vector<Outcome> outcomes_;
    std::uint64_t bytesDone_ = 0;
    std::size_t filesDone_ = 0;
    std::size_t foldersDone_ = 0;
    bool failed_ = false;
};

int RunIntoFolder(const CliOptions& options, const RunSettings& settings, const BatchStreams& io,
                  Reporter& report)
{
    std::error_code ec;
    fs::create_directories(fileio::PathOf(options.outputDir), ec);
    if (ec) {
        report.Line(options.outputDir, "Cannot create the folder: " + ec.message());
        return 1;
    }
    const SourcePlan plan = PlanIntoFolder(options.inputs, options.outputDir, io.showProgress);
    // Each page is replaced atomically at once; durability is paid once, below.
    Runner runner(plan.jobs, plan.folders, settings, io, report, fileio::Durability::Deferred);
    bool ok = runner.Run(options.jobs ? options.jobs : CoresAvailable());

    // A new folder is durable once its entry in its parent is: syncing the
    // folder itself syncs that parent too.
    std::vector<std::string> written = runner.Written();
    written.insert(written.end(), plan.folders.begin(), plan.folders.end());
    written.push_back(options.outputDir);
    if (plan.writeIndex) {
        try {
            fileio::SaveFile(plan.indexFile, IndexPage(plan.indexTitle, runner.IndexEntries()),
                             fileio::Durability::Deferred);
            written.push_back(plan.indexFile);
        } catch (const std::exception& e) {
            report.Line(plan.indexFile, e.what());
            ok = false;
        }
    }
    try {
        fileio::SyncPaths(written);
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
    if (!SetUpOutput(prototype, options, report))
        return 1;
    const RunSettings settings{prototype, options.stylesheet};

    if (!options.outputDir.empty())
        return RunIntoFolder(options, settings, io, report);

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
    const std::vector<SourceJob> jobs{job};
    const std::vector<std::string> noFolders;
    Runner runner(jobs, noFolders, settings, io, report, fileio::Durability::Durable);
    return runner.Run(1) ? 0 : 1;
}
