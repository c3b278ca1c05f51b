// One private session for every Qt test program: the settings store, caches,
// runtime and documents folders of the run live in one temporary folder, the
// platform is headless, and the clipboard is given back as it was.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#ifdef QT_GUI_LIB
#include <QClipboard>
#include <QGuiApplication>
#endif
#include <QString>
#include <QTemporaryDir>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

// Runs every test inside a session of its own. App is the application class
// the tests need; storeFile, when given, names the settings store the code
// under test opens, which must lie inside the session (or nothing runs).
template <typename App>
int RunTestsInPrivateSession(int argc, char** argv, const std::function<QString()>& storeFile = {})
{
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifndef Q_OS_WIN
    // The browser engine refuses to run as root with its sandbox on; tests only.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif

    QTemporaryDir session;
    if (!session.isValid()) {
        std::fprintf(stderr, "Cannot create the test session folder\n");
        return EXIT_FAILURE;
    }
    auto inside = [&session](const char* name) { return QFile::encodeName(session.filePath(QLatin1String(name))); };
    qputenv("XDG_CONFIG_HOME", inside("config"));
    qputenv("XDG_CACHE_HOME", inside("cache"));
    qputenv("XDG_DATA_HOME", inside("data"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(session.path()));
    // HOME too: whatever falls back to it (the browser engine's profile, the
    // documents folder) stays in the session. No Qt test mode: it would put
    // the settings of all test programs running side by side in one folder.
    qputenv("HOME", inside("home"));
    QDir().mkpath(session.filePath(QStringLiteral("home/Documents")));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, session.filePath(QStringLiteral("config")));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, session.filePath(QStringLiteral("config")));

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    App app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Mirtavel"));
    QCoreApplication::setApplicationName(QStringLiteral("TessivoHTML"));
    if (storeFile && !storeFile().startsWith(session.path() + QLatin1Char('/'))) {
        std::fprintf(stderr, "The settings store %s is outside the test session; not running.\n",
                     qPrintable(storeFile()));
        return EXIT_FAILURE;
    }

#ifdef QT_GUI_LIB
    const QString clipboard = QGuiApplication::clipboard()->text();
#endif
    const int result = RUN_ALL_TESTS();
#ifdef QT_GUI_LIB
    if (clipboard.isEmpty())
        QGuiApplication::clipboard()->clear();
    else
        QGuiApplication::clipboard()->setText(clipboard);
#endif
    return result;
}
