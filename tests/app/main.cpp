// The window tests need one QApplication for the whole run, headless, with the
// user's settings, clipboard and runtime folder out of reach.
#include <cstdio>

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "userstore.h"

int main(int argc, char* argv[])
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    // Settings, caches and the temporary-file folder all go to a folder of the run.
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
    // HOME too: whatever falls back to it (the browser engine's profile) stays in
    // the run's folder. No test mode: it would move every run's settings into one
    // folder shared by the tests running side by side.
    qputenv("HOME", QFile::encodeName(home.filePath(QStringLiteral("home"))));
    QDir().mkpath(home.filePath(QStringLiteral("home/Documents")));

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Mirtavel"));
    QApplication::setApplicationName(QStringLiteral("TessivoHTML"));

    if (!OpenUserSettings()->fileName().startsWith(home.path())) {
        fprintf(stderr, "The settings store is outside the test's folder; not running.\n");
        return 2;
    }

    const QString clipboard = QGuiApplication::clipboard()->text();
    const int result = RUN_ALL_TESTS();
    if (clipboard.isEmpty())
        QGuiApplication::clipboard()->clear();
    else
        QGuiApplication::clipboard()->setText(clipboard);
    return result;
}
