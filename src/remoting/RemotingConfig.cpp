#include "RemotingConfig.h"

#include <QDir>
#include <QtGlobal>

#include <unistd.h>

namespace Remoting {

namespace {

KObj::int32 ReadPositiveEnv(const char* name, KObj::int32 fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace

KObj::int32 RemotingConfig::GetCallTimeoutMs()
{
    return ReadPositiveEnv("RAVELIN_REMOTING_CALL_TIMEOUT_MS", DefaultCallTimeoutMs);
}

KObj::int32 RemotingConfig::GetConnectTimeoutMs()
{
    return qMin(GetCallTimeoutMs(), MaxConnectTimeoutMs);
}

KObj::int32 RemotingConfig::GetServerProtocol()
{
    return ReadPositiveEnv("RAVELIN_REMOTING_SERVER_PROTOCOL", ProtocolPlain);
}

KObj::int32 RemotingConfig::GetStationProtocol()
{
    return ReadPositiveEnv("RAVELIN_REMOTING_STATION_PROTOCOL", ProtocolPlain);
}

KObj::CUnicodeString RemotingConfig::GetUserEndpoint()
{
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtimeDir.isEmpty())
        return QDir::cleanPath(runtimeDir + QStringLiteral("/docuvane/user-service.sock"));
    return QDir::cleanPath(QDir::tempPath() + QStringLiteral("/docuvane-%1/user-service.sock").arg(getuid()));
}

} // namespace Remoting
