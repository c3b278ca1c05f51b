#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QSessionManager>
#include <QStringList>
#include <QTranslator>

#include "appearance.h"
#include "fileio/fileio.h"
#include "instancelink.h"
#include "mainwindow.h"
#include "platform.h"
#include "startup.h"

namespace {

bool StartingUp = true;
QStringList StartupReports;  // held back until the platform has started

// A platform that cannot start (an unreachable display) ends Qt with a fatal
// message and an abort; during start-up that becomes one line naming the
// first report of the platform plugin, and exit status 1.
void StartupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const char* category = context.category ? context.category : "";
    if (StartingUp) {
        if (type == QtFatalMsg) {
            const QString reason = StartupReports.isEmpty() ? message : StartupReports.constFirst();
            std::fprintf(stderr, "tessivohtml: %s; run it with xvfb-run -a, or use tessivohtml-cli\n",
                         qPrintable(OneLine(reason)));
            std::fflush(stderr);
            std::_Exit(1);
        }
        if (qstrncmp(category, "qt.qpa", 6) == 0) {
            StartupReports << message;
            return;
        }
    }
    if (!QuietDiagnostic(type, category, message))
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// The program's own texts, and Qt's for its dialogs, in the user's language.
void LoadTranslations(QApplication& app)
{
    auto* own = new QTranslator(&app);
    if (own->load(QLocale(), QStringLiteral("tessivohtml"), QStringLiteral("_"), QStringLiteral(":/i18n")))
        QApplication::installTranslator(own);
    auto* qt = new QTranslator(&app);
    if (qt->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qt);
}

// The names the settings, the desktop and the window manager know the program by.
void NameTheApplication()
{
    QApplication::setOrganizationName(QStringLiteral("Mirtavel"));
    QApplication::setOrganizationDomain(QStringLiteral("mirtavel.example"));
    // The application name doubles as the display name; setting a display name
    // of its own would make the platform append it to the window caption.
    QApplication::setApplicationName(QStringLiteral("TessivoHTML"));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("tessivohtml"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tessivohtml.svg")));
}

}  // namespace

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const StartOptions options = ParseStartOptions(arguments);
    if (!options.output.isEmpty()) {
        std::fputs(qPrintable(options.output), options.exitStatus == 0 ? stdout : stderr);
        return options.exitStatus;
    }
    if (const QString missing = platform::MissingDisplay(); !missing.isEmpty()) {
        std::fprintf(stderr, "tessivohtml: %s\n", qPrintable(missing));
        return 1;
    }

    // Qt and the browser engine each warn of a missing runtime folder.
    platform::UsePrivateRuntimeFolder();
    PrepareBrowserEngine();
    qInstallMessageHandler(StartupMessages);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    StartingUp = false;
    for (const QString& report : std::as_const(StartupReports))
        std::fprintf(stderr, "%s\n", qPrintable(report));
    NameTheApplication();

    QStringList files;
    for (const QString& file : options.sourceFiles)
        files << QFileInfo(file).absoluteFilePath();
    if (QString why; InstanceLink::ServerName(&why).isEmpty())
        std::fprintf(stderr, "tessivohtml: no private folder for the running window's socket (%s); this window runs "
                             "alone and takes no files from later starts\n",
                     qPrintable(why));
    // A running window takes the files, as an editor's does; a start without
    // files, or with --new-instance, opens a window of its own beside it.
    if (!options.newInstance && !files.isEmpty() && InstanceLink::HandOver(files))
        return 0;
    const auto placement = InstanceLink::PlacementFromRunning();

    // The file layer's handlers first: the watch below keeps them for a
    // second signal, when the window cannot wait any longer.
    fileio::RemoveTemporariesOnSignals();
    platform::TerminationWatch termination;
    LoadTranslations(app);
    Appearance appearance(app);

    auto window = std::make_unique<MainWindow>();
    auto link = std::make_unique<InstanceLink>();
    link->listen();
    QObject::connect(link.get(), &InstanceLink::filesArrived, window.get(), [&window](const QStringList& arrived) {
        window->openFiles(arrived);
        window->bringToFront();
    });
    link->setPositionSource([&window] { return window->geometry().topLeft(); });
    if (placement)
        window->setPlacement(*placement);
    window->openFiles(files);

    // At logout, and on SIGTERM and its kin: the settings first, then the
    // window goes (a run stops, its temporaries and the instance folder are
    // removed), then the program ends as the signal would have ended it.
    int endedBy = 0;
    QObject::connect(&app, &QGuiApplication::commitDataRequest, window.get(),
                     [&window](QSessionManager&) { window->saveSettings(); });
    QObject::connect(&termination, &platform::TerminationWatch::requested, &app, [&](int signal) {
        if (endedBy != 0)
            return;
        endedBy = signal;
        window->saveSettings();
        QCoreApplication::exit(128 + signal);
    });

    window->show();
    const int status = app.exec();
    // Everything that leaves a file behind goes before a signal ends the program.
    link.reset();
    window.reset();
    platform::TerminationWatch::EndAsSignalled(endedBy);
    return status;
}
