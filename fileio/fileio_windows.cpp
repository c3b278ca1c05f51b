/*
 * Reads, saves, lists and identifies files through Win32 calls, turning narrow names into wide
 * ones with Wide first. A save is written to a temporary and takes the target's name only in
 * Commit, so a save that fails while writing leaves the old content alone. The temporaries' names
 * are held in one static list, Temporaries, which the signal handler walks to delete them; it does
 * so only once RemoveTemporariesOnSignals has installed it. Reading and saving report failures by
 * throwing FileError with the system's code, while folder making and RemoveFile return a message
 * that is empty on success, and the identity queries return false or an empty optional.
 */
#include "fileio.h"
#include "readbuffer.h"
#include "signalnames.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cwchar>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace fileio {
namespace {

std::string SystemMessage(DWORD error)
{
    // The system allocates the text itself, so it goes back through LocalFree, which accepts null
    // when no message was found.
    char* text = nullptr;
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length && text ? std::string(text, length) : "Error " + std::to_string(error);
    LocalFree(text);
    // System messages end in a full stop and a line break; they are cut so that the text fits
    // inside a longer sentence.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.' ||
                                message.back() == ' '))
        message.pop_back();
    return message;
}

using Action = FileError::Action;
using Reason = FileError::Reason;

// The caller passes the error code in, because a call made between the failure and this point
// could overwrite what GetLastError returns.
[[noreturn]] void Fail(Action action, const std::string& name, DWORD error)
{
    throw FileError(action, Reason::System, name, static_cast<int>(error), SystemMessage(error));
}

// UTF-8 when the bytes are UTF-8, else the ANSI code page the C library gave us.
std::wstring Wide(const std::string& name)
{
    // Strict UTF-8 is tried first: MB_ERR_INVALID_CHARS makes the conversion fail on a malformed
    // byte instead of replacing it, and that failure is what selects the ANSI page.
    for (const UINT page : {static_cast<UINT>(CP_UTF8), static_cast<UINT>(CP_ACP)}) {
        const DWORD flags = page == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
        const int n = MultiByteToWideChar(page, flags, name.data(), static_cast<int>(name.size()), nullptr, 0);
        // A count of 0 is an error except for an empty name, which yields an empty wide string on
        // the first pass.
        if (n <= 0 && !name.empty())
            continue;
        std::wstring wide(static_cast<std::size_t>(n), L'\0');
        MultiByteToWideChar(page, flags, name.data(), static_cast<int>(name.size()), wide.data(), n);
        return wide;
    }
    return {};
}

// Sole owner of a file handle, with INVALID_HANDLE_VALUE meaning none, as CreateFileW returns it
// on failure. It can be moved but not copied, so a handle is closed once.
class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    Handle(Handle&& other) noexcept : h_(std::exchange(other.h_, INVALID_HANDLE_VALUE)) {}
    // Swapping hands the old handle to other, whose destructor closes it.
    Handle& operator=(Handle&& other) noexcept
    {
        std::swap(h_, other.h_);
        return *this;
    }
    ~Handle()
    {
        if (h_ != INVALID_HANDLE_VALUE)
            CloseHandle(h_);
    }
    HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE; }
    // For callers that must know whether closing worked, which the destructor cannot tell them.
    // The member is emptied first, so the destructor does not close the handle again.
    bool close() { return CloseHandle(std::exchange(h_, INVALID_HANDLE_VALUE)) != 0; }

private:
    HANDLE h_;
};

// 0, or the error of the failed write.
DWORD WriteAll(HANDLE h, std::string_view data)
{
    // WriteFile takes a 32-bit count and may write less than asked, so the data goes out in pieces
    // of at most 1 GiB, and only what was really written is dropped from the front. 2.5 GiB takes
    // at least three calls.
    while (!data.empty()) {
        const DWORD chunk = data.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(data.size());
        DWORD written = 0;
        if (!WriteFile(h, data.data(), chunk, &written, nullptr))
            return GetLastError();
        // Success with nothing written would repeat forever, so it counts as a failed write.
        if (written == 0)
            return ERROR_WRITE_FAULT;
        data.remove_prefix(written);
    }
    return 0;
}

// Names of the temporaries that exist right now, for the Ctrl+C handler,
// which the C library runs on a thread of its own.
using TemporaryNames = SignalSafeNames<wchar_t, MAX_PATH * 2>;
constinit TemporaryNames Temporaries;

// A temporary's name held for the handler while it exists.
class HeldTemporary {
public:
    // Copying is deleted below because two owners would release the same slot.
    explicit HeldTemporary(const std::wstring& path) : slot_(Temporaries.Hold(path)) {}
    HeldTemporary(const HeldTemporary&) = delete;
    HeldTemporary& operator=(const HeldTemporary&) = delete;
    ~HeldTemporary() { TemporaryNames::Release(slot_); }

private:
    TemporaryNames::Node* slot_;
};

// The list does not say which names are files and which are folders, and need not: DeleteFileW
// fails on a folder, and RemoveDirectoryW fails on a file or on a folder that still has entries.
// Each pass therefore takes only its own kind.
extern "C" void RemoveTemporariesAndDie(int signal)
{
    // Files first, then the folders they leave empty.
    TemporaryNames::Node* const head = Temporaries.First();
    for (TemporaryNames::Node* slot = head; slot; slot = slot->next)
        if (slot->holdsName())
            DeleteFileW(slot->path);
    for (TemporaryNames::Node* slot = head; slot; slot = slot->next)
        if (slot->holdsName())
            RemoveDirectoryW(slot->path);
    // With the default action back in place, raising the signal again ends the process the way it
    // would have ended without this handler.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The part of a path before its last separator. "C:\a\b.html" gives "C:\a", "\b.html" gives "\", a
// bare "b.html" gives ".", and the drive-relative "C:b.html" gives "C:" with its colon kept.
std::wstring FolderOf(const std::wstring& path)
{
    const std::size_t cut = path.find_last_of(L"\\/:");
    if (cut == std::wstring::npos)
        return L".";
    if (path[cut] == L':')
        return path.substr(0, cut + 1);
    return cut == 0 ? path.substr(0, 1) : path.substr(0, cut);
}

std::wstring TemporaryName(const std::wstring& folder)
{
    static constexpr wchar_t Letters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    // One generator per thread, so threads need no lock and each starts from its own seed.
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::wstring name = folder;
    // No separator is added after a colon, since "C:" and "C:\" name different folders.
    if (!name.empty() && name.back() != L'\\' && name.back() != L'/' && name.back() != L':')
        name += L'\\';
    name += L".tessivohtml-";
    // The array's size counts its closing null, so 1 is taken off to draw from the 36 real
    // characters only.
    for (int i = 0; i < 8; ++i)
        name += Letters[random() % (sizeof Letters / sizeof Letters[0] - 1)];
    return name;
}

// Creates a new file under a random name and hands that name back in temporary. CREATE_NEW refuses
// a name already in use, so an existing file is never opened or cut short; a clash draws another
// name, up to 100 times, while a different error is thrown at once. The share mode of 0 keeps
// others from opening the file until the handle is closed.
Handle CreateTemporary(const std::wstring& folder, const std::string& name, std::wstring& temporary)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = TemporaryName(folder);
        Handle h(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (h)
            return h;
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            Fail(Action::Create, name, error);
    }
    Fail(Action::Create, name, ERROR_FILE_EXISTS);
}

FileError TooLarge(const std::string& name, std::uint64_t limit)
{
    return FileError(Action::Read, Reason::TooLarge, name, static_cast<int>(ERROR_FILE_TOO_LARGE), {}, {}, limit);
}

// The rest of an open file's bytes, at most limit of them; name is what
// errors call it.
std::string ReadToEnd(HANDLE h, const std::string& name, std::uint64_t limit)
{
    LARGE_INTEGER size{};
    // Only a disk file with a size above 0 is taken at its word; pipes, consoles and files
    // reporting 0 are read with a growing buffer.
    const bool sized = GetFileType(h) == FILE_TYPE_DISK && GetFileSizeEx(h, &size) && size.QuadPart > 0;
    if (sized && static_cast<std::uint64_t>(size.QuadPart) > limit)
        throw TooLarge(name, limit);
    std::string text;
    // The reported size only sizes the buffer: the file is read to its end.
    const std::size_t most = static_cast<std::size_t>(std::min<std::uint64_t>(limit, SIZE_MAX - 1));
    // The extra byte lets the end be seen without growing: a 1000-byte file gets a buffer of 1001,
    // the first read can fill 1000, and the next finds room for one and returns 0. With a limit of
    // exactly 1000 the buffer stays at 1000 and the probe below does that job.
    GrowForRead(text, sized ? std::min(static_cast<std::size_t>(size.QuadPart) + 1, most) : FirstReadSize(most));
    std::size_t used = 0;
    for (;;) {
        if (used == text.size() && used < most)
            GrowForRead(text, NextReadSize(text.size(), most));
        // At the limit, one byte more tells a source that is too large.
        char probe;
        char* const into = used < text.size() ? text.data() + used : &probe;
        const std::size_t room = used < text.size() ? text.size() - used : 1;
        DWORD n = 0;
        if (!::ReadFile(h, into, room > 0x40000000 ? 0x40000000 : static_cast<DWORD>(room), &n, nullptr)) {
            const DWORD error = GetLastError();
            // A pipe whose writer has closed its end reports an error, which here is the normal
            // end of the data.
            if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
                break;
            Fail(Action::Read, name, error);
        }
        if (n == 0)
            break;
        // A byte in the probe proves there is more than the limit. With a limit of 10, a source of
        // 10 bytes ends with a read of 0 and is accepted; one of 11 puts its last byte here.
        if (into == &probe)
            throw TooLarge(name, limit);
        used += n;
    }
    // With 1,000,000 bytes used and 300,000 spare, the spare room is above both 65,536 and a
    // quarter of the used bytes, so the text is shrunk if the limit is at least 2,000,000.
    const std::size_t spare = text.size() - used;
    text.resize(used);
    // Giving back the one byte kept to see the end would copy the whole file;
    // only the room a stream's doubling left is worth it, and only while the
    // copy beside the buffer stays within the limit.
    if (spare > 65536 && spare > used / 4 && used <= most / 2)
        text.shrink_to_fit();
    return text;
}

}  // namespace

// Holds a name for the signal handler without creating or deleting anything itself. The name may
// be a folder's, since the handler tries both kinds.
RemovedOnSignal::RemovedOnSignal(const std::string& name) : slot_(Temporaries.Hold(Wide(name))) {}

RemovedOnSignal::~RemovedOnSignal()
{
    TemporaryNames::Release(static_cast<TemporaryNames::Node*>(slot_));
}

namespace {

// The file opened for a read from its start to its end.
Handle OpenForReading(const std::string& path)
{
    // Sharing everything lets other programs write, rename or delete the file while it is being
    // read.
    Handle h(CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!h) {
        // Saved before the attributes are asked for, as that call can replace it. A folder cannot
        // be opened this way and would show up as a mere access error, so it is recognised here
        // and reported as a folder.
        const DWORD error = GetLastError();
        const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            throw FileError(Action::Open, Reason::IsFolder, path, static_cast<int>(ERROR_DIRECTORY));
        Fail(Action::Open, path, error);
    }
    return h;
}

}  // namespace

std::string ReadFile(const std::string& path, std::uint64_t limit)
{
    const Handle h = OpenForReading(path);
    return ReadToEnd(h.get(), path, limit);
}

std::string ReadStandardInput(std::uint64_t limit)
{
    // The handle belongs to the process, so it is not wrapped in a Handle, which would close it.
    return ReadToEnd(GetStdHandle(STD_INPUT_HANDLE), "standard input", limit);
}

// Reads at most the first most bytes but reports the file's full size. A 10-byte file with most at
// 4 gives 4 bytes, size 10 and whole false; an empty file gives no bytes and whole true.
FileStart ReadFileStart(const std::string& path, std::size_t most)
{
    const Handle h = OpenForReading(path);
    // A pipe or console has no size to report and loses what is read from it, so only disk files
    // are accepted.
    if (GetFileType(h.get()) != FILE_TYPE_DISK)
        throw FileError(Action::Open, Reason::NotRegular, path, 0);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h.get(), &size))
        Fail(Action::Read, path, GetLastError());
    FileStart start;
    start.size = static_cast<std::uint64_t>(size.QuadPart);
    start.bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(start.size, most)));
    std::size_t used = 0;
    while (used < start.bytes.size()) {
        DWORD n = 0;
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(start.bytes.size() - used, 1 << 30));
        if (!::ReadFile(h.get(), start.bytes.data() + used, ask, &n, nullptr))
            Fail(Action::Read, path, GetLastError());
        if (n == 0)
            break;
        used += n;
    }
    // The file may have become shorter since its size was taken; the bytes are cut to what
    // arrived, and whole then comes out false.
    start.bytes.resize(used);
    start.whole = used == start.size;
    return start;
}

// What a save in progress owns. Unless committed is set, destroying it removes the temporary, so a
// save that throws or is abandoned cleans up after itself.
struct FileSaver::State {
    std::string name;  // as the caller gave it, for messages
    Durability durability = Durability::Durable;
    std::wstring target;
    // INVALID_FILE_ATTRIBUTES stands for no old file; Commit then has nothing to replace and
    // nothing to restore.
    DWORD attributes = INVALID_FILE_ATTRIBUTES;  // the old file's, when there is one
    std::wstring temporary;
    std::unique_ptr<HeldTemporary> held;
    Handle h;
    bool committed = false;

    ~State()
    {
        if (!committed && !temporary.empty()) {
            // The handle shares nothing, so the file cannot be deleted while it is open. The
            // member held is destroyed after this body, which keeps the name known to the signal
            // handler until the file is gone.
            if (h)
                h.close();
            DeleteFileW(temporary.c_str());
        }
    }
};

FileSaver::FileSaver(const std::string& path, Durability durability) : state_(std::make_unique<State>())
{
    State& s = *state_;
    s.name = path;
    s.durability = durability;
    s.target = Wide(path);
    s.attributes = GetFileAttributesW(s.target.c_str());
    // Folders and read-only files are refused before the temporary is made, so the caller learns
    // of it before writing any data.
    if (s.attributes != INVALID_FILE_ATTRIBUTES) {
        if (s.attributes & FILE_ATTRIBUTE_DIRECTORY)
            throw FileError(Action::Write, Reason::IsFolder, path, static_cast<int>(ERROR_DIRECTORY));
        if (s.attributes & FILE_ATTRIBUTE_READONLY)
            Fail(Action::Write, path, ERROR_ACCESS_DENIED);
    }
    s.h = CreateTemporary(FolderOf(s.target), path, s.temporary);
    s.held = std::make_unique<HeldTemporary>(s.temporary);
}

FileSaver::~FileSaver() = default;

// May be called repeatedly, each call adding after the last, but only before Commit, which closes
// the handle.
void FileSaver::Write(std::string_view data)
{
    if (const DWORD error = WriteAll(state_->h.get(), data); error != 0)
        Fail(Action::Write, state_->name, error);
}

// Flushes, closes and then renames, in that order: the data must be on disk before the name points
// to it, and the open handle would block the rename. The first error is kept and later steps are
// skipped, except that the handle is closed in any case. On failure committed stays false and the
// temporary is deleted with the state.
void FileSaver::Commit()
{
    State& s = *state_;
    DWORD error = 0;
    if (s.durability == Durability::Durable && !FlushFileBuffers(s.h.get()))
        error = GetLastError();
    if (!s.h.close() && error == 0)
        error = GetLastError();
    // An existing file is replaced in place, keeping its attributes and
    // permissions (its ACL), as the POSIX branch keeps mode, owner and group.
    const bool replaced = error == 0 && s.attributes != INVALID_FILE_ATTRIBUTES &&
                          ReplaceFileW(s.target.c_str(), s.temporary.c_str(), nullptr,
                                       REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                                       nullptr);
    // The move serves a target that did not exist and also one that ReplaceFileW could not
    // replace. For a durable save, write-through makes the call wait until the move is on disk.
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | (s.durability == Durability::Durable ? MOVEFILE_WRITE_THROUGH : 0);
    if (error == 0 && !replaced && !MoveFileExW(s.temporary.c_str(), s.target.c_str(), flags))
        error = GetLastError();
    if (error != 0)
        Fail(Action::Write, s.name, error);
    s.committed = true;
    // Where the file system (or an emulation of it) dropped them on the way.
    constexpr DWORD Kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD now = GetFileAttributesW(s.target.c_str());
    // FILE_ATTRIBUTE_NORMAL is valid only on its own, so it is taken out before others are added.
    // A failure is ignored, as the new content is already in place.
    if (s.attributes != INVALID_FILE_ATTRIBUTES && (s.attributes & Kept) && now != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesW(s.target.c_str(), (now & ~FILE_ATTRIBUTE_NORMAL) | (s.attributes & Kept));
}

void SaveFile(const std::string& path, std::string_view data, Durability durability)
{
    FileSaver saver(path, durability);
    saver.Write(data);
    saver.Commit();
}

// Tries every path even after a failure, then throws for the first one that failed. Flushing needs
// a handle with write access, so a file that cannot be opened for writing counts as failed.
void SyncPaths(const std::vector<std::string>& paths)
{
    DWORD firstError = 0;
    std::string firstName;
    for (const std::string& path : paths) {
        // NTFS journals folder entries and renames itself; the files' own
        // buffers are what is left to flush, and a folder has none.
        const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        Handle h(CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if ((!h || !FlushFileBuffers(h.get())) && firstError == 0) {
            firstError = GetLastError();
            firstName = path;
        }
    }
    if (firstError != 0)
        Fail(Action::Write, firstName, firstError);
}

// NTFS reports no failed write-back later: flushing each file is all there is.
struct BatchFlush::State {};

BatchFlush::BatchFlush(const std::vector<std::string>&) {}

BatchFlush::~BatchFlush() = default;

// There is no work to share between the files, so a batch is the plain flush of each one and the
// loop goes unused.
void BatchFlush::Flush(const std::vector<std::string>& paths, const Loop&)
{
    SyncPaths(paths);
}

void RemoveTemporariesOnSignals()
{
    for (const int signal : {SIGINT, SIGTERM, SIGBREAK}) {
        // The current handler can be learned only by setting another, so ours goes in first and is
        // taken out again if there was one already. A process started with a signal ignored keeps
        // ignoring it.
        const auto previous = std::signal(signal, RemoveTemporariesAndDie);
        if (previous != SIG_DFL)
            std::signal(signal, previous);  // someone else's choice stands
    }
}

void WritePrivateFile(const std::string& folder, const std::string& name, std::string_view data)
{
    const std::string full = folder + "\\" + name;
    // The name must be a single entry of the folder: separators would lead elsewhere, and a colon
    // would name a drive or a file's alternate stream.
    if (name.empty() || name.find_first_of("\\/:") != std::string::npos || name == "." || name == "..")
        throw FileError(Action::Create, Reason::NotPlainName, full, 0);
    const DWORD attributes = GetFileAttributesW(Wide(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        Fail(Action::OpenFolder, folder, GetLastError());
    // A junction or a link to a folder also carries the directory attribute, so the reparse point
    // has to be tested separately.
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        throw FileError(Action::OpenFolder, Reason::NotPlainFolder, folder, static_cast<int>(ERROR_DIRECTORY));
    std::wstring temporary;
    Handle h = CreateTemporary(Wide(folder), full, temporary);
    const HeldTemporary held(temporary);
    DWORD error = WriteAll(h.get(), data);
    // Closing comes first in the condition so that it happens even after a failed write; the file
    // cannot be moved while this handle is open.
    if (!h.close() && error == 0)
        error = GetLastError();
    // Replacing the entry, a planted link included, instead of writing through it.
    if (error == 0 && !MoveFileExW(temporary.c_str(), Wide(full).c_str(), MOVEFILE_REPLACE_EXISTING))
        error = GetLastError();
    if (error != 0) {
        DeleteFileW(temporary.c_str());
        Fail(Action::Write, full, error);
    }
}

std::filesystem::path PathOf(const std::string& name)
{
    return std::filesystem::path(Wide(name));
}

// The way back from PathOf, always to UTF-8. The first call measures and the second converts; an
// unpaired surrogate, which Windows allows in names, becomes a replacement character, so such a
// name does not convert back to the same file.
std::string NameOf(const std::filesystem::path& path)
{
    const std::wstring& wide = path.native();
    const int length = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string name(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, name.data(), n, nullptr, nullptr);
    return name;
}

namespace {

bool IdentityOf(const std::string& name, BY_HANDLE_FILE_INFORMATION& info)
{
    // Asking for no access is enough to query a file and works even while another program has it
    // open exclusively. Backup semantics are what allow a folder to be opened, and links are
    // followed to what they lead to.
    Handle h(CreateFileW(Wide(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return h && GetFileInformationByHandle(h.get(), &info);
}

// Why the folder is not there once it was made (ec: how making it went), or empty.
std::string WhyNoFolder(const std::filesystem::path& folder, std::error_code ec)
{
    // The last test keeps an error from the check itself, such as denied access, from being
    // overwritten with "not a directory".
    if (!ec && !std::filesystem::is_directory(folder, ec) && !ec)
        ec = std::make_error_code(std::errc::not_a_directory);
    return ec ? ec.message() : std::string();
}

}  // namespace

// No folder here lets others plant links and junctions in it that its users
// would follow.
std::string MakeFolders(const std::string& path)
{
    std::error_code ec;
    std::filesystem::create_directories(PathOf(path), ec);
    return WhyNoFolder(PathOf(path), ec);
}

std::string MakeFolder(const std::string& path)
{
    std::error_code ec;
    std::filesystem::create_directory(PathOf(path), ec);
    return WhyNoFolder(PathOf(path), ec);
}

std::size_t LongestName()
{
    // The system's own limit (32,767 characters) or the shorter one of the
    // classic calls, as it is set up: left for the calls to tell.
    return 32767;
}

// Compares volume and file index, so two spellings, hard links or a link and its target count as
// the same. If either cannot be opened the answer is false, even for two equal names.
bool SameFile(const std::string& a, const std::string& b)
{
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    return IdentityOf(a, ia) && IdentityOf(b, ib) && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

std::optional<FileId> IdOf(const std::string& path)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!IdentityOf(path, info))
        return std::nullopt;
    // The two halves of the index make one 64-bit number: high 1 and low 2 give 4294967298.
    return FileId{info.dwVolumeSerialNumber, (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::optional<FileStamp> StampOf(const std::string& path)
{
    Handle h(CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    FILE_BASIC_INFO basic{};
    LARGE_INTEGER size{};
    // Folders, pipes and devices get no stamp, just like a file that cannot be opened.
    if (!h || !GetFileInformationByHandleEx(h.get(), FileBasicInfo, &basic, sizeof basic) ||
        (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || GetFileType(h.get()) != FILE_TYPE_DISK ||
        !GetFileSizeEx(h.get(), &size))
        return std::nullopt;
    // In 100-nanosecond steps.
    return FileStamp{static_cast<std::uint64_t>(size.QuadPart), basic.ChangeTime.QuadPart * 100};
}

std::string RemoveFile(const std::string& path)
{
    std::error_code ec;
    // A file that is already gone is not an error and gives the empty message. A link is removed
    // itself, not what it leads to.
    std::filesystem::remove(PathOf(path), ec);
    return ec ? ec.message() : std::string();
}

bool RemoveEmptyFolder(const std::string& path)
{
    return RemoveDirectoryW(Wide(path).c_str()) != 0;
}

// Lists a folder's direct entries sorted by name. An error while walking returns an empty listing
// with ec set, rather than a part that could pass for the whole.
FolderListing ListFolder(const std::string& path, std::error_code& ec)
{
    namespace fs = std::filesystem;
    ec.clear();
    FolderListing listing;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(PathOf(path), ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(*it);
    if (ec)
        return listing;
    std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
        // Compares UTF-16 units without regard to language, so the order is the same on every
        // machine and "B" comes before "a".
        return a.path().native() < b.path().native();
    });
    // The listing here comes without types, and std::filesystem would report
    // a link or junction (a reparse point) as what it leads to: one call per
    // entry tells all three.
    for (const fs::directory_entry& entry : entries) {
        using Type = FolderEntry::Type;
        const DWORD attributes = GetFileAttributesW(entry.path().c_str());
        // The link test precedes the folder test because a junction has both attributes. An entry
        // that vanished or cannot be queried becomes Other and stays in the list.
        const Type type = attributes == INVALID_FILE_ATTRIBUTES             ? Type::Other
                          : (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? Type::Link
                          : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0     ? Type::Folder
                                                                             : Type::File;
        listing.entries.push_back({NameOf(entry.path().filename()), type});
    }
    // Failing to get the identity is no error: the entries are returned and id keeps its default.
    if (const std::optional<FileId> id = IdOf(path))
        listing.id = *id;
    return listing;
}

// Folds only ASCII letters, so "ReadMe.TXT" gives "readme.txt", while bytes of other letters stay
// as they are and names differing only in their case get different keys.
std::string NameKey(std::string_view name)
{
    std::string key(name);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}

std::string NameInFolder(const std::string& folder, const std::string& name)
{
    // The path operator lets an absolute name win: "C:\a" with "D:\b" gives "D:\b", not a path
    // below the folder.
    return NameOf(PathOf(folder) / PathOf(name));
}

// std::filesystem here resolves no link and no junction.
std::filesystem::path ResolvedPath(const std::filesystem::path& path, std::error_code& ec)
{
    const HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        ec.assign(static_cast<int>(GetLastError()), std::system_category());
        return {};
    }
    std::wstring resolved(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(h, resolved.data(), static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
    // On success the call returns the length without the closing null, but when the buffer is too
    // small it returns the size needed with it. A path of 300 characters first returns 301, and
    // the second call into 301 returns 300.
    if (n >= resolved.size()) {
        resolved.resize(n);
        n = GetFinalPathNameByHandleW(h, resolved.data(), static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
    }
    // Read before CloseHandle, which could change it.
    const DWORD error = GetLastError();
    CloseHandle(h);
    // A second result that still does not fit means the path grew between the two calls, for
    // instance by a rename.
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

}  // namespace fileio
