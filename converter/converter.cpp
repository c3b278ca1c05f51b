#include "tessivohtml.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void ThrowFileError(const char* action, const std::string& fileName, int error)
{
    std::string message(action);
    message.append(" \"").append(fileName).append("\": ").append(std::strerror(error));
    throw TessivoError(message);
}

// Closes a descriptor on every path out of a file operation.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

bool ReadAll(int fd, char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A link as target: the document replaces the file the link points to, as a plain
// create-and-truncate would, and the link stays. A dangling link leads to the
// name it points to, which is then created.
std::string ResolveTarget(const std::string& fileName)
{
    namespace fs = std::filesystem;
    fs::path path(fileName);
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(path, ec)))
            return path.string();
        const fs::path resolved = fs::canonical(path, ec);
        if (!ec)
            return resolved.string();
        const fs::path next = fs::read_symlink(path, ec);
        if (ec)
            return path.string();
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path.string();
}

// Pipes and devices take the document as a stream; only a regular file (or a
// new one) is replaced through a temporary file.
void WriteToStream(const std::string& target, const std::string& fileName, const std::string& data)
{
    FileDescriptor fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
    if (fd.get() < 0)
        ThrowFileError("Cannot open", fileName, errno);
    errno = 0;
    if (!WriteAll(fd.get(), data.data(), data.size()))
        ThrowFileError("Cannot write", fileName, errno ? errno : EIO);
    if (::close(fd.release()) != 0)
        ThrowFileError("Cannot write", fileName, errno);
}

mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

TTessivoHTML::TTessivoHTML()
{
    FElementColors = {0xFFFFFF, 0x800000, 0x000000, 0x000000, 0x000000, 0xFF0000, 0x000000, 0x000000};
    FUseDefaultColor = {true, false, false, true, true, false, true, true};
    FElementStyles = {0, esItalic, esBold, 0, 0, 0, 0, 0};
}

void TTessivoHTML::SetElementColor(TElementKind kind, TColor value)
{
    if (FElementColors[kind] != value) {
        FElementColors[kind] = value;
        FUseDefaultColor[kind] = false;
    }
}

void TTessivoHTML::SetPlain(std::string value)
{
    if (FRunning)
        throw TessivoError("The source text cannot change while a conversion runs");
    FPlain = std::move(value);
}

void TTessivoHTML::LoadFromFile(const std::string& fileName)
{
    if (FRunning)
        throw TessivoError("Cannot load \"" + fileName + "\" while a conversion runs");
    FileDescriptor fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        ThrowFileError("Cannot open", fileName, errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        ThrowFileError("Cannot read", fileName, errno);
    if (S_ISDIR(st.st_mode))
        ThrowFileError("Cannot open", fileName, EISDIR);

    std::string text;
    if (S_ISREG(st.st_mode)) {
        text.resize(static_cast<std::size_t>(st.st_size));
        errno = 0;
        if (!ReadAll(fd.get(), text.data(), text.size()))
            ThrowFileError("Cannot read", fileName, errno ? errno : EIO);
    } else {
        // A pipe or device has no size to go by: read to its end.
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                ThrowFileError("Cannot read", fileName, errno);
            if (n == 0)
                break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    FPlain = std::move(text);
}

void TTessivoHTML::SaveToFile(const std::string& fileName) const
{
    const std::string target = ResolveTarget(fileName);
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode))) {
        WriteToStream(target, fileName, FOutput);
        return;
    }
    // The rename below would replace a file the user made read-only; refuse as
    // opening it for writing would.
    if (exists && ::access(target.c_str(), W_OK) != 0)
        ThrowFileError("Cannot write", fileName, errno);
    const std::filesystem::path path(target);
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    // Short, so that a target name near the length limit still gets one.
    std::string temporary = (folder / ".tessivohtml-XXXXXX").string();

    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0)
        ThrowFileError("Cannot create", fileName, errno);

    const mode_t mode = exists ? (st.st_mode & 07777) : NewFileMode();
    int error = 0;
    errno = 0;
    if (::fchmod(fd.get(), mode) != 0 || !WriteAll(fd.get(), FOutput.data(), FOutput.size()) ||
        ::fsync(fd.get()) != 0)
        error = errno ? errno : EIO;
    if (::close(fd.release()) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        ThrowFileError("Cannot write", fileName, error);
    }
}
