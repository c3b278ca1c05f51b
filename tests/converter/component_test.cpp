// The component itself: constructor table, element-table accessors, loading
// the source and saving the document.
#include "probe.h"
#include "converter/sourcefile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

TEST(Component, ConstructorDefaults)
{
    struct Row {
        TElementKind kind;
        TColor color;
        bool useDefault;
        TElementStyles styles;
    };
    // The flag can't be worked out from the colour: ekReservedWord and ekNumber both hold
    // 0x000000, yet only ekNumber has the flag set. That is why each row states colour, flag and
    // styles separately.
    const Row rows[] = {
        {ekWhitespace, 0xFFFFFF, true, 0},
        {ekComment, 0x800000, false, esItalic},
        {ekReservedWord, 0x000000, false, esBold},
        {ekIdentifier, 0x000000, true, 0},
        {ekSymbol, 0x000000, true, 0},
        {ekString, 0xFF0000, false, 0},
        {ekNumber, 0x000000, true, 0},
        {ekAssembler, 0x000000, true, 0},
    };
    const TTessivoHTML c;
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.kind));
        EXPECT_EQ(c.ElementColor(row.kind), row.color);
        EXPECT_EQ(c.UseDefaultColor(row.kind), row.useDefault);
        EXPECT_EQ(c.ElementStyle(row.kind), row.styles);
    }
    EXPECT_EQ(c.Title(), "");
    EXPECT_EQ(c.AddHeader(), "");
    EXPECT_EQ(c.AddBodyStart(), "");
    EXPECT_EQ(c.AddBodyEnd(), "");
    EXPECT_EQ(c.Plain(), "");
    // The document stays empty until a conversion has run; SaveBeforeAnyRunWritesAnEmptyFile
    // builds on this.
    EXPECT_EQ(c.HTML(), "");
    EXPECT_FALSE(c.OnProgress());
    EXPECT_FALSE(c.StopRequested());
    EXPECT_FALSE(c.Running());
}

// The colour and its use-default flag are stored separately but linked one way: writing a
// different colour clears the flag, while setting the flag leaves the colour alone.
TEST(ElementTable, SetElementColorClearsTheFlagOnlyWhenTheColourChanges)
{
    TTessivoHTML c;
    ASSERT_TRUE(c.UseDefaultColor(ekNumber));

    c.SetElementColor(ekNumber, 0x000000);  // the colour it already has
    EXPECT_TRUE(c.UseDefaultColor(ekNumber));

    c.SetElementColor(ekNumber, 0x0000FF);
    EXPECT_EQ(c.ElementColor(ekNumber), 0x0000FF);
    EXPECT_FALSE(c.UseDefaultColor(ekNumber));

    c.SetUseDefaultColor(ekNumber, true);
    EXPECT_TRUE(c.UseDefaultColor(ekNumber));
    // Turning the flag back on does not reset the colour, so 0x0000FF is still there.
    EXPECT_EQ(c.ElementColor(ekNumber), 0x0000FF);

    // A clear flag stays clear when the same colour is stored again.
    c.SetUseDefaultColor(ekString, false);
    // Reading the colour back first guarantees that the same value is stored, whatever the default
    // is.
    c.SetElementColor(ekString, c.ElementColor(ekString));
    EXPECT_FALSE(c.UseDefaultColor(ekString));

    // Only the element written to is touched.
    EXPECT_TRUE(c.UseDefaultColor(ekSymbol));
    EXPECT_EQ(c.ElementColor(ekSymbol), 0x000000);
}

// Styles are bits in one value. The setter assigns that value and does not merge it, so bold and
// underline are gone once italic alone is set, and 0 clears everything.
TEST(ElementTable, SetElementStyleReplacesTheWholeSet)
{
    TTessivoHTML c;
    c.SetElementStyle(ekSymbol, esBold | esUnderline);
    c.SetElementStyle(ekSymbol, esItalic);
    EXPECT_EQ(c.ElementStyle(ekSymbol), esItalic);
    c.SetElementStyle(ekSymbol, 0);
    EXPECT_EQ(c.ElementStyle(ekSymbol), 0);
    c.SetElementStyle(ekAssembler, esBold | esItalic | esUnderline | esStrikeOut);
    // The four style bits together fill the low four bits, which gives 0x0F.
    EXPECT_EQ(c.ElementStyle(ekAssembler), 0x0F);
    EXPECT_EQ(c.ElementStyle(ekNumber), 0);
}

// Each test gets a folder of its own under the system's temporary folder.
class Files : public testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // The random number keeps test programs running at the same time apart, and the test's
        // name tells which test a leftover folder belongs to.
        dir_ = fs::temp_directory_path()
            / ("tessivo-converter-" + std::to_string(std::random_device{}()) + "-" + info->name());
        // Clears a folder of the same name left by an earlier run, so that Entries() lists only
        // what this test made.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // The assertion ends only this helper on failure; the calling test is marked as failed but
    // runs on.
    static void Write(const std::string& path, const std::string& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        ASSERT_TRUE(out.good()) << path;
    }
    // A file that can't be opened reads as an empty string, so comparing it with expected
    // non-empty content still fails.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Lists the names directly inside the test's folder. The set makes the result independent of
    // directory order, and comparing it whole reveals any temporary file a save left behind.
    std::set<std::string> Entries() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.insert(entry.path().filename().string());
        return names;
    }

    fs::path dir_;
};

// The system's wording of an error. Windows words its own, so there any
// reason passes.
std::string Reason(int error)
{
#ifdef _WIN32
    (void)error;
    // An empty string is found at position 0 of every message, so the callers' find() checks pass
    // without a special case for Windows.
    return {};
#else
    return std::strerror(error);
#endif
}

// The message of the file error that f throws, or a marker when it throws none.
template <typename F>
std::string ErrorOf(F f)
{
    // Only FileError is caught; another exception type leaves f and fails the test. The marker
    // contains no path, so a check for the file's name also fails when nothing was thrown.
    try {
        f();
    } catch (const fileio::FileError& e) {
        return e.what();
    }
    return "<no FileError>";
}

TEST_F(Files, LoadKeepsEveryByte)
{
    // The s suffix keeps the embedded NULs, which a plain literal would end at. The 17 bytes mix
    // CRLF with a lone LF, and add 0x1A, which Windows text mode takes as end of file, and bytes
    // that are not valid UTF-8.
    const std::string bytes = "unit a;\0\r\n{\x1A}\n\x80\xFF\0"s;
    Write(Path("a.pas"), bytes);
    TTessivoHTML c;
    LoadFromFile(c, Path("a.pas"));
    EXPECT_EQ(c.Plain(), bytes);
    EXPECT_EQ(c.Plain().size(), fs::file_size(Path("a.pas")));
}

TEST_F(Files, LoadingAnEmptyFileEmptiesPlain)
{
    Write(Path("empty.pas"), "");
    TTessivoHTML c;
    // The old text makes a load that skips empty files show up, since Plain() would then still
    // return it.
    c.SetPlain("old text");
    LoadFromFile(c, Path("empty.pas"));
    EXPECT_EQ(c.Plain(), "");
}

// A failed load must leave the component as it was, so the earlier text, with its NUL, has to
// survive both kinds of failure.
TEST_F(Files, LoadFailureNamesTheFileAndKeepsPlain)
{
    // A folder may fail at the open or only at the first read, depending on the system, so its row
    // accepts any reason.
    fs::create_directory(Path("folder.pas"));
    struct Row {
        std::string name;
        std::string reason;  // empty: any reason
    };
    const Row rows[] = {
        {"missing.pas", Reason(ENOENT)},
        {"folder.pas", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TTessivoHTML c;
        c.SetPlain("kept\0text"s);
        const std::string message = ErrorOf([&] { LoadFromFile(c, Path(row.name)); });
        EXPECT_NE(message.find(Path(row.name)), std::string::npos) << message;
        EXPECT_NE(message.find(row.reason), std::string::npos) << message;
        EXPECT_EQ(c.Plain(), "kept\0text"s);
    }
}

TEST_F(Files, SaveWritesTheWholeDocumentOverAnOldFile)
{
    TTessivoHTML c;
    c.SetPlain("x");
    ASSERT_TRUE(c.Convert());
    // This copy is taken before the saves, so the later comparison with HTML() proves that saving
    // does not alter the document.
    const std::string document = c.HTML();
    Write(Path("out.htm"), std::string(5000, 'o'));  // longer than the document

    SaveToFile(c, Path("out.htm"));
    EXPECT_EQ(Read(Path("out.htm")), document);
    SaveToFile(c, Path("out.htm"));
    EXPECT_EQ(Read(Path("out.htm")), document);
    EXPECT_EQ(c.HTML(), document);
    EXPECT_EQ(Entries(), std::set<std::string>{"out.htm"});
}

TEST_F(Files, SaveKeepsNulBytesOfTheSource)
{
    TTessivoHTML c;
    c.SetPlain("a\0b"s);
    ASSERT_TRUE(c.Convert());
    SaveToFile(c, Path("out.htm"));
    // With the default settings this source gets no markup, so the file is exactly header, the
    // three source bytes and footer.
    EXPECT_EQ(Read(Path("out.htm")), probe::Header() + "a\0b"s + probe::Footer());
}

// With no conversion done there is nothing to write, but the save still creates a new file and
// cuts an existing one to zero bytes.
TEST_F(Files, SaveBeforeAnyRunWritesAnEmptyFile)
{
    Write(Path("old.htm"), "old document");
    TTessivoHTML c;
    SaveToFile(c, Path("new.htm"));
    SaveToFile(c, Path("old.htm"));
    EXPECT_TRUE(fs::exists(Path("new.htm")));
    EXPECT_EQ(fs::file_size(Path("new.htm")), 0u);
    EXPECT_EQ(fs::file_size(Path("old.htm")), 0u);
}

TEST_F(Files, SaveFailureNamesTheFileAndCreatesNothing)
{
    Write(Path("plain.txt"), "a regular file");
    struct Row {
        std::string target;
        std::string reason;
    };
    // Both parents are unusable, for different reasons: the first does not exist, the second is a
    // regular file. The save must not create the missing folder either, which the Entries() check
    // after the loop covers.
    const Row rows[] = {
        {Path("missing/out.htm"), Reason(ENOENT)},
        {Path("plain.txt/out.htm"), Reason(ENOTDIR)},
    };
    TTessivoHTML c;
    c.SetPlain("x");
    ASSERT_TRUE(c.Convert());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.target);
        const std::string message = ErrorOf([&] { SaveToFile(c, row.target); });
        EXPECT_NE(message.find(row.target), std::string::npos) << message;
        EXPECT_NE(message.find(row.reason), std::string::npos) << message;
    }
    EXPECT_EQ(Entries(), std::set<std::string>{"plain.txt"});
    EXPECT_EQ(Read(Path("plain.txt")), "a regular file");
}

// The failure comes from the target itself here, since its parent folder is writable. A temporary
// file can therefore have been made by then and has to be removed again.
TEST_F(Files, SaveOverAFolderLeavesItAndNoTemporaryFile)
{
    fs::create_directory(Path("out.htm"));
    Write(Path("out.htm/keep.txt"), "keep");
    TTessivoHTML c;
    c.SetPlain("x");
    ASSERT_TRUE(c.Convert());
    const std::string message = ErrorOf([&] { SaveToFile(c, Path("out.htm")); });
    EXPECT_NE(message.find(Path("out.htm")), std::string::npos) << message;
    EXPECT_EQ(Entries(), std::set<std::string>{"out.htm"});
    EXPECT_EQ(Read(Path("out.htm/keep.txt")), "keep");
}

#ifndef _WIN32
// Lowers this process's file-size limit so that writing a file fails part-way,
// as on a full disk; this works for root too, unlike a read-only folder.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        // Must come before the limit is lowered: by default SIGXFSZ ends the process, and only
        // when it is ignored does the write return EFBIG.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = old_;
        // Only the soft limit changes. An unprivileged process may raise that again up to the hard
        // limit, so the destructor can restore it.
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        // The limit goes back before the signal handler, so no write can meet the low limit with
        // the default action in place.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

TEST_F(Files, WriteFailureKeepsTheOldFileAndRemovesTheTemporaryOne)
{
    const std::string old = "the previous document";
    Write(Path("out.htm"), old);
    TTessivoHTML c;
    std::string source;
    // The text is 21 bytes, so 5000 rounds give 105,000 bytes of source, far above the 4096-byte
    // limit set below.
    for (int i = 0; i < 5000; ++i)
        source += "begin x := 'y'; end; ";
    c.SetPlain(source);
    ASSERT_TRUE(c.Convert());
    ASSERT_GT(c.HTML().size(), 100000u);

    std::string message;
    {
        // The limit applies to the whole process, including the test program's own output to a
        // file, so the inner block lifts it before anything is checked or reported.
        const FileSizeLimit limit(4096);
        message = ErrorOf([&] { SaveToFile(c, Path("out.htm")); });
    }
    EXPECT_NE(message.find(Path("out.htm")), std::string::npos) << message;
    EXPECT_NE(message.find(std::strerror(EFBIG)), std::string::npos) << message;
    EXPECT_EQ(Read(Path("out.htm")), old);
    EXPECT_EQ(Entries(), std::set<std::string>{"out.htm"});
}
#endif

}  // namespace

TEST_F(Files, SaveRefusesAReadOnlyTargetAndKeepsIt)
{
    Write(Path("locked.htm"), "locked");
    // Replacing a file by renaming another over it needs write permission on the folder only, so
    // the target's own permission has to be respected separately for this save to fail.
    fs::permissions(Path("locked.htm"), fs::perms::owner_read);
    TTessivoHTML c;
    c.SetPlain("x");
    ASSERT_TRUE(c.Convert());
    const std::string message = ErrorOf([&] { SaveToFile(c, Path("locked.htm")); });
    EXPECT_NE(message.find(Reason(EACCES)), std::string::npos) << message;
    EXPECT_EQ(Read(Path("locked.htm")), "locked");
    EXPECT_EQ(Entries(), std::set<std::string>{"locked.htm"});
    // Windows deletes no read-only file, the folder's clean-up included.
    fs::permissions(Path("locked.htm"), fs::perms::owner_write, fs::perm_options::add);
}

#ifndef _WIN32
// Links, pipes and 255-byte names are POSIX matters.
TEST_F(Files, SaveThroughALinkReplacesTheLinkedFile)
{
    Write(Path("real.htm"), "old");
    fs::create_symlink(Path("real.htm"), Path("link.htm"));
    TTessivoHTML c;
    c.SetPlain("x");
    ASSERT_TRUE(c.Convert());
    SaveToFile(c, Path("link.htm"));
    // Renaming a new file onto the link's path would replace the link itself; it must still be a
    // link, with the new text in the file behind it.
    EXPECT_TRUE(fs::is_symlink(Path("link.htm")));
    EXPECT_EQ(Read(Path("real.htm")), c.HTML());
}

TEST_F(Files, SaveThroughADanglingLinkCreatesTheFileItNames)
{
    // The target is relative, so it counts from the link's folder, not from the folder the test
    // program runs in.
    fs::create_symlink("made.htm", Path("link.htm"));
    TTessivoHTML c;
    c.SetPlain("x");
    ASSERT_TRUE(c.Convert());
    SaveToFile(c, Path("link.htm"));
    EXPECT_TRUE(fs::is_symlink(Path("link.htm")));
    EXPECT_EQ(Read(Path("made.htm")), c.HTML());
}

TEST_F(Files, SaveIntoAPipeStreamsTheDocumentAndKeepsThePipe)
{
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    // The reading end opened first and without blocking, so the save finds a
    // reader, and a save that wrote elsewhere leaves it reading nothing.
    const int readEnd = ::open(Path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(readEnd, 0);
    TTessivoHTML c;
    c.SetPlain("begin end.");
    ASSERT_TRUE(c.Convert());
    // Saving and reading happen one after the other in a single thread, so a document larger than
    // the pipe's buffer would leave the save without a reader to drain it.
    ASSERT_LT(c.HTML().size(), 4096u);  // fits the pipe's buffer
    EXPECT_NO_THROW(SaveToFile(c, Path("pipe")));
    std::string received(8192, '\0');
    const ssize_t n = ::read(readEnd, received.data(), received.size());
    // A read that finds no data returns 0 or -1; both become an empty string, which fails the
    // comparison below.
    received.resize(n > 0 ? std::size_t(n) : 0);
    ::close(readEnd);
    EXPECT_EQ(received, c.HTML());
    EXPECT_TRUE(fs::is_fifo(Path("pipe")));
    EXPECT_EQ(Entries(), std::set<std::string>{"pipe"});
}

TEST_F(Files, SaveAcceptsANameAtTheLengthLimit)
{
    // The name itself is legal, but a temporary name made by adding two or more characters to it
    // would exceed 255 bytes and fail.
    const std::string name = std::string(250, 'x') + ".htm";  // 254 bytes; the limit is 255
    TTessivoHTML c;
    c.SetPlain("x");
    ASSERT_TRUE(c.Convert());
    SaveToFile(c, Path(name));
    EXPECT_EQ(Read(Path(name)), c.HTML());
}
#endif
