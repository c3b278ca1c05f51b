// Runs the settings and widget tests in a private session, headless.
#ifdef QT_WIDGETS_LIB
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include "privatesession.h"
#include "settings/userstore.h"

int main(int argc, char** argv)
{
    return RunTestsInPrivateSession<TestApplication>(argc, argv, [] { return OpenUserSettings()->fileName(); });
}
