// The window tests: one QApplication for the whole run, in a private session.
#include <QApplication>

#include "privatesession.h"
#include "settings/userstore.h"

int main(int argc, char* argv[])
{
    return RunTestsInPrivateSession<QApplication>(argc, argv, [] { return OpenUserSettings()->fileName(); });
}
