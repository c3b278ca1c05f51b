#include <unistd.h>

#include <QApplication>
#include <QIcon>

#include "fileio.h"
#include "mainform.h"

int main(int argc, char* argv[])
{
    // The embedded browser will not start as root with its sandbox on. Only
    // then, and only when the user has not decided otherwise, is it switched off.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    QApplication app(argc, argv);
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
    form.show();
    return app.exec();
}
