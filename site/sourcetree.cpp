#include "sourcetree.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "fileio/fileio.h"
#include "siterecord.h"

namespace fs = std::filesystem;

namespace site {

namespace {

constexpr std::array<std::string_view, 7> PascalExtensions = {".pas", ".pp", ".p", ".inc", ".dpr", ".dpk", ".lpr"};
constexpr std::string_view IndexName = "index.html";
constexpr std::string_view SymbolsName = "symbols.html";
constexpr std::string_view SiteScriptFile = "site.js";
constexpr std::string_view SiteSheetFile = "site.css";

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

bool IsWithin(const fs::path& path, const fs::path& root)
{
    const auto [rootEnd, pathEnd] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return rootEnd == root.end();
}

constexpr char Separator = static_cast<char>(fs::path::preferred_separator);

// "DIR/" for DIR and for "DIR/" ("DIR\\" on Windows).
std::string FolderPrefix(const std::string& folder)
{
    return folder.ends_with('/') || folder.ends_with(Separator) ? folder : folder + Separator;
}

// Which output names are in use, files and the folders leading to them, as
// '/'-separated places under the output folder. The first claimant keeps a
// name even if its conversion then fails, so which input wins never depends
// on what else went wrong.
class Claims {
public:
    explicit Claims(std::string prefix) : prefix_(std::move(prefix)) {}

    // Empty when page is now claimed by owner; otherwise why it cannot be.
    // owner: text that outlives the claims.
    std::string Claim(std::string_view page, std::string_view owner)
    {
        // Where the file system ignores case, two names differing only in case
        // would be one file.
        std::string key = fileio::NameKey(page);
        if (const auto file = files_.find(key); file != files_.end())
            return "Output \"" + Shown(page) + "\" is already taken by " + std::string(file->second);
        if (folders_.contains(key))
            return "Output \"" + Shown(page) + "\" is already a folder of pages of an earlier input";
        // A folder is claimed together with every folder above it, and a
        // claimed folder never becomes a file: once the page's own folder is
        // claimed, the folders above it need no look. Pages come folder by
        // folder, so that is the common case.
        const std::size_t last = key.rfind('/');
        if (last != std::string::npos &&
            !(lastFolder_.size() == last && key.compare(0, last, lastFolder_) == 0) &&
            !folders_.contains(key.substr(0, last))) {
            for (std::size_t slash = key.find('/'); slash != std::string::npos; slash = key.find('/', slash + 1))
                if (const auto file = files_.find(key.substr(0, slash)); file != files_.end())
                    return "Output \"" + Shown(page) + "\" needs the folder \"" + Shown(page.substr(0, slash)) +
                           "\", which is already taken by " + std::string(file->second);
            for (std::size_t slash = key.find('/'); slash != std::string::npos; slash = key.find('/', slash + 1))
                folders_.insert(key.substr(0, slash));
        }
        if (last != std::string::npos)
            lastFolder_.assign(key, 0, last);
        files_.emplace(std::move(key), owner);
        return {};
    }

private:
    std::string Shown(std::string_view page) const { return prefix_ + PlaceOnDisk(page); }

    std::string prefix_;  // the output folder and a separator
    std::unordered_map<std::string, std::string_view> files_;  // key -> who claimed it
    std::unordered_set<std::string> folders_;
    std::string lastFolder_;  // the folder of the last page claimed, claimed itself
};

constexpr std::string_view EarlierInput = "an earlier input";

class Planner {
public:
    Planner(const std::string& outputDir, bool withSizes, SourcePlan& plan, PlanSink& sink, std::string_view pageSuffix)
        : prefix_(FolderPrefix(outputDir)), pageSuffix_(pageSuffix), withSizes_(withSizes), outputId_(fileio::IdOf(outputDir)),
          claims_(prefix_), plan_(plan), sink_(sink)
    {
    }

    void AddIndex(bool site)
    {
        plan_.writeIndex = true;
        plan_.indexFile = prefix_ + std::string(IndexName);
        claims_.Claim(IndexName, "the index page");
        if (site) {
            claims_.Claim(SymbolsName, "the symbols page");
            claims_.Claim(RecordName, "the site's record");
            claims_.Claim(SiteScriptFile, "the site's script");
            claims_.Claim(SiteSheetFile, "the site's style sheet");
        }
    }

    void AddFile(const std::string& input)
    {
        const std::string fileName = fileio::NameOf(fileio::PathOf(input).filename());
        if (fileName.empty()) {
            Add(SourceJob::Kind::Fail, input, "Not a file name");
            return;
        }
        AddPage(input, fileName);
    }

    void AddFolder(const std::string& input)
    {
        root_.reset();
        rootName_ = input;
        std::error_code ec;
        fileio::FolderListing listing = fileio::ListFolder(input, ec);
        if (ec)
            Add(SourceJob::Kind::Fail, input, "Cannot read the folder: " + ec.message());
        else
            Walk(input, std::move(listing), std::string());
    }

private:
    void Add(SourceJob::Kind kind, const std::string& input, std::string message)
    {
        SourceJob job;
        job.kind = kind;
        job.input = input;
        job.message = std::move(message);
        sink_.Job(std::move(job));
    }

    // relative: the source's place under the folder walked, '/'-separated.
    void AddPage(const std::string& input, const std::string& relative)
    {
        std::string page = relative + std::string(pageSuffix_);
        if (input.size() > fileio::LongestName() || prefix_.size() + page.size() > fileio::LongestName()) {
            Add(SourceJob::Kind::Fail, Shortened(input),
                "Its page's name would be too long for the system; it is left out");
            return;
        }
        if (std::string taken = claims_.Claim(page, EarlierInput); !taken.empty()) {
            Add(SourceJob::Kind::Fail, input, std::move(taken));
            return;
        }
        // Only a folder with a page somewhere below it gets a folder of pages.
        for (; committed_ < open_.size(); ++committed_)
            sink_.Folder(open_[committed_]);
        SourceJob job;
        job.input = input;
        job.output = prefix_ + PlaceOnDisk(page);
        job.page = std::move(page);
        if (withSizes_) {
            std::error_code ec;
            const std::uintmax_t size = fs::file_size(fileio::PathOf(input), ec);
            job.size = ec ? 0 : size;
        }
        sink_.Job(std::move(job));
    }

    // A folder the walk is in: its name as shown, its entries and the next
    // one to look at, and its place under the folder walked ("" or ending in '/').
    struct Open {
        std::string dir;
        fileio::FolderListing listing;
        std::string relative;
        std::size_t next = 0;
    };

    // Depth first, each folder's entries in order. The folders the walk is in
    // are kept on a list rather than on the call stack, which a tree as deep
    // as the system's names allow would overflow.
    void Walk(const std::string& dir, fileio::FolderListing listing, const std::string& relative)
    {
        std::vector<Open> walk;
        walk.push_back({dir, std::move(listing), relative});
        while (!walk.empty()) {
            Open& folder = walk.back();
            if (folder.next == folder.listing.entries.size()) {
                walk.pop_back();
                if (!walk.empty()) {
                    open_.pop_back();
                    committed_ = std::min(committed_, open_.size());
                }
                continue;
            }
            if (std::optional<Open> inner = Visit(folder, folder.listing.entries[folder.next++]))
                walk.push_back(std::move(*inner));
        }
    }

    // One entry of a folder: a page, a note, or (returned) a folder to walk.
    std::optional<Open> Visit(const Open& folder, const fileio::FolderEntry& entry)
    {
        using Type = fileio::FolderEntry::Type;
        const std::string shown = fileio::NameInFolder(folder.dir, entry.name);
        const std::string& relative = folder.relative;
        if (entry.type == Type::Link) {
            AddLink(shown, entry.name, relative + entry.name);
        } else if (entry.type == Type::Folder) {
            std::string pagesFolder = prefix_ + PlaceOnDisk(relative) + entry.name;
            if (TooDeep(shown, pagesFolder, relative + entry.name))
                return std::nullopt;
            std::error_code ec;
            fileio::FolderListing inner = fileio::ListFolder(shown, ec);
            // The pages of an earlier run, or of this one.
            if (outputId_ && (ec ? fileio::IdOf(shown) == outputId_ : inner.id == *outputId_))
                return std::nullopt;
            if (ec == std::errc::filename_too_long && TooDeep({}, {}, relative + entry.name, true))
                return std::nullopt;
            if (ec) {
                Add(SourceJob::Kind::Fail, shown, "Cannot read the folder: " + ec.message());
                return std::nullopt;
            }
            open_.push_back(std::move(pagesFolder));
            return Open{shown, std::move(inner), relative + entry.name + '/'};
        } else if (IsPascalSourceName(entry.name)) {
            if (entry.type == Type::File)
                AddPage(shown, relative + entry.name);
            else
                Add(SourceJob::Kind::Skip, shown, "Skipped: not a regular file");
        }
        return std::nullopt;
    }

    // Whether the folder at place (relative to the folder walked) or its
    // folder of pages has a name too long for the system (or, tooLong, the
    // system said so): then it is one short failure, and nothing below it is
    // read or made. Nothing of it is written, so what is written is whole.
    bool TooDeep(const std::string& shown, const std::string& pagesFolder, const std::string& place,
                 bool tooLong = false)
    {
        // Room for a page's name in the folder, too.
        constexpr std::size_t PageRoom = 16;
        if (!tooLong && shown.size() + PageRoom <= fileio::LongestName() &&
            pagesFolder.size() + PageRoom <= fileio::LongestName())
            return false;
        const std::size_t depth = static_cast<std::size_t>(std::count(place.begin(), place.end(), '/')) + 1;
        Add(SourceJob::Kind::Fail, rootName_,
            "The folder \"" + Shortened(place) + "\", " + std::to_string(depth) +
                " folders down, is too deep: its name or its pages' would be too long for the system; it is left out");
        return true;
    }

    // A long place with its middle left out: "a/b/c/…/x/y/z".
    static std::string Shortened(const std::string& place)
    {
        constexpr std::size_t Shown = 40;
        if (place.size() <= 2 * Shown + 8)
            return place;
        const std::size_t head = place.find('/', Shown);
        const std::size_t tail = place.rfind('/', place.size() - Shown);
        if (head == std::string::npos || tail == std::string::npos || tail <= head)
            return place;
        return place.substr(0, head + 1) + "\xE2\x80\xA6" + place.substr(tail);
    }

    // A link inside the tree to a file inside it is converted under the link's
    // name; a link to a folder is never walked, as the folder is either walked
    // already or outside the tree.
    void AddLink(const std::string& shown, const std::string& name, const std::string& relative)
    {
        std::error_code ec;
        const fs::path target = fileio::ResolvedPath(fileio::PathOf(shown), ec);
        const fs::file_status status = ec ? fs::file_status() : fs::status(target, ec);
        const bool pascal = IsPascalSourceName(name);
        if (fs::is_directory(status)) {
            if (!Root().empty() && !IsWithin(target, Root())) {
                Add(SourceJob::Kind::Skip, shown, "Skipped: the link leads out of \"" + rootName_ + "\"");
            } else if (!Root().empty() && IsWithin(Root() / fileio::PathOf(relative).parent_path(), target)) {
                // To its own folder or one above: a loop, which a walk through it would never leave.
                const fs::path place = target.lexically_relative(Root());
                Add(SourceJob::Kind::Skip, shown,
                    "Skipped: the link loops back to \"" +
                        (place == "." ? rootName_ : fileio::NameInFolder(rootName_, fileio::NameOf(place))) + "\"");
            }
            return;
        }
        if (!pascal)
            return;
        if (ec)
            Add(SourceJob::Kind::Skip, shown, "Skipped: the link leads nowhere");
        else if (Root().empty() || !IsWithin(target, Root()))
            Add(SourceJob::Kind::Skip, shown, "Skipped: the link leads out of \"" + rootName_ + "\"");
        else if (!fs::is_regular_file(status))
            Add(SourceJob::Kind::Skip, shown, "Skipped: not a regular file");
        else
            AddPage(shown, relative);
    }

    // Looked up at the first link only: most trees have none. Empty when
    // the folder has no canonical form.
    const fs::path& Root()
    {
        if (!root_) {
            std::error_code ec;
            root_ = fileio::ResolvedPath(fileio::PathOf(rootName_), ec);
        }
        return *root_;
    }

    std::string prefix_;  // the output folder and a separator
    std::string_view pageSuffix_;
    bool withSizes_;
    std::optional<fileio::FileId> outputId_;
    Claims claims_;
    SourcePlan& plan_;  // what is known before the walk
    PlanSink& sink_;
    std::optional<fs::path> root_;  // canonical form of the folder being walked, once asked for
    std::string rootName_;          // that folder as given
    std::vector<std::string> open_;  // the folders of pages the walk is in, outermost first
    std::size_t committed_ = 0;      // how many of them are in the plan already
};

}  // namespace

std::string PlaceOnDisk(std::string_view place)
{
    std::string name(place);
    std::replace(name.begin(), name.end(), '/', Separator);
    return name;
}

bool IsPascalSourceName(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    // ".pas" alone is a hidden file's name, not an extension.
    if (dot == std::string_view::npos || dot == 0)
        return false;
    const std::string_view extension = fileName.substr(dot);
    return std::any_of(PascalExtensions.begin(), PascalExtensions.end(),
                       [&](std::string_view known) { return EqualsIgnoringCase(extension, known); });
}

SourcePlan PlanIntoFolder(const std::vector<std::string>& inputs, const std::string& outputDir, bool withSizes,
                          PlanSink& sink, std::string_view pageSuffix, bool site)
{
    SourcePlan plan;
    Planner planner(outputDir, withSizes, plan, sink, pageSuffix);
    std::vector<bool> isFolder;
    for (const std::string& input : inputs) {
        std::error_code ec;
        isFolder.push_back(fs::is_directory(fileio::PathOf(input), ec));
    }
    // Claimed first, so that it is always the source that is refused.
    if (std::find(isFolder.begin(), isFolder.end(), true) != isFolder.end())
        planner.AddIndex(site);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (isFolder[i])
            plan.indexTitle += (plan.indexTitle.empty() ? "Index of " : ", ") + inputs[i];
        if (isFolder[i])
            planner.AddFolder(inputs[i]);
        else
            planner.AddFile(inputs[i]);
    }
    return plan;
}

SourcePlan PlanIntoFolder(const std::vector<std::string>& inputs, const std::string& outputDir, bool withSizes,
                          std::string_view pageSuffix, bool site)
{
    struct Keeper final : PlanSink {
        explicit Keeper(SourcePlan& plan) : plan(plan) {}
        void Folder(std::string folder) override { plan.folders.push_back(std::move(folder)); }
        void Job(SourceJob job) override { plan.jobs.push_back(std::move(job)); }
        SourcePlan& plan;
    };
    SourcePlan plan;
    Keeper keeper(plan);
    SourcePlan rest = PlanIntoFolder(inputs, outputDir, withSizes, keeper, pageSuffix, site);
    rest.jobs = std::move(plan.jobs);
    rest.folders = std::move(plan.folders);
    return rest;
}

}  // namespace site
