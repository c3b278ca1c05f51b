#include "startup.h"

#include <QCommandLineParser>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

StartOptions ParseStartOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("TessivoHTML - PAS source code to HTML File"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the program's version."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Pascal source to open as the source file."),
                                 QStringLiteral("[FILE...]"));
    StartOptions options;
    if (!parser.parse(arguments)) {
        options.output = QStringLiteral("tessivohtml: %1\n").arg(parser.errorText());
        options.exitStatus = 2;
    } else if (parser.isSet(version)) {
        options.output = QStringLiteral("tessivohtml %1\n").arg(QStringLiteral(PROJECT_VERSION));
    } else if (parser.isSet(help)) {
        options.output = parser.helpText();
    } else if (!parser.positionalArguments().isEmpty()) {
        options.sourceFile = parser.positionalArguments().constFirst();
    }
    return options;
}

QString MissingDisplay()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return {};
#else
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return {};
    return QStringLiteral("no display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                          "run it with xvfb-run, or use tessivohtml-cli");
#endif
}

void PrepareBrowserEngine()
{
#ifndef Q_OS_WIN
    // The embedded browser will not start as root with its sandbox on. Only
    // then, and only when the user has not decided otherwise, is it switched off.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    if (qEnvironmentVariableIsSet("TESSIVOHTML_DIAGNOSTICS"))
        return;
    // The engine's own log: errors only, unless the user chose a level.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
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
    return message == QLatin1String("Sandboxing disabled by user.");
}

QString OneLine(const QString& text)
{
    QString line = text.trimmed();
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}
