// The file layer: whole reads, atomic saves and what they keep, private files,
// and no temporary left behind by a signal. The cases that need POSIX calls to
// set up run on POSIX systems only.
#include "fileio/fileio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Gives each test a new folder of its own and removes it afterwards, also when the test failed.
// The helpers use the standard library and not fileio, so a fault in the code under test cannot
// hide itself in the check.
class FileLayer : public testing::Test {
protected:
    void SetUp() override
    {
        // create_directory returns false when the name already exists, so a taken name leads to
        // another random number instead of a folder shared with another run. After 100 taken names
        // the assertion stops the test.
        std::random_device random;
        for (int attempt = 0; attempt < 100 && dir_.empty(); ++attempt) {
            const fs::path candidate = fs::temp_directory_path() / ("tessivo-fileio-" + std::to_string(random()));
            if (fs::create_directory(candidate))
                dir_ = candidate;
        }
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override
    {
        // The error_code overloads keep the cleanup from throwing. The owner's rights are added
        // first, because a folder without them could not be listed or emptied.
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    static void Write(const std::string& path, const std::string& bytes)
    {
        // Binary mode keeps the bytes exact on Windows, where text mode would change line ends. A
        // failed assertion leaves only this helper; the calling test runs on with the failure
        // recorded.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        ASSERT_TRUE(out.good()) << path;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Lists the names directly in the folder, without descending. Tests compare the whole set, so
    // a temporary left behind shows as an extra name whatever it is called.
    std::set<std::string> Entries(const fs::path& folder) const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }
    std::set<std::string> Entries() const { return Entries(dir_); }
#ifndef _WIN32
    // Uses lstat, so a symbolic link is described itself and not the file it leads to; the link
    // tests need that to tell whether a link survived or was replaced.
    static struct stat Stat(const std::string& path)
    {
        struct stat st {};
        EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
        return st;
    }
#endif

    fs::path dir_;
};

// Runs f and returns the FileError it threw, so a test can check several of its parts. When
// nothing is thrown the result carries -1, which fails the checks for a positive code as well as
// the one for 0. Other exceptions pass through and fail the test.
template <typename F>
fileio::FileError ErrorOf(F f)
{
    try {
        f();
    } catch (const fileio::FileError& e) {
        return e;
    }
    return fileio::FileError("<no FileError>", -1);
}

TEST_F(FileLayer, ReadGoesToTheEndWhateverSizeIsReported)
{
    // The content must come back byte for byte, and an empty file gives an empty string, not an
    // error.
    const std::string big(200000, 'x');
    Write(Path("big.pas"), big);
    EXPECT_EQ(fileio::ReadFile(Path("big.pas")), big);
    Write(Path("empty.pas"), "");
    EXPECT_EQ(fileio::ReadFile(Path("empty.pas")), "");
#ifndef _WIN32
    // /proc files report size 0 but have content.
    EXPECT_NE(fileio::ReadFile("/proc/self/status").find("Pid:"), std::string::npos);
#endif
}

TEST_F(FileLayer, ReadFailuresNameTheFileAndTheReason)
{
    fs::create_directory(Path("folder.pas"));
    for (const char* name : {"missing.pas", "folder.pas"}) {
        const fileio::FileError e = ErrorOf([&] { fileio::ReadFile(Path(name)); });
        EXPECT_GT(e.error(), 0) << e.what();
        EXPECT_TRUE(std::string(e.what()).starts_with("Cannot open \"" + Path(name) + "\": ")) << e.what();
    }
#ifndef _WIN32
    EXPECT_EQ(std::string(ErrorOf([&] { fileio::ReadFile(Path("missing.pas")); }).what()),
              "Cannot open \"" + Path("missing.pas") + "\": " + std::strerror(ENOENT));
    // Linux lets a folder be opened for reading and refuses only the read, with EISDIR. The layer
    // must still report it as a failure to open, as the message checked above shows.
    EXPECT_EQ(ErrorOf([&] { fileio::ReadFile(Path("folder.pas")); }).error(), EISDIR);
#endif
}

TEST_F(FileLayer, ReplacingLeavesOnlyTheNewFile)
{
    // The old content is far longer than the new: 5000 bytes against 8. Writing over it without
    // cutting it off would leave a tail of "o" that the comparison shows.
    Write(Path("out.htm"), std::string(5000, 'o'));
    for (const auto durability : {fileio::Durability::Durable, fileio::Durability::Deferred}) {
        fileio::SaveFile(Path("out.htm"), "new page", durability);
        EXPECT_EQ(Read(Path("out.htm")), "new page");
    }
    fileio::SaveFile(Path("fresh.htm"), "", fileio::Durability::Durable);
    EXPECT_EQ(Read(Path("fresh.htm")), "");
    // The exact set of names shows that neither the replacements nor the new empty file left a
    // temporary beside them.
    EXPECT_EQ(Entries(), (std::set<std::string>{"fresh.htm", "out.htm"}));
}

TEST_F(FileLayer, SaveFailureNamesTheFileAndLeavesNothing)
{
    // Two reasons a save cannot succeed: the parent folder does not exist, and the target is
    // itself a folder. In both the missing parent is not created and the folder stays in place.
    const fileio::FileError e = ErrorOf([&] { fileio::SaveFile(Path("missing/out.htm"), "page"); });
    EXPECT_GT(e.error(), 0);
    EXPECT_NE(std::string(e.what()).find(Path("missing/out.htm")), std::string::npos) << e.what();
    fs::create_directory(Path("folder.htm"));
    EXPECT_GT(ErrorOf([&] { fileio::SaveFile(Path("folder.htm"), "page"); }).error(), 0);
    EXPECT_EQ(Entries(), std::set<std::string>{"folder.htm"});
}

// Pieces of a page of several MB, each different, so that a lost, doubled or
// reordered piece shows.
std::vector<std::string> Pieces(std::size_t count, std::size_t size)
{
    // Piece i is its number, a colon, size letters and a line end, so piece 0 is "0:aaa...". The
    // letters repeat after 26 pieces, but the number still tells them apart.
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < count; ++i)
        pieces.push_back(std::to_string(i) + ":" + std::string(size, static_cast<char>('a' + i % 26)) + "\n");
    return pieces;
}

TEST_F(FileLayer, SaverReplacesTheFileOnlyWhenCommitted)
{
    // 24 pieces of a little over 300000 bytes make about 7.2 MB, handed over in many Write calls.
    const std::vector<std::string> pieces = Pieces(24, 300000);
    std::string page;
    for (const std::string& piece : pieces)
        page += piece;
    for (const auto durability : {fileio::Durability::Durable, fileio::Durability::Deferred}) {
        SCOPED_TRACE(durability == fileio::Durability::Durable ? "durable" : "deferred");
        Write(Path("out.htm"), "old page");
        {
            fileio::FileSaver saver(Path("out.htm"), durability);
            for (const std::string& piece : pieces)
                saver.Write(piece);
            // All pieces are written by now, yet a reader of the target still gets the old page:
            // only Commit puts the new one in its place.
            EXPECT_EQ(Read(Path("out.htm")), "old page");
            saver.Commit();
        }
        EXPECT_EQ(Read(Path("out.htm")), page);
        {
            // The other extreme: a target that does not exist yet, a page of one byte, and an
            // empty piece that must add nothing.
            fileio::FileSaver saver(Path("new.htm"), durability);
            saver.Write("x");
            saver.Write("");
            saver.Commit();
        }
        EXPECT_EQ(Read(Path("new.htm")), "x");
        EXPECT_EQ(Entries(), (std::set<std::string>{"new.htm", "out.htm"}));
        // Removed so that the second durability also starts without this file and creates it anew.
        fs::remove(Path("new.htm"));
    }
}

TEST_F(FileLayer, SaverDroppedBeforeCommitLeavesEverythingAsItWas)
{
    Write(Path("out.htm"), "old page");
    for (const auto durability : {fileio::Durability::Durable, fileio::Durability::Deferred}) {
        for (const std::string& name : {std::string("out.htm"), std::string("new.htm")}) {
            SCOPED_TRACE(name);
            // The saver goes out of scope at the end of each round without a Commit, after about
            // 2.4 MB were written. Its destructor must discard them, whether the target existed
            // before or not.
            fileio::FileSaver saver(Path(name), durability);
            for (const std::string& piece : Pieces(6, 400000))
                saver.Write(piece);
        }
        EXPECT_EQ(Read(Path("out.htm")), "old page");
        EXPECT_EQ(Entries(), std::set<std::string>{"out.htm"});
    }
}

#ifndef _WIN32
// The target becomes a folder while the page is written: the final replace
// fails, and the temporary that was to take its place goes too. (Windows
// replaces in place; wine's emulation of that takes a folder for a file.)
TEST_F(FileLayer, AFailedReplaceLeavesNoTemporary)
{
    for (const auto durability : {fileio::Durability::Durable, fileio::Durability::Deferred}) {
        SCOPED_TRACE(durability == fileio::Durability::Durable ? "durable" : "deferred");
        Write(Path("out.htm"), "old page");
        // The saver is made while out.htm is still a file, because it refuses a folder at once; so
        // only Commit meets the folder. The exception leaves the lambda and destroys the saver
        // before the folder is listed, so its cleanup has run by then.
        const fileio::FileError e = ErrorOf([&] {
            fileio::FileSaver saver(Path("out.htm"), durability);
            saver.Write("new page");
            fs::remove(dir_ / "out.htm");
            fs::create_directory(dir_ / "out.htm");
            fs::create_directory(dir_ / "out.htm" / "inside");
            saver.Commit();
        });
        EXPECT_GT(e.error(), 0) << e.what();
        EXPECT_NE(std::string(e.what()).find(Path("out.htm")), std::string::npos) << e.what();
        EXPECT_EQ(Entries(), std::set<std::string>{"out.htm"});
        // The folder that got in the way keeps its content: the failed replace must not clear room
        // for itself.
        EXPECT_EQ(Entries(dir_ / "out.htm"), std::set<std::string>{"inside"});
        fs::remove_all(dir_ / "out.htm");
    }
}
#endif

TEST_F(FileLayer, SaverRefusesWhatSaveFileRefuses)
{
    fs::create_directory(Path("folder.htm"));
    for (const std::string& name : {std::string("missing/out.htm"), std::string("folder.htm")}) {
        // Only the constructor runs here, so the refusal comes before a caller has produced any of
        // the page.
        const fileio::FileError e = ErrorOf([&] { fileio::FileSaver saver(Path(name)); });
        EXPECT_GT(e.error(), 0) << name;
        EXPECT_NE(std::string(e.what()).find(Path(name)), std::string::npos) << e.what();
    }
    EXPECT_EQ(Entries(), std::set<std::string>{"folder.htm"});
}

#ifndef _WIN32
// A write that fails part-way (here a file size limit, as a full disk would):
// the error names the file, and the old file and folder stay as they were.
TEST_F(FileLayer, SaverWriteFailureKeepsTheOldFile)
{
    Write(Path("out.htm"), "old page");
    // By default SIGXFSZ ends the process when a write passes the file size limit. Ignored, it
    // lets the write fail with EFBIG, which is the error the test wants to see.
    const auto previous = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const struct rlimit saved = limit;
    // The limit is 2 MiB, 2097152 bytes. Six pieces of 300003 bytes come to 1800018 and the
    // seventh passes the limit, so the failure falls in the middle of the page. Only the soft
    // limit is lowered, so it can be raised again afterwards.
    limit.rlim_cur = 2u << 20;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    for (const auto durability : {fileio::Durability::Durable, fileio::Durability::Deferred}) {
        SCOPED_TRACE(durability == fileio::Durability::Durable ? "durable" : "deferred");
        // Write and Commit are both inside the lambda, so the test does not depend on which of
        // them reports the failed write.
        const fileio::FileError e = ErrorOf([&] {
            fileio::FileSaver saver(Path("out.htm"), durability);
            for (const std::string& piece : Pieces(16, 300000))
                saver.Write(piece);
            saver.Commit();
        });
        EXPECT_EQ(e.error(), EFBIG) << e.what();
        EXPECT_NE(std::string(e.what()).find(Path("out.htm")), std::string::npos) << e.what();
        EXPECT_EQ(Read(Path("out.htm")), "old page");
        EXPECT_EQ(Entries(), std::set<std::string>{"out.htm"});
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
}
#endif

TEST_F(FileLayer, ReadOnlyTargetIsRefusedAlsoForRoot)
{
    // Permission bits do not stop root, and replacing a file by a rename needs rights on the
    // folder only. The system alone would therefore let this save through, so the layer has to
    // look at the file's own mode and report EACCES.
    Write(Path("locked.htm"), "locked");
    fs::permissions(Path("locked.htm"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const fileio::FileError e = ErrorOf([&] { fileio::SaveFile(Path("locked.htm"), "new"); });
    EXPECT_GT(e.error(), 0) << e.what();
#ifndef _WIN32
    EXPECT_EQ(e.error(), EACCES) << e.what();
#endif
    EXPECT_NE(std::string(e.what()).find(Path("locked.htm")), std::string::npos);
    EXPECT_EQ(Read(Path("locked.htm")), "locked");
    EXPECT_EQ(Entries(), std::set<std::string>{"locked.htm"});
    fs::permissions(Path("locked.htm"), fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(FileLayer, SyncPathsFlushesDeferredSavesAndNamesAFailure)
{
    // A deferred save leaves the flush to a later SyncPaths over the collected names. The paths
    // must still exist then: a missing one is an error that names it, even with a good path after
    // it.
    fileio::SaveFile(Path("a.htm"), "a", fileio::Durability::Deferred);
    fileio::SaveFile(Path("b.htm"), "b", fileio::Durability::Deferred);
    EXPECT_NO_THROW(fileio::SyncPaths({Path("a.htm"), Path("b.htm")}));
    const fileio::FileError e = ErrorOf([&] { fileio::SyncPaths({Path("gone.htm"), Path("a.htm")}); });
    EXPECT_GT(e.error(), 0);
    EXPECT_NE(std::string(e.what()).find(Path("gone.htm")), std::string::npos) << e.what();

    // A batch of many is flushed another way; a missing file is still named.
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i) {
        std::string name = "m";
        name += std::to_string(i);
        name += ".htm";
        many.push_back(Path(name));
        fileio::SaveFile(many.back(), "m", fileio::Durability::Deferred);
    }
    EXPECT_NO_THROW(fileio::SyncPaths(many));
    // The missing name goes into the middle, at index 20 of now 41 paths, so it has to be picked
    // out from good ones on both sides.
    many.insert(many.begin() + 20, Path("gone2.htm"));
    const fileio::FileError batch = ErrorOf([&] { fileio::SyncPaths(many); });
    EXPECT_GT(batch.error(), 0);
    EXPECT_NE(std::string(batch.what()).find(Path("gone2.htm")), std::string::npos) << batch.what();
}

#ifdef __linux__
// Where many paths are flushed a file system at a time.
TEST_F(FileLayer, SyncPathsOfThousandsNamesTheFirstFailureInTheirOrder)
{
    std::vector<std::string> many;
    for (int i = 0; i < 1500; ++i) {
        std::string name = "p";  // built piece by piece: GCC 12 warns of a false overlap otherwise
        name += std::to_string(i);
        name += ".htm";
        many.push_back(Path(name));
        fileio::SaveFile(many.back(), "p", fileio::Durability::Deferred);
    }
    EXPECT_NO_THROW(fileio::SyncPaths(many));
    // The statuses are looked up on several threads, the later one perhaps first.
    many[1201] = Path("gone-later.htm");
    // Index 700 comes before 1201 in the list, so this name must be reported even if the other
    // lookup fails sooner.
    many[700] = Path("gone-first.htm");
    const fileio::FileError e = ErrorOf([&] { fileio::SyncPaths(many); });
    EXPECT_NE(std::string(e.what()).find(Path("gone-first.htm")), std::string::npos) << e.what();
}
#endif

TEST_F(FileLayer, PrivateFileReplacesWhatWasPlantedUnderItsName)
{
    const std::string folder = Path("private");
    fs::create_directory(folder);
    // The folder must be its owner's alone, mode 0700 on POSIX, for WritePrivateFile to accept it.
    fs::permissions(folder, fs::perms::owner_all);
    Write(folder + "/page.htm", "planted");

    fileio::WritePrivateFile(folder, "page.htm", "<b>x</b>");

    EXPECT_EQ(Read(folder + "/page.htm"), "<b>x</b>");
    EXPECT_EQ(Entries(folder), std::set<std::string>{"page.htm"});
    // A name that leads out of the folder is refused before any system call fails, so the error
    // code is 0 and not a system error. The next check shows that nothing was written outside.
    EXPECT_EQ(ErrorOf([&] { fileio::WritePrivateFile(folder, "../escape.htm", "x"); }).error(), 0);
    EXPECT_FALSE(fs::exists(Path("escape.htm")));
}

TEST_F(FileLayer, MakeFoldersMakesWhatIsMissingAndNamesWhatIsInTheWay)
{
    Write(Path("file"), "x");
    fs::create_directories(dir_ / "there");
    struct Row {
        const char* folder;
        bool made;
    };
    // The result is the reason for a failure, empty on success. A folder that already exists
    // counts as made, as does one with a trailing slash, while a file in the way fails both as a
    // parent and as the last part.
    for (const Row row : {Row{"a/b/c", true}, Row{"there", true}, Row{"there/d/", true}, Row{"file/e", false},
                          Row{"file", false}}) {
        SCOPED_TRACE(row.folder);
        const std::string why = fileio::MakeFolders(Path(row.folder));
        EXPECT_EQ(why.empty(), row.made) << why;
        EXPECT_EQ(fs::is_directory(dir_ / row.folder), row.made);
    }
    EXPECT_EQ(Read(Path("file")), "x");
    // MakeFolder makes a single level: "f" succeeds because the loop has already made a/b/c, and
    // "missing/g" fails because its parent is not there.
    EXPECT_TRUE(fileio::MakeFolder(Path("a/b/c/f")).empty());
    EXPECT_FALSE(fileio::MakeFolder(Path("missing/g")).empty()) << "one folder only";
}

TEST_F(FileLayer, SameFileSeesSpellingsAndHardLinks)
{
    // Both files hold the same byte, so the comparison must go by the file's identity and not its
    // content. A path that does not exist yields false instead of an error.
    Write(Path("a.pas"), "a");
    Write(Path("b.pas"), "a");
    fs::create_hard_link(Path("a.pas"), Path("hard.pas"));
    EXPECT_TRUE(fileio::SameFile(Path("a.pas"), dir_.string() + "/./a.pas"));
    EXPECT_TRUE(fileio::SameFile(Path("a.pas"), Path("hard.pas")));
    EXPECT_FALSE(fileio::SameFile(Path("a.pas"), Path("b.pas")));
    EXPECT_FALSE(fileio::SameFile(Path("a.pas"), Path("none.pas")));
}

#ifdef _WIN32
TEST_F(FileLayer, ReplacedFileKeepsItsAttributes)
{
    // A replacement that simply put a new file under the name would lose the hidden attribute, so
    // its survival shows that attributes are carried over.
    Write(Path("out.htm"), "old");
    const std::wstring wide = fs::path(Path("out.htm")).wstring();
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN));
    fileio::SaveFile(Path("out.htm"), "new page");
    EXPECT_EQ(Read(Path("out.htm")), "new page");
    EXPECT_TRUE(GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(Entries(), std::set<std::string>{"out.htm"});
}
#endif

#ifndef _WIN32

TEST_F(FileLayer, NewFileGetsTheUmaskModeAndTheUmaskStaysPut)
{
    // With this umask a new file asked for with 0666 gets 0640, since 027 takes write from the
    // group and everything from others. The umask belongs to the whole process, and the umask call
    // can read it only by setting it, so a save that did so would briefly affect the other
    // thread's files.
    const mode_t old = ::umask(027);
    // Another thread creating files all the while: none may see a changed umask.
    std::atomic<bool> done{false};
    std::atomic<int> loose{0};
    std::thread other([&] {
        for (int i = 0; !done; ++i) {
            const std::string name = Path("other-" + std::to_string(i % 50));
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            if (fd >= 0) {
                struct stat st {};
                ::fstat(fd, &st);
                // Any of these bits in the mode means that the file was made while a different
                // umask was in force.
                if (st.st_mode & 027)
                    ++loose;
                ::close(fd);
            }
        }
    });
    for (int i = 0; i < 300; ++i)
        fileio::SaveFile(Path("new-" + std::to_string(i) + ".htm"), "page", fileio::Durability::Deferred);
    // The thread must be stopped and joined before the old umask returns; otherwise it could
    // create files under that one and count them as loose.
    done = true;
    other.join();
    ::umask(old);
    EXPECT_EQ(loose.load(), 0);
    EXPECT_EQ(Stat(Path("new-0.htm")).st_mode & 07777, 0640u);
}

TEST_F(FileLayer, ReplacedFileKeepsItsMode)
{
    // In 0604 others may read but the group may not, which the usual umask of 022 would never give
    // a new file (0644). The mode can therefore only come from the old file.
    Write(Path("out.htm"), "old");
    ::chmod(Path("out.htm").c_str(), 0604);
    fileio::SaveFile(Path("out.htm"), "new page");
    EXPECT_EQ(Stat(Path("out.htm")).st_mode & 07777, 0604u);
}

#ifndef _WIN32
// A save through a link treats the file linked to as it treats that file named
// directly: a pipe is written into, a read-only file refused, a mode kept.
TEST_F(FileLayer, SaveThroughALinkTreatsTheLinkedFileAsItself)
{
    {
        ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
        ASSERT_EQ(::symlink(Path("pipe").c_str(), Path("to-pipe.htm").c_str()), 0);
        // The reading end is opened first and without waiting, because opening a pipe normally
        // blocks until the other end is open too. The 13 bytes fit into the pipe's buffer, so the
        // save can finish before this same thread reads them.
        const int readEnd = ::open(Path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(readEnd, 0);
        EXPECT_NO_THROW(fileio::SaveFile(Path("to-pipe.htm"), "into the pipe"));
        std::string received(64, '\0');
        const ssize_t n = ::read(readEnd, received.data(), received.size());
        received.resize(n > 0 ? std::size_t(n) : 0);
        ::close(readEnd);
        EXPECT_EQ(received, "into the pipe");
        // The pipe must still be a pipe: a save that renamed a new file over it would leave a
        // regular file here.
        EXPECT_TRUE(S_ISFIFO(Stat(Path("pipe")).st_mode));
    }
    {
        Write(Path("locked.htm"), "locked");
        ::chmod(Path("locked.htm").c_str(), 0444);
        ASSERT_EQ(::symlink(Path("locked.htm").c_str(), Path("to-locked.htm").c_str()), 0);
        const fileio::FileError e = ErrorOf([&] { fileio::SaveFile(Path("to-locked.htm"), "new"); });
        EXPECT_EQ(e.error(), EACCES) << e.what();
        EXPECT_EQ(Read(Path("locked.htm")), "locked");
        ::chmod(Path("locked.htm").c_str(), 0644);
    }
    {
        Write(Path("shared.htm"), "old");
        ::chmod(Path("shared.htm").c_str(), 0604);
        // A relative target counts from the folder that holds the link, not from the working
        // folder, so the save must resolve it that way to reach shared.htm.
        ASSERT_EQ(::symlink("shared.htm", Path("to-shared.htm").c_str()), 0);  // relative, as most links are
        fileio::SaveFile(Path("to-shared.htm"), "new page");
        EXPECT_EQ(Read(Path("shared.htm")), "new page");
        EXPECT_EQ(Stat(Path("shared.htm")).st_mode & 07777, 0604u);
        // The new content went to the linked file with its mode kept, and the link itself was not
        // replaced by a regular file.
        EXPECT_TRUE(S_ISLNK(Stat(Path("to-shared.htm")).st_mode));
    }
    EXPECT_EQ(Entries(), (std::set<std::string>{"pipe", "to-pipe.htm", "locked.htm", "to-locked.htm", "shared.htm",
                                                "to-shared.htm"}));
}
#endif

TEST_F(FileLayer, AsRootAReplacedFileKeepsOwnerAndGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    Write(Path("theirs.htm"), "old");
    // Owner and group differ from those of the root process that saves, so a replacement that kept
    // the writer's own ids would show.
    ASSERT_EQ(::chown(Path("theirs.htm").c_str(), 65534, 65534), 0);
    fileio::SaveFile(Path("theirs.htm"), "new");
    const struct stat st = Stat(Path("theirs.htm"));
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(Read(Path("theirs.htm")), "new");
}

TEST_F(FileLayer, PrivateFileIsNeverWrittenThroughALink)
{
    // The planted link points at a file outside the folder. The write must put a regular file of
    // mode 0600 in the link's place, and the linked file must keep its text.
    const std::string folder = Path("private");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    Write(Path("victim"), "keep");
    ASSERT_EQ(::symlink(Path("victim").c_str(), (folder + "/page.htm").c_str()), 0);

    fileio::WritePrivateFile(folder, "page.htm", "<b>x</b>");

    EXPECT_EQ(Read(Path("victim")), "keep");
    const struct stat st = Stat(folder + "/page.htm");
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(Read(folder + "/page.htm"), "<b>x</b>");
}

TEST_F(FileLayer, PrivateFileRefusesAFolderThatIsNotPrivate)
{
    // The chmod that follows sets the mode exactly, since mkdir applies the umask: under 077 this
    // folder would come out as 0700 and be accepted. The rows are a folder that others may enter,
    // a link to a private folder, and no folder at all.
    ASSERT_EQ(::mkdir(Path("open").c_str(), 0755), 0);
    ::chmod(Path("open").c_str(), 0755);
    ASSERT_EQ(::mkdir(Path("real").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(Path("real").c_str(), Path("link").c_str()), 0);
    for (const char* folder : {"open", "link", "missing"}) {
        SCOPED_TRACE(folder);
        const fileio::FileError e = ErrorOf([&] { fileio::WritePrivateFile(Path(folder), "page.htm", "x"); });
        EXPECT_GT(e.error(), 0) << e.what();
        EXPECT_NE(std::string(e.what()).find(Path(folder)), std::string::npos) << e.what();
    }
    EXPECT_TRUE(Entries(Path("open")).empty());
    EXPECT_TRUE(Entries(Path("real")).empty());
}

TEST_F(FileLayer, TheStartOfAFileIsReadWithoutWaitingForAPipe)
{
    Write(Path("small.pas"), "begin end.");
    Write(Path("big.pas"), std::string(5000, 'b'));
    // The limit of 100 exceeds the 10 bytes of the file, so everything is returned and whole is
    // true. With 5000 bytes and a limit of 1000 below, bytes is cut off while size still gives the
    // full length.
    const fileio::FileStart small = fileio::ReadFileStart(Path("small.pas"), 100);
    EXPECT_EQ(small.bytes, "begin end.");
    EXPECT_EQ(small.size, 10u);
    EXPECT_TRUE(small.whole);
    const fileio::FileStart big = fileio::ReadFileStart(Path("big.pas"), 1000);
    EXPECT_EQ(big.bytes, std::string(1000, 'b'));
    EXPECT_EQ(big.size, 5000u);
    EXPECT_FALSE(big.whole);

    // A pipe nobody writes to is refused at once, and so is a folder.
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    fs::create_directory(Path("folder"));
    // A pipe gets a reason of its own, since the system reports no error for it: a plain open
    // would wait for a writer and hang the test. The folder and the missing file are refused with
    // the system's reason.
    const struct {
        const char* name;
        fileio::FileError::Reason reason;
    } refused[] = {{"fifo", fileio::FileError::Reason::NotRegular}, {"folder", fileio::FileError::Reason::System},
                   {"missing", fileio::FileError::Reason::System}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        const fileio::FileError e = ErrorOf([&] { fileio::ReadFileStart(Path(r.name), 100); });
        EXPECT_EQ(e.action(), fileio::FileError::Action::Open);
        EXPECT_EQ(e.reason(), r.reason);
        EXPECT_EQ(e.path(), Path(r.name));
    }
}

TEST_F(FileLayer, AStagedTreeReplacesTheTargetsFilesOnlyWhenMovedIn)
{
    // A new target appears whole; a dropped one leaves nothing behind.
    {
        // The destructor runs without MoveInto and must remove the staging folder with the file in
        // it; the target itself was never created.
        fileio::StagedTree dropped(Path("site"));
        Write(dropped.path() + "/index.html", "never");
    }
    EXPECT_EQ(Entries(), std::set<std::string>());
    {
        fileio::StagedTree staged(Path("site"));
        // The staging folder lies beside the target, in the same parent, under a name that starts
        // with a dot. Being neighbours, the two can normally be joined by renames instead of
        // copies.
        EXPECT_TRUE(fs::path(staged.path()).filename().string().starts_with(".site.tessivo-"));
        EXPECT_EQ(fs::path(staged.path()).parent_path(), fs::path(Path("")).parent_path());
        fs::create_directory(staged.path() + "/a");
        Write(staged.path() + "/index.html", "index 1");
        Write(staged.path() + "/a/b.pas.html", "page 1");
        // The result is the number of bytes moved in: 7 for "index 1" and 6 for "page 1".
        EXPECT_EQ(staged.MoveInto(), 13u);
    }
    EXPECT_EQ(Entries(), std::set<std::string>{"site"});
    EXPECT_EQ(Read(Path("site/a/b.pas.html")), "page 1");

    // Into an existing one: its files replaced, a link written through, the rest kept.
    Write(Path("site/mine.txt"), "kept");
    Write(Path("elsewhere.html"), "old");
    ASSERT_EQ(::symlink(Path("elsewhere.html").c_str(), Path("site/linked.html").c_str()), 0);
    {
        fileio::StagedTree staged(Path("site"));
        // StagedName maps a path below the target to its place in the staging folder and returns a
        // path outside the target unchanged.
        EXPECT_EQ(staged.StagedName(Path("site/a/x.css")), staged.path() + "/a/x.css");
        EXPECT_EQ(staged.StagedName(Path("other/x.css")), Path("other/x.css"));
        // Folder "a" exists in the target already and "c" does not, so the move must merge the one
        // and create the other. Replacing "a" as a whole would lose b.pas.html, which is checked
        // below.
        fs::create_directories(staged.path() + "/a/c");
        Write(staged.path() + "/index.html", "index 2");
        Write(staged.path() + "/a/c/d.pas.html", "page 2");
        Write(staged.path() + "/linked.html", "through");
        staged.MoveInto();
    }
    EXPECT_EQ(Entries(), (std::set<std::string>{"site", "elsewhere.html"}));
    EXPECT_EQ(Read(Path("site/index.html")), "index 2");
    EXPECT_EQ(Read(Path("site/a/b.pas.html")), "page 1");
    EXPECT_EQ(Read(Path("site/a/c/d.pas.html")), "page 2");
    EXPECT_EQ(Read(Path("site/mine.txt")), "kept");
    EXPECT_TRUE(fs::is_symlink(Path("site/linked.html")));
    EXPECT_EQ(Read(Path("elsewhere.html")), "through");
}

TEST_F(FileLayer, AFailureCarriesThePartsOfItsMessage)
{
    using Action = fileio::FileError::Action;
    using Reason = fileio::FileError::Reason;
    Write(Path("a.pas"), std::string(1000, 'a'));
    ASSERT_EQ(::mkdir(Path("open").c_str(), 0755), 0);
    ::chmod(Path("open").c_str(), 0755);
    ASSERT_EQ(::mkdir(Path("own").c_str(), 0700), 0);
    // Each row gives a failing call and the parts its error must carry. Parts that do not apply
    // are empty or 0: the limit is set for TooLarge only, and systemText only where the system
    // gave the reason. In the last row the path is the folder joined with the name as given, ".."
    // included.
    const struct {
        const char* name;
        std::function<void()> fail;
        Action action;
        Reason reason;
        std::string path;
        std::string systemText;
        std::uint64_t limit;
    } cases[] = {
        {"missing", [&] { fileio::ReadFile(Path("missing.pas")); }, Action::Open, Reason::System, Path("missing.pas"),
         std::strerror(ENOENT), 0},
        {"too large", [&] { fileio::ReadFile(Path("a.pas"), 999); }, Action::Read, Reason::TooLarge, Path("a.pas"), "",
         999},
        {"open folder", [&] { fileio::WritePrivateFile(Path("open"), "p.htm", "x"); }, Action::OpenFolder,
         Reason::NotPrivate, Path("open"), "", 0},
        {"no plain name", [&] { fileio::WritePrivateFile(Path("own"), "../p.htm", "x"); }, Action::Create,
         Reason::NotPlainName, (fs::path(Path("own")) / "../p.htm").string(), "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fileio::FileError e = ErrorOf(c.fail);
        EXPECT_EQ(e.action(), c.action);
        EXPECT_EQ(e.reason(), c.reason);
        EXPECT_EQ(e.path(), c.path);
        EXPECT_EQ(e.systemText(), c.systemText);
        EXPECT_EQ(e.limit(), c.limit);
        // The message names the path, and the system's words when it has them.
        EXPECT_NE(std::string(e.what()).find("\"" + c.path + "\""), std::string::npos) << e.what();
        EXPECT_TRUE(std::string(e.what()).ends_with(c.systemText)) << e.what();
    }
}

TEST_F(FileLayer, SameFileSeesSymbolicLinks)
{
    Write(Path("a.pas"), "a");
    fs::create_symlink(Path("a.pas"), Path("link.pas"));
    EXPECT_TRUE(fileio::SameFile(Path("a.pas"), Path("link.pas")));
}

TEST_F(FileLayer, ListFolderGivesSortedNamesTypesAndTheFolderIdentity)
{
    // The names are sorted by byte value, so "B.pas" comes before "a". Links are reported as Link
    // without being followed, whether they lead to a file or a folder, and the pipe is Other.
    Write(Path("b.pas"), "b");
    Write(Path("B.pas"), "B");
    fs::create_directory(Path("a"));
    fs::create_symlink(Path("b.pas"), Path("c.pas"));
    fs::create_symlink(Path("a"), Path("d"));
    ASSERT_EQ(::mkfifo(Path("e.pas").c_str(), 0600), 0);

    std::error_code ec;
    const fileio::FolderListing listing = fileio::ListFolder(dir_.string(), ec);
    ASSERT_FALSE(ec) << ec.message();
    using Type = fileio::FolderEntry::Type;
    std::vector<std::pair<std::string, Type>> seen;
    for (const fileio::FolderEntry& entry : listing.entries)
        seen.emplace_back(entry.name, entry.type);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, Type>>{{"B.pas", Type::File},
                                                               {"a", Type::Folder},
                                                               {"b.pas", Type::File},
                                                               {"c.pas", Type::Link},
                                                               {"d", Type::Link},
                                                               {"e.pas", Type::Other}}));
    // The listing carries the same identity that IdOf finds by path, so a caller can recognise a
    // folder it reached by another way. An id for a missing path tests as false.
    EXPECT_EQ(listing.id, fileio::IdOf(dir_.string()));
    EXPECT_NE(listing.id, fileio::IdOf(Path("a")));
    EXPECT_EQ(fileio::IdOf(Path("d")), fileio::IdOf(Path("a"))) << "a link reaches the folder it leads to";
    EXPECT_FALSE(fileio::IdOf(Path("missing")));

    // Failures arrive in ec instead of as an exception, and the same variable is used again: each
    // call has to store its own result there.
    fileio::ListFolder(Path("missing"), ec);
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
    fileio::ListFolder(Path("b.pas"), ec);
    EXPECT_EQ(ec, std::errc::not_a_directory);
}

TEST_F(FileLayer, ReadStopsAtTheSizeLimit)
{
    Write(Path("a.pas"), std::string(1000, 'a'));
    // The limit is inclusive: 1000 bytes pass a limit of 1000 and fail one of 999.
    EXPECT_EQ(fileio::ReadFile(Path("a.pas"), 1000).size(), 1000u);
    const fileio::FileError e = ErrorOf([&] { fileio::ReadFile(Path("a.pas"), 999); });
    EXPECT_EQ(std::string(e.what()),
              "Cannot read \"" + Path("a.pas") + "\": it is larger than the size limit of 999 bytes");
#ifndef _WIN32
    EXPECT_EQ(e.error(), EFBIG);
    // A device that never ends stops one byte past the limit.
    const fileio::FileError endless = ErrorOf([] { fileio::ReadFile("/dev/zero", 3 << 20); });
    EXPECT_EQ(std::string(endless.what()), "Cannot read \"/dev/zero\": it is larger than the size limit of 3 MiB");
#endif
    // The 64-bit type is needed because 2 << 30 does not fit an int. SizeText picks the largest
    // fitting unit and shows a fraction where there is one: 1536 / 1024 is 1.5.
    EXPECT_EQ(fileio::SizeText(std::uint64_t{2} << 30), "2 GiB");
    EXPECT_EQ(fileio::SizeText(1536), "1.5 KiB");
    EXPECT_EQ(fileio::SizeText(1), "1 byte");
}

#ifndef _WIN32
TEST_F(FileLayer, FailedPrivateWriteLeavesNoTemporary)
{
    const std::string folder = Path("private");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // A folder that holds something cannot be renamed over.
    ASSERT_EQ(::mkdir((folder + "/page.htm").c_str(), 0700), 0);
    Write(folder + "/page.htm/inside", "x");
    // The page can be written in full and only its final rename fails, so the error path has to
    // remove the finished temporary as well.
    const fileio::FileError e = ErrorOf([&] { fileio::WritePrivateFile(folder, "page.htm", "new"); });
    EXPECT_GT(e.error(), 0) << e.what();
    EXPECT_EQ(Entries(folder), std::set<std::string>{"page.htm"});
}

// The victim saves into a folder that everyone may write, where another user
// has planted a link: as a plain open under the kernel's fs.protected_symlinks
// rule, the save refuses it, and follows the victim's own links.
TEST_F(FileLayer, AnotherUsersLinkInASharedFolderIsNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as two users needs root";
    constexpr uid_t victim = 61001;
    constexpr uid_t attacker = 61002;
    // The folder must be open to other users, or the child could not reach the files below it once
    // it has given up root.
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(Path("shared").c_str(), 0777), 0);
    // Sets the exact mode, which mkdir would reduce by the umask. A folder that is sticky and
    // writable by all is where the kernel's rule applies: a link there is followed only if it
    // belongs to the user following it or to the folder's owner, here root.
    ASSERT_EQ(::chmod(Path("shared").c_str(), 01777), 0);
    ASSERT_EQ(::mkdir(Path("home").c_str(), 0755), 0);
    ASSERT_EQ(::chown(Path("home").c_str(), victim, victim), 0);
    for (const char* name : {"home/precious.txt", "home/mine.htm"}) {
        Write(Path(name), "precious");
        ASSERT_EQ(::chown(Path(name).c_str(), victim, victim), 0);
    }
    const auto plant = [&](const char* target, const char* name, uid_t owner) {
        ASSERT_EQ(::symlink(target, Path(name).c_str()), 0);
        // lchown changes the owner of the link itself; chown would follow it and give away the
        // file it leads to.
        ASSERT_EQ(::lchown(Path(name).c_str(), owner, owner), 0);
    };
    plant("../home/precious.txt", "shared/out.htm", attacker);
    plant("../home/mine.htm", "shared/mine.htm", victim);

    struct Row {
        const char* name;
        bool saved;
    };
    for (const Row row : {Row{"shared/out.htm", false}, Row{"shared/mine.htm", true}}) {
        SCOPED_TRACE(row.name);
        // The change of user holds for the whole process, so a child does it, and the parent stays
        // root to check the files and clean up.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The groups go first and the user last, because a process that is no longer root may
            // not change its groups.
            if (::setgroups(0, nullptr) != 0 || ::setresgid(victim, victim, victim) != 0 ||
                ::setresuid(victim, victim, victim) != 0)
                ::_exit(3);
            try {
                // The exit code carries the result to the parent: 0 for saved, 1 for refused with
                // the expected words, 2 for refused with others, 3 for a failed change of user.
                // _exit ends the child at once, so it never runs the parent's test cleanup.
                fileio::SaveFile(Path(row.name), "page");
                ::_exit(0);
            } catch (const fileio::FileError& e) {
                const bool named = std::string(e.what()).find("the link \"" + Path(row.name) + "\" belongs to "
                                                              "another user") != std::string::npos;
                ::_exit(named ? 1 : 2);
            }
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), row.saved ? 0 : 1);
    }
    EXPECT_EQ(Read(Path("home/precious.txt")), "precious");
    EXPECT_EQ(Read(Path("home/mine.htm")), "page");
}

// However many names are held at once, a signal removes them all.
TEST_F(FileLayer, EveryHeldNameGoesOnASignal)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const struct rlimit noCore {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT would leave one
        fileio::RemoveTemporariesOnSignals();
        // The objects stay in this vector until the signal comes, so all 5000 names are registered
        // at the same time. Exit code 3 below is reached only if the signal did not end the
        // process.
        std::vector<std::unique_ptr<fileio::RemovedOnSignal>> held;
        for (int i = 0; i < 5000; ++i) {
            const std::string name = Path(std::to_string(i) + ".tmp");
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (fd < 0)
                ::_exit(2);
            ::close(fd);
            held.push_back(std::make_unique<fileio::RemovedOnSignal>(name));
        }
        ::raise(SIGQUIT);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The parent must see a death by SIGQUIT, so after removing the files the handler has to let
    // the signal end the process and not exit normally.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGQUIT) << status;
    EXPECT_TRUE(Entries().empty()) << Entries().size() << " names left";
}
#endif

// A child saves large pages over and over until the signal ends it; whatever
// moment the signal hits, the folder holds at most the finished page. With
// keepTarget false the child removes each page again, so every save makes a
// new file: nothing then ever has a temporary name, which is what lets a
// SIGKILL (no handler runs) leave nothing behind. Replacing a page names the
// unnamed file for an instant before the rename, which only a handler covers.
void SaveUntilKilled(const std::string& target, int signal, bool keepTarget)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const struct rlimit noCore {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT would leave one
        fileio::RemoveTemporariesOnSignals();
        // 32 MiB take long enough to write that a signal at an arbitrary moment is likely to land
        // inside a save.
        const std::string page(32 << 20, 'p');
        for (;;) {
            fileio::SaveFile(target, page, fileio::Durability::Deferred);
            if (!keepTarget)
                ::unlink(target.c_str());
        }
    }
    // Gives the child time to install its handlers and get into the loop, which it leaves only by
    // a signal.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(child, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
}

TEST_F(FileLayer, SignalsLeaveNoTemporaryBehind)
{
    struct Case {
        int signal;
        bool keepTarget;
    };
    std::vector<Case> cases = {{SIGINT, true}, {SIGTERM, true}, {SIGHUP, true}, {SIGQUIT, true}, {SIGINT, false}};
#ifdef O_TMPFILE
    // SIGKILL joins only where O_TMPFILE exists: a file without a name vanishes with the process,
    // while a named temporary would stay, as no handler can run.
    cases.push_back({SIGKILL, false});
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "signal " << c.signal << (c.keepTarget ? ", replacing" : ", new files"));
        SaveUntilKilled(Path("out.htm"), c.signal, c.keepTarget);
        const std::set<std::string> entries = Entries();
        // The page may or may not be there, depending on the moment of the signal, but no other
        // name is allowed. The message is built only on failure, when the set cannot be empty.
        EXPECT_TRUE(entries.empty() || entries == std::set<std::string>{"out.htm"}) << *entries.begin();
        fs::remove(Path("out.htm"));
    }
}

#ifdef __linux__
// A batch run under taskset (or in a container limited to some cores) must
// not start a thread per core of the machine: the count follows the CPU
// affinity of the calling thread, as the threads it starts inherit it.
TEST(UsableCores, FollowTheCpuAffinity)
{
    cpu_set_t before;
    ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(fileio::UsableCores(), static_cast<unsigned>(CPU_COUNT(&before)));
    // Takes the first core this thread is allowed to use: core 0 may be outside the set, and
    // asking for a core that is not permitted would make the call below fail.
    int first = 0;
    while (!CPU_ISSET(first, &before))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    // The count is taken while the thread is tied to one core and checked only after the old set
    // is restored, so a failed check does not leave later tests on a single core.
    const unsigned limited = fileio::UsableCores();
    ::sched_setaffinity(0, sizeof before, &before);
    EXPECT_EQ(limited, 1u);
}
#endif

#endif  // !_WIN32

}  // namespace
