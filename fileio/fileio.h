// The one file layer of the program: reading a file whole, saving a file
// atomically, and private files for one running instance. Plain C++ with no
// toolkit; fileio_posix.cpp and fileio_windows.cpp hold the two systems' code.
//
// Names are byte strings: passed to the system as they are on POSIX, read as
// UTF-8 (else the ANSI code page) on Windows.
//
// Batch use (many outputs, one durability cost):
//
//     for (each output)
//         fileio::SaveFile(name, page, fileio::Durability::Deferred);  // atomic
//     fileio::SyncPaths(names);  // now durable: each file and folder once
//
// A deferred save is atomic at once: readers see the old file or the new one,
// never a mix. Only after SyncPaths is the new content sure to survive a power
// failure. A single save that must survive one uses Durability::Durable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fileio {

// A failure of the file layer. The message names the file and the reason
// ("Cannot open \"a.pas\": No such file or directory"); error() is the system's
// code (errno, or GetLastError on Windows), 0 for a refusal of our own.
//
// The message is English. Its parts come with it, so that a caller can word
// it in the user's language: what was being done, to which file, and why.
class FileError : public std::runtime_error {
public:
    // What was being done: "Cannot open", "Cannot read", "Cannot create",
    // "Cannot write", "Cannot open the folder".
    enum class Action : std::uint8_t { Open, Read, Create, Write, OpenFolder };
    // Why it failed, and the message it gives, with PATH the file:
    enum class Reason : std::uint8_t {
        System,        // ACTION "PATH": the system's own words for error()
        TooLarge,      // Cannot read "PATH": it is larger than the size limit of SizeText(limit())
        Ending,        // Cannot create "PATH": the program is being ended
        LinkToNothingElsewhere,  // Cannot write "PATH": the link "NAME1" leads to "NAME2", which
                                 // does not exist, in another folder; no file is created there
        OthersLink,    // Cannot write "PATH": the link "NAME1" belongs to another user in a
                       // folder shared with others; it is not followed
        FileSystem,    // Cannot write "PATH": the file system[ mounted at "NAME1"] failed to
                       // write the files: the system's words
        NotPlainName,  // Cannot create "PATH": not a plain file name
        IsFolder,      // ACTION "PATH": it is a folder
        NotRegular,    // ACTION "PATH": it is no regular file
        NotPrivate,    // The folder "PATH" is not private to this user; nothing is written there
        NotPlainFolder,  // The folder "PATH" is a link or no folder; nothing is written there
        Other,         // a message of its own, as given
    };

    FileError(Action action, Reason reason, std::string path, int error, std::string systemText = {},
              std::vector<std::string> names = {}, std::uint64_t limit = 0);
    // A message of its own (Reason::Other).
    FileError(const std::string& message, int error);

    int error() const { return error_; }
    Action action() const { return action_; }
    Reason reason() const { return reason_; }
    const std::string& path() const { return path_; }
    // The system's words for error(), as the message has them; empty when
    // the message has none.
    const std::string& systemText() const { return systemText_; }
    // The reason's other names (NAME1, NAME2), in order; empty when none.
    const std::vector<std::string>& names() const { return names_; }
    // For TooLarge: the limit in bytes.
    std::uint64_t limit() const { return limit_; }

private:
    int error_;
    Action action_ = Action::Open;
    Reason reason_ = Reason::Other;
    std::string path_;
    std::string systemText_;
    std::vector<std::string> names_;
    std::uint64_t limit_ = 0;
};

// The most bytes a read takes unless its caller says otherwise: 2 GiB.
inline constexpr std::uint64_t DefaultReadLimit = std::uint64_t{2} << 30;

// The file's bytes, read to its end whatever size the system reports (files
// under /proc report 0), so pipes and devices work as well. Throws FileError
// for a missing file, a folder, or a read error; and, once more than limit
// bytes have come (a device, a growing file), a FileError whose error() is
// EFBIG (ERROR_FILE_TOO_LARGE on Windows).
std::string ReadFile(const std::string& path, std::uint64_t limit = DefaultReadLimit);
// Standard input's bytes, read to its end in the same way, without any text
// translation. Throws FileError naming "standard input".
std::string ReadStandardInput(std::uint64_t limit = DefaultReadLimit);

// The start of a regular file, for a glimpse of it (a preview).
struct FileStart {
    std::string bytes;       // its first bytes, at most the number asked for
    std::uint64_t size = 0;  // the whole file's size
    bool whole = true;       // whether bytes is all of it
};
// Reads the first most bytes of the file. A pipe or a device is refused
// (Reason::NotRegular) rather than waited for, a folder too. Throws FileError.
FileStart ReadFileStart(const std::string& path, std::size_t most);

// A size as a reader takes it in: "100 bytes", "2 GiB", "1.5 MiB".
std::string SizeText(std::uint64_t bytes);

enum class Durability {
    Durable,   // flushed to the disk, with its folder entry, before SaveFile returns
    Deferred,  // atomic now; durable after SyncPaths
};

// Replaces the file with data through a temporary file in the same folder, so
// that on any failure the old file stays as it was and no temporary is left.
// - A link as path: the file it points to is replaced and the link stays; a
//   dangling link creates the file it names in the link's own folder, and is
//   refused when it names one in another folder. In a sticky folder that
//   others may write (/tmp), a link is followed only when it belongs to the
//   user or to the folder's owner, as the kernel's fs.protected_symlinks
//   rule has it; another user's link there is refused, naming it.
// - Pipes and devices take the data as a stream.
// - A read-only file is refused, also for root. A replaced file keeps its mode,
//   and as far as the system lets us its owner and group; a new file gets
//   0666 less the umask, which is never changed.
// - Where the system has unnamed temporary files, the temporary has a name
//   only for the instant before it replaces the file; elsewhere it has one
//   throughout. Either way RemoveTemporariesOnSignals clears it on a signal.
// Throws FileError naming path.
void SaveFile(const std::string& path, std::string_view data, Durability durability = Durability::Durable);

// A save written in pieces, for a document that is still being made: the same
// guarantees as SaveFile (which is one Write and a Commit). The file is only
// replaced by Commit; a saver destroyed without a successful Commit leaves the
// old file as it was and no temporary behind. A durable save writes and
// flushes the pieces on a thread of its own meanwhile (a write error may then
// come from a later Write, or from Commit), so that Commit has little left to
// wait for. Pipes and devices take the pieces as they come.
//
//     fileio::FileSaver saver(name);        // checks the target, makes the temporary
//     while (more) saver.Write(piece);
//     saver.Commit();                       // replaces the file
class FileSaver {
public:
    // Throws FileError naming path (a folder, a read-only file, no room for
    // the temporary...).
    explicit FileSaver(const std::string& path, Durability durability = Durability::Durable);
    FileSaver(const FileSaver&) = delete;
    FileSaver& operator=(const FileSaver&) = delete;
    ~FileSaver();

    // Throws FileError naming path; the saver can then only be dropped.
    void Write(std::string_view data);
    // Throws FileError naming path, leaving the old file as it was.
    void Commit();

    struct State;

private:
    friend void SaveFile(const std::string& path, std::string_view data, Durability durability);
    std::unique_ptr<State> state_;
};

// Makes earlier deferred saves durable: flushes each file, then each distinct
// folder holding one, once. A folder among the paths is flushed as a folder
// (name new folders too, so that their entries last). Throws FileError naming the first that fails
// (the others are still flushed).
void SyncPaths(const std::vector<std::string>& paths);

// The one flush at the end of a batch of deferred saves. Made before the
// batch writes its first file, with the folders it writes into: a failed
// write-back on their file systems after that is then reported by Flush,
// whatever else on the system has looked at it meanwhile.
class BatchFlush {
public:
    explicit BatchFlush(const std::vector<std::string>& folders);
    BatchFlush(const BatchFlush&) = delete;
    BatchFlush& operator=(const BatchFlush&) = delete;
    ~BatchFlush();

    // Runs work(i) for every i below count, on the threads the batch's
    // owner allows it, and returns once all are done.
    using Loop = std::function<void(std::size_t count, const std::function<void(std::size_t)>& work)>;

    // Makes the saves to paths durable, as SyncPaths does. Throws FileError
    // naming the first file, or the file system (by the folder given for it
    // and its mount point), that failed; the others are still flushed. The
    // calls for thousands of paths are spread over loop's threads (without
    // one, over threads of its own).
    void Flush(const std::vector<std::string>& paths, const Loop& loop = {});

    struct State;

private:
    std::unique_ptr<State> state_;
};

// Installs handlers for SIGINT, SIGTERM, SIGHUP and SIGQUIT (where each is
// still at its default) that delete the temporaries of saves under way and
// then end the process as the signal would have. Once one of them has
// arrived, no save makes a temporary any more (FileError); the handler waits
// for those being made at that moment. Call it once, early in main.
void RemoveTemporariesOnSignals();

// While it lives, the handlers of RemoveTemporariesOnSignals delete path as
// well: a file, or a folder that is empty once the files are gone (files go
// first). For an instance's own files and folder, which a signal would
// otherwise leave behind.
class RemovedOnSignal {
public:
    explicit RemovedOnSignal(const std::string& path);
    RemovedOnSignal(const RemovedOnSignal&) = delete;
    RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;
    ~RemovedOnSignal();

private:
    void* slot_ = nullptr;  // null for a name too long for the system to create
};

// Writes data as the file name inside folder, a folder private to this user
// (its own, not a link, no access for group and others; refused otherwise).
// The file is replaced, never written through: a link or file planted under
// that name is not followed. The file gets mode 0600. Throws FileError.
void WritePrivateFile(const std::string& folder, const std::string& name, std::string_view data);

// A tree of files written aside and then moved into its place as a whole, for
// a batch whose outputs must not change unless it completes (a site made in
// the window: stopped half-way, the old site stays as it was).
//
//     fileio::StagedTree staged(target);     // an empty folder beside target
//     ... write the tree under staged.path() ...
//     staged.MoveInto();                      // the files replace target's
//
// Dropped without MoveInto, the staged folder goes with all it holds.
class StagedTree {
public:
    // Makes ".NAME.tessivo-XXXXXX" beside target (NAME its last part), on
    // target's file system. Throws FileError.
    explicit StagedTree(const std::string& target);
    StagedTree(const StagedTree&) = delete;
    StagedTree& operator=(const StagedTree&) = delete;
    ~StagedTree();

    const std::string& path() const { return path_; }
    // Where a file of target's tree is written while it is staged: name
    // inside target becomes the same place inside the staged folder; a name
    // outside target stays as it is.
    std::string StagedName(const std::string& name) const;

    // Moves every staged file to its place under target, which is made
    // when missing (all at once when it is): a file there is replaced, one
    // that is a link is written through as SaveFile does, and the files
    // target has besides stay. Then makes the moves durable. Returns the
    // bytes moved. Throws FileError; the files moved until then stay moved.
    std::uint64_t MoveInto();

private:
    std::string target_;
    std::string path_;
    bool moved_ = false;
};

// Makes the folder, and the folders above it that are missing, as
// std::filesystem::create_directories does. A link among them, the folder
// itself included, is followed only as SaveFile follows the link of a file:
// in a sticky folder that others may write, only a link of the user's own or
// of that folder's owner. Returns why the folder is not there, for a message
// that names path ("Permission denied", or which link is not followed);
// empty when it is.
std::string MakeFolders(const std::string& path);
// The same for the folder alone, in a folder that is there (one made by
// MakeFolders, say): for the many folders of a tree, each after its parent.
std::string MakeFolder(const std::string& path);

// The longest name of a file or folder the system opens or makes (in bytes,
// with its folders): PATH_MAX less one on POSIX.
std::size_t LongestName();

// Whether both names reach one file (another spelling, a link, a hard link).
// False when either does not exist.
bool SameFile(const std::string& a, const std::string& b);

// A name as a std::filesystem path, read as this layer reads names, and a path
// back as such a name (UTF-8 on Windows). For code that lists or creates
// folders itself: on Windows a narrow std::filesystem string is read and spelt
// in code pages of the library's choosing, not always the same two.
#ifdef _WIN32
std::filesystem::path PathOf(const std::string& name);
std::string NameOf(const std::filesystem::path& path);
#else
inline std::filesystem::path PathOf(const std::string& name)
{
    return name;
}
inline std::string NameOf(const std::filesystem::path& path)
{
    return path.native();
}
#endif

// A name as this system's file systems compare names, for telling whether two
// names would be one file: ASCII letters folded to lower case where they
// ignore case (Windows, macOS), the name as it is elsewhere.
std::string NameKey(std::string_view name);
// name inside folder, spelt as the system shows it (a listed entry's name).
std::string NameInFolder(const std::string& folder, const std::string& name);
// Where path leads after every link (and, on Windows, junction), as an
// absolute path; sets ec when it leads nowhere.
std::filesystem::path ResolvedPath(const std::filesystem::path& path, std::error_code& ec);

// Which file or folder a name reaches, to recognise it under another name.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t node = 0;
    bool operator==(const FileId&) const = default;
};

// The identity of what path reaches, links followed; none when nothing is there.
std::optional<FileId> IdOf(const std::string& path);

// A regular file's size and when it last changed, its attributes included:
// the status change time on POSIX, which no call can set back (unlike the
// modification time that copies and archives restore), the change time on
// Windows. For telling whether a file is still as a run left it.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t changed = 0;  // nanoseconds since the system's epoch
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the regular file path reaches, links followed; none for
// anything else, or nothing.
std::optional<FileStamp> StampOf(const std::string& path);

// Removes the file, or the link itself when path is one. Returns why it is
// still there; empty when it is gone (or was not there).
std::string RemoveFile(const std::string& path);
// Removes the folder when it is empty; false when it is not, or stays.
bool RemoveEmptyFolder(const std::string& path);

struct FolderEntry {
    enum class Type { File, Folder, Link, Other };
    std::string name;
    Type type = Type::Other;  // a link is a link, whatever it leads to
};

struct FolderListing {
    // Without "." and "..", sorted by the system's own names (bytes on POSIX,
    // UTF-16 units on Windows).
    std::vector<FolderEntry> entries;
    FileId id;  // the folder's own
};

// Lists a folder for a walk of a tree. The types come with the listing, so
// there is no status call per entry (only where a file system leaves a type
// unknown). Sets ec when the folder cannot be opened or read: a walk reports
// that folder and goes on with the others.
FolderListing ListFolder(const std::string& path, std::error_code& ec);

// The processor cores this process may run on: those of its CPU affinity
// where the system has one (a container or taskset limits it), at least 1.
// The thread budget of a batch, a site and the file layer's own helpers.
unsigned UsableCores();

// What a program's main needs of the system.
//
// The folder of the running program's file; empty when the system does not
// say.
std::filesystem::path ProgramFolder();
// The command line's arguments after the program's name, spelt as this layer
// reads names (UTF-8 on Windows, whatever the console's code page).
std::vector<std::string> ProgramArguments(int argc, char** argv);
// Standard input and output as bytes: no CR LF translation on Windows.
void UseBinaryStandardStreams();
// Whether standard error is a terminal (a progress line is shown there).
bool StandardErrorIsTerminal();
// Tunes the memory allocator for a run that makes and frees millions of
// small blocks on every core (a site's cross-reference): the heaps grow by
// 64 MB of address space at a time (pages are still only taken when first
// touched) and keep what is freed for the run, rather than giving it back
// and taking it again with every thread queuing on the process's memory map.
// Nothing where the C library has no such settings.
void KeepFreedMemory();
// Whether name holds a folder separator of this system ('/', and '\\' on
// Windows too).
bool HasFolderSeparator(std::string_view name);

// A module (shared library) opened at run time and kept loaded until the
// process ends: a module linking a toolkit registers clean-up code that runs
// at exit.
class LoadedModule {
public:
    // Opens file, binding all its symbols now; loaded() says whether it did.
    explicit LoadedModule(const std::filesystem::path& file);
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;
    ~LoadedModule();

    bool loaded() const { return handle_ != nullptr; }
    // Why it did not load, in the system's words.
    const std::string& error() const { return error_; }
    // The function of that name, null when there is none; cast it to its type.
    using Function = void (*)();
    Function Find(const char* name) const;

private:
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace fileio
