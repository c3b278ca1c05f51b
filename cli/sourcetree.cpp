#include "sourcetree.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <set>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#undef pascal  // an old calling convention's macro, a plain word here
#endif

#include "fileio.h"

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 7> PascalExtensions = {".pas", ".pp", ".p", ".inc", ".dpr", ".dpk", ".lpr"};
constexpr std::string_view IndexName = "index.html";
constexpr std::string_view PageSuffix = ".html";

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

// A page's place as a file name: the system's separator instead of '/'.
std::string OnDisk(std::string_view page)
{
    std::string name(page);
    std::replace(name.begin(), name.end(), '/', Separator);
    return name;
}

// Output names as the file system compares them: where it ignores case, two
// names differing only in case would be one file.
std::string ClaimKey(std::string_view page)
{
    std::string key(page);
#if defined(_WIN32) || defined(__APPLE__)
    std::transform(key.begin(), key.end(), key.begin(), LowerAscii);
#endif
    return key;
}

// Which output names are in use, files and the folders leading to them, as
// '/'-separated places under the output folder. The first claimant keeps a
// name even if its conversion then fails, so which input wins never depends
// on what else went wrong.
class Claims {
public:
    explicit Claims(std::string prefix) : prefix_(std::move(prefix)) {}

    // Empty when page is now claimed by owner; otherwise why it cannot be.
    std::string Claim(std::string_view page, const std::string& owner)
    {
        const std::string key = ClaimKey(page);
        if (const auto file = files_.find(key); file != files_.end())
            return "Output \"" + Shown(page) + "\" is already taken by " + file->second;
        if (folders_.contains(key))
            return "Output \"" + Shown(page) + "\" is already a folder of pages of an earlier input";
        for (std::size_t slash = key.find('/'); slash != std::string::npos; slash = key.find('/', slash + 1))
            if (const auto file = files_.find(key.substr(0, slash)); file != files_.end())
                return "Output \"" + Shown(page) + "\" needs the folder \"" + Shown(page.substr(0, slash)) +
                       "\", which is already taken by " + file->second;
        for (std::size_t slash = key.find('/'); slash != std::string::npos; slash = key.find('/', slash + 1))
            folders_.insert(key.substr(0, slash));
        files_.emplace(key, owner);
        return {};
    }

private:
    std::string Shown(std::string_view page) const { return prefix_ + OnDisk(page); }

    std::string prefix_;  // the output folder and a separator
    std::map<std::string, std::string> files_;  // key -> who claimed it
    std::set<std::string> folders_;
};

std::string FileNameOf(const fs::path& path)
{
#ifdef _WIN32
    return fileio::NameOf(path.filename());
#else
    // The listing's paths are the folder, '/', the name: no need to parse them.
    const std::string& native = path.native();
    return native.substr(native.rfind('/') + 1);
#endif
}

#ifdef _WIN32
// Windows' links and junctions are reparse points, which std::filesystem here
// reports as the folder or file they lead to. Only folders and sources can
// matter, which spares a call per other file.
bool IsLink(const fs::directory_entry& entry, const std::string& name)
{
    std::error_code ec;
    if (!entry.is_directory(ec) && !IsPascalSourceName(name))
        return false;
    const DWORD attributes = GetFileAttributesW(entry.path().c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Where the name leads after every link and junction; std::filesystem here
// resolves none.
fs::path Resolved(const fs::path& path, std::error_code& ec)
{
    const HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        ec.assign(static_cast<int>(GetLastError()), std::system_category());
        return {};
    }
    std::wstring resolved(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(h, resolved.data(), static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
    if (n >= resolved.size()) {
        resolved.resize(n);
        n = GetFinalPathNameByHandleW(h, resolved.data(), static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
    }
    const DWORD error = GetLastError();
    CloseHandle(h);
    if (n == 0 || n >= resolved.size()) {
        ec.assign(static_cast<int>(n == 0 ? error : ERROR_INSUFFICIENT_BUFFER), std::system_category());
        return {};
    }
    resolved.resize(n);
    ec.clear();
    // "\\?\C:\a" is "C:\a", "\\?\UNC\host\share" is "\\host\share".
    if (resolved.starts_with(L"\\\\?\\UNC\\"))
        return L"\\\\" + resolved.substr(8);
    if (resolved.starts_with(L"\\\\?\\"))
        return resolved.substr(4);
    return resolved;
}
#else
bool IsLink(const fs::directory_entry& entry, const std::string&)
{
    std::error_code ec;
    return entry.is_symlink(ec);
}

fs::path Resolved(const fs::path& path, std::error_code& ec)
{
    return fs::canonical(path, ec);
}
#endif

class Planner {
public:
    Planner(const std::string& outputDir, bool withSizes, SourcePlan& plan)
        : prefix_(FolderPrefix(outputDir)), withSizes_(withSizes), claims_(prefix_), plan_(plan)
    {
        std::error_code ec;
        outputCanonical_ = fs::canonical(fileio::PathOf(outputDir), ec);
    }

    void AddIndex()
    {
        plan_.writeIndex = true;
        plan_.indexFile = prefix_ + std::string(IndexName);
        claims_.Claim(IndexName, "the index page");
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
        std::error_code ec;
        root_ = Resolved(fileio::PathOf(input), ec);
        rootName_ = input;
        Walk(fileio::PathOf(input), std::string());
    }

private:
    void Add(SourceJob::Kind kind, const std::string& input, std::string message)
    {
        SourceJob job;
        job.kind = kind;
        job.input = input;
        job.message = std::move(message);
        plan_.jobs.push_back(std::move(job));
    }

    // relative: the source's place under the folder walked, '/'-separated.
    void AddPage(const std::string& input, const std::string& relative)
    {
        std::string page = relative + std::string(PageSuffix);
        if (std::string taken = claims_.Claim(page, "an earlier input"); !taken.empty()) {
            Add(SourceJob::Kind::Fail, input, std::move(taken));
            return;
        }
        SourceJob job;
        job.input = input;
        job.output = prefix_ + OnDisk(page);
        job.page = std::move(page);
        if (withSizes_) {
            std::error_code ec;
            const std::uintmax_t size = fs::file_size(fileio::PathOf(input), ec);
            job.size = ec ? 0 : size;
        }
        plan_.jobs.push_back(std::move(job));
    }

    // relative: dir's place under the folder walked, "" or ending in '/'.
    void Walk(const fs::path& dir, const std::string& relative)
    {
        std::error_code ec;
        std::vector<fs::directory_entry> entries;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            entries.push_back(*it);
        if (ec) {
            Add(SourceJob::Kind::Fail, fileio::NameOf(dir), "Cannot read the folder: " + ec.message());
            return;
        }
        std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
            return a.path().native() < b.path().native();  // one folder: the names decide
        });

        // The entries' types come with the listing: no status call per file.
        for (const fs::directory_entry& entry : entries) {
            const std::string name = FileNameOf(entry.path());
            const std::string shown = fileio::NameOf(entry.path());
            if (IsLink(entry, name)) {
                AddLink(entry, relative + name, shown);
            } else if (entry.is_directory(ec)) {
                if (!outputCanonical_.empty() && fs::equivalent(entry.path(), outputCanonical_, ec))
                    continue;  // the pages of an earlier run, or of this one
                const std::size_t jobsBefore = plan_.jobs.size();
                const std::size_t foldersBefore = plan_.folders.size();
                plan_.folders.push_back(prefix_ + OnDisk(relative) + name);
                Walk(entry.path(), relative + name + '/');
                // A folder without sources gets no folder of pages.
                if (std::none_of(plan_.jobs.begin() + static_cast<std::ptrdiff_t>(jobsBefore), plan_.jobs.end(),
                                 [](const SourceJob& job) { return job.kind == SourceJob::Kind::Convert; }))
                    plan_.folders.resize(foldersBefore);
            } else if (IsPascalSourceName(name)) {
                if (entry.is_regular_file(ec))
                    AddPage(shown, relative + name);
                else
                    Add(SourceJob::Kind::Skip, shown, "Skipped: not a regular file");
            }
        }
    }

    // A link inside the tree to a file inside it is converted under the link's
    // name; a link to a folder is never walked, as the folder is either walked
    // already or outside the tree.
    void AddLink(const fs::directory_entry& entry, const std::string& relative, const std::string& shown)
    {
        std::error_code ec;
        const fs::path target = Resolved(entry.path(), ec);
        const fs::file_status status = ec ? fs::file_status() : fs::status(target, ec);
        const bool pascal = IsPascalSourceName(FileNameOf(entry.path()));
        if (fs::is_directory(status)) {
            if (!root_.empty() && !IsWithin(target, root_))
                Add(SourceJob::Kind::Skip, shown, "Skipped: the link leads out of \"" + rootName_ + "\"");
            return;
        }
        if (!pascal)
            return;
        if (ec)
            Add(SourceJob::Kind::Skip, shown, "Skipped: the link leads nowhere");
        else if (root_.empty() || !IsWithin(target, root_))
            Add(SourceJob::Kind::Skip, shown, "Skipped: the link leads out of \"" + rootName_ + "\"");
        else if (!fs::is_regular_file(status))
            Add(SourceJob::Kind::Skip, shown, "Skipped: not a regular file");
        else
            AddPage(shown, relative);
    }

    std::string prefix_;  // the output folder and a separator
    bool withSizes_;
    fs::path outputCanonical_;
    Claims claims_;
    SourcePlan& plan_;
    fs::path root_;         // canonical form of the folder being walked
    std::string rootName_;  // that folder as given
};

}  // namespace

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

SourcePlan PlanIntoFolder(const std::vector<std::string>& inputs, const std::string& outputDir, bool withSizes)
{
    SourcePlan plan;
    Planner planner(outputDir, withSizes, plan);
    std::vector<bool> isFolder;
    for (const std::string& input : inputs) {
        std::error_code ec;
        isFolder.push_back(fs::is_directory(fileio::PathOf(input), ec));
    }
    // Claimed first, so that it is always the source that is refused.
    if (std::find(isFolder.begin(), isFolder.end(), true) != isFolder.end())
        planner.AddIndex();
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
