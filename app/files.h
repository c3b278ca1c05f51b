// File-system helpers of the commands: sizes, the same-file test and the
// private temporary file. No window needed.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

// The size of the file (64-bit), following a link; 0 when nothing has that name
// or it is a folder.
qint64 FileSizeByName(const QString& fileName);

// Whether both names reach one file: another spelling of the path, a link or a
// hard link. False when either does not exist.
bool IsSameFile(const QString& a, const QString& b);

// Makes path a folder only the current user can enter: creates it with mode
// 0700 when missing; refuses a link, anything that is not a folder and a folder
// of another user; takes group and other permissions off a folder of ours.
// Throws TessivoError naming the folder.
void EnsurePrivateFolder(const QString& path);

inline constexpr char TempFileBaseName[] = "$tessivotmp.htm";

// "$tessivotmp.htm" in the first usable private folder: "tessivohtml" under
// $XDG_RUNTIME_DIR, else "tessivohtml-<uid>" in the temporary-files folder.
// Empty when neither can be made private.
QString MakeTempFileName();

// Writes data to a file in a private folder, never through a link at its name.
// Throws TessivoError naming the file.
void WritePrivateFile(const QString& fileName, QByteArrayView data);

// Text as a list of lines, each ended by CR LF, in UTF-8. CR LF, CR and LF all
// end a line; empty text gives no lines.
QByteArray TextAsCrLfLines(const QString& text);
