#include "fileio.h"
#include "readbuffer.h"
#include "signalnames.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/sysmacros.h>
#endif
#include <unistd.h>

namespace fileio {
namespace {

#ifdef __linux__
// From this many paths on, SyncPaths flushes their file systems whole.
constexpr std::size_t ManyPaths = 16;
#endif

using Action = FileError::Action;
using Reason = FileError::Reason;

[[noreturn]] void Fail(Action action, const std::string& name, int error)
{
    throw FileError(action, Reason::System, name, error, std::strerror(error));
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

// Names of the temporaries and instance files that exist right now, for the
// signal handler.
using CleanupNames = SignalSafeNames<char, PATH_MAX>;
constinit CleanupNames CleanupList;

constexpr int TerminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Set by the handler before it removes anything: from then on no save makes
// a temporary. Creating counts the threads that are making one right now.
std::atomic<bool> Terminating{false};
std::atomic<int> Creating{0};

sigset_t TerminationSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : TerminationSignals)
        sigaddset(&set, signal);
    return set;
}

// Covers the moment a temporary comes into being until its name is held in
// the list: the handler waits for every thread inside one, and never runs on
// a thread inside one, whose termination signals are held off meanwhile.
// Refuses to start once a termination signal has arrived.
class CreationGuard {
public:
    explicit CreationGuard(const std::string& name)
    {
        const sigset_t set = TerminationSet();
        ::pthread_sigmask(SIG_BLOCK, &set, &old_);
        Creating.fetch_add(1);
        if (Terminating.load()) {
            Release();
            throw FileError(Action::Create, Reason::Ending, name, EINTR);
        }
    }
    CreationGuard(const CreationGuard&) = delete;
    CreationGuard& operator=(const CreationGuard&) = delete;
    ~CreationGuard()
    {
        if (held_)
            Release();
    }

private:
    void Release()
    {
        held_ = false;
        Creating.fetch_sub(1);
        ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }

    sigset_t old_{};
    bool held_ = true;
};

extern "C" void RemoveTemporariesAndDie(int signal)
{
    // The signal is held off until the handler returns: the interrupted
    // code runs on for that moment and must find errno as it left it.
    const int savedErrno = errno;
    Terminating.store(true);
    // A thread making a temporary holds it in the list a moment later. The
    // wait is bounded: a thread stuck there must not keep the process alive.
    for (long spins = 0; Creating.load() != 0 && spins < 1000000; ++spins)
        ::sched_yield();
    CleanupNames::Node* const head = CleanupList.First();
    // Files first, then the folders they leave empty.
    for (CleanupNames::Node* node = head; node; node = node->next)
        if (node->holdsName())
            ::unlink(node->path);
    for (CleanupNames::Node* node = head; node; node = node->next)
        if (node->holdsName())
            ::rmdir(node->path);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    errno = savedErrno;
}

// A link as target leads to the file it points to, as a plain open would; a
// dangling one to the name it points to. For finding a saved file again; a
// save itself goes through FollowLinks.
std::string CanonicalTarget(const std::string& path)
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

// Whether the kernel's rule for links in shared folders (fs.protected_symlinks)
// lets this user follow the link whose status is given: in a sticky folder
// that others may write, only a link of the user's own or of the folder's
// owner is followed.
bool MayFollow(const std::string& link, const struct stat& status)
{
    struct stat folder {};
    if (::stat(FolderOf(link).c_str(), &folder) != 0)
        return true;  // the save's own calls then report the folder
    const bool shared = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || status.st_uid == ::geteuid() || status.st_uid == folder.st_uid;
}

std::optional<FileId> FolderIdOf(const std::string& path)
{
    struct stat st {};
    if (::stat(FolderOf(path).c_str(), &st) != 0)
        return std::nullopt;
    return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// Where a save to path lands, and that file's attributes (exists false where
// there is none). The target's own links are followed here, hop by hop, so
// that the save replaces the file they lead to and the links stay; links
// among the folders of the path are left to the kernel, which applies its
// own rules to them. Refuses, naming it, a link that the kernel's rule for
// shared folders would not follow, and a dangling one that would create a
// file in another folder. A path that is no link is looked at once, which
// saves a status call on each of the thousands of pages of a batch.
std::string FollowLinks(const std::string& path, struct stat& status, bool& exists)
{
    std::string current = path;
    std::string link;  // the last link followed
    for (int hops = 0;; ++hops) {
        if (::lstat(current.c_str(), &status) != 0) {
            const int error = errno;
            status = {};
            exists = false;
            if (link.empty())
                return current;
            if (error != ENOENT)
                Fail(Action::Open, path, error);
            const std::optional<FileId> linkFolder = FolderIdOf(link);
            if (!linkFolder || linkFolder != FolderIdOf(current))
                throw FileError(Action::Write, Reason::LinkToNothingElsewhere, path, ENOENT, {}, {link, current});
            return current;
        }
        exists = true;
        if (!S_ISLNK(status.st_mode))
            return current;
        if (hops == 40)
            Fail(Action::Open, path, ELOOP);
        if (!MayFollow(current, status))
            throw FileError(Action::Write, Reason::OthersLink, path, EACCES, {}, {current});
        std::string next(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : PATH_MAX), '\0');
        const ssize_t n = ::readlink(current.c_str(), next.data(), next.size());
        if (n < 0)
            Fail(Action::Open, path, errno);
        next.resize(static_cast<std::size_t>(n));
        link = current;
        if (next.empty() || next.front() != '/') {
            const std::size_t slash = current.rfind('/');
            if (slash != std::string::npos)
                next = current.substr(0, slash + 1) + next;
        }
        current = std::move(next);
    }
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

// Flushes a file's written bytes to the disk on a thread of its own while
// more are written. This disk's flush costs about 1.5 ms for each MB written
// since the last one, so that flushing on the way leaves the fsync that makes
// a save durable little to do (8 ms less for a 5 MB page here).
class BackgroundFlush {
public:
    BackgroundFlush() = default;
    BackgroundFlush(const BackgroundFlush&) = delete;
    BackgroundFlush& operator=(const BackgroundFlush&) = delete;
    ~BackgroundFlush() { Finish(); }

    // Asks for a flush of everything written to fd so far.
    void Request(int fd)
    {
        {
            const std::lock_guard lock(mutex_);
            fd_ = fd;
            pending_ = true;
        }
        if (thread_.joinable()) {
            wake_.notify_one();
            return;
        }
        try {
            thread_ = std::thread([this] { Loop(); });
        } catch (const std::system_error&) {
            // No thread to spare: the final fsync does it all.
        }
    }

    // Waits for a flush under way and ends the thread. The first error a
    // flush met, else 0.
    int Finish()
    {
        if (thread_.joinable()) {
            {
                const std::lock_guard lock(mutex_);
                stop_ = true;
            }
            wake_.notify_one();
            thread_.join();
        }
        return error_;
    }

private:
    void Loop()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return pending_ || stop_; });
            if (stop_)
                return;  // the final fsync comes next anyway
            pending_ = false;
            const int fd = fd_;
            lock.unlock();
            const int error = ::fdatasync(fd) != 0 ? errno : 0;
            lock.lock();
            if (error_ == 0)
                error_ = error;
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    int fd_ = -1;
    bool pending_ = false;
    bool stop_ = false;
    int error_ = 0;
};

// Writes a durable save's pieces on a thread of its own, with a flush asked
// for every FlushStep bytes: the caller only copies each piece, and neither
// the writes nor the flushes hold up the conversion.
class BackgroundWriter {
public:
    BackgroundWriter() = default;
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;
    ~BackgroundWriter() { Finish(); }

    // Hands data over to be written to fd. Gives the first error a write or
    // flush met so far, 0 for none; after an error nothing more is written.
    int Queue(int fd, std::string_view data)
    {
        std::unique_lock lock(mutex_);
        fd_ = fd;
        while (!data.empty() && error_ == 0) {
            drained_.wait(lock, [this] { return queued_.size() < MaxQueued || error_ != 0; });
            if (error_ != 0)
                break;
            std::string piece;
            if (!spare_.empty()) {
                piece = std::move(spare_.back());
                spare_.pop_back();
            }
            const std::size_t n = std::min<std::size_t>(data.size(), FlushStep);
            piece.assign(data.data(), n);
            data.remove_prefix(n);
            queued_.push_back(std::move(piece));
            if (!StartThread())
                break;
            wake_.notify_one();
        }
        return error_;
    }

    // Waits until every piece is written and ends the threads; the first
    // error met, else 0.
    int Finish()
    {
        if (thread_.joinable()) {
            {
                const std::lock_guard lock(mutex_);
                stop_ = true;
            }
            wake_.notify_one();
            thread_.join();
        }
        const int flushError = flush_.Finish();
        return error_ != 0 ? error_ : flushError;
    }

private:
    // The thread is started with the first piece. Without a thread to spare
    // the pieces are written here, under the lock. False once an error
    // stops the writing.
    bool StartThread()
    {
        if (thread_.joinable())
            return true;
        try {
            thread_ = std::thread([this] { Loop(); });
            return true;
        } catch (const std::system_error&) {
        }
        while (!queued_.empty() && error_ == 0) {
            error_ = WriteAll(fd_, queued_.front());
            queued_.pop_front();
        }
        queued_.clear();
        return error_ == 0;
    }

    void Loop()
    {
        std::uint64_t written = 0;
        std::uint64_t flushAsked = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return !queued_.empty() || stop_; });
            if (queued_.empty())
                return;  // stopped, all written
            std::string piece = std::move(queued_.front());
            queued_.pop_front();
            const int fd = fd_;
            lock.unlock();
            const int error = WriteAll(fd, piece);
            written += piece.size();
            if (error == 0 && written - flushAsked >= FlushStep) {
                flush_.Request(fd);
                flushAsked = written;
            }
            lock.lock();
            spare_.push_back(std::move(piece));
            if (error != 0 && error_ == 0) {
                error_ = error;
                queued_.clear();
            }
            drained_.notify_one();
        }
    }

    // A piece is written at most this size, and a flush asked for each time
    // this much more is written; this many pieces wait at most.
    static constexpr std::size_t FlushStep = 1u << 20;
    static constexpr std::size_t MaxQueued = 8;

    BackgroundFlush flush_;
    std::mutex mutex_;
    std::condition_variable wake_;     // a piece is queued, or stop
    std::condition_variable drained_;  // a piece is written
    std::deque<std::string> queued_;
    std::vector<std::string> spare_;  // written pieces' buffers, for reuse
    std::thread thread_;
    int fd_ = -1;
    bool stop_ = false;
    int error_ = 0;
};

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

// An unnamed file in the folder that can be given a name once complete, or
// none when the system or file system has no such files, or no way to link
// one in (no /proc and no privilege): the caller then uses a named temporary.
Descriptor CreateUnnamed(const std::string& folder, const Target& target)
{
    Descriptor fd(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, CreationMode(target)));
    if (!fd)
        return fd;
    // Whether /proc shows the process's files does not change while it runs.
    static const bool linkable =
        ::access(("/proc/self/fd/" + std::to_string(fd.get())).c_str(), F_OK) == 0 || ::geteuid() == 0;
    if (!linkable)
        return Descriptor();
    return fd;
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
            Fail(Action::Create, name, errno);
    }
    Fail(Action::Create, name, EEXIST);
}

void SyncFolder(const std::string& folder, const std::string& name)
{
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd || ::fsync(fd.get()) != 0) {
        // Some file systems cannot flush a folder; the rename is then as
        // durable as they make it.
        if (errno != EINVAL && errno != EROFS && errno != EBADF)
            Fail(Action::Write, name, errno);
    }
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
            Fail(Action::Write, name, EACCES);
    } else if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) {
        Fail(Action::Write, name, errno);
    }
}

FileError TooLarge(const std::string& name, std::uint64_t limit)
{
    return FileError(Action::Read, Reason::TooLarge, name, EFBIG, {}, {}, limit);
}

// The rest of an open file's bytes, at most limit of them; name is what
// errors call it.
std::string ReadToEnd(int fd, const std::string& name, std::uint64_t limit)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        Fail(Action::Read, name, errno);
    if (S_ISDIR(st.st_mode))
        Fail(Action::Open, name, EISDIR);
    if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > limit)
        throw TooLarge(name, limit);

    std::string text;
    // The reported size only sizes the buffer: the file is read to its end.
    const std::size_t most = static_cast<std::size_t>(std::min<std::uint64_t>(limit, SIZE_MAX - 1));
    const bool sized = S_ISREG(st.st_mode) && st.st_size > 0;
    GrowForRead(text, sized ? std::min(static_cast<std::size_t>(st.st_size) + 1, most) : FirstReadSize(most));
    std::size_t used = 0;
    for (;;) {
        if (used == text.size() && used < most)
            GrowForRead(text, NextReadSize(text.size(), most));
        // At the limit, one byte more tells a source that is too large.
        char probe;
        char* const into = used < text.size() ? text.data() + used : &probe;
        const ssize_t n = ::read(fd, into, used < text.size() ? text.size() - used : 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Fail(Action::Read, name, errno);
        if (n == 0)
            break;
        if (into == &probe)
            throw TooLarge(name, limit);
        used += static_cast<std::size_t>(n);
    }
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

// A longer name is refused by the system before anything is created.
RemovedOnSignal::RemovedOnSignal(const std::string& path) : slot_(CleanupList.Hold(path)) {}

RemovedOnSignal::~RemovedOnSignal()
{
    CleanupNames::Release(static_cast<CleanupNames::Node*>(slot_));
}

std::string ReadFile(const std::string& path, std::uint64_t limit)
{
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        Fail(Action::Open, path, errno);
    return ReadToEnd(fd.get(), path, limit);
}

std::string ReadStandardInput(std::uint64_t limit)
{
    return ReadToEnd(STDIN_FILENO, "standard input", limit);
}

FileStart ReadFileStart(const std::string& path, std::size_t most)
{
    // Not blocking: opening a pipe would wait for a writer.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd)
        Fail(Action::Open, path, errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        Fail(Action::Read, path, errno);
    if (S_ISDIR(st.st_mode))
        Fail(Action::Open, path, EISDIR);
    if (!S_ISREG(st.st_mode))
        throw FileError(Action::Open, Reason::NotRegular, path, 0);
    FileStart start;
    start.size = static_cast<std::uint64_t>(st.st_size);
    start.bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(start.size, most)));
    std::size_t used = 0;
    while (used < start.bytes.size()) {
        const ssize_t n = ::read(fd.get(), start.bytes.data() + used, start.bytes.size() - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Fail(Action::Read, path, errno);
        if (n == 0)
            break;
        used += static_cast<std::size_t>(n);
    }
    start.bytes.resize(used);
    start.whole = used == start.size;
    return start;
}

struct FileSaver::State {
    std::string name;  // as the caller gave it, for messages
    Durability durability = Durability::Durable;
    Target target;
    std::string folder;
    bool stream = false;   // a pipe or device, written directly
    bool unnamed = false;  // an unnamed file, named only once complete
    bool committed = false;
    Descriptor fd;
    std::string temporary;  // the named temporary while it exists
    std::unique_ptr<RemovedOnSignal> held;
    BackgroundWriter writer;  // a durable save's pieces

    ~State()
    {
        writer.Finish();  // before the descriptor goes
        if (!committed && !temporary.empty())
            ::unlink(temporary.c_str());
    }

    // A named temporary for the complete unnamed file, then the rename over
    // the target; false when no name could be linked (errno tells why).
    void PlaceUnnamed()
    {
#ifdef O_TMPFILE
        // A file made under that name meanwhile is replaced as any other.
        if (!target.exists && LinkUnnamed(fd.get(), target.path))
            return;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string candidate = (std::filesystem::path(folder) / TemporaryName()).string();
            const CreationGuard guard(name);
            if (LinkUnnamed(fd.get(), candidate)) {
                temporary = candidate;
                held = std::make_unique<RemovedOnSignal>(temporary);
                break;
            }
            if (errno != EEXIST)
                Fail(Action::Write, name, errno);
        }
        if (temporary.empty())
            Fail(Action::Write, name, EEXIST);
        if (::rename(temporary.c_str(), target.path.c_str()) != 0)
            Fail(Action::Write, name, errno);
        temporary.clear();
#endif
    }
};

FileSaver::FileSaver(const std::string& path, Durability durability) : state_(std::make_unique<State>())
{
    State& s = *state_;
    s.name = path;
    s.durability = durability;
    s.target.path = FollowLinks(path, s.target.st, s.target.exists);
    if (s.target.exists && IsStream(s.target.st)) {
        s.stream = true;
        s.fd = Descriptor(::open(s.target.path.c_str(), O_WRONLY | O_CLOEXEC));
        if (!s.fd)
            Fail(Action::Open, path, errno);
        return;
    }
    if (s.target.exists && S_ISDIR(s.target.st.st_mode))
        Fail(Action::Write, path, EISDIR);
    if (s.target.exists)
        RefuseReadOnly(s.target, path);

    s.folder = FolderOf(s.target.path);
#ifdef O_TMPFILE
    s.fd = CreateUnnamed(s.folder, s.target);
    s.unnamed = static_cast<bool>(s.fd);
#endif
    if (!s.unnamed) {
        const CreationGuard guard(path);
        s.fd = CreateNamed(s.folder, s.target, path, s.temporary);
        s.held = std::make_unique<RemovedOnSignal>(s.temporary);
    }
    if (const int error = CarryOver(s.fd.get(), s.target); error != 0)
        Fail(Action::Write, path, error);
}

FileSaver::~FileSaver() = default;

void FileSaver::Write(std::string_view data)
{
    State& s = *state_;
    const int error = !s.stream && s.durability == Durability::Durable ? s.writer.Queue(s.fd.get(), data)
                                                                       : WriteAll(s.fd.get(), data);
    if (error != 0)
        Fail(Action::Write, s.name, error);
}

void FileSaver::Commit()
{
    State& s = *state_;
    if (s.stream) {
        if (s.fd.close() != 0)
            Fail(Action::Write, s.name, errno);
        s.committed = true;
        return;
    }
    int error = s.writer.Finish();
    if (error == 0 && s.durability == Durability::Durable && ::fsync(s.fd.get()) != 0)
        error = errno;
    if (error == 0 && s.durability == Durability::Deferred)
        StartWriteBack(s.fd.get());
    if (!s.unnamed && s.fd.close() != 0 && error == 0)
        error = errno;
    if (error != 0)
        Fail(Action::Write, s.name, error);
    if (s.unnamed) {
        s.PlaceUnnamed();
    } else if (::rename(s.temporary.c_str(), s.target.path.c_str()) != 0) {
        Fail(Action::Write, s.name, errno);
    } else {
        s.temporary.clear();
    }
    s.committed = true;
    if (s.durability == Durability::Durable)
        SyncFolder(s.folder, s.name);
}

void SaveFile(const std::string& path, std::string_view data, Durability durability)
{
    FileSaver saver(path, durability);
    // All of it at once: nothing to gain from writing it on another thread.
    if (const int error = WriteAll(saver.state_->fd.get(), data); error != 0)
        Fail(Action::Write, path, error);
    saver.Commit();
}

#ifdef __linux__
namespace {

struct PathStatus {
    int error = 0;
    dev_t device = 0;
    bool stream = false;
};

// A status call costs microseconds, which thousands of pages make
// milliseconds at the end of a batch (7 ms for 2,000 on a virtual machine):
// from a few hundred on, several threads share them.
std::vector<PathStatus> StatusesOf(const std::vector<std::string>& paths, const BatchFlush::Loop& loop)
{
    std::vector<PathStatus> statuses(paths.size());
    auto look = [&](std::size_t first, std::size_t step) {
        for (std::size_t i = first; i < paths.size(); i += step) {
            struct stat st {};
            if (::stat(paths[i].c_str(), &st) != 0) {
                statuses[i].error = errno;
            } else {
                statuses[i].device = st.st_dev;
                statuses[i].stream = IsStream(st);
            }
        }
    };
    constexpr std::size_t PathsPerThread = 256;
    if (loop) {
        const std::size_t shares = (paths.size() + PathsPerThread - 1) / PathsPerThread;
        loop(shares, [&](std::size_t share) { look(share, shares); });
        return statuses;
    }
    const std::size_t threads =
        std::clamp<std::size_t>(paths.size() / PathsPerThread, 1, UsableCores());
    {
        std::vector<std::jthread> helpers;
        for (std::size_t t = 1; t < threads; ++t)
            helpers.emplace_back(look, t, threads);
        look(0, threads);
    }
    return statuses;
}

}  // namespace
#endif

namespace {

// Where the file system of device is mounted, for a message; empty when
// that cannot be told.
std::string MountPointOf(dev_t device)
{
#ifdef __linux__
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line;
    const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    while (std::getline(mounts, line)) {
        // "36 35 98:0 /root /mnt/point options ...", spaces in names as \040.
        std::istringstream fields(line);
        std::string id, parent, numbers, root, point;
        if (fields >> id >> parent >> numbers >> root >> point && numbers == wanted) {
            std::string unescaped;
            for (std::size_t i = 0; i < point.size(); ++i) {
                if (point[i] == '\\' && i + 3 < point.size()) {
                    unescaped += static_cast<char>(std::stoi(point.substr(i + 1, 3), nullptr, 8));
                    i += 3;
                } else {
                    unescaped += point[i];
                }
            }
            return unescaped;
        }
    }
#else
    (void)device;
#endif
    return {};
}

[[noreturn]] void FailFileSystem(const std::string& name, dev_t device, int error)
{
    const std::string mountPoint = MountPointOf(device);
    throw FileError(Action::Write, Reason::FileSystem, name, error, std::strerror(error),
                    mountPoint.empty() ? std::vector<std::string>() : std::vector<std::string>{mountPoint});
}

}  // namespace

struct BatchFlush::State {
    // A folder on each file system the batch writes to, opened before any
    // of its files, with the name it was given as.
    std::map<dev_t, std::pair<Descriptor, std::string>> fileSystems;
};

BatchFlush::BatchFlush(const std::vector<std::string>& folders) : state_(std::make_unique<State>())
{
#ifdef __linux__
    for (const std::string& folder : folders) {
        Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat st {};
        if (fd && ::fstat(fd.get(), &st) == 0 && !state_->fileSystems.contains(st.st_dev))
            state_->fileSystems.emplace(st.st_dev, std::make_pair(std::move(fd), folder));
    }
#else
    (void)folders;
#endif
}

BatchFlush::~BatchFlush() = default;

void BatchFlush::Flush(const std::vector<std::string>& paths, const Loop& loop)
{
    // The first failure is reported: a file by its name, a file system by
    // the name of a folder on it and where it is mounted.
    int firstError = 0;
    std::string firstName;
    std::optional<dev_t> failedFileSystem;
    auto note = [&](const std::string& name, int error, std::optional<dev_t> fileSystem = std::nullopt) {
        if (firstError == 0) {
            firstError = error;
            firstName = name;
            failedFileSystem = fileSystem;
        }
    };
    std::vector<std::string> rest;  // the paths to flush one by one
#ifdef __linux__
    // Each fsync waits for its own journal commit; one syncfs commits the data
    // and folder entries of all the files on a file system at once, several
    // times faster for a batch of thousands. It reports a failed write-back of
    // any file there since its descriptor was opened, which for the file
    // systems opened before the batch covers all of it.
    const bool many = paths.size() >= ManyPaths;
    if (many || !state_->fileSystems.empty()) {
        const std::vector<PathStatus> statuses = StatusesOf(paths, loop);
        std::map<dev_t, std::string> fileSystems;  // a file on each
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (statuses[i].error != 0)
                note(paths[i], statuses[i].error);
            else if (statuses[i].stream)
                continue;
            else if (many || state_->fileSystems.contains(statuses[i].device))
                fileSystems.try_emplace(statuses[i].device, paths[i]);
            else
                rest.push_back(paths[i]);
        }
        for (const auto& [device, path] : fileSystems) {
            const auto opened = state_->fileSystems.find(device);
            if (opened != state_->fileSystems.end()) {
                if (::syncfs(opened->second.first.get()) != 0)
                    note(opened->second.second, errno, device);
                continue;
            }
            Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
            if (!fd)
                note(path, errno);
            else if (::syncfs(fd.get()) != 0)
                note(path, errno, device);
        }
    } else {
        rest = paths;
    }
#else
    rest = paths;
#endif
    std::set<std::string> folders;
    for (const std::string& path : rest) {
        const std::string target = CanonicalTarget(path);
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
    if (failedFileSystem)
        FailFileSystem(firstName, *failedFileSystem, firstError);
    if (firstError != 0)
        Fail(Action::Write, firstName, firstError);
}

void SyncPaths(const std::vector<std::string>& paths)
{
    BatchFlush({}).Flush(paths);
}

void RemoveTemporariesOnSignals()
{
    for (const int signal : TerminationSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
            continue;  // ignored or handled already: left to whoever chose that
        struct sigaction action {};
        action.sa_handler = RemoveTemporariesAndDie;
        // A second signal must not start the clean-up again half-way.
        action.sa_mask = TerminationSet();
        ::sigaction(signal, &action, nullptr);
    }
}

void WritePrivateFile(const std::string& folder, const std::string& name, std::string_view data)
{
    const std::string full = (std::filesystem::path(folder) / name).string();
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        throw FileError(Action::Create, Reason::NotPlainName, full, 0);
    // Opened without following a link, so the checks below are made on the
    // very folder that the name reaches.
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir)
        Fail(Action::OpenFolder, folder, errno == ELOOP ? ENOTDIR : errno);
    struct stat st {};
    if (::fstat(dir.get(), &st) != 0)
        Fail(Action::OpenFolder, folder, errno);
    if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        throw FileError(Action::OpenFolder, Reason::NotPrivate, folder, EPERM);

    std::string temporary;
    Descriptor fd;
    std::optional<RemovedOnSignal> held;
    {
        const CreationGuard guard(full);
        for (int attempt = 0; attempt < 100 && !fd; ++attempt) {
            temporary = TemporaryName();
            fd = Descriptor(
                ::openat(dir.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (!fd && errno != EEXIST)
                Fail(Action::Create, full, errno);
        }
        if (!fd)
            Fail(Action::Create, full, EEXIST);
        held.emplace((std::filesystem::path(folder) / temporary).string());
    }
    int error = WriteAll(fd.get(), data);
    if (fd.close() != 0 && error == 0)
        error = errno;
    // Renaming replaces whatever entry has the name, a link included, instead
    // of writing through it.
    if (error == 0 && ::renameat(dir.get(), temporary.c_str(), dir.get(), name.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlinkat(dir.get(), temporary.c_str(), 0);
        Fail(Action::Write, full, error);
    }
}

namespace {

// One folder of MakeFolders: looked at when it is there, else made.
std::string MakeOneFolder(const std::string& folder)
{
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) {
        if (errno != ENOENT || (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST))
            return std::strerror(errno);
    } else if (S_ISLNK(st.st_mode) && !MayFollow(folder, st)) {
        return "the link \"" + folder + "\" belongs to another user in a folder shared with others; it is not "
               "followed";
    }
    if (::stat(folder.c_str(), &st) != 0)
        return std::strerror(errno);
    return S_ISDIR(st.st_mode) ? std::string() : std::strerror(ENOTDIR);
}

}  // namespace

std::string MakeFolders(const std::string& path)
{
    // Each folder of the path in turn, from the first.
    for (std::size_t end = path.find_first_not_of('/');; end = path.find_first_not_of('/', end)) {
        if (end != std::string::npos)
            end = path.find('/', end);
        if (std::string why = MakeOneFolder(path.substr(0, end)); !why.empty())
            return why;
        if (end == std::string::npos || path.find_first_not_of('/', end) == std::string::npos)
            return {};
    }
}

std::string MakeFolder(const std::string& path)
{
    return MakeOneFolder(path);
}

std::size_t LongestName()
{
    return PATH_MAX - 1;
}

bool SameFile(const std::string& a, const std::string& b)
{
    // b first: it is mostly a page not written yet, and then a is not looked at.
    struct stat sa {}, sb {};
    return ::stat(b.c_str(), &sb) == 0 && ::stat(a.c_str(), &sa) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

std::optional<FileId> IdOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<FileStamp> StampOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
#ifdef __APPLE__
    const struct timespec& changed = st.st_ctimespec;
#else
    const struct timespec& changed = st.st_ctim;
#endif
    return FileStamp{static_cast<std::uint64_t>(st.st_size),
                     static_cast<std::int64_t>(changed.tv_sec) * 1'000'000'000 + changed.tv_nsec};
}

std::string RemoveFile(const std::string& path)
{
    if (::unlink(path.c_str()) == 0 || errno == ENOENT)
        return {};
    return std::strerror(errno);
}

bool RemoveEmptyFolder(const std::string& path)
{
    return ::rmdir(path.c_str()) == 0;
}

FolderListing ListFolder(const std::string& path, std::error_code& ec)
{
    ec.clear();
    FolderListing listing;
    struct Closer {
        void operator()(DIR* dir) const { ::closedir(dir); }
    };
    const std::unique_ptr<DIR, Closer> dir(::opendir(path.c_str()));
    struct stat st {};
    if (!dir || ::fstat(::dirfd(dir.get()), &st) != 0) {
        ec.assign(errno, std::system_category());
        return listing;
    }
    listing.id = FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0) {
                ec.assign(errno, std::system_category());
                listing.entries.clear();
                return listing;
            }
            break;
        }
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat entrySt {};
            if (::fstatat(::dirfd(dir.get()), name, &entrySt, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISLNK(entrySt.st_mode)   ? DT_LNK
                       : S_ISDIR(entrySt.st_mode) ? DT_DIR
                       : S_ISREG(entrySt.st_mode) ? DT_REG
                                                  : DT_UNKNOWN;
        }
        using Type = FolderEntry::Type;
        listing.entries.push_back({name, type == DT_REG   ? Type::File
                                         : type == DT_DIR ? Type::Folder
                                         : type == DT_LNK ? Type::Link
                                                          : Type::Other});
    }
    std::sort(listing.entries.begin(), listing.entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return listing;
}

std::string NameKey(std::string_view name)
{
    std::string key(name);
#ifdef __APPLE__
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
#endif
    return key;
}

std::string NameInFolder(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() == '/' ? folder + name : folder + '/' + name;
}

std::filesystem::path ResolvedPath(const std::filesystem::path& path, std::error_code& ec)
{
    return std::filesystem::canonical(path, ec);
}

}  // namespace fileio
