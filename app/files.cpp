#include "files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "tessivohtml.h"

namespace {

std::filesystem::path LocalPath(const QString& name)
{
    return std::filesystem::path(QFile::encodeName(name).toStdString());
}

[[noreturn]] void ThrowFileError(const char* what, const QString& name, int error)
{
    throw TessivoError(std::string(what) + " \"" + name.toStdString() + "\": " + std::strerror(error));
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

}  // namespace

qint64 FileSizeByName(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists() || info.isDir())
        return 0;
    return info.size();
}

bool IsSameFile(const QString& a, const QString& b)
{
    std::error_code ec;
    const bool same = std::filesystem::equivalent(LocalPath(a), LocalPath(b), ec);
    return !ec && same;
}

void EnsurePrivateFolder(const QString& path)
{
    const QByteArray local = QFile::encodeName(path);
    if (::mkdir(local.constData(), 0700) != 0 && errno != EEXIST)
        ThrowFileError("Cannot create the folder", path, errno);

    // Opened without following a link, so the checks below are made on the very
    // folder that the name reaches, not on whatever a link points to.
    Descriptor fd(::open(local.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        const int error = errno;
        if (error == ELOOP || error == ENOTDIR)
            throw TessivoError("The folder \"" + path.toStdString() + "\" is a link or no folder; it is not used");
        ThrowFileError("Cannot open the folder", path, error);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        ThrowFileError("Cannot examine the folder", path, errno);
    if (st.st_uid != ::geteuid())
        throw TessivoError("The folder \"" + path.toStdString() + "\" belongs to another user; it is not used");
    if ((st.st_mode & 077) != 0 && ::fchmod(fd.get(), st.st_mode & 0700) != 0)
        ThrowFileError("Cannot make the folder private", path, errno);
}

QString MakeTempFileName()
{
    QStringList folders;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        folders << runtime + QStringLiteral("/tessivohtml");
    folders << QDir::tempPath() + QStringLiteral("/tessivohtml-%1").arg(::geteuid());

    for (const QString& folder : folders) {
        try {
            EnsurePrivateFolder(folder);
            return folder + QLatin1Char('/') + QLatin1String(TempFileBaseName);
        } catch (const TessivoError&) {
            // Not private (another user's, a link, not creatable): try the next one.
        }
    }
    return {};
}

void WritePrivateFile(const QString& fileName, QByteArrayView data)
{
    if (fileName.isEmpty())
        throw TessivoError("No private folder for temporary files could be made (tried $XDG_RUNTIME_DIR and " +
                           QDir::tempPath().toStdString() + ")");
    Descriptor fd(::open(QFile::encodeName(fileName).constData(),
                         O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        ThrowFileError("Cannot create", fileName, errno);
    const char* p = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd.get(), p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ThrowFileError("Cannot write", fileName, n < 0 ? errno : EIO);
        p += n;
        left -= n;
    }
    if (::close(fd.release()) != 0)
        ThrowFileError("Cannot write", fileName, errno);
}

QByteArray TextAsCrLfLines(const QString& text)
{
    QByteArray result;
    result.reserve(text.size() + text.size() / 16 + 2);
    const QByteArray utf8 = text.toUtf8();
    qsizetype start = 0;
    const qsizetype n = utf8.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && utf8[end] != '\r' && utf8[end] != '\n')
            ++end;
        result.append(utf8.constData() + start, end - start);
        result.append("\r\n", 2);
        if (end < n && utf8[end] == '\r' && end + 1 < n && utf8[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return result;
}
