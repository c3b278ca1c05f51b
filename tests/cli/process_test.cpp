// Runs the installed-style binary for what only a real process shows: exit
// statuses, the exact error lines and byte-exact standard streams.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "testfiles.h"
#include "tessivohtml.h"

namespace {

using namespace std::string_literals;

std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? "'\\''"s : std::string(1, c);
    return quoted + "'";
}

struct Result {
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
    WriteFile(dir / "stdin", input);
    std::string command = "cd ";
    command += ShellQuoted(dir.path().string());
    command += " && XDG_CONFIG_HOME=";
    command += ShellQuoted(dir / "config");
    command += ' ';
    command += environment;
    command += ' ';
    command += ShellQuoted(program);
    for (const std::string& arg : args) {
        command += ' ';
        command += ShellQuoted(arg);
    }
    command += " <stdin >stdout 2>stderr";
    const int raw = std::system(command.c_str());
    Result result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = ReadFile(dir / "stdout");
    result.err = ReadFile(dir / "stderr");
    return result;
}

TEST(CliProcess, ExitStatusAndErrorLine)
{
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
        TempDir dir;
        WriteFile(dir / "ok.pas", "begin end.");
        WriteFile(dir / "src/ok.pas", "begin end.");
        WriteFile(dir / "src/a.pas", "{ <HTML> }");
        const Result result = RunCli(dir, c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, c.err);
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

    const Result version = RunCli(dir, {"--version", "ignored.pas"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "tessivohtml-cli " PROJECT_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

TEST(CliProcess, StandardStreamsAreByteExact)
{
    TempDir dir;
    std::string source = "x := #0; { \0\xFF }\r\n"s;
    for (int byte = 0; byte < 256; ++byte)
        if (byte != '<')  // keeps "<html>" from forming
            source += static_cast<char>(byte);
    TTessivoHTML reference;
    reference.SetPlain(source);
    ASSERT_TRUE(reference.Convert());

    for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"-", "-o", "-"}}) {
        const Result result = RunCli(dir, args, source);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(result.out == reference.HTML()) << "output differs from the engine's document";
    }
}

TEST(CliProcess, StandardInputMayBeAPipe)
{
    TempDir dir;
    std::string source = "begin { \0\xFF } end.\r\n"s;
    for (int i = 0; i < 20000; ++i)  // several reads of a pipe's worth
        source += "x := y + 'z'; ";
    WriteFile(dir / "in.pas", source);
    TTessivoHTML reference;
    reference.SetPlain(source);
    ASSERT_TRUE(reference.Convert());

    const std::string command = "cd " + ShellQuoted(dir.path().string()) + " && cat in.pas | " +
                                ShellQuoted(TESSIVOHTML_CLI_PATH) + " >out.html 2>err.txt";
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

    Result result = RunCli(dir, {"--scheme", "saved"}, source);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out == builtin.HTML()) << "nothing stored must give the built-in table";

    WriteFile(dir / "config/Mirtavel/TessivoHTML.conf",
              "[Highlight]\nColorSpeedSetting=2\n"
              "Whitespace_(BG)=\"0,0,,0,1,0,0\"\n"
              "Comment=\"255,0,b,0,1,1,0\"\n");
    result = RunCli(dir, {"--scheme", "saved"}, source);
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("BGCOLOR=\"Black\""), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("<PRE><FONT COLOR=\"Red\"><B>{x}"), std::string::npos) << result.out;
}

// The dynamic loader's own trace names every library it opens.
TEST(CliProcess, OnlyTheSavedSchemeLoadsTheToolkit)
{
    if (!TESSIVO_HAVE_SAVED_SCHEME)
        GTEST_SKIP() << "built without Qt: no saved-scheme module";
    TempDir dir;
    WriteFile(dir / "a.pas", "begin end.");
    const std::string trace = "LD_DEBUG=libs LD_DEBUG_OUTPUT=" + ShellQuoted(dir / "trace");
    auto loaded = [&] {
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
    ASSERT_NE(libraries.find("libc.so"), std::string::npos) << "no loader trace written";
    for (const char* toolkit : {"libQt6", "libicu", "libglib", "libpcre2"})
        EXPECT_EQ(libraries.find(toolkit), std::string::npos) << toolkit;

    result = RunCli(dir, {"--scheme", "saved", "a.pas", "-o", "a.html"}, {}, trace);
    ASSERT_EQ(result.status, 0) << result.err;
    libraries = loaded();
    EXPECT_NE(libraries.find("libQt6Core"), std::string::npos);
}

TEST(CliProcess, SavedSchemeWithoutItsModuleFailsNamingIt)
{
    TempDir dir;
    WriteFile(dir / "a.pas", "begin end.");
    const fs::path lone = dir.path() / "bin/tessivohtml-cli";
    fs::create_directories(lone.parent_path());
    fs::copy_file(TESSIVOHTML_CLI_PATH, lone);

    Result result = RunCli(dir, {"a.pas", "-o", "a.html"}, {}, {}, lone.string());
    EXPECT_EQ(result.status, 0) << "the other schemes need no module: " << result.err;
    result = RunCli(dir, {"--scheme", "saved", "a.pas", "-o", "b.html"}, {}, {}, lone.string());
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.starts_with("tessivohtml-cli: --scheme saved: The stored scheme needs the module "
                                       "tessivohtml-savedscheme"))
        << result.err;
    EXPECT_NE(result.err.find((lone.parent_path() / "tessivohtml-savedscheme").string()), std::string::npos)
        << result.err;
    EXPECT_FALSE(fs::exists(dir.path() / "b.html"));
}

TEST(CliProcess, NoProgressWhenStderrIsNotATerminal)
{
    TempDir dir;
    WriteFile(dir / "a.pas", "a");
    WriteFile(dir / "b.pas", "b");
    const Result result = RunCli(dir, {"a.pas", "b.pas", "-d", "out"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(fs::exists(dir.path() / "out/a.pas.html"));
    EXPECT_TRUE(fs::exists(dir.path() / "out/b.pas.html"));
}

}  // namespace
