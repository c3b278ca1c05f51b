/*
 * Gives fixed answers on Windows: a display counts as present and root rights as absent, and
 * TerminationWatch installs nothing, so requested is never emitted.
 */
#include "platform.h"

#include <QDir>

namespace platform {

QString InitialSourcePath()
{
    return QStringLiteral("C:\\Projects\\sorvane\\tessivohtml.pas");
}

QString InitialOutputPath()
{
    return QStringLiteral("C:\\TessivoResult.html");
}

QString MissingDisplay()
{
    return {};
}

bool RunningAsRoot()
{
    return false;
}

QString UserKey()
{
    return qEnvironmentVariable("USERNAME");
}

TerminationWatch::TerminationWatch(QObject* parent) : QObject(parent) {}

TerminationWatch::~TerminationWatch() = default;

void TerminationWatch::EndAsSignalled(int) {}

}  // namespace platform
