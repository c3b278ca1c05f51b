// The program's start: its command line, and how it ends without a display.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#include <sys/types.h>
#include <QSettings>
#include <QStringList>

#include "app/startup.h"

namespace {

// Checks the start of the program in two ways: ParseStartOptions and QuietDiagnostic are called
// directly, while the rest starts the built program as a child process and looks at its exit, its
// output and the files it leaves. RunProgram serves runs that end by themselves;
// RunUntilThePreviewThenSignal serves those that must be up before a signal ends them. Each child
// gets an environment made for it, with temporary folders in place of the user's, so the outcome
// does not hang on the desktop or settings of whoever runs the tests.
TEST(ParseStartOptions, FilesVersionHelpAndErrors)
{
    // An empty outputStart means that no output is expected; otherwise the output need only begin
    // with it. The --help row passes a full path, /usr/bin/tessivohtml, and expects the usage line
    // to name the program without its folder.
    const struct {
        QStringList arguments;
        QStringList sourceFiles;
        bool newInstance;
        const char* outputStart;
        int exitStatus;
    } cases[] = {
        {{"tessivohtml"}, {}, false, "", 0},
        {{"tessivohtml", "unit1.pp"}, {"unit1.pp"}, false, "", 0},
        {{"tessivohtml", "a.pas", "b.pas"}, {"a.pas", "b.pas"}, false, "", 0},
        {{"tessivohtml", "--new-instance", "a.pas"}, {"a.pas"}, true, "", 0},
        {{"tessivohtml", "--version"}, {}, false, "tessivohtml " PROJECT_VERSION "\n", 0},
        {{"/usr/bin/tessivohtml", "--help"}, {}, false, "Usage: tessivohtml [options] [FILE...]", 0},
        {{"tessivohtml", "--bogus"}, {}, false, "tessivohtml: Unknown option 'bogus'.", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const StartOptions options = ParseStartOptions(c.arguments);
        EXPECT_EQ(options.sourceFiles, c.sourceFiles);
        EXPECT_EQ(options.newInstance, c.newInstance);
        EXPECT_TRUE(*c.outputStart == 0 || options.output.startsWith(QLatin1String(c.outputStart)))
            << options.output.toStdString();
        // Both sides must agree: text where a start is given, none where it is empty. This catches
        // unexpected output, which the check above lets through for an empty start.
        EXPECT_EQ(options.output.isEmpty(), *c.outputStart == '\0');
        // Qt's command-line parser writes this placeholder into its help when it has no
        // application object to take the name from.
        EXPECT_FALSE(options.output.contains(QStringLiteral("<executable_name>")));
        EXPECT_EQ(options.exitStatus, c.exitStatus);
    }
}

struct ProgramRun {
    // Stays at -1 for a run that did not exit normally, a value that no exit status of 0, 1 or 2
    // expected here can be mistaken for.
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the program to its end with exactly the environment given and collects both output streams.
// It suits only calls that end by themselves, such as --version or a start without a display.
ProgramRun RunProgram(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TESSIVOHTML_PATH), arguments);
    if (!process.waitForFinished(30000))
        process.kill();
    // QProcess gives a meaningful exit code only after a normal exit, so a crash is reported as -1
    // instead.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

TEST(Program, WithoutADisplaySaysSoInOneLineAndExitsWithOne)
{
    // The rest of the system's environment is kept, since the program may need it to find its
    // libraries. QT_QPA_PLATFORM goes with the two display names, because a value such as
    // offscreen would let the program start without a display.
    QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        bare.remove(QString::fromLatin1(name));
    const ProgramRun none = RunProgram({}, bare);
    EXPECT_EQ(none.status, 1);
    // One line break means one line: a further warning from a library would fail this as well.
    EXPECT_EQ(none.err.count('\n'), 1) << none.err.toStdString();
    EXPECT_TRUE(none.err.contains("xvfb-run -a")) << none.err.toStdString();

    // A display that is named but cannot be reached.
    QProcessEnvironment unreachable = bare;
    // Only the display differs from the first run, so this covers a connection that fails rather
    // than a name that is missing.
    unreachable.insert(QStringLiteral("DISPLAY"), QStringLiteral(":9971"));
    const ProgramRun broken = RunProgram({}, unreachable);
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.err.count('\n'), 1) << broken.err.toStdString();

    // The version must come out in the same bare environment, so it has to be answered before
    // anything needs a display.
    const ProgramRun version = RunProgram({QStringLiteral("--version")}, bare);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, QByteArray("tessivohtml " PROJECT_VERSION "\n"));
}

// Starts the program headless, waits until its first preview has written its
// page (the browser engine is up by then), and ends it with signal. Returns
// the instance folder it had and what it wrote on standard error.
struct EndedRun {
    // Empty when the program did not start or no preview page appeared in time. Tests assert on it
    // first, because the other members say little then.
    QString folder;
    QByteArray err;
    bool signalled = false;  // ended by the signal, as the signal ends a program
};

// Without a runtime folder (runtime then the temporary folder), the instance
// folder is looked for in the user's own folder there.
EndedRun RunUntilThePreviewThenSignal(const QString& runtime, int signal, bool diagnostics = false,
                                      const QStringList& arguments = {}, bool withoutRuntime = false)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    QString instances = runtime;
    if (withoutRuntime) {
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        environment.insert(QStringLiteral("TMPDIR"), runtime);
        // For user id 1000 this is the folder tessivohtml-1000 inside the given one, and the
        // instance folders are expected one level below it.
        instances = runtime + QStringLiteral("/tessivohtml-") + QString::number(::geteuid());
    }
    // Keeps the child away from the user's real settings, and gives the tests a known place to
    // read the stored ones or to block them.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), runtime + QStringLiteral("/config"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Removed first, so that a value set in the caller's shell does not reach the child; it is put
    // back only when diagnostics are asked for.
    environment.remove(QStringLiteral("TESSIVOHTML_DIAGNOSTICS"));
    if (diagnostics)
        environment.insert(QStringLiteral("TESSIVOHTML_DIAGNOSTICS"), QStringLiteral("1"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TESSIVOHTML_PATH), arguments);
    EndedRun run;
    if (!process.waitForStarted(10000))
        return run;
    // At most 200 waits of 50 ms, about ten seconds, ending as soon as a page is found.
    for (int i = 0; i < 200 && run.folder.isEmpty(); ++i) {
        QTest::qWait(50);
        // The config folder can lie here beside the instance folder, so a folder counts only once
        // it holds the preview page.
        for (const QFileInfo& folder : QDir(instances).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (QFileInfo::exists(folder.filePath() + QStringLiteral("/$tessivotmp.htm")))
                run.folder = folder.filePath();
    }
    ::kill(pid_t(process.processId()), signal);
    // The signal is sent even when no page appeared, so the child is not left running. The error
    // output is read after the wait, so that what the program writes while it ends is included.
    process.waitForFinished(10000);
    run.err = process.readAllStandardError();
    // QProcess reports CrashExit when a signal ended the process. A program that tidies up in a
    // handler and then calls exit would count as a normal exit, and signalled would stay false.
    run.signalled = process.exitStatus() == QProcess::CrashExit;
    return run;
}

TEST(Program, ASignalLeavesNoInstanceFolderBehind)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // SIGQUIT would leave a core file; the program starts with this limit.
    const struct rlimit noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // Each signal gets a new program in the same runtime folder, so the search for the next
    // instance relies on the last one having been removed.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(signal);
        const EndedRun run = RunUntilThePreviewThenSignal(runtime.path(), signal);
        // Has to come first: nothing exists under an empty name, so the check for a removed folder
        // would pass without any preview having run.
        ASSERT_FALSE(run.folder.isEmpty()) << "no preview page appeared";
        EXPECT_FALSE(QFileInfo::exists(run.folder)) << run.folder.toStdString();
        EXPECT_TRUE(run.signalled);
    }
}

TEST(Program, SigtermSavesTheSettingsFirst)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // The file is never created; the test needs only its path, which should come back as the
    // stored input.
    const QString file = runtime.filePath(QStringLiteral("given.pas"));
    const EndedRun run = RunUntilThePreviewThenSignal(runtime.path(), SIGTERM, false, {QStringLiteral("--new-instance"), file});
    ASSERT_FALSE(run.folder.isEmpty()) << "no preview page appeared";
    // Opened after the child has ended, so it reads what was saved on the way out. The path
    // follows from the XDG_CONFIG_HOME given to the child.
    QSettings stored(runtime.filePath(QStringLiteral("config/Mirtavel/TessivoHTML.conf")), QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("MainForms/Input.Text")).toString(), file);
    // The output name is the whole input name with .html added: given.pas becomes given.pas.html.
    EXPECT_EQ(stored.value(QStringLiteral("MainForms/Output.Text")).toString(), file + QStringLiteral(".html"));
    EXPECT_TRUE(stored.contains(QStringLiteral("MainForms/Geometry")));
    EXPECT_EQ(stored.value(QStringLiteral("Recent/Files")).toString(), file);
}

// Qt and the browser engine warn of a missing XDG_RUNTIME_DIR; the program
// gives them the user's own private folder instead, and keeps its instance
// folder there.
TEST(Program, WithoutARuntimeFolderUsesAPrivateOneQuietly)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const EndedRun run = RunUntilThePreviewThenSignal(temporary.path(), SIGTERM, false, {}, true);
    ASSERT_FALSE(run.folder.isEmpty()) << "no preview page appeared: " << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("XDG_RUNTIME_DIR")) << run.err.toStdString();
    // The parent of the instance folder is the private one, whose name and permissions are what
    // matters here.
    const QFileInfo own(QFileInfo(run.folder).path());
    EXPECT_EQ(own.fileName(), QStringLiteral("tessivohtml-") + QString::number(::geteuid()));
    // The mask picks the six group and other bits; an empty result means that the owner alone has
    // access, as with mode 0700.
    EXPECT_EQ(own.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                   QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
}

// A store that cannot be read or written (here a folder where the file
// goes): the window starts all the same, and the save as it ends on SIGTERM
// fails, which is said on standard error, once.
TEST(Program, AFailedSaveAtTheEndIsSaidOnStandardError)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QString store = runtime.filePath(QStringLiteral("config/Mirtavel/TessivoHTML.conf"));
    // Makes a folder with the name of the settings file, so that the file can be neither read nor
    // replaced, whatever rights the user running the test has.
    ASSERT_TRUE(QDir().mkpath(store));
    const EndedRun run = RunUntilThePreviewThenSignal(runtime.path(), SIGTERM);
    ASSERT_FALSE(run.folder.isEmpty()) << "no preview page appeared: " << run.err.toStdString();
    EXPECT_TRUE(run.signalled);
    // Ends right after the path, since the wording of the reason behind it is left open.
    // encodeName gives the path in the bytes that file names use.
    const QByteArray said = "tessivohtml: the settings were not saved: The settings \"" + QFile::encodeName(store);
    EXPECT_EQ(run.err.count(said), 1) << run.err.toStdString();
}

TEST(QuietDiagnostic, KeepsTheEnginesStartupReportsAwayUnlessAsked)
{
    // The variable may be set in the shell that runs the tests, and the first checks need it
    // absent.
    qunsetenv("TESSIVOHTML_DIAGNOSTICS");
    EXPECT_TRUE(QuietDiagnostic(QtInfoMsg, "qt.webenginecontext", QStringLiteral("GL Type: software")));
    EXPECT_TRUE(QuietDiagnostic(QtWarningMsg, "default", QStringLiteral("Sandboxing disabled by user.")));
    // The same category as the first message but a warning with another text: the category alone
    // must not silence it.
    EXPECT_FALSE(QuietDiagnostic(QtWarningMsg, "qt.webenginecontext", QStringLiteral("a real problem")));
    EXPECT_FALSE(QuietDiagnostic(QtWarningMsg, "default", QStringLiteral("anything else")));
    qputenv("TESSIVOHTML_DIAGNOSTICS", "1");
    // The message silenced above must now pass in the same process, so the variable cannot be read
    // once and remembered.
    EXPECT_FALSE(QuietDiagnostic(QtInfoMsg, "qt.webenginecontext", QStringLiteral("GL Type: software")));
    qunsetenv("TESSIVOHTML_DIAGNOSTICS");
}

}  // namespace
