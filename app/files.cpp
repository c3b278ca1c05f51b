/*
 * Works out where files and folders go: defaults from the desktop's standard locations, typed
 * relative paths made absolute against the source, and links from a page to its style sheet. Paths
 * stay QStrings here and are turned into encoded bytes only where the file layer is called. Apart
 * from the temporary folder and the private file, nothing is created.
 */
#include "files.h"

#include <string_view>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "fileio/fileio.h"
#include "site/sitebuild.h"
#include "site/siteindex.h"

// A missing file, a folder and an empty file all give 0, so 0 does not prove that the file exists.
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
    // The second try uses Qt's default template in the temporary-files folder. It can fail too, so
    // the caller has to check isValid(); the folder is removed when the returned object is
    // destroyed.
    if (!folder->isValid())
        folder = std::make_unique<QTemporaryDir>();
    return folder;
}

QString WritePrivateFile(const QTemporaryDir& folder, const char* name, QByteArrayView data)
{
    // The size is passed explicitly, so the data may hold NUL bytes.
    fileio::WritePrivateFile(QFile::encodeName(folder.path()).toStdString(), name,
                             std::string_view(data.data(), std::size_t(data.size())));
    return folder.filePath(QLatin1String(name));
}

QString SavedSchemesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/schemes");
}

QString DocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString ResolveOutputPath(const QString& output, const QString& sourcePath)
{
    // An empty output stays empty rather than becoming the base folder. Otherwise, "../a.html"
    // with the source "/home/u/src/b.txt" gives "/home/u/a.html".
    if (output.isEmpty() || QDir::isAbsolutePath(output))
        return output;
    const QString base = sourcePath.isEmpty() ? DocumentsFolder() : QFileInfo(sourcePath).absolutePath();
    return QDir::cleanPath(QDir(base).absoluteFilePath(output));
}

QString DefaultSiteSources(const QString& sourcePath)
{
    // Only the folder has to exist; the source file itself may be gone.
    if (!sourcePath.isEmpty() && QFileInfo(sourcePath).absoluteDir().exists())
        return QFileInfo(sourcePath).absolutePath();
    return DocumentsFolder();
}

QString DefaultSiteFolder(const QString& sources)
{
    // Cleaning drops a trailing slash first: "/home/u/docs/" becomes "/home/u/docs-site", not
    // "/home/u/docs/-site".
    return QDir::cleanPath(sources) + QStringLiteral("-site");
}

QString ResolveSiteFolder(const QString& site, const QString& sources)
{
    if (site.isEmpty() || QDir::isAbsolutePath(site))
        return QDir::cleanPath(site);
    // A relative site is placed beside the sources, not inside them: "web" with "/home/u/docs"
    // gives "/home/u/web". A trailing slash left on would make absolutePath() return the sources
    // folder itself.
    const QString base = QFileInfo(QDir::cleanPath(QDir(sources).absolutePath())).absolutePath();
    return QDir::cleanPath(QDir(base).absoluteFilePath(site));
}

std::string ExpandedTitle(const std::string& titleTemplate, const QString& sourcePath)
{
    const QFileInfo source(sourcePath);
    return site::ExpandTitle(titleTemplate, sourcePath.toUtf8().toStdString(),
                             sourcePath.isEmpty() ? std::string() : source.fileName().toUtf8().toStdString());
}

std::string StyleSheetLink(const QString& sheet, const QString& pagePath)
{
    // The link is taken from the page's folder, so page and sheet can be moved together:
    // "/p/a.html" and "/p/css/s.css" give "css/s.css".
    const QString relative = QDir(QFileInfo(pagePath).absolutePath()).relativeFilePath(QFileInfo(sheet).absoluteFilePath());
    return site::PageAddress(QDir::fromNativeSeparators(relative).toUtf8().toStdString());
}
