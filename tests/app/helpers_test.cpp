// The window-free helpers: the status texts, file sizes, the same-file test,
// the private temporary folder and the failures' words.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>

#include "app/errortext.h"
#include "fileio/fileio.h"
#include "app/files.h"
#include "app/statustext.h"
#include "converter/tessivohtml.h"

namespace {

// Calls the helpers directly and compares their results with fixed texts, sizes and permission
// bits. Locales are passed in explicitly, so the expected number formats don't depend on the
// machine's settings. File tests work on real files in temporary folders, prepared with WriteFile
// and inspected with ModeOf. Both ErrorText tests run over the one list from EveryFileFailure, and
// the German one relies on the order of its entries.
const QLocale English(QLocale::English, QLocale::UnitedStates);

// A failed ASSERT leaves only this function, so the calling test goes on. The file is closed, and
// its bytes flushed, when it goes out of scope at the end.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Looks at the name itself with lstat, so a link is not followed to its target. The mask drops the
// file type and keeps the permission bits along with the set-id and sticky bits. If lstat fails,
// the zeroed struct yields 0.
mode_t ModeOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_mode & 07777;
}

}  // namespace

// A value equal to a boundary keeps the smaller unit: 1024 is still "1,024.00 Bytes", while 1025 /
// 1024 = 1.001 becomes "1.00 KB". GB is the largest unit here, so 3 << 40 bytes come out as 3 *
// 1024 = 3,072 GB.
TEST(ByteSizeText, UnitChangesOnlyAboveEachBoundary)
{
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0.00 Bytes"},
        {500, "500.00 Bytes"},
        {1024, "1,024.00 Bytes"},
        {1025, "1.00 KB"},
        {1536, "1.50 KB"},
        {12800, "12.50 KB"},
        {49357, "48.20 KB"},
        {1048576, "1,024.00 KB"},
        {1048577, "1.00 MB"},
        {5000000, "4.77 MB"},
        {1073741824, "1,024.00 MB"},
        {1073741825, "1.00 GB"},
        {2147483647, "2.00 GB"},
        // Files over 2 GB keep their true size.
        {qint64(5) << 30, "5.00 GB"},
        {qint64(3) << 40, "3,072.00 GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ByteSizeText(c.bytes, English).toStdString(), c.text) << c.bytes;
}

// German swaps the two separators, so 1536 / 1024 = 1.5 reads "1,50"; the unit names stay the
// same.
TEST(ByteSizeText, UsesTheLocaleSeparators)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(ByteSizeText(1536, german).toStdString(), "1,50 KB");
    EXPECT_EQ(ByteSizeText(1048576, german).toStdString(), "1.024,00 KB");
}

// At 1000 ms both the label and the unit change. Seconds are rounded to two places, 1234.567 to
// 1234.57, and unlike the sizes carry no thousands separator.
TEST(TimeText, MillisecondsBelowOneSecondThenSeconds)
{
    EXPECT_EQ(TimeText(0, English).toStdString(), "Time: 0 ms");
    EXPECT_EQ(TimeText(999, English).toStdString(), "Time: 999 ms");
    EXPECT_EQ(TimeText(1000, English).toStdString(), "Total Time: 1.00 s");
    EXPECT_EQ(TimeText(1500, English).toStdString(), "Total Time: 1.50 s");
    EXPECT_EQ(TimeText(1234567, English).toStdString(), "Total Time: 1234.57 s");
    EXPECT_EQ(TimeText(1500, QLocale(QLocale::German, QLocale::Germany)).toStdString(), "Total Time: 1,50 s");
}

// The time's wording follows the same switch at one second. For the second report, 1500000 /
// 1048576 = 1.43 and 6000000 / 1048576 = 5.72, both in MB.
TEST(RunReportText, JoinsTimeAndSizes)
{
    EXPECT_EQ(RunReportText(120, 12800, 49357, English).toStdString(), "Time: 120 ms, Size: 12.50 KB > 48.20 KB");
    EXPECT_EQ(RunReportText(1500, 1500000, 6000000, English).toStdString(),
              "Total Time: 1.50 s, Size: 1.43 MB > 5.72 MB");
}

TEST(FileSizeByName, SixtyFourBitSizesAndMissingNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString big = dir.filePath(QStringLiteral("big.pas"));
    {
        // The inner scope closes the file before its size is asked for by name.
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 3 << 30 is 3221225472, beyond a signed 32-bit integer, so a size cut to 32 bits would
        // show up. The cast makes the shift itself 64 bits wide.
        ASSERT_TRUE(file.resize(qint64(3) << 30));  // sparse: no disk space taken
    }
    EXPECT_EQ(FileSizeByName(big), qint64(3) << 30);
    const QString link = dir.filePath(QStringLiteral("link.pas"));
    ASSERT_TRUE(QFile::link(big, link));
    // A link counts with the size of its target, not with the length of the path it stores.
    EXPECT_EQ(FileSizeByName(link), qint64(3) << 30);
    // A missing name and a folder both count as 0 rather than as an error.
    EXPECT_EQ(FileSizeByName(dir.filePath(QStringLiteral("missing.pas"))), 0);
    EXPECT_EQ(FileSizeByName(dir.path()), 0);
}

TEST(IsSameFile, OtherSpellingsAndLinksReachTheSameFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("unit.pas"));
    WriteFile(source, "unit U;");
    const QString other = dir.filePath(QStringLiteral("other.pas"));
    // The same bytes as the source, so comparing contents would wrongly find the two files equal.
    WriteFile(other, "unit U;");
    const QString link = dir.filePath(QStringLiteral("link.htm"));
    ASSERT_TRUE(QFile::link(source, link));
    const QString hardLink = dir.filePath(QStringLiteral("hard.htm"));
    // QFile::link makes symbolic links on Unix, so the hard link needs the system call. Both
    // hard-linked names are equally real, so resolving paths alone could not match them.
    ASSERT_EQ(::link(QFile::encodeName(source).constData(), QFile::encodeName(hardLink).constData()), 0);

    EXPECT_TRUE(IsSameFile(source, source));
    // The folder must exist for "sub/.." to resolve in the file system.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    EXPECT_TRUE(IsSameFile(source, dir.path() + QStringLiteral("/sub/../unit.pas")));
    EXPECT_TRUE(IsSameFile(source, dir.path() + QStringLiteral("/.//unit.pas")));
    EXPECT_TRUE(IsSameFile(source, link));
    EXPECT_TRUE(IsSameFile(source, hardLink));
    EXPECT_FALSE(IsSameFile(source, other));
    // A target that does not exist yet is not the same file as the source.
    EXPECT_FALSE(IsSameFile(source, dir.filePath(QStringLiteral("new.htm"))));
}

TEST(MakeInstanceFolder, EachInstanceHasItsOwnPrivateFolderUnderTheRuntimeFolder)
{
    // Both folders are held at once, as by two running instances; second is not const because it
    // is released early below.
    const auto first = MakeInstanceFolder();
    auto second = MakeInstanceFolder();
    ASSERT_TRUE(first->isValid() && second->isValid());
    EXPECT_NE(first->path(), second->path());
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    EXPECT_TRUE(first->path().startsWith(runtime + QStringLiteral("/tessivohtml-"))) << first->path().toStdString();
    EXPECT_EQ(ModeOf(first->path()), 0700u);

    // Both write the same base name. Reading "first" back afterwards shows that the second write
    // went to its own folder.
    WritePrivateFile(*first, TempFileBaseName, "first");
    WritePrivateFile(*second, TempFileBaseName, "second");
    const QString firstFile = first->filePath(QLatin1String(TempFileBaseName));
    QFile file(firstFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("first"));
    EXPECT_EQ(ModeOf(firstFile), 0600u);

    const QString secondPath = second->path();
    // Destroying the object removes its folder, including the file still inside, and must leave
    // the other instance's file alone.
    second.reset();
    EXPECT_FALSE(QFileInfo::exists(secondPath));
    EXPECT_TRUE(QFileInfo::exists(firstFile));
}

TEST(WritePrivateFile, ReplacesAPlantedLinkInsteadOfWritingThroughIt)
{
    const auto folder = MakeInstanceFolder();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(folder->isValid() && elsewhere.isValid());
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    WriteFile(victim, "keep");
    const QString name = folder->filePath(QLatin1String(TempFileBaseName));
    // The link sits at the very name WritePrivateFile is about to use. Opening that name for
    // writing in the plain way would follow the link and overwrite the victim.
    ASSERT_TRUE(QFile::link(victim, name));

    WritePrivateFile(*folder, TempFileBaseName, "page");

    // The name must no longer be a link, and the file it pointed to must keep its bytes.
    EXPECT_FALSE(QFileInfo(name).isSymLink());
    QFile kept(victim);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep"));
}

namespace {

// Every kind of file-layer failure, as the file layer makes it.
std::vector<fileio::FileError> EveryFileFailure()
{
    using Action = fileio::FileError::Action;
    using Reason = fileio::FileError::Reason;
    // Order matters to the German test: it expects the missing file first, the 999-byte limit
    // second and the message without a translation last. New entries belong in between. The
    // trailing braces hold the further names that the wording must mention.
    return {
        {Action::Open, Reason::System, "/src/missing.pas", ENOENT, std::strerror(ENOENT)},
        {Action::Read, Reason::TooLarge, "/dev/zero", EFBIG, {}, {}, 999},
        {Action::Read, Reason::TooLarge, "/dev/zero", EFBIG, {}, {}, std::uint64_t{2} << 30},
        {Action::Create, Reason::Ending, "/out/a.htm", EINTR},
        {Action::Write, Reason::LinkToNothingElsewhere, "/out/a.htm", ENOENT, {}, {"/out/a.htm", "/other/b.htm"}},
        {Action::Write, Reason::OthersLink, "/tmp/a.htm", EACCES, {}, {"/tmp/a.htm"}},
        {Action::Write, Reason::FileSystem, "/out/a.htm", EIO, std::strerror(EIO), {"/out"}},
        {Action::Write, Reason::FileSystem, "/out/a.htm", EIO, std::strerror(EIO)},
        {Action::Create, Reason::NotPlainName, "/run/x/../p", 0},
        {Action::Write, Reason::IsFolder, "C:\\out", 267},
        {Action::Open, Reason::NotRegular, "/run/fifo", 0},
        {Action::OpenFolder, Reason::NotPrivate, "/tmp/open", EPERM},
        {Action::OpenFolder, Reason::NotPlainFolder, "C:\\link", 267},
        {Action::Write, Reason::System, "/ro/a.htm", EROFS, std::strerror(EROFS)},
        {"A message of its own", 0},
    };
}

}  // namespace

// Needs a run with no translator installed, which is why the German test takes its own out again.
// Besides file failures, a TessivoError and a plain runtime_error go through the same call.
TEST(ErrorText, WithoutATranslationTheWordsAreTheMessagesExactly)
{
    for (const fileio::FileError& e : EveryFileFailure())
        EXPECT_EQ(ErrorText(e).toStdString(), e.what());
    const TessivoError html(TessivoError::Code::HTMLSource, std::string(HTMLSourceRefusal));
    EXPECT_EQ(ErrorText(html).toStdString(), HTMLSourceRefusal);
    EXPECT_EQ(ErrorText(std::runtime_error("plain")), QStringLiteral("plain"));
}

TEST(ErrorText, TheGermanWordsKeepTheNamesAndTranslateTheSystemsWords)
{
    QTranslator german;
    ASSERT_TRUE(german.load(QStringLiteral(":/i18n/tessivohtml_de.qm")));
    QCoreApplication::installTranslator(&german);
    // Kept in a variable so that worded[i] can be matched with failures[i] below.
    const std::vector<fileio::FileError> failures = EveryFileFailure();
    QStringList worded;
    for (const fileio::FileError& e : failures)
        worded << ErrorText(e);
    const QString html = ErrorText(TessivoError(TessivoError::Code::HTMLSource, std::string(HTMLSourceRefusal)));
    // All texts are gathered before this point, and no assertion stands between installing and
    // removing, so a failed check cannot leave German active for later tests.
    QCoreApplication::removeTranslator(&german);

    // Stops one short of the end, because the last entry has no translation and would fail the
    // inequality. Writing i + 1 avoids the wrap-around that size() - 1 would give on an empty
    // list.
    for (std::size_t i = 0; i + 1 < failures.size(); ++i) {
        SCOPED_TRACE(failures[i].what());
        EXPECT_NE(worded[qsizetype(i)].toStdString(), failures[i].what());
        // Paths and names must survive translation letter for letter.
        EXPECT_TRUE(worded[qsizetype(i)].contains(QString::fromStdString(failures[i].path())));
        for (const std::string& name : failures[i].names())
            EXPECT_TRUE(worded[qsizetype(i)].contains(QString::fromStdString(name)));
    }
    // The ENOENT entry: the system's own English words are replaced as well, not only the sentence
    // around them.
    EXPECT_EQ(worded[0], QStringLiteral("„/src/missing.pas“ kann nicht geöffnet werden: "
                                        "Datei oder Verzeichnis nicht gefunden"));
    EXPECT_TRUE(worded[1].endsWith(QStringLiteral("999 Byte"))) << worded[1].toStdString();
    // A message of its own stays as it is.
    EXPECT_EQ(worded.constLast(), QStringLiteral("A message of its own"));
    EXPECT_NE(html.toStdString(), HTMLSourceRefusal);
}
