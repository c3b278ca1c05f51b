#include "files.h"

#include <string_view>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "fileio.h"

qint64 FileSizeByName(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists() || info.isDir())
        return 0;
    return info.size();
}

bool IsSameFile(const QString& a, const QString& b)
{
    return fileio::SameFile(QFile::encodeName(a).toStdString(), QFile::encodeName(b).toStdString());
}

std::unique_ptr<QTemporaryDir> MakeInstanceFolder()
{
    // The runtime folder is the user's own, made and checked by Qt; the
    // temporary-files folder is shared, but QTemporaryDir makes a fresh folder
    // of mode 0700 in it, under a name nobody could have taken beforehand.
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    auto folder = std::make_unique<QTemporaryDir>(base + QStringLiteral("/tessivohtml-XXXXXX"));
    if (!folder->isValid())
        folder = std::make_unique<QTemporaryDir>();
    return folder;
}

void WriteTempFile(const QTemporaryDir& folder, QByteArrayView data)
{
    fileio::WritePrivateFile(QFile::encodeName(folder.path()).toStdString(), TempFileBaseName,
                             std::string_view(data.data(), std::size_t(data.size())));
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
