// File-system helpers of the window: sizes, the same-file test and the
// instance's private folder. No window needed; the file I/O itself is fileio's.
#pragma once

#include <memory>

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

inline constexpr char TempFileBaseName[] = "$tessivotmp.htm";

// A new folder of this running instance only (mode 0700), under the user's
// runtime folder, else the temporary-files folder; removed with its contents
// when the object goes. Check isValid(): it may not have been made.
std::unique_ptr<QTemporaryDir> MakeInstanceFolder();

// Writes data as TempFileBaseName in the instance folder, never through a link
// or a file planted there. Throws fileio::FileError naming the file.
void WriteTempFile(const QTemporaryDir& folder, QByteArrayView data);

// Text as a list of lines, each ended by CR LF, in UTF-8. CR LF, CR and LF all
// end a line; empty text gives no lines.
QByteArray TextAsCrLfLines(const QString& text);
