// File-system helpers of the window: sizes, the same-file test and the
// instance's private folder. No window needed; the file I/O itself is fileio's.
#pragma once

#include <memory>
#include <string>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

// The size of the file (64-bit), following a link; 0 when nothing has that name
// or it is a folder.
qint64 FileSizeByName(const QString& fileName);

// Whether both names reach one file: another spelling of the path, a link or a
// hard link. False when either does not exist.
bool IsSameFile(const QString& a, const QString& b);

// Where the user's saved colour schemes are kept: "schemes" in the
// program's data folder (~/.local/share/Mirtavel/TessivoHTML/schemes).
QString SavedSchemesFolder();

// The user's documents folder, or the home folder where there is none.
QString DocumentsFolder();

// The output path a run writes to, absolute: an absolute text as it is, a
// relative one taken from the source file's folder, or (no source file) from
// the documents folder (or home).
QString ResolveOutputPath(const QString& output, const QString& sourcePath);

// A title template with {path} and {name} made into the page's title (UTF-8):
// the source's path and file name, nothing for a page without a source.
std::string ExpandedTitle(const std::string& titleTemplate, const QString& sourcePath);

// The address that the page at pagePath links the style sheet by: relative
// to the page's folder, '/'-separated, with what an address cannot hold as
// it is percent-encoded.
std::string StyleSheetLink(const QString& sheet, const QString& pagePath);

// The folders "Make a site from a folder..." offers at first: the source
// file's folder (the documents folder without one), and beside that folder a
// new one named after it with "-site".
QString DefaultSiteSources(const QString& sourcePath);
QString DefaultSiteFolder(const QString& sources);

// The site's folder a run writes to, absolute: a relative one is taken from
// the folder that holds the sources' folder.
QString ResolveSiteFolder(const QString& site, const QString& sources);

// The preview's page and the kept result shown by View result, side by side
// in the instance folder.
inline constexpr char TempFileBaseName[] = "$tessivotmp.htm";
inline constexpr char ResultFileBaseName[] = "$tessivoresult.htm";

// A new folder of this running instance only (mode 0700), under the user's
// runtime folder, else the temporary-files folder; removed with its contents
// when the object goes. Check isValid(): it may not have been made.
std::unique_ptr<QTemporaryDir> MakeInstanceFolder();

// Writes data as the file name in the instance folder, never through a link or
// a file planted there; returns the file's path. Throws fileio::FileError.
QString WritePrivateFile(const QTemporaryDir& folder, const char* name, QByteArrayView data);
