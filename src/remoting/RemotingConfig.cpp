/*
 * Answers each configuration question anew from the environment and the stored settings, keeping
 * nothing between calls. An environment variable comes first, then the user's setting, then the
 * installation's, then a built-in default; for text values the default is an empty string.
 */
#include "RemotingConfig.h"

#include "KSetup.h"

#include <QDir>
#include <QtGlobal>

#include <unistd.h>

namespace Remoting {

namespace {

// A variable that is unset, not a number, zero or negative counts as absent and gives the
// fallback.
KObj::int32 ReadPositiveEnv(const char* name, KObj::int32 fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// A setting below "Remoting", per-user first, then installation-wide.
KObj::int32 ReadSetting(const char* name, KObj::int32 fallback)
{
    const QString section = QStringLiteral("Remoting");
    const QString value = QString::fromLatin1(name);
    for (int store : {KObj::ST_User, KObj::ST_Installation}) {
        // The default of 0 marks a missing setting. A stored zero or negative value is thus
        // skipped as well, and the next store is asked.
        const KObj::int32 read = KObj::CSetup<KObj::int32>(section, value, store, 0).Get();
        if (read > 0)
            return read;
    }
    return fallback;
}

KObj::CUnicodeString ReadTextSetting(const char* env, const char* name)
{
    // The variable's text is used as it is, while stored text is trimmed, so a setting of blanks
    // counts as empty.
    const QString fromEnv = qEnvironmentVariable(env);
    if (!fromEnv.isEmpty())
        return fromEnv;
    const QString section = QStringLiteral("Remoting");
    const QString value = QString::fromLatin1(name);
    for (int store : {KObj::ST_User, KObj::ST_Installation}) {
        const KObj::CUnicodeString read =
            KObj::CSetup<KObj::CUnicodeString>(section, value, store, KObj::CUnicodeString()).Get().trimmed();
        if (!read.isEmpty())
            return read;
    }
    return {};
}

} // namespace

KObj::int32 RemotingConfig::GetCallTimeoutMs()
{
    // A deadline below 100 ms or above 10 minutes is a typing error, not a wish.
    const KObj::int32 configured = ReadSetting("CallTimeoutMs", DefaultCallTimeoutMs);
    // The bounds apply to the setting only: 50 becomes 100 and 900000 becomes 600000, but 50 from
    // the environment stays 50.
    return ReadPositiveEnv("RAVELIN_REMOTING_CALL_TIMEOUT_MS", qBound(100, configured, 600000));
}

KObj::int32 RemotingConfig::GetConnectTimeoutMs()
{
    // The default deadline of 10000 ms gives 5000 here, while a call deadline of 3000 ms also
    // shortens the connect to 3000.
    return qMin(GetCallTimeoutMs(), MaxConnectTimeoutMs);
}

KObj::int32 RemotingConfig::GetServerProtocol()
{
    // The value is not matched against the known protocols here; RemotingConnection refuses an
    // unknown one when it creates the channel.
    return ReadPositiveEnv("RAVELIN_REMOTING_SERVER_PROTOCOL", ReadSetting("ServerProtocol", ProtocolPlain));
}

KObj::int32 RemotingConfig::GetStationProtocol()
{
    return ReadPositiveEnv("RAVELIN_REMOTING_STATION_PROTOCOL", ReadSetting("StationProtocol", ProtocolPlain));
}

KObj::CUnicodeString RemotingConfig::GetCAFile()
{
    return ReadTextSetting("RAVELIN_REMOTING_CA_FILE", "CAFile");
}

KObj::CUnicodeString RemotingConfig::GetClientCertFile()
{
    return ReadTextSetting("RAVELIN_REMOTING_CLIENT_CERT_FILE", "ClientCertFile");
}

KObj::CUnicodeString RemotingConfig::GetClientKeyFile()
{
    return ReadTextSetting("RAVELIN_REMOTING_CLIENT_KEY_FILE", "ClientKeyFile");
}

KObj::CUnicodeString RemotingConfig::GetUserEndpoint()
{
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtimeDir.isEmpty())
        return QDir::cleanPath(runtimeDir + QStringLiteral("/docuvane/user-service.sock"));
    // The user id in the directory name keeps the sockets of several users apart in a shared temp
    // directory.
    return QDir::cleanPath(QDir::tempPath() + QStringLiteral("/docuvane-%1/user-service.sock").arg(getuid()));
}

} // namespace Remoting
