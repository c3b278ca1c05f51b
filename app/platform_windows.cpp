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

std::span<const ErrorWords> FileErrorWords()
{
    return {};
}

QString HandOverName(const QString& name, QString&)
{
    // A pipe has no folder; the server makes it with an access list of the
    // user alone (QLocalServer::UserAccessOption).
    return name;
}

void UsePrivateRuntimeFolder() {}

bool PeerIsThisUser(qintptr)
{
    return true;
}

TerminationWatch::TerminationWatch(QObject* parent) : QObject(parent) {}

TerminationWatch::~TerminationWatch() = default;

void TerminationWatch::EndAsSignalled(int) {}

}  // namespace platform
