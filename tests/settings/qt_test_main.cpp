// Runs the tests against a settings store in a temporary folder, headless.
#include <cstdlib>
#include <iostream>

#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#ifdef QT_WIDGETS_LIB
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include "userstore.h"

int main(int argc, char** argv)
{
    // Takes the test library's own flags out of argv before Qt sees the arguments.
    testing::InitGoogleTest(&argc, argv);
    // Must happen before the application object is built, since Qt picks its platform plugin then.
    // A value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Lives until main returns, so the folder is removed only after the tests have run.
    QTemporaryDir config;
    if (!config.isValid()) {
        std::cerr << "Cannot create a temporary settings folder: " << config.errorString().toStdString() << '\n';
        return EXIT_FAILURE;
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // A path set here affects only settings objects created later, so this precedes the first
    // OpenUserSettings call.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());

    TestApplication app(argc, argv);
    // Never run against the user's own settings.
    if (!OpenUserSettings()->fileName().startsWith(config.path() + QLatin1Char('/'))) {
        // The slash in the check keeps a sibling folder such as /tmp/ab from passing for /tmp/a.
        std::cerr << "The settings store is outside the test folder: "
                  << OpenUserSettings()->fileName().toStdString() << '\n';
        return EXIT_FAILURE;
    }
    return RUN_ALL_TESTS();
}
