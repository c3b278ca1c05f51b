#include "fileio.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileio {
namespace {

#ifdef __linux__
// From this many paths on, SyncPaths flushes their file systems whole.
constexpr std::size_t ManyPaths = 16;
#endif

[[noreturn]] void Fail(const char* action, const std::string& name, int error)
{
    throw FileError(std::string(action) + " \"" + name + "\": " + std::strerror(error), error);
}

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes now, reporting what close reports (on some file systems the first
    // sign of a failed write).
    int close() { return ::close(std::exchange(fd_, -1)); }

private:
    int fd_;
};

// 0, or the errno of the failed write.
int WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// Names of the temporaries that exist right now, for the signal handler. Fixed
// storage and atomics only: the handler may run in the middle of any of this.
struct TemporarySlot {
    std::atomic<int> state{0};  // 0 free, 1 being filled, 2 holds a name
    char path[PATH_MAX];
};
constexpr std::size_t SlotCount = 64;
std::array<TemporarySlot, SlotCount> Temporaries;
static_assert(std::atomic<int>::is_always_lock_free);

// Holds a temporary's name in a slot while it exists. With every slot taken
// (more saves at once than slots) the name is not held, and only a signal at
// that moment would leave the file behind.
extern "C" void RemoveTemporariesAndDie(int signal)
{
    // Files first, then the folders they leave empty.
    for (TemporarySlot& slot : Temporaries)
        if (slot.state.load() == 2)
            ::unlink(slot.path);
    for (TemporarySlot& slot : Temporaries)
        if (slot.state.load() == 2)
            ::rmdir(slot.path);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// A link as target leads to the file it points to, as a plain open would; a
// dangling one to the name it points to.
std::string ResolveTarget(const std::string& path)
{
    namespace fs = std::filesystem;
    fs::path current(path);
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(current, ec)))
            return current.string();
        const fs::path resolved = fs::canonical(current, ec);
        if (!ec)
            return resolved.string();
        const fs::path next = fs::read_symlink(current, ec);
        if (ec)
            return current.string();
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current.string();
}

std::string FolderOf(const std::string& path)
{
    const std::filesystem::path p(path);
    return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

// Short, so that a target name near the length limit still has room beside it.
std::string TemporaryName()
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::string name = ".tessivohtml-";
    for (int i = 0; i < 8; ++i)
        name += Letters[random() % (sizeof Letters - 1)];
    return name;
}

// The existing file's attributes that a replacement carries over.
struct Target {
    std::string path;  // links resolved
    bool exists = false;
    struct stat st {};
};

// Creates the replacement with its final mode from the start: a new file's
// 0666 goes through the umask in the kernel, an old file's mode is set on the
// descriptor. Owner and group follow the old file where the system allows.
int CarryOver(int fd, const Target& target)
{
    if (!target.exists)
        return 0;
    // Root keeps owner and group; a user can keep a group of theirs. A file
    // system without owners (FAT) refuses both, which costs nothing there.
    if (::fchown(fd, target.st.st_uid, target.st.st_gid) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), target.st.st_gid);
    return ::fchmod(fd, target.st.st_mode & 07777) != 0 ? errno : 0;
}

constexpr mode_t CreationMode(const Target& target)
{
    return target.exists ? 0600 : 0666;
}

// A deferred save hands its data to the disk at once, without waiting: the
// batch's one sync at the end then finds most of it written (half the wait,
// measured on 2,000 pages).
void StartWriteBack(int fd)
{
#ifdef SYNC_FILE_RANGE_WRITE
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)fd;
#endif
}

// The old file's owner, group and mode carried over, the content written,
// and the flush the durability asks for. Returns the first error, 0 for none.
int FillTemporary(int fd, const Target& target, std::string_view data, Durability durability)
{
    int error = CarryOver(fd, target);
    if (error == 0)
        error = WriteAll(fd, data);
    if (error == 0 && durability == Durability::Durable && ::fsync(fd) != 0)
        error = errno;
    if (error == 0 && durability == Durability::Deferred)
        StartWriteBack(fd);
    return error;
}

#ifdef O_TMPFILE
// Links the complete unnamed file in under name; false when that fails.
bool LinkUnnamed(int fd, const std::string& name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    // Without /proc, linking an unnamed file takes a privilege we may lack.
    return errno != EEXIST && ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
}

// Writes data into an unnamed file in the folder and gives it a name only when
// it is complete: the target's own when there is no such file yet (one change
// of the folder instead of two, which a batch of many pages in one folder
// waits on), else a temporary one. Returns the descriptor, empty when the
// system or file system has no unnamed files (the caller then uses a named
// temporary); throws FileError for a failed write. placed: the file is the
// target already.
Descriptor WriteUnnamed(const std::string& folder, const Target& target, const std::string& name,
                        std::string_view data, Durability durability, std::string& temporary, bool& placed)
{
    placed = false;
    Descriptor fd(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, CreationMode(target)));
    if (!fd)
        return Descriptor();
    if (const int error = FillTemporary(fd.get(), target, data, durability); error != 0)
        Fail("Cannot write", name, error);

    // A file made under that name meanwhile is replaced as any other.
    if (!target.exists && LinkUnnamed(fd.get(), target.path)) {
        placed = true;
        return fd;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = (std::filesystem::path(folder) / TemporaryName()).string();
        if (LinkUnnamed(fd.get(), temporary))
            return fd;
        if (errno != EEXIST)
            break;
    }
    temporary.clear();
    return Descriptor();
}
#endif

Descriptor CreateNamed(const std::string& folder, const Target& target, const std::string& name,
                       std::string& temporary)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = (std::filesystem::path(folder) / TemporaryName()).string();
        Descriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             CreationMode(target)));
        if (fd)
            return fd;
        if (errno != EEXIST)
            Fail("Cannot create", name, errno);
    }
    Fail("Cannot create", name, EEXIST);
}

void SyncFolder(const std::string& folder, const std::string& name)
{
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd || ::fsync(fd.get()) != 0) {
        // Some file systems cannot flush a folder; the rename is then as
        // durable as they make it.
        if (errno != EINVAL && errno != EROFS && errno != EBADF)
            Fail("Cannot write", name, errno);
    }
}

void WriteToStream(const std::string& target, const std::string& name, std::string_view data)
{
    Descriptor fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
    if (!fd)
        Fail("Cannot open", name, errno);
    if (const int error = WriteAll(fd.get(), data))
        Fail("Cannot write", name, error);
    if (fd.close() != 0)
        Fail("Cannot write", name, errno);
}

bool IsStream(const struct stat& st)
{
    return S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode);
}

// Refuses what opening the file for writing would refuse a user. Root may open
// anything, so for root a file with no write permission at all counts as
// read-only, as it does on the other systems.
void RefuseReadOnly(const Target& target, const std::string& name)
{
    if (::geteuid() == 0) {
        if ((target.st.st_mode & 0222) == 0)
            Fail("Cannot write", name, EACCES);
    } else if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) {
        Fail("Cannot write", name, errno);
    }
}

// The rest of an open file's bytes; name is what errors call it.
std::string ReadToEnd(int fd, const std::string& name)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        Fail("Cannot read", name, errno);
    if (S_ISDIR(st.st_mode))
        Fail("Cannot open", name, EISDIR);

    std::string text;
    // The reported size only sizes the buffer: the file is read to its end.
    std::size_t capacity = S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 65536;
    text.reserve(capacity);
    AdviseLargePages(text.data(), text.capacity());
    text.resize(capacity);
    std::size_t used = 0;
    for (;;) {
        if (used == text.size())
            text.resize(text.size() * 2);
        const ssize_t n = ::read(fd, text.data() + used, text.size() - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Fail("Cannot read", name, errno);
        if (n == 0)
            break;
        used += static_cast<std::size_t>(n);
    }
    const std::size_t spare = text.size() - used;
    text.resize(used);
    // Giving back the one byte kept to see the end would copy the whole file;
    // only the room a stream's doubling left is worth it.
    if (spare > 65536 && spare > used / 4)
        text.shrink_to_fit();
    return text;
}

}  // namespace

RemovedOnSignal::RemovedOnSignal(const std::string& name)
{
    const std::string path = name;
    if (path.empty() || path.size() >= PATH_MAX)
        return;
    for (TemporarySlot& candidate : Temporaries) {
        int expected = 0;
        if (candidate.state.compare_exchange_strong(expected, 1)) {
            std::memcpy(candidate.path, path.c_str(), path.size() + 1);
            candidate.state.store(2);
            slot_ = &candidate;
            return;
        }
    }
}

RemovedOnSignal::~RemovedOnSignal()
{
    if (slot_)
        static_cast<TemporarySlot*>(slot_)->state.store(0);
}

std::string ReadFile(const std::string& path)
{
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        Fail("Cannot open", path, errno);
    return ReadToEnd(fd.get(), path);
}

std::string ReadStandardInput()
{
    return ReadToEnd(STDIN_FILENO, "standard input");
}

void SaveFile(const std::string& path, std::string_view data, Durability durability)
{
    Target target;
    target.path = ResolveTarget(path);
    target.exists = ::stat(target.path.c_str(), &target.st) == 0;
    if (target.exists && IsStream(target.st)) {
        WriteToStream(target.path, path, data);
        return;
    }
    if (target.exists && S_ISDIR(target.st.st_mode))
        Fail("Cannot write", path, EISDIR);
    if (target.exists)
        RefuseReadOnly(target, path);

    const std::string folder = FolderOf(target.path);
    std::string temporary;
    Descriptor fd;
#ifdef O_TMPFILE
    bool placed = false;
    fd = WriteUnnamed(folder, target, path, data, durability, temporary, placed);
    if (fd) {
        const RemovedOnSignal held(temporary);
        if (!placed && ::rename(temporary.c_str(), target.path.c_str()) != 0) {
            const int error = errno;
            ::unlink(temporary.c_str());
            Fail("Cannot write", path, error);
        }
        if (durability == Durability::Durable)
            SyncFolder(folder, path);
        return;
    }
#endif
    fd = CreateNamed(folder, target, path, temporary);
    const RemovedOnSignal held(temporary);
    int error = FillTemporary(fd.get(), target, data, durability);
    if (fd.close() != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.c_str(), target.path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        Fail("Cannot write", path, error);
    }
    if (durability == Durability::Durable)
        SyncFolder(folder, path);
}

void SyncPaths(const std::vector<std::string>& paths)
{
    int firstError = 0;
    std::string firstName;
    auto note = [&](const std::string& name, int error) {
        if (firstError == 0) {
            firstError = error;
            firstName = name;
        }
    };
#ifdef __linux__
    // Each fsync waits for its own journal commit; one syncfs commits the data
    // and folder entries of all the files on a file system at once, several
    // times faster for a batch of thousands. It reports a failed write-back of
    // any of them. Only one file per file system is opened for it.
    if (paths.size() >= ManyPaths) {
        std::map<dev_t, std::string> fileSystems;  // a file on each
        for (const std::string& path : paths) {
            struct stat st {};
            if (::stat(path.c_str(), &st) != 0)
                note(path, errno);
            else if (!IsStream(st))
                fileSystems.try_emplace(st.st_dev, path);
        }
        for (const auto& [device, path] : fileSystems) {
            Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
            if (!fd || ::syncfs(fd.get()) != 0)
                note(path, errno);
        }
        if (firstError != 0)
            Fail("Cannot write", firstName, firstError);
        return;
    }
#endif
    std::set<std::string> folders;
    for (const std::string& path : paths) {
        const std::string target = ResolveTarget(path);
        Descriptor fd(::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (!fd) {
            note(path, errno);
            continue;
        }
        struct stat st {};
        if (::fstat(fd.get(), &st) == 0 && IsStream(st))
            continue;
        if (::fsync(fd.get()) != 0)
            note(path, errno);
        folders.insert(FolderOf(target));
    }
    for (const std::string& folder : folders) {
        try {
            SyncFolder(folder, folder);
        } catch (const FileError& e) {
            note(folder, e.error());
        }
    }
    if (firstError != 0)
        Fail("Cannot write", firstName, firstError);
}

void RemoveTemporariesOnSignals()
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
            continue;  // ignored or handled already: left to whoever chose that
        struct sigaction action {};
        action.sa_handler = RemoveTemporariesAndDie;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

void WritePrivateFile(const std::string& folder, const std::string& name, std::string_view data)
{
    const std::string full = (std::filesystem::path(folder) / name).string();
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        throw FileError("Cannot create \"" + full + "\": not a plain file name", 0);
    // Opened without following a link, so the checks below are made on the
    // very folder that the name reaches.
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir)
        Fail("Cannot open the folder", folder, errno == ELOOP ? ENOTDIR : errno);
    struct stat st {};
    if (::fstat(dir.get(), &st) != 0)
        Fail("Cannot open the folder", folder, errno);
    if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        throw FileError("The folder \"" + folder + "\" is not private to this user; nothing is written there", EPERM);

    std::string temporary;
    Descriptor fd;
    for (int attempt = 0; attempt < 100 && !fd; ++attempt) {
        temporary = TemporaryName();
        fd = Descriptor(::openat(dir.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd && errno != EEXIST)
            Fail("Cannot create", full, errno);
    }
    if (!fd)
        Fail("Cannot create", full, EEXIST);
    const RemovedOnSignal held((std::filesystem::path(folder) / temporary).string());
    int error = WriteAll(fd.get(), data);
    if (fd.close() != 0 && error == 0)
        error = errno;
    // Renaming replaces whatever entry has the name, a link included, instead
    // of writing through it.
    if (error == 0 && ::renameat(dir.get(), temporary.c_str(), dir.get(), name.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlinkat(dir.get(), temporary.c_str(), 0);
        Fail("Cannot write", full, error);
    }
}

void AdviseLargePages(void* data, std::size_t size)
{
#ifdef MADV_HUGEPAGE
    // The size of a large page on x86-64 and on ARM with 4 KB pages; only the
    // whole ones inside the buffer are asked for.
    constexpr std::uintptr_t large = std::uintptr_t(2) << 20;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + large - 1) & ~(large - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(large - 1);
    if (end > begin)
        (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace fileio
