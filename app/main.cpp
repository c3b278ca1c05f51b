#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QLoggingCategory>
#include <QStringList>

#include "fileio.h"
#include "mainform.h"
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
            std::fprintf(stderr, "tessivohtml: %s; run it with xvfb-run, or use tessivohtml-cli\n",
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
    if (const QString missing = MissingDisplay(); !missing.isEmpty()) {
        std::fprintf(stderr, "tessivohtml: %s\n", qPrintable(missing));
        return 1;
    }

    PrepareBrowserEngine();
    qInstallMessageHandler(StartupMessages);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    StartingUp = false;
    for (const QString& report : std::as_const(StartupReports))
        std::fprintf(stderr, "%s\n", qPrintable(report));
    fileio::RemoveTemporariesOnSignals();
    QApplication::setOrganizationName(QStringLiteral("Mirtavel"));
    QApplication::setOrganizationDomain(QStringLiteral("mirtavel.example"));
    // The application name doubles as the display name; setting a display name
    // of its own would make the platform append it to the window caption.
    QApplication::setApplicationName(QStringLiteral("TessivoHTML"));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("tessivohtml"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tessivohtml.svg")));

    TForm1 form;
    if (!options.sourceFile.isEmpty())
        form.SetStartFile(options.sourceFile);
    form.show();
    return app.exec();
}
