#include "run.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "fileio/fileio.h"
#include "indexpages.h"
#include "scheduler.h"
#include "sitebuild.h"
#include "sitefiles.h"
#include "siterecord.h"
#include "converter/sourcefile.h"
#include "sourcetree.h"
#include "workpool.h"

namespace fs = std::filesystem;

namespace site {
namespace {

constexpr std::string_view StdStreamName = "-";
constexpr std::string_view RebuildNeedsASite =
    "--rebuild needs a site: a folder among the inputs, --format inline or css, and -d DIR";

bool IsStdStream(std::string_view name)
{
    return name.empty() || name == StdStreamName;
}

// The flush's calls spread over the run's own threads.
fileio::BatchFlush::Loop PoolLoop(WorkPool& pool)
{
    return [&pool](std::size_t count, const std::function<void(std::size_t)>& work) { pool.ForEach(count, work); };
}

}  // namespace

std::string ReadStream(std::istream& in, std::uint64_t limit)
{
    std::string text;
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        const auto n = static_cast<std::size_t>(in.gcount());
        if (text.size() + n > limit)
            throw TessivoError("Cannot read standard input: it is larger than the size limit of " +
                               fileio::SizeText(limit));
        // Grown to the limit at most, never past it by doubling.
        if (text.size() + n > text.capacity()) {
            const std::uint64_t doubled = std::max(text.size() + n, 2 * text.capacity());
            text.reserve(static_cast<std::size_t>(std::min(limit, doubled)));
        }
        text.append(buffer, n);
    }
    if (in.bad())
        throw TessivoError("Cannot read standard input");
    return text;
}

std::string FailureText(const std::exception& e)
{
    const auto* file = dynamic_cast<const fileio::FileError*>(&e);
    std::string text = e.what();
    if ((file && file->error() == EFBIG) || text.find(": it is larger than the size limit of ") != std::string::npos)
        text += " (--max-size raises it)";
    return text;
}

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

namespace {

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

// Why the style sheet cannot go where it is asked to, or empty: it would
// replace a source of the run, a page or the index the run writes (or be
// replaced by one), take the place of a folder of pages, or be the output.
// jobs: every job of the run, those found in folders included.
// site: the run writes a site, with an index in every folder of pages and symbols.html.
std::string StyleSheetClash(const BatchOptions& options, const std::vector<SourceJob>& jobs, const SourcePlan* plan,
                            bool site = false)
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
    const std::string place = fileio::NameKey(fileio::NameOf(relative.generic_string()));
    if (plan->writeIndex && place == "index.html")
        return named + " is the index page \"" + plan->indexFile + "\" of this run";
    if (site && place == "symbols.html")
        return named + " is the symbols page of this run";
    if (site && (place == "site.js" || place == "site.css"))
        return named + " is the site's own " + (place == "site.js" ? "script" : "style sheet") + " in this run";
    // The symbol index's parts and data are the .html and .js files of its
    // folder that are no listings (a tree's own folder of that name has those).
    if (const std::string_view part = std::string_view(place).substr(std::min(place.size(), std::size_t{8}));
        site && place.starts_with("symbols/") && part.find('/') == std::string_view::npos &&
        (part.ends_with(".js") || (part.ends_with(".html") && !IsPascalSourceName(part.substr(0, part.size() - 5)))))
        return named + " is in the folder of the symbol index of this run";
    const bool folderIndex = site && place.ends_with("/index.html");
    const std::string_view indexFolder =
        folderIndex ? std::string_view(place).substr(0, place.size() - std::string_view("index.html").size())
                    : std::string_view();
    for (const SourceJob& job : jobs) {
        if (job.kind != SourceJob::Kind::Convert || job.page.empty())
            continue;
        const std::string page = fileio::NameKey(job.page);
        if (page == place)
            return named + " is the page of \"" + job.input + "\"; the page would replace the style sheet";
        if (page.size() > place.size() && page.starts_with(place) && page[place.size()] == '/')
            return named + " is where the folder of the page of \"" + job.input + "\" goes";
        if (folderIndex && page.starts_with(indexFolder))
            return named + " is the index page of the folder \"" + std::string(indexFolder.substr(0, indexFolder.size() - 1)) +
                   "\" of this run";
    }
    return {};
}

}  // namespace

bool WriteStyleSheet(const std::string& sheet, const std::string& text, RunReport& report)
{
    try {
        const std::string folder = fileio::NameOf(fileio::PathOf(sheet).parent_path());
        if (const std::string why = folder.empty() ? std::string() : fileio::MakeFolders(folder); !why.empty()) {
            report.Line(sheet, "Cannot create the folder \"" + folder + "\": " + why);
            return false;
        }
        fileio::SaveFile(sheet, text);
    } catch (const std::exception& e) {
        report.Line(sheet, e.what());
        return false;
    }
    return true;
}

namespace {

// Every worker converts with its own converter, set up as this prototype: the
// options are applied and the scheme (the stored one perhaps) is read once,
// however many workers run.
struct RunSettings {
    const TTessivoHTML& prototype;
    std::string stylesheet;  // set: every page links it relative to the page's own folder
    std::uint64_t maxSize = fileio::DefaultReadLimit;  // the largest source read
    SiteBuild* site = nullptr;  // set: the pages are those of this site
    SiteFiles* files = nullptr;  // with site: where its pages go
    // What is not compiled is drawn dimmed: on a site's pages, or a page
    // read with these symbols and include folders.
    bool markInactive = false;
    TCompilerSymbols startSymbols;
    std::vector<std::string> includePaths;

    // One worker's links to the style sheet by page folder: working one out
    // takes a dozen file system calls, and a folder holds many pages.
    using Links = std::unordered_map<fs::path::string_type, std::string>;

    TOutputOptions Options() const
    {
        TOutputOptions options = prototype.OutputOptions();
        if (site) {
            options.Site = true;
            options.LineNumbers = true;
        }
        options.MarkInactive = site || markInactive;
        return options;
    }

    // What depends on the page: the style sheet's link, by where it goes; a
    // title made of its path and name.
    void ConfigureFor(TTessivoHTML& converter, const SourceJob& job, Links& links) const
    {
        if (!site && prototype.Title().find('{') != std::string::npos) {
            const std::string path = job.page.empty() ? job.input : job.page.substr(0, job.page.rfind('.'));
            // The source and the user's texts decide the charset, the names
            // are then written for it.
            converter.SetTitle(prototype.Title());
            converter.SetTitle(ExpandTitle(prototype.Title(), path, fileio::NameOf(fileio::PathOf(path).filename()),
                                           PageCharset(converter)));
        }
        if (stylesheet.empty())
            return;
        const fs::path pageFolder = IsStdStream(job.output) ? fs::path(".") : fileio::PathOf(job.output).parent_path();
        auto link = links.find(pageFolder.native());
        if (link == links.end())
            link = links.emplace(pageFolder.native(), LinkTo(fileio::PathOf(stylesheet), pageFolder)).first;
        TOutputOptions options = Options();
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
        converter.SetOutputOptions(Options());
    }
};

// What the source of one page does not compile, its include files read
// from its own folder, then from the include folders.
void MarkInactiveCode(TTessivoHTML& converter, const SourceJob& job, const RunSettings& settings)
{
    std::vector<fs::path> folders;
    if (!IsStdStream(job.input))
        folders.push_back(fileio::PathOf(job.input).parent_path());
    for (const std::string& folder : settings.includePaths)
        folders.push_back(fileio::PathOf(folder));
    const TIncludeReader include = [&](std::string_view name) -> std::optional<std::string> {
        for (const fs::path& folder : folders)
            for (const std::string& candidate : IncludeFileCandidates(name)) {
                const fs::path path = folder / fileio::PathOf(candidate);
                std::error_code ec;
                if (!fs::is_regular_file(path, ec))
                    continue;
                try {
                    return fileio::ReadFile(fileio::NameOf(path), settings.maxSize);
                } catch (const std::exception&) {
                    return std::nullopt;  // an include that cannot be read decides nothing
                }
            }
        return std::nullopt;
    };
    converter.SetInactiveCode(FindInactiveCode(converter.Plain(), converter.Tokens(), settings.startSymbols, include));
}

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

// Converts the jobs of one worker thread with a converter of its own.
class ConvertWorker final : public JobWorker {
public:
    ConvertWorker(const RunSettings& settings, const Streams& io, fileio::Durability durability, bool showProgress)
        : settings_(settings), io_(io), durability_(durability)
    {
        settings_.Configure(converter_);
        if (showProgress)
            converter_.SetOnProgress([this](TTessivoHTML&, int percent) {
                bytesDone_->store(size_ * static_cast<unsigned>(percent) / 100, std::memory_order_relaxed);
            });
    }

    Outcome Do(const SourceJob& job, std::atomic<std::uint64_t>& bytesDone) override
    {
        size_ = job.size;
        bytesDone_ = &bytesDone;
        Outcome outcome;
        try {
            if (IsStdStream(job.input)) {
                converter_.SetPlain(io_.readIn ? io_.readIn(settings_.maxSize) : ReadStream(io_.in, settings_.maxSize));
            } else {
                if (settings_.site)
                    settings_.site->Prepare(job, converter_);
                else
                    LoadFromFile(converter_, job.input, settings_.maxSize);
                if (!IsStdStream(job.output) && fileio::SameFile(job.input, job.output))
                    throw TessivoError("Output \"" + job.output + "\" is the input file itself");
            }
            settings_.ConfigureFor(converter_, job, links_);
            if (settings_.markInactive && !settings_.site)
                MarkInactiveCode(converter_, job, settings_);
            if (settings_.files) {
                outcome.pageSize = SaveSitePage(job);
            } else if (IsStdStream(job.output)) {
                if (!converter_.Convert())
                    throw TessivoError("Conversion was stopped");
                const std::string& html = converter_.HTML();
                io_.out.write(html.data(), static_cast<std::streamsize>(html.size()));
                io_.out.flush();
                if (!io_.out)
                    throw TessivoError("Cannot write standard output");
                outcome.pageSize = html.size();
            } else {
                // The page is saved while it is made; the old file stays
                // until the whole page is written.
                SaveSink sink(job.output, durability_);
                if (!converter_.Convert(sink))
                    throw TessivoError("Conversion was stopped");
                sink.Commit();
                outcome.pageSize = sink.Bytes();
            }
            outcome.ok = true;
            outcome.sourceSize = converter_.Plain().size();
        } catch (const std::exception& e) {
            outcome.message = FailureText(e);
        }
        return outcome;
    }

private:
    // A page of a site, made only when what it is made from changed since
    // the site's last run. Its size.
    std::uint64_t SaveSitePage(const SourceJob& job)
    {
        const DigestValue inputs = PageDigest(converter_);
        if (const std::optional<std::uint64_t> size = settings_.files->Unchanged(job.page, inputs))
            return *size;
        SiteFiles::Page sink(*settings_.files, job.page, inputs);
        if (!converter_.Convert(sink))
            throw TessivoError("Conversion was stopped");
        sink.Commit();
        return sink.Bytes();
    }

    const RunSettings& settings_;
    const Streams& io_;
    const fileio::Durability durability_;
    TTessivoHTML converter_;
    RunSettings::Links links_;
    std::uint64_t size_ = 0;
    std::atomic<std::uint64_t>* bytesDone_ = nullptr;
};

// The index of a folder run's pages, with their sizes.
std::vector<IndexEntry> IndexEntries(const Scheduler& runner)
{
    std::vector<IndexEntry> entries;
    for (const Scheduler::Done& done : runner.Results())
        if (done.outcome.ok && !done.job.page.empty())
            entries.push_back({done.job.page, done.outcome.sourceSize, done.outcome.pageSize});
    return entries;
}

bool AnyFolder(const std::vector<std::string>& inputs)
{
    return std::any_of(inputs.begin(), inputs.end(), [](const std::string& input) {
        std::error_code ec;
        return !IsStdStream(input) && fs::is_directory(fileio::PathOf(input), ec);
    });
}

std::vector<std::string> Folders(const std::vector<std::string>& inputs)
{
    std::vector<std::string> folders;
    for (const std::string& input : inputs) {
        std::error_code ec;
        if (!IsStdStream(input) && fs::is_directory(fileio::PathOf(input), ec))
            folders.push_back(input);
    }
    return folders;
}

SiteFrame FrameOf(const TTessivoHTML& prototype, const std::vector<std::string>& inputs)
{
    SiteFrame frame;
    frame.treeName = TreeName(Folders(inputs));
    frame.header = prototype.AddHeader();
    frame.bodyStart = prototype.AddBodyStart();
    frame.bodyEnd = prototype.AddBodyEnd();
    const TOutputOptions& options = prototype.OutputOptions();
    frame.styleRules = FrameRules(prototype.Elements(), options.DarkScheme ? &*options.DarkScheme : nullptr, true);
    frame.idPrefix = options.IdPrefix;
    return frame;
}

// The site's search folders as places of its tree; a folder that holds no
// source of the tree is a usage error.
bool SearchFolders(const BatchOptions& options, const SourcePlan& plan, CrossReferenceOptions& xref, RunReport& report)
{
    xref.conditions = options.conditions;
    std::string unknown;
    xref.unitFolders = FolderPlaces(options.unitPaths, plan, HtmlPageSuffix, unknown);
    if (unknown.empty())
        xref.includeFolders = FolderPlaces(options.includePaths, plan, HtmlPageSuffix, unknown);
    if (unknown.empty())
        return true;
    report.Usage("\"" + unknown + "\" is no folder of the site's sources: --unit-path and --include-path name folders "
                 "that hold sources of the tree");
    return false;
}

// Whether a page of the run failed where an earlier run's page stands: the
// earlier indexes link it, the new ones would not.
bool FailedOverAnOldPage(const Scheduler& runner)
{
    for (const Scheduler::Done& done : runner.Results()) {
        if (done.job.kind != SourceJob::Kind::Convert || done.outcome.ok || IsStdStream(done.job.output))
            continue;
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(fileio::PathOf(done.job.output), ec);
        if (fs::exists(status) && !fs::is_directory(status))
            return true;
    }
    return false;
}

void ReportKept(const std::string& outputDir, std::size_t indexesKept, bool symbolsKept, RunReport& report)
{
    if (indexesKept == 0 && !symbolsKept)
        return;
    const char* what = indexesKept == 0 ? "symbols.html" : symbolsKept ? "index pages and symbols.html" : "index pages";
    report.Line(outputDir, std::string("Kept the earlier run's ") + what +
                               ": pages failed where it had written them; a run without failures brings them up "
                               "to date");
}

bool KeepsEarlier(bool keepOld, const std::string& file)
{
    std::error_code ec;
    return keepOld && fs::exists(fs::symlink_status(fileio::PathOf(file), ec));
}

// The index of the pages written. When pages failed where earlier ones
// stand, the earlier index stays (a new one is written where there is
// none), so that no page is left unlinked until a run succeeds. Adds what
// it saves to written; false when a save failed.
bool SaveIndex(const Scheduler& runner, const SourcePlan& plan, std::string_view suffix, const std::string& outputDir,
               RunReport& report, std::vector<std::string>& written)
{
    if (!plan.writeIndex)
        return true;
    if (KeepsEarlier(FailedOverAnOldPage(runner), plan.indexFile)) {
        ReportKept(outputDir, 1, false, report);
        return true;
    }
    try {
        fileio::SaveFile(plan.indexFile, IndexPage(plan.indexTitle, IndexEntries(runner), suffix),
                         fileio::Durability::Deferred);
        written.push_back(plan.indexFile);
    } catch (const std::exception& e) {
        report.Line(plan.indexFile, e.what());
        return false;
    }
    return true;
}

// The site's pages that are no listing, of the listings written: an index
// per folder and the symbol index, kept as the earlier run made them where
// pages failed over its own (as SaveIndex keeps its index). Adds the
// folders it makes to folders. False when a save failed.
bool SaveSiteIndexes(const Scheduler& runner, SiteBuild& siteBuild, SiteFiles& files, bool keepOld,
                     const std::string& outputDir, RunReport& report, std::vector<std::string>& folders)
{
    bool ok = true;
    std::size_t kept = 0;
    std::mutex mutex;  // guards the two above and the report: the pages come from every thread
    std::vector<PageEntry> entries;
    for (const Scheduler::Done& done : runner.Results())
        if (done.outcome.ok && !done.job.page.empty())
            entries.push_back({siteBuild.PlaceOf(done.job), done.outcome.sourceSize, done.outcome.pageSize});
    siteBuild.OtherPages(entries, [&](const std::string& place, std::string html) {
        if (KeepsEarlier(keepOld, files.FileOf(place))) {
            const std::lock_guard lock(mutex);
            ++kept;
            return;
        }
        try {
            files.Save(place, html);
        } catch (const std::exception& e) {
            const std::lock_guard lock(mutex);
            report.Line(files.FileOf(place), e.what());
            ok = false;
        }
    });
    bool symbolsKept = false;
    if (siteBuild.CrossReferenced()) {
        SiteBuild::SavedIndex symbols = siteBuild.SymbolIndexSaved(entries, keepOld);
        symbolsKept = symbols.kept;
        folders.insert(folders.end(), std::make_move_iterator(symbols.folders.begin()),
                       std::make_move_iterator(symbols.folders.end()));
        if (!symbols.failure.empty()) {
            report.Line(symbols.failedFile, symbols.failure);
            ok = false;
        }
    }
    ReportKept(outputDir, kept, symbolsKept, report);
    return ok;
}

// What a site's record says it was made with, beside the program: the
// options that decide its pages (the prototype's; every page's digest
// starts from them), which sources it reads and how it compiles them. Where the style sheet goes
// is not among them: the pages' links to it are in their own digests, and a
// site made aside (the window's) names it by another path.
DigestValue OptionsDigest(const TTessivoHTML& prototype, const BatchOptions& options,
                          const CrossReferenceOptions& xref)
{
    Digest digest;
    digest.Add(PageDigest(prototype).Text());
    digest.AddNumber(options.maxSize);
    const auto addList = [&](const std::vector<std::string>& list) {
        digest.AddNumber(list.size());
        for (const std::string& item : list)
            digest.AddField(item);
    };
    digest.AddField(xref.conditions.Target.Os);
    digest.AddField(xref.conditions.Target.Cpu);
    addList(xref.conditions.Defines);
    addList(xref.conditions.Undefines);
    addList(xref.unitFolders);
    addList(xref.includeFolders);
    digest.AddField(options.sourceUrl);
    digest.AddField(options.externalUnits);
    return digest.Value();
}

// The style sheet's place in the site's folder, when it goes there.
std::optional<std::string> PlaceInFolder(const std::string& file, const std::string& folder)
{
    const fs::path relative = WhereSaved(file).lexically_relative(WhereSaved(folder));
    if (relative.empty() || *relative.begin() == ".." || *relative.begin() == ".")
        return std::nullopt;
    return fileio::NameOf(relative.generic_string());
}

// A style sheet in the site's folder is one of its files, left alone when
// it stays the same; one elsewhere is written as for any batch.
bool SaveStyleSheet(const BatchOptions& options, const std::string& text, SiteFiles& files, RunReport& report)
{
    const std::optional<std::string> place = PlaceInFolder(options.stylesheet, options.outputDir);
    if (!place)
        return WriteStyleSheet(options.stylesheet, text, report);
    try {
        if (const std::size_t slash = place->rfind('/'); slash != std::string::npos) {
            const std::string folder = files.FileOf(place->substr(0, slash));
            if (const std::string why = fileio::MakeFolders(folder); !why.empty()) {
                report.Line(options.stylesheet, "Cannot create the folder \"" + folder + "\": " + why);
                return false;
            }
        }
        files.Save(*place, text);
    } catch (const std::exception& e) {
        report.Line(options.stylesheet, e.what());
        return false;
    }
    return true;
}

// The files every page of the site uses, before the first page, as the
// style sheet.
bool SaveSharedFiles(const SiteBuild& siteBuild, SiteFiles& files, RunReport& report)
{
    for (const auto& [place, text] : siteBuild.SharedFiles()) {
        try {
            files.Save(place, text);
        } catch (const std::exception& e) {
            report.Line(files.FileOf(place), e.what());
            return false;
        }
    }
    return true;
}

// The site of a planned tree, into a folder that is there. Its files go
// through SiteFiles: on a site the same program made with the same options,
// only what changes is written, and what is no longer made goes.
int BuildSite(const BatchOptions& options, RunSettings& settings, const Streams& io, RunReport& report,
              const std::string& sheetText, SourcePlan plan, const CrossReferenceOptions& xref)
{
    SiteFiles files(plan.indexFile.substr(0, plan.indexFile.size() - std::string_view("index.html").size()),
                    OptionsDigest(settings.prototype, options, xref), options.rebuild);
    if (!options.stylesheet.empty() && !SaveStyleSheet(options, sheetText, files, report))
        return 1;
    // Opened before the first page is written, so that its flush sees every
    // failed write-back of the batch.
    fileio::BatchFlush flush({options.outputDir});
    WorkPool pool(options.jobs ? options.jobs : fileio::UsableCores());
    fileio::KeepFreedMemory();
    SiteFrame frame = FrameOf(settings.prototype, options.inputs);
    frame.ownStyleSheet = !options.stylesheet.empty();
    frame.sourceUrl = options.sourceUrl;
    frame.externalUnits = options.externalUnits;
    SiteBuild siteBuild(settings.prototype, plan, frame, options.maxSize, pool, files, xref);
    if (!SaveSharedFiles(siteBuild, files, report))
        return 1;
    settings.site = &siteBuild;
    settings.files = &files;
    Scheduler runner(
        [&] { return std::make_unique<ConvertWorker>(settings, io, fileio::Durability::Deferred, report.ShowsProgress()); },
        report, pool);
    siteBuild.Beside(runner);
    for (std::string& folder : plan.folders)
        runner.Folder(std::move(folder));
    for (SourceJob& job : plan.jobs)
        runner.Job(std::move(job));
    bool ok = runner.Finish();

    const bool keepOld = FailedOverAnOldPage(runner);
    if (keepOld)
        files.KeepAll();  // the earlier indexes may link any of them
    std::vector<std::string> folders = runner.Folders();
    if (!SaveSiteIndexes(runner, siteBuild, files, keepOld, options.outputDir, report, folders))
        ok = false;
    // A new folder is durable once its entry in its parent is: syncing the
    // folder itself syncs that parent too.
    std::vector<std::string> written = files.Written();
    written.insert(written.end(), folders.begin(), folders.end());
    written.push_back(options.outputDir);
    if (!files.RemoveStale(report, written))
        ok = false;
    try {
        flush.Flush(written, PoolLoop(pool));
        // Last, once what it vouches for is on the disk.
        files.SaveRecord();
    } catch (const std::exception& e) {
        report.Line(options.outputDir, e.what());
        ok = false;
    }
    return ok ? 0 : 1;
}

int RunIntoFolder(const BatchOptions& options, RunSettings& settings, const Streams& io, RunReport& report,
                  const std::string& sheetText)
{
    const TOutputFormat format = settings.prototype.OutputOptions().Format;
    // A tree in an HTML5 format becomes a site: its pages link each other.
    const bool site = (format == TOutputFormat::Inline || format == TOutputFormat::Css) && AnyFolder(options.inputs);
    if (!site && options.rebuild) {
        report.Usage(std::string(RebuildNeedsASite));
        return 2;
    }
    if (!site && (!options.sourceUrl.empty() || !options.externalUnits.empty())) {
        report.Usage(std::string(options.sourceUrl.empty() ? "--external-units" : "--source-url") +
                     " needs a site: a folder among the inputs");
        return 2;
    }
    // The token stream is no HTML page.
    const std::string_view suffix = format == TOutputFormat::Tokens ? ".tokens" : HtmlPageSuffix;
    // With a style sheet the whole plan is known before anything is written,
    // so that a sheet in the way of a source or a page stops the run at once.
    // A site reads every source before the first page.
    std::optional<SourcePlan> planned;
    if (!options.stylesheet.empty() || site) {
        planned = PlanIntoFolder(options.inputs, options.outputDir, report.ShowsProgress(), suffix, site);
        if (const std::string clash = StyleSheetClash(options, planned->jobs, &*planned, site); !clash.empty()) {
            report.Usage(clash);
            return 2;
        }
    }
    CrossReferenceOptions xref;
    if (site && !SearchFolders(options, *planned, xref, report))
        return 2;
    if (const std::string why = fileio::MakeFolders(options.outputDir); !why.empty()) {
        report.Line(options.outputDir, "Cannot create the folder: " + why);
        return 1;
    }
    if (site)
        return BuildSite(options, settings, io, report, sheetText, std::move(*planned), xref);
    if (!options.stylesheet.empty() && !WriteStyleSheet(options.stylesheet, sheetText, report))
        return 1;
    fileio::BatchFlush flush({options.outputDir});
    WorkPool pool(options.jobs ? options.jobs : fileio::UsableCores());
    // Each page is replaced atomically at once; durability is paid once, below.
    Scheduler runner(
        [&] { return std::make_unique<ConvertWorker>(settings, io, fileio::Durability::Deferred, report.ShowsProgress()); },
        report, pool);
    SourcePlan plan;
    if (planned) {
        for (std::string& folder : planned->folders)
            runner.Folder(std::move(folder));
        for (SourceJob& job : planned->jobs)
            runner.Job(std::move(job));
        plan = std::move(*planned);
    } else {
        plan = PlanIntoFolder(options.inputs, options.outputDir, report.ShowsProgress(), runner, suffix);
    }
    bool ok = runner.Finish();

    std::vector<std::string> written = runner.Written();
    const std::vector<std::string> folders = runner.Folders();
    written.insert(written.end(), folders.begin(), folders.end());
    written.push_back(options.outputDir);
    if (!SaveIndex(runner, plan, suffix, options.outputDir, report, written))
        ok = false;
    try {
        flush.Flush(written, PoolLoop(pool));
    } catch (const std::exception& e) {
        report.Line(options.outputDir, e.what());
        ok = false;
    }
    return ok ? 0 : 1;
}

}  // namespace


std::string StyleSheetClash(const BatchOptions& options)
{
    SourceJob job;
    job.input = options.inputs.empty() ? std::string(StdStreamName) : options.inputs.front();
    job.output = options.output;
    return StyleSheetClash(options, {job}, nullptr);
}

int RunBatch(const TTessivoHTML& prototype, const BatchOptions& options, Streams io, RunReport& report)
{
    const TOutputOptions& output = prototype.OutputOptions();
    const bool html5 = output.Format == TOutputFormat::Inline || output.Format == TOutputFormat::Css;
    RunSettings settings{prototype, options.stylesheet, options.maxSize, nullptr, nullptr, false, {}, {}};
    settings.markInactive = html5 && options.markInactive;
    if (settings.markInactive)
        settings.startSymbols = options.conditions.StartSymbols();
    settings.includePaths = options.includePaths;
    std::string sheetText;
    if (!options.stylesheet.empty()) {
        // A site's pages mark what is not compiled, and its listings are
        // written as a site's.
        TOutputOptions sheetOptions = output;
        const bool sitePages = !options.outputDir.empty() && AnyFolder(options.inputs);
        sheetOptions.MarkInactive = settings.markInactive || (html5 && sitePages);
        sheetOptions.Site = output.Format == TOutputFormat::Css && sitePages;
        sheetText = StyleSheetText(prototype.Elements(), sheetOptions);
    }

    if (!options.outputDir.empty())
        return RunIntoFolder(options, settings, io, report, sheetText);
    if (options.rebuild) {
        report.Usage(std::string(RebuildNeedsASite));
        return 2;
    }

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
        if (const std::string clash = StyleSheetClash(options); !clash.empty()) {
            report.Usage(clash);
            return 2;
        }
        if (!WriteStyleSheet(options.stylesheet, sheetText, report))
            return 1;
    }
    WorkPool pool(1);
    Scheduler runner(
        [&] { return std::make_unique<ConvertWorker>(settings, io, fileio::Durability::Durable, report.ShowsProgress()); },
        report, pool);
    runner.Job(std::move(job));
    return runner.Finish() ? 0 : 1;
}

}  // namespace site
