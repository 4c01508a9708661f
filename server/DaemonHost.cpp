#include "DaemonHost.h"

#include "ConnectionGuard.h"
#include "DaemonLog.h"
#include "DaemonTls.h"
#include "ListenAddress.h"
#include "LocalTasksManager.h"
#include "ProcessingServerService.h"
#include "ProcessingStationService.h"
#include "StationProjects.h"
#include "TasksManagerService.h"
#include "WatchHub.h"

#include <grpcpp/security/server_credentials.h>
#include <grpcpp/server_builder.h>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSysInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Daemon {

namespace {

constexpr int ShutdownWatchWaitMillis = 1000;
// Calls in flight get this long to end; an open connection would otherwise hold
// the shutdown for the whole grace.
constexpr int ShutdownGraceMillis = 300;

QString ErrnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

DaemonHost::DaemonHost(DaemonOptions daemonOptions) : options(std::move(daemonOptions))
{
}

DaemonHost::~DaemonHost()
{
    Stop();
}

int DaemonHost::WatcherCount() const
{
    return watchHub ? watchHub->WatcherCount() : 0;
}

QString DaemonHost::Endpoint() const
{
    if (options.role == DR_UserService)
        return options.socketPath;
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

bool DaemonHost::PrepareSocket(QString& error)
{
    const QString path = options.socketPath;
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.size() >= static_cast<int>(sizeof(sockaddr_un::sun_path))) {
        error = QStringLiteral("The socket path %1 is too long for a local socket").arg(path);
        return false;
    }
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray folderName = QFile::encodeName(folder);
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("Cannot create the folder %1").arg(folder);
        return false;
    }
    // The socket's folder must be ours and closed to others: the socket is the
    // user's own service.
    struct stat info {};
    if (lstat(folderName.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) {
        error = QStringLiteral("The folder %1 is not a folder owned by this user").arg(folder);
        return false;
    }
    if ((info.st_mode & 077) != 0 && chmod(folderName.constData(), 0700) != 0) {
        error = QStringLiteral("Cannot restrict the folder %1: %2").arg(folder, ErrnoText());
        return false;
    }
    // A second service would delete the first one's socket: a lock file guards it.
    const QByteArray lockName = encoded + ".lock";
    lockFd = open(lockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0) {
        error = QStringLiteral("Cannot open the lock file %1: %2").arg(QFile::decodeName(lockName), ErrnoText());
        return false;
    }
    if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        error = QStringLiteral("Another user service runs on %1").arg(path);
        close(lockFd);
        lockFd = -1;
        return false;
    }
    unlink(encoded.constData()); // a socket left by a service that was killed
    return true;
}

bool DaemonHost::WritePortFile(QString& error) const
{
    if (options.portFile.isEmpty())
        return true;
    QSaveFile file(options.portFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(port) + '\n') < 0 || !file.commit()) {
        error = QStringLiteral("Cannot write the port file %1: %2").arg(options.portFile, file.errorString());
        return false;
    }
    return true;
}

bool DaemonHost::Start(QString& error)
{
    if (server) {
        error = QStringLiteral("The daemon runs already");
        return false;
    }
    std::string target;
    if (options.role == DR_UserService) {
        if (!PrepareSocket(error))
            return false;
        target = "unix:" + options.socketPath.toStdString();
    } else {
        ListenAddress address;
        if (!ListenAddress::Parse(options.listen, address, error))
            return false;
        if (!address.IsLoopback() && !options.insecure && !options.tls.Listens()) {
            error = QStringLiteral("Listening on %1 would open the service beyond this computer without TLS; give "
                                   "--tls-cert and --tls-key, or pass --insecure to listen there anyway")
                        .arg(options.listen);
            return false;
        }
        target = address.Target();
    }
    std::shared_ptr<grpc::ServerCredentials> credentials = grpc::InsecureServerCredentials();
    if (options.tls.Listens()) {
        if (options.role == DR_UserService) {
            error = QStringLiteral("The user service listens on a local socket and takes no TLS certificate");
            return false;
        }
        credentials = DaemonTls::ServerCredentials(options.tls, error);
        if (!credentials)
            return false;
    }
    if (options.role == DR_Server && options.tls.ToStations()) {
        options.server.stationCredentials = DaemonTls::StationCredentials(options.tls, error);
        if (!options.server.stationCredentials)
            return false;
    }

    const rlim_t descriptors = ConnectionGuard::Install();
    DaemonLog::Debug(QStringLiteral("Descriptor limit %1; connections beyond %2 descriptors in use are refused")
                         .arg(static_cast<qulonglong>(descriptors))
                         .arg(ConnectionGuard::Ceiling(descriptors)));
    watchHub = std::make_unique<WatchHub>(QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(),
                                          options.maxWatchStreams);
    grpc::ServerBuilder builder;
    switch (options.role) {
    case DR_Server:
        serverCore = std::make_unique<ProcessingServerCore>(options.server, *watchHub);
        serverService = std::make_unique<ProcessingServerService>(*serverCore, *watchHub);
        tasksService = std::make_unique<TasksManagerService>(*serverCore, *watchHub,
                                                             [core = serverCore.get()] { return core->HelloReply(); });
        builder.RegisterService(serverService.get());
        break;
    case DR_Station:
        if (!StationProjects::CheckRecognition(error))
            return false;
        stationService = std::make_unique<ProcessingStationService>(options.name, options.executors, *watchHub);
        tasksService = std::make_unique<TasksManagerService>(
            stationService->Tasks(), *watchHub, [station = stationService.get()] { return station->HelloReply(); });
        builder.RegisterService(stationService.get());
        break;
    default: {
        userTasks = std::make_unique<LocalTasksManager>(QSysInfo::machineHostName(), options.executors);
        const std::string instance = watchHub->GetInstanceId();
        tasksService = std::make_unique<TasksManagerService>(*userTasks, *watchHub, [instance] {
            pb::HelloReply reply;
            reply.set_role(pb::SERVICE_ROLE_USER_SERVICE);
            reply.set_protocol_version(1);
            reply.set_instance_id(instance);
            reply.set_computer_name(QSysInfo::machineHostName().toStdString());
            reply.set_service_name(qEnvironmentVariable("USER").toStdString());
            return reply;
        });
        break;
    }
    }
    builder.RegisterService(tasksService.get());
    builder.AddListeningPort(target, credentials, &port);
    // A second daemon on a used port must fail, not share it.
    builder.AddChannelArgument(GRPC_ARG_ALLOW_REUSEPORT, 0);
    // Clients ping to notice a dead daemon; accept their pings without calls.
    // A station pings its server as often as the server pings it: a task
    // stream whose server hangs or is cut off ends within about three
    // seconds, and its work with it.
    const bool station = options.role == DR_Station;
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIME_MS, station ? 2000 : 10000);
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, station ? 1000 : 3000);
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 1);
    builder.AddChannelArgument(GRPC_ARG_HTTP2_MIN_RECV_PING_INTERVAL_WITHOUT_DATA_MS, 1000);
    builder.AddChannelArgument(GRPC_ARG_HTTP2_MAX_PING_STRIKES, 0);
    builder.AddChannelArgument(GRPC_ARG_HTTP2_MAX_PINGS_WITHOUT_DATA, 0);
    builder.SetMaxSendMessageSize(512 * 1024 * 1024);
    builder.SetMaxReceiveMessageSize(16 * 1024 * 1024);
    server = builder.BuildAndStart();
    if (!server || (options.role != DR_UserService && port == 0)) {
        error = options.role == DR_UserService
                    ? QStringLiteral("Cannot listen on the socket %1").arg(options.socketPath)
                    : QStringLiteral("Cannot listen on %1 (is the port in use?)").arg(options.listen);
        server.reset();
        serverCore.reset();
        return false;
    }
    if (options.role == DR_UserService)
        chmod(QFile::encodeName(options.socketPath).constData(), 0600);
    if (serverCore)
        serverCore->Begin();
    if (!WritePortFile(error)) {
        Stop();
        return false;
    }
    QString listening = options.socketPath;
    if (options.role != DR_UserService) {
        listening = QString::fromStdString(target);
        listening = listening.left(listening.lastIndexOf(QLatin1Char(':')) + 1) + QString::number(port);
    }
    Announce(target, port);
    DaemonLog::Info(QStringLiteral("Listening on %1%2")
                        .arg(listening, options.tls.Listens()
                                            ? options.tls.clientCaFile.isEmpty()
                                                  ? QStringLiteral(" with TLS")
                                                  : QStringLiteral(" with TLS, client certificates required")
                                            : QString()));
    return true;
}

void DaemonHost::Announce(const std::string& target, int port)
{
    if (options.role != DR_Server && options.role != DR_Station)
        return;
    ListenAddress address;
    QString unused;
    const bool beyondLoopback = ListenAddress::Parse(options.listen, address, unused) && !address.IsLoopback();
    if (options.dnsSd == DaemonOptions::DNSSD_Off || (options.dnsSd == DaemonOptions::DNSSD_Auto && !beyondLoopback))
        return;
    Q_UNUSED(target);
    const QString name = options.role == DR_Server ? options.server.name : options.name;
    announcer = std::make_unique<DnsSdAnnouncer>();
    QString error;
    if (!announcer->Start(
            QLatin1String(options.role == DR_Server ? DnsSdAnnouncer::serverType : DnsSdAnnouncer::stationType), name,
            port, options.tls.Listens(), error)) {
        // Announcing is a convenience: the service runs without it.
        DaemonLog::Info(QStringLiteral("DNS-SD: not announced (%1)").arg(error));
        announcer.reset();
    }
}

void DaemonHost::Stop()
{
    if (!server)
        return;
    announcer.reset();
    DaemonLog::Info(QStringLiteral("Shutting down"));
    // Watchers learn first, so that clients see SHUTDOWN rather than a broken stream.
    watchHub->Shutdown(ShutdownWatchWaitMillis);
    if (stationService)
        stationService->Shutdown();
    if (serverCore)
        serverCore->Shutdown();
    if (userTasks)
        userTasks->Shutdown();
    DaemonLog::Debug(QStringLiteral("Services stopped; closing connections"));
    server->Shutdown(std::chrono::system_clock::now() + std::chrono::milliseconds(ShutdownGraceMillis));
    server->Wait();
    server.reset();
    tasksService.reset();
    serverService.reset();
    serverCore.reset();
    userTasks.reset();
    if (options.role == DR_UserService) {
        unlink(QFile::encodeName(options.socketPath).constData());
        if (lockFd >= 0) {
            close(lockFd);
            lockFd = -1;
        }
    }
    stationService.reset();
}

} // namespace Daemon
