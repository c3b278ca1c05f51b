// What the two systems' file layers share.
#include "fileio.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

namespace fileio {
namespace {

std::string Quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

// An absent name reads as empty, so a FileError made with too few names still gives a message.
std::string Name(const std::vector<std::string>& names, std::size_t i)
{
    return i < names.size() ? names[i] : std::string();
}

std::string MessageOf(FileError::Action action, FileError::Reason reason, const std::string& path,
                      const std::string& systemText, const std::vector<std::string>& names, std::uint64_t limit)
{
    using Reason = FileError::Reason;
    // Indexed by the number of the Action, so the texts must stay in the order of its enumerators.
    static constexpr const char* Actions[] = {"Cannot open", "Cannot read", "Cannot create", "Cannot write",
                                              "Cannot open the folder"};
    // These two reasons are whole sentences of their own and return before the action's text is
    // put in front.
    switch (reason) {
    case Reason::NotPrivate:
        return "The folder " + Quoted(path) + " is not private to this user; nothing is written there";
    case Reason::NotPlainFolder:
        return "The folder " + Quoted(path) + " is a link or no folder; nothing is written there";
    default:
        break;
    }
    std::string message = std::string(Actions[static_cast<int>(action)]) + " " + Quoted(path) + ": ";
    switch (reason) {
    case Reason::TooLarge:
        return message + "it is larger than the size limit of " + SizeText(limit);
    case Reason::Ending:
        return message + "the program is being ended";
    case Reason::LinkToNothingElsewhere:
        return message + "the link " + Quoted(Name(names, 0)) + " leads to " + Quoted(Name(names, 1)) +
               ", which does not exist, in another folder; no file is created there";
    case Reason::OthersLink:
        return message + "the link " + Quoted(Name(names, 0)) +
               " belongs to another user in a folder shared with others; it is not followed";
    case Reason::FileSystem:
        return message + "the file system" + (Name(names, 0).empty() ? "" : " mounted at " + Quoted(names[0])) +
               " failed to write the files: " + systemText;
    case Reason::NotPlainName:
        return message + "not a plain file name";
    case Reason::IsFolder:
        return message + "it is a folder";
    case Reason::NotRegular:
        return message + "it is no regular file";
    default:
        return message + systemText;
    }
}

}  // namespace

// The base class is initialised first, so MessageOf reads path, systemText and names before the
// members move them away.
FileError::FileError(Action action, Reason reason, std::string path, int error, std::string systemText,
                     std::vector<std::string> names, std::uint64_t limit)
    : std::runtime_error(MessageOf(action, reason, path, systemText, names, limit)),
      error_(error),
      action_(action),
      reason_(reason),
      path_(std::move(path)),
      systemText_(std::move(systemText)),
      names_(std::move(names)),
      limit_(limit)
{
}

FileError::FileError(const std::string& message, int error) : std::runtime_error(message), error_(error) {}

std::string SizeText(std::uint64_t bytes)
{
    static constexpr const char* Units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    if (bytes < 1024)
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    // Units starts at KiB, hence the first division here. 1536 bytes give 1.5 and "1.5 KiB";
    // 2147483648 give 2097152, then 2048, then 2 with unit at 2, which is "2 GiB".
    double value = static_cast<double>(bytes) / 1024;
    int unit = 0;
    while (value >= 1024 && unit + 1 < static_cast<int>(std::size(Units))) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    // Whole values as they are ("2 GiB"), others to one decimal ("1.5 MiB").
    if (value == static_cast<double>(static_cast<std::uint64_t>(value)))
        std::snprintf(text, sizeof text, "%llu %s", static_cast<unsigned long long>(value), Units[unit]);
    else
        std::snprintf(text, sizeof text, "%.1f %s", value, Units[unit]);
    return text;
}

namespace {

namespace fs = std::filesystem;

[[noreturn]] void FailTree(FileError::Action action, const fs::path& path, const std::error_code& ec)
{
    throw FileError(action, FileError::Reason::System, NameOf(path), ec.value(), ec.message());
}

// Moves one staged file to its place; a link there is written through.
std::uint64_t MoveFile(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    const std::uint64_t size = fs::file_size(from, ec);
    // symlink_status looks at the link itself. A rename onto it would replace the link, so the
    // content is saved through it and the staged copy removed; the save is deferred because
    // MoveInto syncs all the places together at the end.
    if (fs::is_symlink(fs::symlink_status(to, ec))) {
        SaveFile(NameOf(to), ReadFile(NameOf(from)), Durability::Deferred);
        fs::remove(from, ec);
        return size;
    }
    fs::rename(from, to, ec);
    if (ec)
        FailTree(FileError::Action::Write, to, ec);
    return size;
}

// Moves the files under from into to, folder by folder; the names of every
// file and folder moved into go to moved.
std::uint64_t MoveFiles(const fs::path& from, const fs::path& to, std::vector<std::string>& moved)
{
    std::error_code ec;
    fs::create_directories(to, ec);
    if (ec)
        FailTree(FileError::Action::Create, to, ec);
    moved.push_back(NameOf(to));
    std::uint64_t bytes = 0;
    for (fs::directory_iterator entry(from, ec), end; !ec && entry != end; entry.increment(ec)) {
        const fs::path place = to / entry->path().filename();
        // is_directory follows links, so without the second test a link to a folder would be
        // entered and the files it leads to moved.
        if (entry->is_directory(ec) && !entry->is_symlink(ec)) {
            bytes += MoveFiles(entry->path(), place, moved);
        } else {
            bytes += MoveFile(entry->path(), place);
            moved.push_back(NameOf(place));
        }
    }
    if (ec)
        FailTree(FileError::Action::Read, from, ec);
    return bytes;
}

// A figure for the caller only: a listing error ends the walk and the sum so far is returned.
std::uint64_t TreeBytes(const fs::path& folder)
{
    std::uint64_t bytes = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec))
        if (entry->is_regular_file(ec))
            bytes += entry->file_size(ec);
    return bytes;
}

}  // namespace

StagedTree::StagedTree(const std::string& target) : target_(target)
{
    // Normalising keeps a trailing slash, which leaves no file name, so the name is then taken one
    // level up: "/www/site" and "/www/site/" both give "site" in "/www". The staging folder sits
    // beside the target so that a rename can move it there.
    const fs::path place = fs::absolute(PathOf(target)).lexically_normal();
    const fs::path name = place.has_filename() ? place.filename() : place.parent_path().filename();
    const fs::path folder = place.has_filename() ? place.parent_path() : place.parent_path().parent_path();
    std::random_device random;
    std::error_code ec;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        // Masked to six hex digits, giving a name such as ".site.tessivo-0a1b2c".
        std::snprintf(suffix, sizeof suffix, "%06x", static_cast<unsigned>(random()) & 0xFFFFFFu);
        std::string staged = ".";
        staged.append(NameOf(name)).append(".tessivo-").append(suffix);
        const fs::path candidate = folder / PathOf(staged);
        // False without an error means a folder of that name exists already; it is never taken
        // over, and another suffix is tried.
        if (fs::create_directory(candidate, ec)) {
            path_ = NameOf(candidate);
            return;
        }
        if (ec)
            FailTree(FileError::Action::Create, candidate, ec);
    }
    FailTree(FileError::Action::Create, folder, std::make_error_code(std::errc::file_exists));
}

// Removes whatever is still staged: everything if MoveInto was not called, the emptied folders
// after a merge, nothing after a whole rename. A failed removal goes to ec, as a destructor must
// not throw.
StagedTree::~StagedTree()
{
    std::error_code ec;
    fs::remove_all(PathOf(path_), ec);
}

std::string StagedTree::StagedName(const std::string& name) const
{
    const fs::path target = fs::absolute(PathOf(target_)).lexically_normal();
    const fs::path file = fs::absolute(PathOf(name)).lexically_normal();
    // With target "out", "out/a/b.html" is "a/b.html" inside it and goes to that place under the
    // staging folder; "out/../x" normalises to a path whose relative form starts with ".." and
    // comes back unchanged. An empty result means no relative path exists, as between two roots.
    const fs::path inside = file.lexically_relative(target);
    if (inside.empty() || *inside.begin() == "..")
        return name;
    return NameOf(PathOf(path_) / inside);
}

std::uint64_t StagedTree::MoveInto()
{
    const fs::path target = PathOf(target_);
    const fs::path staged = PathOf(path_);
    std::vector<std::string> moved;
    std::error_code ec;
    std::uint64_t bytes = 0;
    // A link counts as being there, even one that leads to nothing, so the whole rename is used
    // only when the name is free.
    if (!fs::exists(fs::symlink_status(target, ec))) {
        // A new site appears whole, in one rename.
        bytes = TreeBytes(staged);
        fs::rename(staged, target, ec);
        if (ec)
            FailTree(FileError::Action::Create, target, ec);
        moved.push_back(target_);
    } else {
        bytes = MoveFiles(staged, target, moved);
    }
    moved_ = true;
    // Runs once, after the last move, over all the places moved into.
    SyncPaths(moved);
    return bytes;
}

}  // namespace fileio
