// Runs the installed-style binary for what only a real process shows: exit
// statuses, the exact error lines and byte-exact standard streams.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#ifdef __linux__
#include <sys/mount.h>
#endif
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "settings/scheme.h"
#include "settings/schemefile.h"
#include "testfiles.h"
#include "converter/tessivohtml.h"

namespace {

using namespace std::string_literals;

// Inside single quotes the shell takes every character as it is, but a single quote cannot stand
// there itself. Each one is written as end of quotes, escaped quote, start of quotes: a'b becomes
// 'a'\''b'. Names with blanks, dollars or angle brackets thus reach the program unchanged.
std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? "'\\''"s : std::string(1, c);
    return quoted + "'";
}

struct Result {
    // Stays -1 for a run with no exit status, a value no program can return, so it never equals an
    // expected status.
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program inside dir with stdin taken from the file "stdin" there. The
// per-user settings are looked for in dir/config, never in the real user's.
// environment is put before the program as NAME=VALUE words; program is the
// executable to run.
Result RunCli(const TempDir& dir, const std::vector<std::string>& args, const std::string& input = {},
              const std::string& environment = {}, const std::string& program = TESSIVOHTML_CLI_PATH)
{
    // The file is written even for an empty input, so a program that reads standard input meets
    // its end at once and does not wait for the terminal.
    WriteFile(dir / "stdin", input);
    std::string command = "cd ";
    command += ShellQuoted(dir.path().string());
    // The assignment stands in front of one command and so holds for that command only, not for
    // the test or the shell.
    command += " && XDG_CONFIG_HOME=";
    command += ShellQuoted(dir / "config");
    command += ' ';
    // Left unquoted on purpose, because the shell has to split it into several words. Callers
    // quote the values inside it themselves. It may also end in a command that starts the program,
    // as the test with two users does with setpriv.
    command += environment;
    command += ' ';
    command += ShellQuoted(program);
    for (const std::string& arg : args) {
        command += ' ';
        command += ShellQuoted(arg);
    }
    // The shell opens these files after changing into dir and before it starts the command, so
    // they are made with the test's own rights even when the program runs as another user.
    command += " <stdin >stdout 2>stderr";
    const int raw = std::system(command.c_str());
    Result result;
    // The shell passes on the program's exit status as its own. Only when the shell itself could
    // not be run or was ended by a signal is the result -1.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = ReadFile(dir / "stdout");
    result.err = ReadFile(dir / "stderr");
    return result;
}

#ifdef __linux__
// Where the file system holding path is mounted, as the system tells it.
std::string MountPointOf(const fs::path& path)
{
    // Stays empty when the command cannot be started.
    std::string point;
    if (FILE* pipe = ::popen(("stat -c %m " + ShellQuoted(path.string())).c_str(), "r")) {
        char buffer[4096];
        // A line longer than the buffer arrives in pieces, which are put together here.
        while (std::fgets(buffer, sizeof buffer, pipe))
            point += buffer;
        ::pclose(pipe);
    }
    // The command ends its answer with a line break, which is no part of the path.
    while (!point.empty() && point.back() == '\n')
        point.pop_back();
    return point;
}
#endif

TEST(CliProcess, ExitStatusAndErrorLine)
{
    // Status 0 is a finished run, 1 a run that failed on a file, and 2 a command line that was
    // refused.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string err;  // the whole of standard error
    };
    const std::string schemes = "builtin, default, classic, twilight, ocean, saved";
    const Case cases[] = {
        {"file to file", {"ok.pas", "-o", "ok.html"}, 0, ""},
        {"one file into a folder", {"ok.pas", "-d", "out"}, 0, ""},
        {"missing file", {"nope.pas"}, 1,
         "tessivohtml-cli: nope.pas: Cannot open \"nope.pas\": No such file or directory\n"},
        {"HTML refusal", {"src/a.pas", "-o", "a.html"}, 1,
         "tessivohtml-cli: src/a.pas: Source stream is already in HTML format\n"},
        {"duplicate name in -d", {"ok.pas", "src/ok.pas", "-d", "out"}, 1,
         "tessivohtml-cli: src/ok.pas: Output \"out/ok.pas.html\" is already taken by an earlier input\n"},
        {"unknown scheme", {"--scheme", "nosuch", "ok.pas"}, 2,
         "tessivohtml-cli: unknown scheme \"nosuch\" (valid: " + schemes + ")\n"},
        {"several inputs without -d", {"ok.pas", "src/ok.pas"}, 2,
         "tessivohtml-cli: several input files need -d DIR\n"},
        {"-o with -d", {"ok.pas", "-o", "x.html", "-d", "out"}, 2,
         "tessivohtml-cli: -o and -d cannot be used together\n"},
        {"css pages with a style sheet", {"--format", "css", "--stylesheet", "out/s.css", "ok.pas", "-d", "out"}, 0, ""},
        {"line numbers with classic", {"--line-numbers", "ok.pas", "-o", "x.html"}, 2,
         "tessivohtml-cli: --line-numbers needs --format inline or css\n"},
        {"malformed line list", {"--format=inline", "--highlight-lines", "3,x", "ok.pas"}, 2,
         "tessivohtml-cli: --highlight-lines \"3,x\": \"x\" is not a line number"
         " (expected line numbers and ranges such as 3,10-12)\n"},
        {"unknown dark scheme", {"--format=css", "--dark-scheme", "night", "ok.pas"}, 2,
         "tessivohtml-cli: unknown dark scheme \"night\" (valid: " + schemes + ")\n"},
        {"style sheet folder missing", {"--format=css", "--stylesheet", "no/s.css", "ok.pas", "-o", "x.html"}, 0, ""},
        {"style sheet over a source", {"--format=css", "--stylesheet", "src/ok.pas", "-d", "out", "src"}, 2,
         "tessivohtml-cli: --stylesheet \"src/ok.pas\" is the source \"src/ok.pas\" of this run; the style sheet"
         " would replace it\n"},
        {"source over the size limit", {"--max-size", "4", "ok.pas", "-o", "x.html"}, 1,
         "tessivohtml-cli: ok.pas: Cannot read \"ok.pas\": it is larger than the size limit of 4 bytes"
         " (--max-size raises it)\n"},
        {"malformed size limit", {"--max-size", "2X", "ok.pas"}, 2,
         "tessivohtml-cli: --max-size needs a size such as 2G, 512M or 1048576 (bytes), not \"2X\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case: an output left by one could otherwise decide how the next
        // one ends.
        TempDir dir;
        // Each source serves certain rows. Two files share the name ok.pas, so with -d out both
        // would become out/ok.pas.html and the second is refused. The ten bytes of this one are
        // over the limit of 4 in the size row. The last source starts as an HTML page, which the
        // converter does not take.
        WriteFile(dir / "ok.pas", "begin end.");
        WriteFile(dir / "src/ok.pas", "begin end.");
        WriteFile(dir / "src/a.pas", "<HTML>");
        const Result result = RunCli(dir, c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, c.err);
        // Holds for the successful cases as well, because they write to a file or a folder.
        EXPECT_EQ(result.out, "");
    }
}

TEST(CliProcess, HelpAndVersionGoToStdout)
{
    TempDir dir;
    const Result result = RunCli(dir, {"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out.starts_with("Usage: tessivohtml-cli ")) << result.out;
    EXPECT_EQ(result.err, "");

    // No such source exists; a status of 0 shows that --version ends the run before the inputs are
    // opened.
    const Result version = RunCli(dir, {"--version", "ignored.pas"});
    EXPECT_EQ(version.status, 0);
    // PROJECT_VERSION is a string literal, which the compiler joins with the ones beside it.
    EXPECT_EQ(version.out, "tessivohtml-cli " PROJECT_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

TEST(CliProcess, StandardStreamsAreByteExact)
{
    TempDir dir;
    // The suffix makes a std::string with its full length. As a plain C string the text would end
    // at the zero byte in the comment.
    std::string source = "x := #0; { \0\xFF }\r\n"s;
    // Adds each of the 256 byte values once, so a stream opened in a mode that changes or stops at
    // some byte would show.
    for (int byte = 0; byte < 256; ++byte)
        source += static_cast<char>(byte);
    // The expected page comes from the engine called in this process, so the test needs no stored
    // copy of the output.
    TTessivoHTML reference;
    reference.SetPlain(source);
    ASSERT_TRUE(reference.Convert());

    // No words at all and a dash for both streams have to mean the same.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"-", "-o", "-"}}) {
        const Result result = RunCli(dir, args, source);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        // Compared inside EXPECT_TRUE so that a failure prints the short message and not two pages
        // of raw bytes.
        EXPECT_TRUE(result.out == reference.HTML()) << "output differs from the engine's document";
    }
}

TEST(CliProcess, StandardInputMayBeAPipe)
{
    TempDir dir;
    std::string source = "begin { \0\xFF } end.\r\n"s;
    // Fourteen bytes each time, about 280,000 in all, which is more than a Linux pipe usually
    // holds at once. The program has to go on reading until the end and cannot take the first
    // short read for the whole source.
    for (int i = 0; i < 20000; ++i)  // several reads of a pipe's worth
        source += "x := y + 'z'; ";
    WriteFile(dir / "in.pas", source);
    TTessivoHTML reference;
    reference.SetPlain(source);
    ASSERT_TRUE(reference.Convert());

    // RunCli gives the program a file as standard input, whose size can be asked for, so the pipe
    // needs a command of its own.
    const std::string command = "cd " + ShellQuoted(dir.path().string()) + " && cat in.pas | " +
                                ShellQuoted(TESSIVOHTML_CLI_PATH) + " >out.html 2>err.txt";
    // A pipeline's status is that of its last command, here the converter and not cat.
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << ReadFile(dir / "err.txt");
    EXPECT_TRUE(ReadFile(dir / "out.html") == reference.HTML()) << "output differs from the engine's document";
}

TEST(CliProcess, SavedSchemeIsTheStoredOneOrTheBuiltinTable)
{
    if (!TESSIVO_HAVE_SAVED_SCHEME)
        GTEST_SKIP() << "built without Qt: no saved-scheme module";
    TempDir dir;
    const std::string source = "{x} y";
    TTessivoHTML builtin;
    builtin.SetPlain(source);
    ASSERT_TRUE(builtin.Convert());

    // RunCli points the settings folder at dir/config, which does not exist yet, so nothing is
    // stored.
    Result result = RunCli(dir, {"--scheme", "saved"}, source);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out == builtin.HTML()) << "nothing stored must give the built-in table";

    // Qt keeps an application's settings on Unix in a file of this form, below the folder that
    // XDG_CONFIG_HOME names. RunCli sets that variable to dir/config, so the program reads this
    // file and not the user's.
    WriteFile(dir / "config/Mirtavel/TessivoHTML.conf",
              "[Highlight]\nColorSpeedSetting=2\n"
              "Whitespace_(BG)=\"0,0,,0,1,0,0\"\n"
              "Comment=\"255,0,b,0,1,1,0\"\n");
    result = RunCli(dir, {"--scheme", "saved"}, source);
    EXPECT_EQ(result.status, 0);
    // The stored background and the stored bold red for comments both have to appear, so a fall
    // back to the built-in table cannot pass.
    EXPECT_NE(result.out.find("BGCOLOR=\"Black\""), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("<PRE><FONT COLOR=\"Red\"><B>{x}"), std::string::npos) << result.out;
}

TEST(CliProcess, ASchemeFileIsReadAsTheSchemeItHoldsAndABadOneNamesItsLine)
{
    TempDir dir;
    const std::string source = "{x} begin y := 'a'; end.";
    WriteFile(dir / "ocean.ini", SchemeFileText(SpeedSettingTables[3]));
    // A file called ocean that holds another table, the classic one. It shows which of the two
    // wins when a word is both a built-in name and a file.
    WriteFile(dir / "ocean", SchemeFileText(SpeedSettingTables[1]));
    // Run with both files in place. Had the file been preferred, this page would be in the classic
    // colours and the comparison with ocean.ini below would fail.
    const Result ocean = RunCli(dir, {"--scheme", "ocean"}, source);
    ASSERT_EQ(ocean.status, 0) << ocean.err;
    // A path with a slash, an existing file; a built-in name before a file of that name.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--scheme", "./ocean.ini"}, {"--scheme", "ocean.ini"}, {"--scheme", "OCEAN"}}) {
        const Result result = RunCli(dir, args, source);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, ocean.out) << args[1];
    }
    // The slash makes the word a path, so now the file of that name is read and gives the classic
    // colours.
    const Result classic = RunCli(dir, {"--scheme", "./ocean"}, source);
    EXPECT_EQ(classic.out, RunCli(dir, {"--scheme", "classic"}, source).out);
    // The dark scheme follows the same rule for names and files.
    const Result dark = RunCli(dir, {"--format", "css", "--dark-scheme", "./ocean.ini"}, source);
    EXPECT_EQ(dark.out, RunCli(dir, {"--format", "css", "--dark-scheme", "ocean"}, source).out);

    WriteFile(dir / "bad.ini", "[Highlight]\nComment\n");
    // A word that is meant as a file, by its slash or because the file exists, fails with status 1
    // when it cannot be used. A word that is neither a known name nor a file is a usage error,
    // status 2, with the list of valid names.
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string err;
    } refused[] = {
        {"a bad file", {"--scheme", "bad.ini"}, 1,
         "tessivohtml-cli: --scheme bad.ini: line 2: \"Comment\" is neither a [section] nor a name=record line\n"},
        {"a missing file", {"--scheme", "./none.ini"}, 1,
         "tessivohtml-cli: --scheme ./none.ini: Cannot open \"./none.ini\": No such file or directory\n"},
        {"no file, no name", {"--scheme", "none.ini"}, 2,
         "tessivohtml-cli: unknown scheme \"none.ini\" (valid: builtin, default, classic, twilight, ocean, saved)\n"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        const Result result = RunCli(dir, r.args, source);
        EXPECT_EQ(result.status, r.status);
        EXPECT_EQ(result.err, r.err);
        // The scheme is settled before the page is written, so not even the start of one comes
        // out.
        EXPECT_TRUE(result.out.empty());
    }
}

// The dynamic loader's own trace names every library it opens.
TEST(CliProcess, OnlyTheSavedSchemeLoadsTheToolkit)
{
    if (!TESSIVO_HAVE_SAVED_SCHEME)
        GTEST_SKIP() << "built without Qt: no saved-scheme module";
    TempDir dir;
    WriteFile(dir / "a.pas", "begin end.");
    // LD_DEBUG=libs makes the GNU loader log its library searches, and LD_DEBUG_OUTPUT sends the
    // log to files that begin with this name and end in the process id.
    const std::string trace = "LD_DEBUG=libs LD_DEBUG_OUTPUT=" + ShellQuoted(dir / "trace");
    // Returns the text of the logs and deletes them, so that the second call sees only what the
    // second run loaded.
    auto loaded = [&] {
        // The names are gathered before any file is removed, as removing entries while the folder
        // is being read leaves open what the iterator shows.
        std::vector<fs::path> files;  // one per process: trace.PID
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path().filename().string().starts_with("trace"))
                files.push_back(entry.path());
        std::string libraries;
        for (const fs::path& file : files) {
            libraries += ReadFile(file);
            fs::remove(file);
        }
        return libraries;
    };

    Result result = RunCli(dir, {"a.pas", "-o", "a.html"}, {}, trace);
    ASSERT_EQ(result.status, 0) << result.err;
    std::string libraries = loaded();
    // Proves that there is a log at all. Without this, an empty one would satisfy every search for
    // a library that must be absent.
    ASSERT_NE(libraries.find("libc.so"), std::string::npos) << "no loader trace written";
    for (const char* toolkit : {"libQt6", "libicu", "libglib", "libpcre2"})
        EXPECT_EQ(libraries.find(toolkit), std::string::npos) << toolkit;

    result = RunCli(dir, {"--scheme", "saved", "a.pas", "-o", "a.html"}, {}, trace);
    ASSERT_EQ(result.status, 0) << result.err;
    libraries = loaded();
    // The counterpart of the loop above: the same search finds the library once the stored scheme
    // is asked for.
    EXPECT_NE(libraries.find("libQt6Core"), std::string::npos);
}

TEST(CliProcess, SavedSchemeWithoutItsModuleFailsNamingIt)
{
    TempDir dir;
    WriteFile(dir / "a.pas", "begin end.");
    // A copy of the program alone in a folder. The module is looked for beside the executable, so
    // it is missing here even when the build has made one.
    const fs::path lone = dir.path() / "bin/tessivohtml-cli";
    fs::create_directories(lone.parent_path());
    fs::copy_file(TESSIVOHTML_CLI_PATH, lone);

    // The same copy first has to work without the module, so the failure below cannot come from
    // the move itself.
    Result result = RunCli(dir, {"a.pas", "-o", "a.html"}, {}, {}, lone.string());
    EXPECT_EQ(result.status, 0) << "the other schemes need no module: " << result.err;
    result = RunCli(dir, {"--scheme", "saved", "a.pas", "-o", "b.html"}, {}, {}, lone.string());
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.starts_with("tessivohtml-cli: --scheme saved: The stored scheme needs the module "
                                       "tessivohtml-savedscheme"))
        << result.err;
    // The message has to give the full path that was tried, which tells the user where the module
    // belongs.
    EXPECT_NE(result.err.find((lone.parent_path() / "tessivohtml-savedscheme").string()), std::string::npos)
        << result.err;
    // The scheme is needed before a page can be made, so the failure leaves no output file.
    EXPECT_FALSE(fs::exists(dir.path() / "b.html"));
}

TEST(CliProcess, NoProgressWhenStderrIsNotATerminal)
{
    TempDir dir;
    WriteFile(dir / "a.pas", "a");
    WriteFile(dir / "b.pas", "b");
    // RunCli sends standard error to a file, and for two inputs the program must then print no
    // progress there.
    const Result result = RunCli(dir, {"a.pas", "b.pas", "-d", "out"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(fs::exists(dir.path() / "out/a.pas.html"));
    EXPECT_TRUE(fs::exists(dir.path() / "out/b.pas.html"));
}

// Two users on one machine: the victim converts into a folder that everyone
// may write (sticky, as /tmp), where another user has planted links. Those
// are not followed, as the kernel's fs.protected_symlinks rule has it for a
// plain open, whatever that rule is set to here; the victim's own links and
// the folder owner's still are, and a dangling link makes a file only in its
// own folder.
TEST(CliProcess, AnotherUsersLinkInASharedFolderIsNotFollowed)
{
    // Root is needed to give files to other users and to start the converter as one of them.
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as two users needs root";
    if (std::system("command -v setpriv >/dev/null") != 0)
        GTEST_SKIP() << "no setpriv to run the converter as another user";
    // Two user ids of their own; the kernel needs no account behind them.
    const uid_t victim = 61001;
    const uid_t attacker = 61002;
    // Put before the program by RunCli. The numbers have to agree with the victim's id above.
    // Clearing the groups takes away those of root, which would otherwise stay with the process.
    const std::string asVictim = "setpriv --reuid=61001 --regid=61001 --clear-groups";
    struct Row {
        const char* what;
        std::vector<std::string> args;
        int status;
        // Empty for the rows that succeed. An empty text is found in any string, so those rows put
        // no condition on standard error.
        std::string err;               // part of standard error
        std::string file;              // a file of the victim's afterwards...
        std::string content;           // ...and what it holds ("" with a status 1 case: unchanged)
        std::vector<std::string> absent;  // nothing may be made here
    };
    const std::string refused = "belongs to another user in a folder shared with others; it is not followed";
    // The paths are seen from the test folder. A link is refused by who owns it and not by where
    // it leads: the first row and the one with the victim's own link both point into home. The
    // rows with -d repeat this for folders, where the link may be the folder itself, one above it,
    // or one met on the way down a tree.
    const std::vector<Row> rows = {
        {"-o through a planted link", {"home/s.pas", "-o", "shared/out.html"}, 1,
         "the link \"shared/out.html\" " + refused, "home/precious.txt", "precious", {}},
        {"a style sheet through a planted link",
         {"--format", "css", "--stylesheet", "shared/out.html", "home/s.pas", "-o", "home/page.html"}, 1,
         "the link \"shared/out.html\" " + refused, "home/precious.txt", "precious", {"home/page.html"}},
        {"-d pages through a planted link", {"home/s.pas", "-d", "shared"}, 1,
         "the link \"shared/s.pas.html\" " + refused, "home/precious.txt", "precious", {}},
        {"a planted dangling link", {"home/s.pas", "-o", "shared/new.html"}, 1,
         "the link \"shared/new.html\" " + refused, "", "", {"home/new.html"}},
        {"the victim's own link", {"home/s.pas", "-o", "shared/mine.html"}, 0, "", "home/mine.html", "<HTML>", {}},
        {"the folder owner's link", {"home/s.pas", "-o", "shared/roots.html"}, 0, "", "home/roots.html", "<HTML>",
         {}},
        {"the victim's dangling link into another folder", {"home/s.pas", "-o", "shared/gone.html"}, 1,
         "/home/gone.html\", which does not exist, in another folder", "", "", {"home/gone.html"}},
        {"the victim's dangling link in its own folder", {"home/s.pas", "-o", "shared/here.html"}, 0, "",
         "shared/here-real.html", "<HTML>", {}},
        {"-d itself a planted link", {"home/s.pas", "-d", "shared/site"}, 1,
         "shared/site: Cannot create the folder: the link \"shared/site\" " + refused, "", "",
         {"home/site/s.pas.html"}},
        {"-d below a planted link", {"home/s.pas", "-d", "shared/site/new/deeper"}, 1,
         "the link \"shared/site\" " + refused, "", "", {"home/site/new"}},
        {"a folder of pages a planted link", {"home/tree", "-d", "shared"}, 1,
         "shared/sub: Cannot create the folder: the link \"shared/sub\" " + refused, "", "",
         {"home/site/a.pas.html"}},
        {"-d the victim's own link", {"home/s.pas", "-d", "shared/mysite"}, 0, "", "home/mysite/s.pas.html", "<HTML>",
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        // The converter runs as another user and must be able to pass through this folder,
        // whatever mode it was made with.
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        // Changes the owner of a link itself, where chown would follow it to its target. A failed
        // ASSERT only leaves this lambda, which is possible because it returns nothing.
        const auto own = [](const std::string& path, uid_t user) {
            ASSERT_EQ(::lchown(path.c_str(), user, user), 0) << path;
        };
        fs::create_directories(dir.path() / "shared");
        // Set with chmod because the mode given when a folder is made is cut by the process's
        // mask. The leading 1 is the sticky bit: everyone may add names, but only remove their
        // own. The folder belongs to root, which makes root's links those of the folder owner.
        ASSERT_EQ(::chmod((dir / "shared").c_str(), 01777), 0);
        fs::create_directories(dir.path() / "home");
        own(dir / "home", victim);
        // The two page files start out with the text precious as well, so a page beginning with
        // the HTML tag proves that the link to it was followed and the content replaced.
        for (const char* name : {"home/s.pas", "home/precious.txt", "home/mine.html", "home/roots.html"}) {
            WriteFile(dir / name, name == std::string("home/s.pas") ? "begin end." : "precious");
            own(dir / name, victim);
        }
        // A relative target is taken from the folder that holds the link, hence the step up from
        // shared to home. The target need not exist, which is how the dangling links are made.
        const auto link = [&](const std::string& target, const std::string& name, uid_t user) {
            fs::create_symlink(target, dir / name);
            own(dir / name, user);
        };
        link("../home/precious.txt", "shared/out.html", attacker);
        link("../home/precious.txt", "shared/s.pas.html", attacker);
        link("../home/new.html", "shared/new.html", attacker);
        link("../home/mine.html", "shared/mine.html", victim);
        link("../home/roots.html", "shared/roots.html", 0);
        link("../home/gone.html", "shared/gone.html", victim);
        // The target has no folder part, so it would lie in shared beside the link, the one place
        // where a dangling link may bring a file into being.
        link("here-real.html", "shared/here.html", victim);
        // Parents stand before children, since create_directory makes only the last folder of a
        // path.
        for (const char* folder : {"home/site", "home/mysite", "home/tree", "home/tree/sub"}) {
            fs::create_directory(dir / folder);
            own(dir / folder, victim);
        }
        WriteFile(dir / "home/tree/sub/a.pas", "begin end.");
        own(dir / "home/tree/sub/a.pas", victim);
        link("../home/site", "shared/site", attacker);
        link("../home/site", "shared/sub", attacker);
        link("../home/mysite", "shared/mysite", victim);

        const Result result = RunCli(dir, row.args, {}, asVictim);
        EXPECT_EQ(result.status, row.status) << result.err;
        EXPECT_NE(result.err.find(row.err), std::string::npos) << result.err;
        // Checked for every row, also for those that concern other files.
        EXPECT_EQ(ReadFile(dir / "home/precious.txt"), "precious");
        if (!row.file.empty()) {
            EXPECT_TRUE(ReadFile(dir / row.file).starts_with(row.content)) << row.file;
        }
        // The status is that of the name itself and not of what a link leads to, so a dangling
        // link left here would count as present.
        for (const std::string& name : row.absent)
            EXPECT_FALSE(fs::exists(fs::symlink_status(dir / name))) << name;
        // Names with this start belong to files that are being written. None may stay behind,
        // whether the run was refused or not.
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".tessivohtml-")) << entry.path();
    }
}

#ifdef __linux__
// A small file system of the test's own, mounted while it lives.
class SmallDisk {
public:
    SmallDisk(const fs::path& at, const char* size) : at_(at)
    {
        fs::create_directory(at);
        const std::string options = "size=" + std::string(size);
        // The size limit is what later makes the writes fail for lack of room.
        mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
        // Taken at once, before another call can change errno. It has a meaning only when the
        // mount failed, as success does not reset it.
        error_ = errno;
    }
    // Not to be copied: the second of two owners would unmount the folder again.
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    ~SmallDisk()
    {
        // Only a mount that was made here is undone. The detaching form also works while something
        // still has a file open there.
        if (mounted_)
            ::umount2(at_.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    std::string Why() const { return std::strerror(error_); }

    // Takes the room that is left but for about that many bytes.
    void Fill(std::size_t leave) const
    {
        // The file stays until Empty removes it and keeps its room for that long.
        const int fd = ::open((at_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'x');
        off_t size = 0;
        // Writes until the system takes no more. A write may take less than a whole block, so the
        // bytes it reports are added up and not the blocks.
        for (ssize_t n; (n = ::write(fd, block.data(), block.size())) > 0;)
            size += n;
        // Gives back the end of the file. With 5,242,880 bytes written and 262,144 to leave, it is
        // cut to 4,980,736. If less was written than is to be left, it is cut to nothing.
        EXPECT_EQ(::ftruncate(fd, size > static_cast<off_t>(leave) ? size - static_cast<off_t>(leave) : 0), 0);
        ::close(fd);
    }
    void Empty() const { fs::remove(at_ / "filler"); }

private:
    fs::path at_;
    bool mounted_ = false;
    int error_ = 0;
};

// Keyed by the path below the folder, with the whole content as value, so that a snapshot taken
// before a run can be compared with one taken after it.
std::map<std::string, std::string> FilesUnder(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path());
    return files;
}

// A re-run on a full disk fails page by page; the earlier site stays whole,
// its indexes and symbols.html too, until a run succeeds.
TEST(CliProcess, AReRunOnAFullDiskLeavesTheEarlierSiteWhole)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    TempDir dir;
    // Declared after dir and therefore destroyed before it: the file system is unmounted before
    // the folder that holds it is removed.
    const SmallDisk disk(dir.path() / "disk", "8m");
    if (!disk.Mounted())
        GTEST_SKIP() << "cannot mount a small file system here: " << disk.Why();
    // Listings of a megabyte or more, indexes of a few kilobytes: on the
    // nearly full disk the indexes would still fit.
    std::string lines;
    // About 269,000 bytes of source in each of two units, which the markup around every line makes
    // several times larger in the pages.
    for (int i = 0; i < 20000; ++i)
        lines += "// line " + std::to_string(i) + "\n";
    WriteFile(dir / "src/a.pas",
              "unit A;\ninterface\nuses B;\nprocedure P;\nimplementation\nprocedure P; begin Q; end;\n" + lines +
                  "end.\n");
    WriteFile(dir / "src/sub/b.pas",
              "unit B;\ninterface\nprocedure Q;\nimplementation\nprocedure Q; begin end;\n" + lines + "end.\n");
    const std::vector<std::string> args = {"--format", "css", "src", "-d", "disk/site"};
    const Result first = RunCli(dir, args);
    ASSERT_EQ(first.status, 0) << first.err;
    const std::map<std::string, std::string> before = FilesUnder(dir.path() / "disk/site");
    // Makes sure that the first run has made each kind of file a site holds, so the comparison
    // further down covers all of them.
    for (const char* file : {"a.pas.html", "sub/b.pas.html", "index.html", "sub/index.html", "symbols.html",
                             "symbols/P1.html", "symbols/P1.js", "symbols/Q1-u1.js", "symbols/names1.js",
                             "site.js", "site.css", ".tessivo-site"})
        ASSERT_TRUE(before.contains(file)) << file;

    // A new unit with a tiny page. The indexes would have to change to list it, so the test can
    // tell kept indexes from rewritten ones.
    WriteFile(dir / "src/c.pas", "unit C;\ninterface\nimplementation\nend.\n");
    // The page of a changed source has to be written again, and that page is too large for what is
    // left.
    WriteFile(dir / "src/a.pas", ReadFile(dir.path() / "src/a.pas") + "{ changed }\n");
    // 256 KiB are less than one of the large listings needs and more than the indexes take.
    disk.Fill(256 * 1024);
    const Result failed = RunCli(dir, args);
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("a.pas: Cannot write"), std::string::npos) << failed.err;
    EXPECT_NE(failed.err.find("No space left on device"), std::string::npos) << failed.err;
    EXPECT_NE(failed.err.find("Kept the earlier run's index pages and symbols.html"), std::string::npos)
        << failed.err;
    // Every page, index and file of the symbol index as it was (the new
    // small page may be there, and the record says so).
    const std::map<std::string, std::string> after = FilesUnder(dir.path() / "disk/site");
    // Goes through the earlier files and not the present ones, so a page that was added is no
    // failure but a lost one is.
    for (const auto& [name, content] : before) {
        ASSERT_TRUE(after.contains(name)) << name;
        // The record has to exist but may differ, as it may now name the small new page.
        if (name.ends_with(".tessivo-site"))
            continue;
        EXPECT_TRUE(after.at(name) == content) << name;
    }
    for (const auto& entry : fs::recursive_directory_iterator(dir.path() / "disk"))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".tessivohtml-")) << entry.path();

    disk.Empty();
    // The same command without the filler has to bring the site up to date, with no trace of the
    // failed run in its way.
    const Result again = RunCli(dir, args);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(ReadFile(dir.path() / "disk/site/index.html").find("c.pas.html"), std::string::npos);
    EXPECT_NE(ReadFile(dir.path() / "disk/site/a.pas.html").find("changed"), std::string::npos);
}
#endif

// Runs the converter in dir and ends it with signal after delay. The child
// gets the signals at their defaults and no core file.
int KilledAfter(const TempDir& dir, const std::vector<std::string>& args, int signal, std::chrono::microseconds delay)
{
    // The child starts the converter directly and not through a shell, so the signal goes to the
    // converter and its own wait status comes back.
    const pid_t child = ::fork();
    if (child == 0) {
        // SIGQUIT writes a core file by default; a limit of zero prevents one in the test folder.
        const struct rlimit none {0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        // An ignored signal stays ignored in the program that exec starts. If the tests were
        // started with one ignored, the converter would outlive it and the round would show
        // nothing.
        for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            ::signal(s, SIG_DFL);
        // _exit leaves the copied process without running the test program's exit handlers or
        // writing out its buffers a second time.
        if (::chdir(dir.path().c_str()) != 0)
            ::_exit(126);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        // execv asks for pointers to non-const characters but does not write through them. They
        // stay valid because args outlives the call.
        std::vector<char*> argv{const_cast<char*>(TESSIVOHTML_CLI_PATH)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(TESSIVOHTML_CLI_PATH, argv.data());
        ::_exit(127);
    }
    // The time runs from the fork, so a short delay may hit the child even before the converter
    // has started. A child that has already finished keeps its process id until waitpid, so the
    // signal cannot reach some other process.
    std::this_thread::sleep_for(delay);
    ::kill(child, signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Returned undecoded, so the caller can tell an exit from an end by signal.
    return status;
}

// A batch that replaces the pages of an earlier run (so that every page has
// a temporary name for a moment), a style sheet and an index, and a durable
// single save, each ended by a termination signal at random moments: no
// temporary is left and every old page is either as it was or a whole new one.
TEST(CliProcess, ASignalInAnyPhaseLeavesNoTemporaryAndNoTornPage)
{
    TempDir dir;
    std::string body;
    for (int i = 0; i < 400; ++i)
        body += "procedure P" + std::to_string(i) + "; begin Writeln('x', #13); { note } end;\n";
    // Spread over six folders by the remainder, so u7 goes to d1. With 300 pages and 16 at a time,
    // a signal has a good chance to fall in the middle of several saves.
    for (int i = 0; i < 300; ++i)
        WriteFile(dir / ("src/d" + std::to_string(i % 6) + "/u" + std::to_string(i) + ".pas"), body);
    // The 8 MiB of blanks make this one conversion and save long enough for a signal to arrive
    // during it.
    WriteFile(dir / "big.pas", std::string(40, 'x') + std::string(8 << 20, ' ') + body);
    const std::vector<std::string> batch = {"--format", "css", "--stylesheet", "out/tv.css", "-j", "16", "-d", "out",
                                            "src"};
    const std::vector<std::string> single = {"big.pas", "-o", "big.html"};
    // One full run of each makes the files that every round then overwrites, and fixes the list of
    // pages to look at.
    ASSERT_EQ(RunCli(dir, batch).status, 0);
    ASSERT_EQ(RunCli(dir, single).status, 0);
    std::vector<fs::path> pages;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path() / "out"))
        if (entry.is_regular_file())
            pages.push_back(entry.path());
    pages.push_back(dir.path() / "big.html");
    ASSERT_GT(pages.size(), 300u);

    // A fixed seed gives the same delays in every run of the test; what the program has reached by
    // then still varies.
    std::mt19937 random(12345);
    const int signals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
    int ended = 0;
    for (int round = 0; round < 48; ++round) {
        SCOPED_TRACE(round);
        // The round number makes the text unique, so a page left over from an earlier round is not
        // taken for this round's old page.
        const std::string old = "old page " + std::to_string(round);
        for (const fs::path& page : pages)
            WriteFile(page, old);
        // Signals go round by fours and the two commands by threes, so twelve rounds cover every
        // pairing and the 48 rounds do it four times. Round 2, for example, ends the single save
        // with SIGHUP.
        const int signal = signals[round % 4];
        // From 0 to 19,999 microseconds.
        const auto delay = std::chrono::microseconds(random() % 20000);
        const int status = KilledAfter(dir, round % 3 == 2 ? single : batch, signal, delay);
        // A run that was faster than its signal exits normally. It is not counted, but its files
        // are checked all the same.
        if (WIFSIGNALED(status)) {
            ++ended;
            // The clean-up must let the process end by the same signal in the end, so that whoever
            // started it learns the cause.
            EXPECT_EQ(WTERMSIG(status), signal);
        }
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".tessivohtml-")) << entry.path();
        for (const fs::path& page : pages) {
            // A torn page would have lost its end, so the ending decides whether a new file is
            // whole. The two forms of the closing HTML tag belong to the two styles of page, the
            // brace to a style sheet or script, the bracket to a data file.
            const std::string text = ReadFile(page);
            // A page, a style sheet, or a site's script or data.
            const bool whole = text.ends_with("</html>\n") || text.ends_with("</HTML>") || text.ends_with("}\n") ||
                               text.ends_with(");\n");
            EXPECT_TRUE(text == old || whole) << page << " holds " << text.size() << " bytes";
        }
    }
    // At least 17 of the 48 rounds have to end by signal; on a machine where the runs finish
    // sooner, the checks above would prove little.
    EXPECT_GT(ended, 16) << "most runs must be ended by the signal, not finish first";
}

// A source that never ends (a device) or grows without end stops at the size
// limit with a clear error, and no output is made.
TEST(CliProcess, AnEndlessSourceStopsAtTheSizeLimit)
{
    TempDir dir;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--max-size", "1M", "/dev/zero", "-o", "out.html"},
          std::vector<std::string>{"--max-size", "1M", "/dev/zero", "-d", "out"}}) {
        // The limit is given as 1M and shown as 1 MiB. Both forms of output have to fail with the
        // same words and make no page.
        const Result result = RunCli(dir, args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "tessivohtml-cli: /dev/zero: Cannot read \"/dev/zero\": it is larger than the size "
                              "limit of 1 MiB (--max-size raises it)\n");
        EXPECT_FALSE(fs::exists(dir.path() / "out.html"));
        EXPECT_FALSE(fs::exists(dir.path() / "out/zero.html"));
    }
    // Standard input has to be the device itself here, which RunCli cannot do as it uses a file.
    const std::string command = "cd " + ShellQuoted(dir.path().string()) + " && " + ShellQuoted(TESSIVOHTML_CLI_PATH) +
                                " --max-size 64K </dev/zero >out.html 2>err.txt";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1);
    EXPECT_EQ(ReadFile(dir / "err.txt"), "tessivohtml-cli: standard input: Cannot read \"standard input\": it is "
                                         "larger than the size limit of 64 KiB (--max-size raises it)\n");
    // The shell makes this file before the program starts, so it exists; it must be empty.
    EXPECT_EQ(ReadFile(dir / "out.html"), "");
}

// Under a sanitizer the program's peak memory is mostly the sanitizer's.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
// Clang tells of its sanitizers through this test, GCC through the macros checked before it.
constexpr bool Sanitized = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
// With neither way to ask, the memory limits below are taken to hold.
constexpr bool Sanitized = false;
#endif

// This process's resident memory in KiB: a child's peak counts what it had
// from its parent until it started the program.
long ResidentKiB()
{
    // The line reads VmRSS:, then blanks, a number and kB. The six characters of the name are cut
    // off; stol skips the blanks and stops after the digits.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::stol(line.substr(6));
    // Without that line the callers add nothing to their allowance, which makes their limits
    // stricter and not looser.
    return 0;
}

#ifdef __linux__
// The signals a process catches, as the system shows them.
unsigned long long CaughtSignals(pid_t process)
{
    // The value is a mask in hexadecimal in which signal n has bit n - 1.
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("SigCgt:"))
            return std::stoull(line.substr(7), nullptr, 16);
    // Also the answer for a process that is gone, so a caller that waits for a bit has to limit
    // its tries.
    return 0;
}

// Under nohup a hang-up is ignored from the start: the clean-up on signals
// keeps it ignored, and the run goes on to its end.
TEST(CliProcess, ARunUnderNohupOutlivesAHangUp)
{
    TempDir dir;
    // The source is a pipe that stays empty for now, which holds the converter at its first read
    // while the signal is sent.
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Ignoring the signal before exec is what nohup does, and the setting passes to the program
    // that is started. The others are put back to their defaults so that only the hang-up is
    // special.
    if (child == 0) {
        ::signal(SIGHUP, SIG_IGN);
        for (const int s : {SIGINT, SIGTERM, SIGQUIT})
            ::signal(s, SIG_DFL);
        // After this the child closes its copy of the writing end. If it kept it, it would hold
        // its own source open and never see the end of it.
        if (::chdir(dir.path().c_str()) != 0 || ::dup2(input[0], 0) < 0)
            ::_exit(126);
        ::close(input[1]);
        ::execl(TESSIVOHTML_CLI_PATH, TESSIVOHTML_CLI_PATH, "-", "-o", "out.html", nullptr);
        ::_exit(127);
    }
    ::close(input[0]);
    // Once its handlers are in, it waits for its source.
    const unsigned long long term = 1ull << (SIGTERM - 1);
    // Asks every 10 milliseconds, for about five seconds at most. Sending the hang-up before the
    // handlers are set would not test what they do with it.
    for (int i = 0; i < 500 && (CaughtSignals(child) & term) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_NE(CaughtSignals(child) & term, 0u) << "the clean-up on signals is not in place";
    // The hang-up must not be among the caught signals, since a handler for it would undo the
    // ignoring.
    EXPECT_EQ(CaughtSignals(child) & (1ull << (SIGHUP - 1)), 0u);
    ASSERT_EQ(::kill(child, SIGHUP), 0);
    // Leaves the signal time to do harm before the source arrives, as a run that had already
    // finished would prove nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string source = "begin end.";
    // Closing the writing end after this is what tells the converter that the source is complete.
    EXPECT_EQ(::write(input[1], source.data(), source.size()), static_cast<ssize_t>(source.size()));
    ::close(input[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(ReadFile(dir / "out.html").find("begin"), std::string::npos);
}
#endif

// A chain of depth folders "d" under root, holding one small source at the bottom.
void MakeDeepTree(const fs::path& root, int depth)
{
    fs::create_directories(root);
    // From here on the chain is built through folder descriptors. A path of 2,100 folders named d
    // has about 4,200 characters, more than the 4,096 Linux takes in one name, while each step
    // here names a single folder.
    int at = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(at, 0);
    for (int i = 0; i < depth; ++i) {
        ASSERT_EQ(::mkdirat(at, "d", 0755), 0);
        // Opened before the outer folder is closed, so no more than two descriptors are in use at
        // any depth.
        const int inner = ::openat(at, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(at);
        ASSERT_GE(inner, 0);
        at = inner;
    }
    const int file = ::openat(at, "x.pas", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ::close(at);
    // A failed ASSERT leaves only this function; the caller goes on and then fails on the missing
    // tree.
    ASSERT_GE(file, 0);
    const std::string_view source = "unit X;\ninterface\nimplementation\nend.\n";
    EXPECT_EQ(::write(file, source.data(), source.size()), static_cast<ssize_t>(source.size()));
    ::close(file);
}

// Removes what is too deep for a name: std::filesystem goes by names.
void RemoveDeep(const fs::path& path)
{
    // Done by rm, which goes down folder by folder and needs no path for the whole depth.
    EXPECT_EQ(std::system(("rm -rf " + ShellQuoted(path.string())).c_str()), 0);
}

struct SiteFigures {
    std::uintmax_t bytes = 0;         // of every file
    std::uintmax_t deepestIndex = 0;  // the index of the deepest folder
    long peakKiB = 0;
};

// Converts a tree of this depth and measures the site and the converter's memory. The depth is
// part of both folder names, so calls with different depths can share one dir.
SiteFigures DeepSite(const TempDir& dir, int depth)
{
    const std::string tree = "t" + std::to_string(depth);
    MakeDeepTree(dir.path() / tree, depth);
    // Started by hand because wait4 then reports the resources of this one child, which
    // std::system would not give.
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(dir.path().c_str()) != 0)
            ::_exit(126);
        const std::string site = "s" + std::to_string(depth);
        ::execl(TESSIVOHTML_CLI_PATH, TESSIVOHTML_CLI_PATH, "-q", "--format", "css", tree.c_str(), "-d", site.c_str(),
                nullptr);
        ::_exit(127);
    }
    SiteFigures figures;
    int status = 0;
    struct rusage usage {};
    EXPECT_EQ(::wait4(child, &status, 0, &usage), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << depth;
    // In KiB on Linux.
    figures.peakKiB = usage.ru_maxrss;
    std::size_t deepest = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path() / ("s" + std::to_string(depth)))) {
        if (!entry.is_regular_file())
            continue;
        figures.bytes += entry.file_size();
        const std::size_t length = entry.path().native().size();
        // The names of the chain are all equally short, so the index with the longest path is the
        // one furthest down.
        if (entry.path().filename() == "index.html" && length > deepest) {
            deepest = length;
            figures.deepestIndex = entry.file_size();
        }
    }
    // Both trees go before the next depth is made, so the disk holds one of them at a time.
    RemoveDeep(dir.path() / tree);
    RemoveDeep(dir.path() / ("s" + std::to_string(depth)));
    return figures;
}

// Each page of a deep tree holds its path and one crumb per folder above it:
// a page grows with its depth, and the site with the sum of its pages'
// depths, where every crumb repeating "../" made it the cube.
TEST(CliProcess, ADeepTreesPagesGrowWithTheirDepth)
{
    TempDir dir;
    // Each depth is twice the one before, so the growth can be read from the ratio of two
    // neighbours.
    const SiteFigures small = DeepSite(dir, 250), middle = DeepSite(dir, 500), large = DeepSite(dir, 1000);
    // A page that grows in step with its depth doubles at most; 2.2 leaves a tenth of room. Links
    // that repeat the way up for each folder would come to about four times and fail.
    EXPECT_LT(middle.deepestIndex, 2.2 * small.deepestIndex);
    EXPECT_LT(large.deepestIndex, 2.2 * middle.deepestIndex);
    // The sum of the depths: four times as much each time.
    EXPECT_LT(middle.bytes, 4.4 * small.bytes);
    EXPECT_LT(large.bytes, 4.4 * middle.bytes);
    // Bounds the size itself at 33,554,432 bytes, as the ratios alone would accept a site that is
    // large at every depth.
    EXPECT_LT(large.bytes, 32u << 20) << "bytes of the site 1,000 folders deep";
    if (!Sanitized) {
        // The peak of a forked child includes what it shared with this process before exec, hence
        // this process's own memory is added to the 64 MiB allowed.
        EXPECT_LT(large.peakKiB, ResidentKiB() + 64 * 1024) << "KiB at the peak for the site 1,000 folders deep";
    }
}

// A folder whose name, or its pages', would be too long for the system is
// one short failure; nothing of it is made, the rest of the site is whole.
TEST(CliProcess, AFolderTooDeepIsOneShortFailure)
{
    TempDir dir;
    // Deep enough that the full path no longer fits in a name the system accepts.
    MakeDeepTree(dir.path() / "tree", 2100);
    // A source at the top, whose page has to be made in spite of the failure below it.
    WriteFile(dir / "tree/top.pas", "unit Top;");
    const Result result = RunCli(dir, {"--format", "css", "tree", "-d", "site"});
    // Before the first ASSERT, which may leave the test early and would then leave the tree
    // behind.
    RemoveDeep(dir.path() / "tree");
    EXPECT_EQ(result.status, 1);
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> all;
        std::istringstream stream(result.err);
        for (std::string line; std::getline(stream, line);)
            all.push_back(line);
        return all;
    }();
    // One message for the whole branch, not one for each folder from the limit down.
    ASSERT_EQ(lines.size(), 1u) << result.err.size() << " bytes of errors";
    // The path alone would take thousands of characters, so the message has to shorten it.
    EXPECT_LT(lines[0].size(), 300u) << lines[0];
    EXPECT_TRUE(lines[0].starts_with("tessivohtml-cli: tree: The folder \"d/d/d/")) << lines[0];
    EXPECT_NE(lines[0].find(" folders down, is too deep"), std::string::npos) << lines[0];
    EXPECT_TRUE(fs::exists(dir.path() / "site/top.pas.html"));
    EXPECT_NE(ReadFile(dir.path() / "site/index.html").find("top.pas.html"), std::string::npos);
    std::size_t folders = 0;
    // Each folder adds one, true counting as 1, except those of the symbol index. Empty folders
    // made on the way to the failure would be counted.
    for (const auto& entry : fs::recursive_directory_iterator(dir.path() / "site"))
        folders += entry.is_directory() && entry.path().filename() != "symbols";
    EXPECT_EQ(folders, 0u) << "no folder of pages that holds none (the symbol index's aside)";
}

// The peak memory of a refused endless source: the buffer never grows past
// the limit, where doubling it took twice the limit and more.
TEST(CliProcess, AnEndlessSourceTakesNoMoreMemoryThanTheLimit)
{
    if (Sanitized)
        GTEST_SKIP() << "the sanitizer's own memory hides the program's";
    TempDir dir;
    constexpr long limitKiB = 64 * 1024;
    // A named device and standard input are both tried, since either could have its own way of
    // reading.
    for (const bool standardInput : {false, true}) {
        SCOPED_TRACE(standardInput);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int zero = ::open("/dev/zero", O_RDONLY);
            const int null = ::open("/dev/null", O_WRONLY);
            // Standard output goes to the null device too, because the run from standard input has
            // no -o.
            if (zero < 0 || null < 0 || ::dup2(zero, 0) < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0)
                ::_exit(126);
            if (standardInput)
                ::execl(TESSIVOHTML_CLI_PATH, TESSIVOHTML_CLI_PATH, "--max-size", "64M", "-", nullptr);
            else
                ::execl(TESSIVOHTML_CLI_PATH, TESSIVOHTML_CLI_PATH, "--max-size", "64M", "/dev/zero", nullptr);
            ::_exit(127);
        }
        int status = 0;
        // Filled by wait4 for this child alone, so other runs of the test program do not count.
        struct rusage usage {};
        ASSERT_EQ(::wait4(child, &status, 0, &usage), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        // The program itself takes a few megabytes besides.
        EXPECT_LT(usage.ru_maxrss, ResidentKiB() + limitKiB + 16 * 1024) << "KiB at the peak";
    }
}

#ifdef __linux__
// One call of a save as the preloaded tracer logged it.
struct Call {
    std::string verb;
    std::vector<std::string> args;
};

// A line of the trace is a verb and its arguments, divided at blanks; a path with a blank in it
// would come out as two arguments.
std::vector<Call> ReadTrace(const fs::path& file)
{
    std::vector<Call> calls;
    std::istringstream lines(ReadFile(file));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        Call call;
        words >> call.verb;
        for (std::string word; words >> word;)
            call.args.push_back(word);
        calls.push_back(std::move(call));
    }
    return calls;
}

// The index of the first call from `from` on that matches, or npos.
template <class Match>
std::size_t Find(const std::vector<Call>& calls, Match match, std::size_t from = 0)
{
    for (std::size_t i = from; i < calls.size(); ++i)
        if (match(calls[i]))
            return i;
    // npos is the largest value of its type, so a check that one index is less than another also
    // fails when the first call was not found.
    return std::string::npos;
}

// A durable save puts the file's data on the disk, then gives it its name
// (a link of the unnamed file, or a rename over the old one), then flushes
// the folder that holds the name, and only then reports success.
TEST(CliProcess, ADurableSaveFlushesTheFileThenNamesItThenFlushesItsFolder)
{
    for (const bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "replacing a page" : "a new page");
        TempDir dir;
        WriteFile(dir / "a.pas", "begin end.");
        // With an old page in place the new one cannot simply be linked to the name, so the save
        // takes the way through a temporary name and a rename.
        if (replacing)
            WriteFile(dir / "site/a.html", "old");
        fs::create_directories(dir.path() / "site");
        // The tracer is loaded into the converter and writes its log to the file named in the
        // second variable.
        const std::string trace = "LD_PRELOAD=" + ShellQuoted(TESSIVO_SYSTRACE_PATH) + " TESSIVO_TRACE=" +
                                  ShellQuoted(dir / "trace");
        const Result result = RunCli(dir, {"a.pas", "-o", "site/a.html"}, {}, trace);
        ASSERT_EQ(result.status, 0) << result.err;
        const std::vector<Call> calls = ReadTrace(dir.path() / "trace");
        const std::string folder = dir / "site";
        const std::string target = "site/a.html";
        // The call that gives the page its name, and the descriptor it names.
        const std::size_t named = Find(calls, [&](const Call& c) {
            return (c.verb == "link" || c.verb == "rename") && c.args.size() == 2 && c.args[1] == target;
        });
        ASSERT_NE(named, std::string::npos) << ReadFile(dir / "trace");
        // For a link this is the unnamed file, given as a path to its descriptor; for a rename it
        // is the temporary name.
        std::string written = calls[named].args[0];
        // Goes one step back from the temporary name to the link that made it, so that in both
        // cases written ends up as the descriptor that held the data.
        if (calls[named].verb == "rename") {
            const std::size_t linked = Find(calls, [&](const Call& c) {
                return c.verb == "link" && c.args.size() == 2 && c.args[1] == written;
            });
            ASSERT_NE(linked, std::string::npos) << "the temporary name is not the unnamed file's";
            ASSERT_LT(linked, named);
            written = calls[linked].args[0];
        }
        ASSERT_TRUE(written.starts_with("/proc/self/fd/")) << written;
        // What follows the prefix is the number itself: /proc/self/fd/7 gives 7, the form in which
        // the fsync call was logged.
        const std::string fd = written.substr(std::string("/proc/self/fd/").size());
        const std::size_t flushed = Find(calls, [&](const Call& c) { return c.verb == "fsync" && c.args[0] == fd; });
        EXPECT_LT(flushed, named) << "the data must be on the disk before the page has its name";
        // Searched from the naming call on: a flush of the folder before it would not cover the
        // new name.
        const std::size_t folderFlushed = Find(
            calls, [&](const Call& c) { return c.verb == "fsync" && c.args.size() > 1 && c.args[1] == folder; },
            named);
        EXPECT_NE(folderFlushed, std::string::npos) << "the folder holding the name must be flushed after it";
    }
}

// A batch opens the file system of its pages before it writes the first of
// them, names every page, then flushes that file system once; a flush that
// fails (a lost write-back) is the batch's failure and names the file system.
TEST(CliProcess, ABatchFlushesItsPagesThroughAFileSystemOpenedBeforeThem)
{
    TempDir dir;
    for (int i = 0; i < 30; ++i)
        WriteFile(dir / ("src/u" + std::to_string(i) + ".pas"), "begin end.");
    const std::string trace = "LD_PRELOAD=" + ShellQuoted(TESSIVO_SYSTRACE_PATH) + " TESSIVO_TRACE=" +
                              ShellQuoted(dir / "trace");
    Result result = RunCli(dir, {"-j", "4", "-d", "out", "src"}, {}, trace);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<Call> calls = ReadTrace(dir.path() / "trace");
    const std::string out = dir / "out";
    // Counts links and renames alike, whichever the save has used, as long as the new name lies in
    // the output folder.
    const auto isPageName = [&](const Call& c) {
        return (c.verb == "link" || c.verb == "rename") && c.args.size() == 2 && c.args[1].starts_with("out/");
    };
    const std::size_t firstPage = Find(calls, isPageName);
    ASSERT_NE(firstPage, std::string::npos) << ReadFile(dir / "trace");
    std::size_t lastPage = firstPage;
    // Four pages are made at a time and in no fixed order, so the last one is found by going
    // through all the calls.
    for (std::size_t i = firstPage; i < calls.size(); ++i)
        if (isPageName(calls[i]))
            lastPage = i;
    const std::size_t synced = Find(calls, [](const Call& c) { return c.verb == "syncfs"; });
    ASSERT_NE(synced, std::string::npos) << ReadFile(dir / "trace");
    EXPECT_GT(synced, lastPage) << "every page and the index are named before the flush";
    const std::string fd = calls[synced].args[0];
    // Descriptor numbers are used again after a close. Each open of this number is noted and each
    // close forgets it, which leaves the open that was in force at the time of the flush.
    std::size_t opened = std::string::npos;
    for (std::size_t i = 0; i < synced; ++i) {
        if (calls[i].verb == "open" && calls[i].args[0] == fd)
            opened = i;
        if (calls[i].verb == "close" && calls[i].args[0] == fd)
            opened = std::string::npos;
    }
    ASSERT_NE(opened, std::string::npos) << "the flushed descriptor was not opened by the batch";
    // Where the kernel reports write-back errors through syncfs, a descriptor tells only of those
    // that came after it was opened. Opened later, it could miss the loss of an early page.
    EXPECT_LT(opened, firstPage) << "the file system must be opened before the first page is written";
    EXPECT_EQ(calls[opened].args.back(), out);

    // Asks the tracer to let the flush fail, as a disk that lost data would, though the pages
    // themselves are written without error.
    result = RunCli(dir, {"-d", "out", "src"}, {}, trace + " TESSIVO_FAIL_SYNCFS=1");
    EXPECT_EQ(result.status, 1);
    // The mount point depends on the machine, so it is asked for and not written into the expected
    // text.
    EXPECT_EQ(result.err, "tessivohtml-cli: out: Cannot write \"out\": the file system mounted at \"" +
                              MountPointOf(dir.path()) + "\" failed to write the files: Input/output error\n");
}
#endif

}  // namespace

namespace {

// A page marks the code its target does not compile only when asked how to
// compile (--target, --define), reading its include files from its folder,
// then from the include folders.
TEST(CliProcess, APageMarksCodeNotCompiledOnlyWhenAskedHowToCompile)
{
    TempDir dir;
    fs::create_directories(dir / "inc");
    // Exactly one of the two halves is compiled, depending on whether the include file is found
    // and defines the symbol, so Here and Gone change places between the runs.
    WriteFile(dir / "p.pas",
              "program p;\n{$I defs.inc}\n{$IFDEF FROM_INC}\nbegin Here; end.\n{$ELSE}\nbegin Gone; end.\n{$ENDIF}\n");
    // Placed in a folder of its own and not beside the page's source, so it is found only when
    // --include-path names that folder.
    WriteFile(dir / "inc/defs.inc", "{$DEFINE FROM_INC}\n");
    // True when the nearest tv-x before the text comes after the nearest closing span tag before
    // it, so that the marked span is still open where the text stands. A text that is not on the
    // page counts as not marked.
    const auto marked = [](const std::string& page, const std::string& text) {
        const std::size_t at = page.find(text);
        return at != std::string::npos && page.rfind("tv-x", at) != std::string::npos &&
               page.rfind("tv-x", at) > page.rfind("</span>", at);
    };
    const Result plain = RunCli(dir, {"--format", "css", "p.pas"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    // No question was asked about compiling, so neither half may carry the mark.
    EXPECT_EQ(plain.out.find("tv-x"), std::string::npos);
    // The include is not found: FROM_INC stays undefined.
    const Result alone = RunCli(dir, {"--format", "css", "--target", "win32-i386", "p.pas"});
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_TRUE(marked(alone.out, "Here")) << alone.out;
    EXPECT_FALSE(marked(alone.out, "Gone"));
    // X occurs nowhere in the source. Defining it only asks for the conditions to be worked out;
    // the change against the run before comes from the include folder.
    const Result found = RunCli(dir, {"--format", "css", "--define", "X", "--include-path", "inc", "p.pas"});
    ASSERT_EQ(found.status, 0) << found.err;
    EXPECT_FALSE(marked(found.out, "Here"));
    EXPECT_TRUE(marked(found.out, "Gone")) << found.out;
}

TEST(CliProcess, ASiteSearchFolderOutsideTheTreeIsAUsageError)
{
    TempDir dir;
    fs::create_directories(dir / "src/units");
    // The folder exists, so the refusal is about its place outside src and not about a missing
    // folder.
    fs::create_directories(dir / "elsewhere");
    WriteFile(dir / "src/a.pas", "unit a; interface implementation end.\n");
    const Result result =
        RunCli(dir, {"--format", "css", "--unit-path", "elsewhere", "src", "-d", "site"});
    // The line reads well by itself, yet the mistake counts as one of usage, found once the tree's
    // folders are known.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "tessivohtml-cli: \"elsewhere\" is no folder of the site's sources: --unit-path and "
                          "--include-path name folders that hold sources of the tree\n");
    // The refusal has to come before the site is written.
    EXPECT_FALSE(fs::exists(dir / "site/index.html"));
}

}  // namespace
