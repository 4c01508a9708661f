#include "RemotingConnection.h"

#include "RemotingAddress.h"
#include "RemotingConfig.h"

#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/support/channel_arguments.h>

#include <QFile>

#include <algorithm>

namespace Remoting {

namespace {

// The role comes off the wire and may be unspecified or a value this build does not know; both
// fall to the default text.
QString RoleText(pb::ServiceRole role)
{
    switch (role) {
    case pb::SERVICE_ROLE_PROCESSING_SERVER:
        return QStringLiteral("a processing server");
    case pb::SERVICE_ROLE_PROCESSING_STATION:
        return QStringLiteral("a processing station");
    case pb::SERVICE_ROLE_USER_SERVICE:
        return QStringLiteral("a user's background task service");
    default:
        return QStringLiteral("an unknown service");
    }
}

QString ExpectedText(RemotingConnection::TClientRole role)
{
    switch (role) {
    case RemotingConnection::CR_Server:
        return QStringLiteral("a processing server");
    case RemotingConnection::CR_Station:
        return QStringLiteral("a processing station");
    default:
        return QStringLiteral("a background tasks manager");
    }
}

// A PEM file named by a setting; `what` and `setting` name it in the error.
std::string ReadPemFile(const QString& target, const QString& path, const char* what, const char* setting)
{
    QFile file(path);
    // PEM files are a few kilobytes; a huge file is the wrong one.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024)
        throw KObj::CException(
            QStringLiteral("Cannot connect to %1: the %2 %3 (setting Remoting\\%4) cannot be read%5")
                .arg(target, QLatin1String(what), path, QLatin1String(setting),
                     file.isOpen() ? QStringLiteral(": it is too large") : QStringLiteral(": ") + file.errorString()));
    const QByteArray data = file.readAll();
    // Catches a wrong kind of file early, with the setting's name in the error. Whether the
    // contents are a usable certificate or key is left to gRPC.
    if (!data.contains("-----BEGIN "))
        throw KObj::CException(
            QStringLiteral("Cannot connect to %1: the %2 %3 (setting Remoting\\%4) is not a PEM file")
                .arg(target, QLatin1String(what), path, QLatin1String(setting)));
    return data.toStdString();
}

} // namespace

// The target serves the error texts only; the same files are used for every address.
std::shared_ptr<grpc::ChannelCredentials> RemotingConnection::TlsCredentials(const KObj::CUnicodeString& target)
{
    grpc::SslCredentialsOptions options;
    const QString caFile = RemotingConfig::GetCAFile();
    if (!caFile.isEmpty())
        options.pem_root_certs = ReadPemFile(target, caFile, "CA file", "CAFile");
    const QString certFile = RemotingConfig::GetClientCertFile();
    const QString keyFile = RemotingConfig::GetClientKeyFile();
    // The two comparisons differ exactly when one file is named without the other. Both empty
    // means that no client certificate is offered.
    if (certFile.isEmpty() != keyFile.isEmpty())
        throw KObj::CException(QStringLiteral("Cannot connect to %1: a client certificate needs both settings "
                                              "Remoting\\ClientCertFile and Remoting\\ClientKeyFile")
                                   .arg(target));
    if (!certFile.isEmpty()) {
        options.pem_cert_chain = ReadPemFile(target, certFile, "client certificate", "ClientCertFile");
        options.pem_private_key = ReadPemFile(target, keyFile, "client key", "ClientKeyFile");
    }
    std::shared_ptr<grpc::ChannelCredentials> credentials = grpc::SslCredentials(options);
    // The key stays with gRPC only.
    std::fill(options.pem_private_key.begin(), options.pem_private_key.end(), '\0');
    return credentials;
}

// The timeout read here holds until the first open, which reads the configuration again.
RemotingConnection::RemotingConnection(TClientRole clientRole)
    : role(clientRole), callTimeoutMs(RemotingConfig::GetCallTimeoutMs())
{
}

KObj::CUnicodeString RemotingConnection::GetServiceText() const
{
    // Once connected, the service is named by the role it reported, so a tasks manager client on a
    // station speaks of the processing station. Before that, and again after Close, the role is
    // unspecified and the wanted role decides.
    switch (remoteRole) {
    case pb::SERVICE_ROLE_PROCESSING_SERVER:
        return QStringLiteral("The processing server");
    case pb::SERVICE_ROLE_PROCESSING_STATION:
        return QStringLiteral("The processing station");
    case pb::SERVICE_ROLE_USER_SERVICE:
        return QStringLiteral("The user's background task service");
    default:
        break;
    }
    switch (role) {
    case CR_Server:
        return QStringLiteral("The processing server");
    case CR_Station:
        return QStringLiteral("The processing station");
    default:
        return QStringLiteral("The background tasks manager");
    }
}

std::shared_ptr<grpc::Channel> RemotingConnection::CreateChannel(const KObj::CUnicodeString& target,
                                                                 KObj::int32 protocol) const
{
    // Protocol values come from settings and callers, so an unknown one is refused here and does
    // not quietly fall back to plain transport.
    if (protocol != RemotingConfig::ProtocolPlain && protocol != RemotingConfig::ProtocolTls)
        throw KObj::CException(
            QStringLiteral("Cannot connect to %1: unknown protocol value %2").arg(target).arg(protocol));
    const std::shared_ptr<grpc::ChannelCredentials> credentials =
        protocol == RemotingConfig::ProtocolTls ? TlsCredentials(target) : grpc::InsecureChannelCredentials();

    grpc::ChannelArguments args;
    // Every client gets its own connection, so Disconnect really closes it
    // and one client's broken transport does not leak into another's.
    args.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
    // Notice a dead peer while a call or the watch is open.
    args.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, 5000);
    // Together with the 5000 ms above, a peer that has gone silent is noticed after about 7
    // seconds.
    args.SetInt(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, 2000);
    // Zero lifts gRPC's limit on pings sent without data, which would otherwise stop the keepalive
    // on a long, quiet stream.
    args.SetInt(GRPC_ARG_HTTP2_MAX_PINGS_WITHOUT_DATA, 0);
    // A service that comes back is reachable again within a second. (The
    // minimum backoff is also gRPC's connect timeout, so it keeps its default.)
    args.SetInt(GRPC_ARG_INITIAL_RECONNECT_BACKOFF_MS, 200);
    args.SetInt(GRPC_ARG_MAX_RECONNECT_BACKOFF_MS, 1000);
    // Whole lists come in one message: 50,000 tasks exceed gRPC's 4 MB default.
    args.SetMaxReceiveMessageSize(512 * 1024 * 1024);
    // The calls are not idempotent (start, stop, add); never resend one.
    args.SetInt(GRPC_ARG_ENABLE_RETRIES, 0);
    // Creating the channel does not connect yet, so a wrong address shows up only in the Hello
    // that follows.
    return grpc::CreateCustomChannel(target.toStdString(), credentials, args);
}

// Works on the candidate, since no stub has been adopted yet. It returns the status instead of
// throwing, so that Open can decide whether to try another port.
grpc::Status RemotingConnection::Hello(const std::shared_ptr<grpc::Channel>& candidate, pb::HelloReply& reply,
                                       KObj::int32 timeoutMs)
{
    pb::HelloRequest request;
    request.set_client_name("ravelin");
    request.set_protocol_version(1);
    grpc::ClientContext context;
    // The deadline is a fixed point in time that also covers setting up the connection, not just
    // the exchange itself.
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::milliseconds(timeoutMs));
    // Counted before the outcome is known, so failed attempts are included.
    ++roundTrips;
    grpc::Status status;
    // Connecting to a host that does not answer takes the whole timeout.
    KObj::RunBlocking([&] {
        // Each role says Hello through its own gRPC service. A peer that does not offer that
        // service answers UNIMPLEMENTED, which the callers report as the wrong kind of service.
        switch (role) {
        case CR_Server:
            status = pb::ProcessingServer::NewStub(candidate)->Hello(&context, request, &reply);
            break;
        case CR_Station:
            status = pb::ProcessingStation::NewStub(candidate)->Hello(&context, request, &reply);
            break;
        default:
            status = pb::BackgroundTasksManager::NewStub(candidate)->Hello(&context, request, &reply);
            break;
        }
    });
    return status;
}

void RemotingConnection::CheckRole(const KObj::CUnicodeString& target, const pb::HelloReply& reply) const
{
    const pb::ServiceRole got = reply.role();
    // Starts as false, so an unspecified or unknown role is refused for every kind of client.
    bool fits = false;
    switch (role) {
    case CR_Server:
        fits = got == pb::SERVICE_ROLE_PROCESSING_SERVER;
        break;
    case CR_Station:
        fits = got == pb::SERVICE_ROLE_PROCESSING_STATION;
        break;
    // A tasks manager may belong to any of the three services, so this client accepts them all.
    case CR_TasksManager:
        fits = got == pb::SERVICE_ROLE_PROCESSING_SERVER || got == pb::SERVICE_ROLE_PROCESSING_STATION ||
               got == pb::SERVICE_ROLE_USER_SERVICE;
        break;
    }
    if (!fits)
        throw KObj::CException(
            QStringLiteral("The service at %1 is %2, not %3").arg(target, RoleText(got), ExpectedText(role)));
}

void RemotingConnection::Adopt(const std::shared_ptr<grpc::Channel>& candidate, const KObj::CUnicodeString& target,
                               KObj::int32 transport, const pb::HelloReply& reply)
{
    address = target;
    transportUsed = transport;
    remoteRole = reply.role();
    health = RemotingHealth::For(target);
    UseChannel(candidate);
    NoteAnswer();
}

void RemotingConnection::UseChannel(const std::shared_ptr<grpc::Channel>& fresh)
{
    std::lock_guard lock(lineMutex);
    if (channel) {
        retired.push_back({channel, serverStub, stationStub, tasksStub});
        // Only a call still running on another thread needs an old line; a
        // few renewals back none does.
        if (retired.size() > 4)
            retired.erase(retired.begin());
    }
    channel = fresh;
    serverStub = pb::ProcessingServer::NewStub(channel);
    stationStub = pb::ProcessingStation::NewStub(channel);
    tasksStub = pb::BackgroundTasksManager::NewStub(channel);
}

bool RemotingConnection::ShouldRenew(const grpc::Status& status) const
{
    if (!answered.load())
        return false;
    const KorvoNet::CKorvoNetException::TCause cause = RemotingError::TransportCause(status);
    return cause == KorvoNet::CKorvoNetException::NC_Refused || cause == KorvoNet::CKorvoNetException::NC_Reset;
}

void RemotingConnection::Renew(KObj::int64 deadlineMs)
{
    std::shared_ptr<grpc::Channel> fresh = CreateChannel(address, transportUsed);
    const KObj::int64 leftMs = std::max<KObj::int64>(0, deadlineMs - KorvoNet::SteadyNowMs());
    // A restarting service is refused for a moment; the fresh channel keeps
    // trying (gRPC's reconnect back-off, at most a second) until it is back.
    fresh->WaitForConnected(std::chrono::system_clock::now() + std::chrono::milliseconds(leftMs));
    UseChannel(fresh);
}

void RemotingConnection::NoteAnswer()
{
    answered = true;
    if (health)
        health->NoteAnswer();
}

bool RemotingConnection::WasSilent(const grpc::Status& status, KObj::int64 deadlineMs) const
{
    const KorvoNet::CKorvoNetException::TCause cause = RemotingError::TransportCause(status);
    if (cause != KorvoNet::CKorvoNetException::NC_Deadline && cause != KorvoNet::CKorvoNetException::NC_Keepalive)
        return false;
    return health && health->SilentBefore(deadlineMs);
}

std::shared_ptr<pb::BackgroundTasksManager::Stub> RemotingConnection::SharedTasksManager() const
{
    std::lock_guard lock(lineMutex);
    return tasksStub;
}

void RemotingConnection::Open(const KObj::CUnicodeString& addressText, KObj::int32 protocol)
{
    Close();
    callTimeoutMs = RemotingConfig::GetCallTimeoutMs();
    const RemotingAddress parsed = RemotingAddress::Parse(addressText);
    if (!parsed.IsValid())
        throw KObj::CException(
            QStringLiteral("\"%1\" is not a valid address: %2").arg(addressText.trimmed(), parsed.GetError()));

    // Without a port, a tasks manager may be a server's or a station's: try
    // the server's port first, then the station's.
    QList<int> ports;
    if (parsed.HasPort())
        ports << parsed.GetPort();
    else if (role == CR_Server)
        ports << RemotingConfig::ServerPort;
    else if (role == CR_Station)
        ports << RemotingConfig::StationPort;
    else
        ports << RemotingConfig::ServerPort << RemotingConfig::StationPort;

    const KObj::int32 transport = parsed.IsSecure() ? RemotingConfig::ProtocolTls : protocol;
    const KObj::int32 connectTimeoutMs = RemotingConfig::GetConnectTimeoutMs();
    grpc::Status firstFailure;
    QString firstTarget;
    for (int port : ports) {
        const QString target = parsed.GetTarget(port);
        std::shared_ptr<grpc::Channel> candidate = CreateChannel(target, transport);
        pb::HelloReply reply;
        const grpc::Status status = Hello(candidate, reply, connectTimeoutMs);
        if (status.ok()) {
            CheckRole(target, reply);
            Adopt(candidate, target, transport, reply);
            return;
        }
        if (firstTarget.isEmpty()) {
            firstFailure = status;
            firstTarget = target;
        }
        if (status.error_code() != grpc::StatusCode::UNAVAILABLE)
            break;
    }
    if (firstFailure.error_code() == grpc::StatusCode::UNIMPLEMENTED)
        throw KObj::CException(QStringLiteral("The service at %1 is not %2").arg(firstTarget, ExpectedText(role)));
    RemotingError::ThrowConnectFailure(firstFailure, GetServiceText(), firstTarget, connectTimeoutMs,
                                       transport == RemotingConfig::ProtocolTls);
}

void RemotingConnection::OpenLocal(const KObj::CUnicodeString& endpoint)
{
    Close();
    callTimeoutMs = RemotingConfig::GetCallTimeoutMs();
    const QString path = endpoint.isEmpty() ? RemotingConfig::GetUserEndpoint() : endpoint;
    const QString target = QStringLiteral("unix:") + path;
    // sockaddr_un holds 108 bytes with the terminating zero; gRPC would only say "unavailable".
    if (path.toLocal8Bit().size() >= 108)
        throw KObj::CException(
            QStringLiteral("Cannot connect to %1: the socket path is longer than 107 bytes").arg(target));
    const KObj::int32 connectTimeoutMs = RemotingConfig::GetConnectTimeoutMs();
    std::shared_ptr<grpc::Channel> candidate = CreateChannel(target, RemotingConfig::ProtocolPlain);
    pb::HelloReply reply;
    const grpc::Status status = Hello(candidate, reply, connectTimeoutMs);
    if (!status.ok()) {
        if (status.error_code() == grpc::StatusCode::UNIMPLEMENTED)
            throw KObj::CException(QStringLiteral("The service at %1 is not %2").arg(target, ExpectedText(role)));
        RemotingError::Throw(status, QStringLiteral("The user's background task service"), target, connectTimeoutMs);
    }
    CheckRole(target, reply);
    Adopt(candidate, target, RemotingConfig::ProtocolPlain, reply);
}

void RemotingConnection::Close()
{
    {
        std::lock_guard lock(lineMutex);
        serverStub.reset();
        stationStub.reset();
        tasksStub.reset();
        channel.reset();
        retired.clear();
    }
    address.clear();
    remoteRole = pb::SERVICE_ROLE_UNSPECIFIED;
    answered = false;
    health.reset();
}

pb::ProcessingServer::Stub& RemotingConnection::Server()
{
    std::lock_guard lock(lineMutex);
    if (!serverStub)
        RemotingError::ThrowNotConnected(GetServiceText());
    return *serverStub;
}

pb::ProcessingStation::Stub& RemotingConnection::Station()
{
    std::lock_guard lock(lineMutex);
    if (!stationStub)
        RemotingError::ThrowNotConnected(GetServiceText());
    return *stationStub;
}

pb::BackgroundTasksManager::Stub& RemotingConnection::TasksManager()
{
    std::lock_guard lock(lineMutex);
    if (!tasksStub)
        RemotingError::ThrowNotConnected(GetServiceText());
    return *tasksStub;
}

} // namespace Remoting
