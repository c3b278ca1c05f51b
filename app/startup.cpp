#include "startup.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include "platform.h"

StartOptions ParseStartOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("TessivoHTML - PAS source code to HTML File"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the program's version."));
    const QCommandLineOption newInstance(
        QStringLiteral("new-instance"),
        QStringLiteral("Open a window of its own, even when one is running already (which otherwise gets the FILEs)."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(newInstance);
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QStringLiteral("Pascal sources: the first becomes the source file (FILE.html beside it the output), "
                       "the others go to File > Recent sources."),
        QStringLiteral("[FILE...]"));
    StartOptions options;
    // parse() only reports an error, where process() would end the program itself. The first
    // argument is taken as the program's name and skipped. An error wins over --version, and
    // --version over --help.
    if (!parser.parse(arguments)) {
        options.output = QStringLiteral("tessivohtml: %1\n").arg(parser.errorText());
        options.exitStatus = 2;
    } else if (parser.isSet(version)) {
        options.output = QStringLiteral("tessivohtml %1\n").arg(QStringLiteral(PROJECT_VERSION));
    } else if (parser.isSet(help)) {
        // Without an application object the parser cannot know the program's
        // name and writes a placeholder.
        QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.constFirst()).fileName();
        if (name.isEmpty())
            name = QStringLiteral("tessivohtml");
        QString text = parser.helpText();
        // Replaces the first line up to its line break, which stays: started as
        // /usr/bin/tessivohtml, the text begins "Usage: tessivohtml [options] [FILE...]".
        text.replace(0, text.indexOf(QLatin1Char('\n')), QStringLiteral("Usage: %1 [options] [FILE...]").arg(name));
        options.output = text;
    } else {
        options.sourceFiles = parser.positionalArguments();
        options.newInstance = parser.isSet(newInstance);
    }
    return options;
}

void PrepareBrowserEngine()
{
    // The embedded browser will not start as root with its sandbox on. Only
    // then, and only when the user has not decided otherwise, is it switched off.
    if (platform::RunningAsRoot() && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Stands below the sandbox step, so asking for diagnostics affects only the log level.
    if (qEnvironmentVariableIsSet("TESSIVOHTML_DIAGNOSTICS"))
        return;
    // The engine's own log: errors only, unless the user chose a level.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // The user's other flags are kept: "--foo" becomes "--foo --log-level=3", while a level
    // already given leaves the variable untouched.
    if (!flags.contains("--log-level")) {
        flags += flags.isEmpty() ? "--log-level=3" : " --log-level=3";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
}

bool QuietDiagnostic(QtMsgType type, const char* category, const QString& message)
{
    if (qEnvironmentVariableIsSet("TESSIVOHTML_DIAGNOSTICS"))
        return false;
    if (qstrcmp(category, "qt.webenginecontext") == 0 && (type == QtInfoMsg || type == QtDebugMsg))
        return true;
    // The browser's QML module registers three of its value types in a way
    // its own QML engine warns about, each time the module is loaded.
    if (type == QtWarningMsg && message.endsWith(QLatin1String(" You should not use it as a QML type.")))
        return true;
    return message == QLatin1String("Sandboxing disabled by user.");
}

QString OneLine(const QString& text)
{
    // Trimming comes first, so a line break at the end disappears instead of leaving a blank
    // behind.
    QString line = text.trimmed();
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}
