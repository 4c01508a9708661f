/*
 * Runs one gRPC daemon in one of three roles: server, station or user service. Start checks the
 * options, settles where to listen, builds the role's services around one shared WatchHub, and
 * only then lets gRPC listen; the port file and the network announcement come last because they
 * need the bound port. The user service may instead get its socket from systemd, in which case a
 * thread accepts connections and hands them to gRPC. Stop undoes this in an order set by who
 * points at whom, and does anything only while `server` is set. Descriptor members hold -1 when
 * there is nothing to close.
 */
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
#include <grpcpp/server_posix.h>

#include <systemd/sd-daemon.h>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSysInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Daemon {

namespace {

// Spent before the gRPC grace below begins: Stop computes that deadline only after the hub and the
// services have shut down.
constexpr int ShutdownWatchWaitMillis = 1000;
// Calls in flight get this long to end; an open connection would otherwise hold
// the shutdown for the whole grace.
constexpr int ShutdownGraceMillis = 300;

// Reads errno when called, so call it right after the failing function, before a close() or
// another call can overwrite the value.
QString ErrnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Why gRPC could not listen: bind the address once more and ask the system.
QString BindProblem(const QString& listen)
{
    // An empty result means that no reason was found: the text does not parse, or no address tried
    // here refused the bind. Start then names the address alone.
    ListenAddress address;
    QString unused;
    if (!ListenAddress::Parse(listen, address, unused))
        return QString();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Together with the null host passed for an empty name, this resolves to the wildcard address,
    // so "all interfaces" is tested as such.
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const QByteArray host = address.Host().toUtf8();
    const QByteArray service = QByteArray::number(address.Port());
    if (getaddrinfo(host.isEmpty() ? nullptr : host.constData(), service.constData(), &hints, &found) != 0)
        return QStringLiteral("the name does not resolve");
    QString problem;
    for (addrinfo* at = found; at && problem.isEmpty(); at = at->ai_next) {
        const int fd = socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
        // An address family this machine does not support says nothing about the port; try the
        // next address.
        if (fd < 0)
            continue;
        // Without this, old connections in TIME_WAIT would be reported as a used address. A socket
        // that still listens there makes bind fail all the same.
        const int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // The text is taken before close(), which may change errno.
        if (bind(fd, at->ai_addr, at->ai_addrlen) != 0)
            problem = errno == EADDRINUSE ? QStringLiteral("address already in use") : ErrnoText();
        close(fd);
    }
    freeaddrinfo(found);
    return problem;
}

// The target and credentials a listening role's options give; false with an
// error when they are unfit.
bool ListeningSetup(const DaemonOptions& options, std::string& target,
                    std::shared_ptr<grpc::ServerCredentials>& credentials,
                    std::shared_ptr<grpc::ChannelCredentials>& stationCredentials, QString& error)
{
    // Start and CheckConfiguration both come through here, so a configuration check applies the
    // same rules as a real start. Nothing is bound yet.
    ListenAddress address;
    if (!ListenAddress::Parse(options.listen, address, error))
        return false;
    // Plain text is accepted in two cases only: a loopback address, or an explicit --insecure.
    if (!address.IsLoopback() && !options.insecure && !options.tls.Listens()) {
        error = QStringLiteral("Listening on %1 would open the service beyond this computer without TLS; give "
                               "--tls-cert and --tls-key, or pass --insecure to listen there anyway")
                    .arg(options.listen);
        return false;
    }
    target = address.Target();
    // The default for the two plain-text cases let through above; a configured certificate
    // replaces it.
    credentials = grpc::InsecureServerCredentials();
    if (options.tls.Listens()) {
        credentials = DaemonTls::ServerCredentials(options.tls, error);
        if (!credentials)
            return false;
    }
    // Left untouched for a station and for a server without TLS towards its stations, so the
    // caller's value stands.
    if (options.role == DR_Server && options.tls.ToStations()) {
        stationCredentials = DaemonTls::StationCredentials(options.tls, error);
        if (!stationCredentials)
            return false;
    }
    return true;
}

} // namespace

DaemonHost::DaemonHost(DaemonOptions daemonOptions) : options(std::move(daemonOptions))
{
}

// Stop returns at once without a server, so destroying a host that was stopped before tears
// nothing down twice.
DaemonHost::~DaemonHost()
{
    Stop();
}

int DaemonHost::WatcherCount() const
{
    // The hub exists from the first Start on and outlives Stop, hence the test for null only
    // covers a host not started yet.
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
    // sun_path must also hold the terminating zero: with the 108 bytes of Linux, 107 is the
    // longest path. The encoded bytes are counted, as one character may take several.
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
    // lstat does not follow a symbolic link, so a link in place of the folder fails the S_ISDIR
    // test even when it leads to a folder of this user.
    if (lstat(folderName.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) {
        error = QStringLiteral("The folder %1 is not a folder owned by this user").arg(folder);
        return false;
    }
    // Tests the group and other bits: 0755 & 077 is 055, so the folder is changed to 0700; a
    // folder with 0700 gives 0 and is left alone.
    if ((info.st_mode & 077) != 0 && chmod(folderName.constData(), 0700) != 0) {
        error = QStringLiteral("Cannot restrict the folder %1: %2").arg(folder, ErrnoText());
        return false;
    }
    // The lock must come before the unlink below. Only its holder may take the socket for a
    // leftover; otherwise a running service would lose its socket.
    if (!TakeLock(error))
        return false;
    unlink(encoded.constData()); // a socket left by a service that was killed
    return true;
}

bool DaemonHost::TakeLock(QString& error)
{
    // A second service would delete the first one's socket: a lock file guards it.
    const QByteArray lockName = QFile::encodeName(options.socketPath) + ".lock";
    // O_CLOEXEC matters for the lock too: a program started by the daemon would share the open
    // file and keep the lock after the daemon has ended.
    lockFd = open(lockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0) {
        error = QStringLiteral("Cannot open the lock file %1: %2").arg(QFile::decodeName(lockName), ErrnoText());
        return false;
    }
    // Fails at once instead of waiting for the other service. The kernel drops the lock when its
    // holder dies, so a lock file left on disk blocks nobody.
    if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        error = QStringLiteral("Another user service runs on %1").arg(options.socketPath);
        close(lockFd);
        // Back to -1, so that Stop does not close a descriptor number that may belong to something
        // else by then.
        lockFd = -1;
        return false;
    }
    return true;
}

bool DaemonHost::TakeInheritedSocket(QString& error)
{
    // Removes LISTEN_FDS from the environment: the tasks' programs get no socket.
    const int count = sd_listen_fds(1);
    // True with listenFd still -1 means that systemd passed nothing; Start then makes its own
    // socket through PrepareSocket. An error from sd_listen_fds, a negative count, is treated the
    // same way.
    if (count <= 0)
        return true;
    // The 1 asks for a socket that already listens; an answer of 0 (another kind) and a negative
    // one (an error) are both refused.
    if (count != 1 || sd_is_socket_unix(SD_LISTEN_FDS_START, SOCK_STREAM, 1, nullptr, 0) <= 0) {
        error =
            QStringLiteral("systemd passed %1 sockets; the user service takes one listening local socket").arg(count);
        return false;
    }
    listenFd = SD_LISTEN_FDS_START;
    fcntl(listenFd, F_SETFD, FD_CLOEXEC);
    sockaddr_un address{};
    socklen_t length = sizeof address;
    // The path systemd bound replaces the configured one, so the lock, the log and Endpoint name
    // the real socket. A first byte of zero means an unnamed or abstract address, which has no
    // path; the configured one then stays.
    if (getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &length) == 0 && address.sun_path[0])
        options.socketPath = QFile::decodeName(address.sun_path);
    // PrepareSocket is skipped for an inherited socket, so the lock is taken here.
    return TakeLock(error);
}

// gRPC 1.51 cannot adopt a listening socket, only connections: this loop
// accepts them on the socket systemd keeps, which therefore stays bound for the
// service's next activation.
void DaemonHost::AcceptLoop()
{
    for (;;) {
        // Waits without a time limit on the socket and on the read end of the wake pipe. Runs on
        // the acceptor thread, which Stop ends by writing a byte to that pipe.
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeFds[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            DaemonLog::Error(
                QStringLiteral("The socket %1 cannot be watched: %2").arg(options.socketPath, ErrnoText()));
            return;
        }
        // Looked at before the socket, so a connection that arrives together with the wake-up is
        // not accepted any more.
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        // gRPC drives the descriptor from its own event loop and needs it non-blocking.
        const int connection = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection >= 0) {
            grpc::AddInsecureChannelFromFd(server.get(), connection);
        } else if (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED) {
            // Out of descriptors, say: wait instead of spinning.
            DaemonLog::Warning(
                QStringLiteral("Cannot accept a connection on %1: %2").arg(options.socketPath, ErrnoText()));
            // A poll without descriptors is a plain sleep of 200 ms. The waiting connection keeps
            // the socket readable, so the loop would otherwise come straight back here. A wake-up
            // from Stop can wait that long too.
            poll(nullptr, 0, 200);
        }
    }
}

bool DaemonHost::WritePortFile(QString& error) const
{
    if (options.portFile.isEmpty())
        return true;
    // QSaveFile writes to a temporary file and renames it in commit(), so a reader polling for the
    // file finds a whole number, such as "43125" and a newline, or no new file.
    QSaveFile file(options.portFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(port) + '\n') < 0 || !file.commit()) {
        error = QStringLiteral("Cannot write the port file %1: %2").arg(options.portFile, file.errorString());
        return false;
    }
    return true;
}

bool DaemonHost::Start(QString& error)
{
    // A null `server` is the one sign of a stopped daemon; Stop and the failure path below both
    // restore it.
    if (server) {
        error = QStringLiteral("The daemon runs already");
        return false;
    }
    // Set again only for unfit listen options. A used port or a failed pipe leaves it false, since
    // trying again later may help there.
    configFault = false;
    std::string target;
    std::shared_ptr<grpc::ServerCredentials> credentials = grpc::InsecureServerCredentials();
    if (options.role == DR_UserService) {
        if (options.tls.Listens()) {
            error = QStringLiteral("The user service listens on a local socket and takes no TLS certificate");
            configFault = true;
            return false;
        }
        // An inherited socket wins; PrepareSocket runs only when there is none, and so never
        // unlinks the socket that systemd holds.
        if (!TakeInheritedSocket(error) || (listenFd < 0 && !PrepareSocket(error)))
            return false;
        target = "unix:" + options.socketPath.toStdString();
    } else if (!ListeningSetup(options, target, credentials, options.server.stationCredentials, error)) {
        configFault = true;
        return false;
    }

    const rlim_t descriptors = ConnectionGuard::Install();
    DaemonLog::Debug(QStringLiteral("Descriptor limit %1; connections beyond %2 descriptors in use are refused")
                         .arg(static_cast<qulonglong>(descriptors))
                         .arg(ConnectionGuard::Ceiling(descriptors)));
    // A new id for each Start, so a client that compares instance ids can tell a restarted daemon
    // from the one it knew.
    watchHub = std::make_unique<WatchHub>(QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(),
                                          options.maxWatchStreams);
    grpc::ServerBuilder builder;
    switch (options.role) {
    case DR_Server:
        // Built from the inside out: the services refer to the core and the hub, and the callback
        // keeps a plain pointer to the core. Stop must therefore drop tasksService and
        // serverService before the core.
        serverCore = std::make_unique<ProcessingServerCore>(options.server, *watchHub);
        serverService = std::make_unique<ProcessingServerService>(*serverCore, *watchHub);
        tasksService = std::make_unique<TasksManagerService>(*serverCore, *watchHub,
                                                             [core = serverCore.get()] { return core->HelloReply(); });
        builder.RegisterService(serverService.get());
        break;
    case DR_Station:
        if (!StationProjects::CheckRecognition(error))
            return false;
        // The task service works on the tasks inside stationService and calls back into it, so
        // stationService has to outlive tasksService.
        stationService = std::make_unique<ProcessingStationService>(options.name, options.executors, *watchHub);
        tasksService = std::make_unique<TasksManagerService>(
            stationService->Tasks(), *watchHub, [station = stationService.get()] { return station->HelloReply(); });
        builder.RegisterService(stationService.get());
        break;
    default: {
        userTasks = std::make_unique<LocalTasksManager>(QSysInfo::machineHostName(), options.executors);
        // Copied into the callback by value, so the reply needs nothing from the hub later.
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
    // With an inherited socket the server gets no port at all and lives on the connections
    // AcceptLoop adds. Otherwise `port` is filled in by BuildAndStart, not here; for a requested
    // port 0 it receives the one the system chose.
    if (listenFd < 0)
        builder.AddListeningPort(target, credentials, &port);
    // A second daemon on a used port must fail, not share it.
    builder.AddChannelArgument(GRPC_ARG_ALLOW_REUSEPORT, 0);
    // Clients ping to notice a dead daemon; accept their pings without calls.
    // A station pings its server as often as the server pings it: a task
    // stream whose server hangs or is cut off ends within about three
    // seconds, and its work with it.
    const bool station = options.role == DR_Station;
    // An idle connection is pinged after this time and dropped when no answer comes within the
    // next value: 2000 + 1000 ms for a station, 10000 + 3000 ms for the other roles.
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIME_MS, station ? 2000 : 10000);
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, station ? 1000 : 3000);
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 1);
    // The next three loosen gRPC's ping limits. Pings a second apart are accepted on an idle
    // connection, 0 strikes means that a client is never cut off for pinging too often, and 0
    // pings without data lifts the limit on our own.
    builder.AddChannelArgument(GRPC_ARG_HTTP2_MIN_RECV_PING_INTERVAL_WITHOUT_DATA_MS, 1000);
    builder.AddChannelArgument(GRPC_ARG_HTTP2_MAX_PING_STRIKES, 0);
    builder.AddChannelArgument(GRPC_ARG_HTTP2_MAX_PINGS_WITHOUT_DATA, 0);
    // Limits in bytes for a single message, 512 MiB out and 16 MiB in. A larger message fails its
    // call.
    builder.SetMaxSendMessageSize(512 * 1024 * 1024);
    builder.SetMaxReceiveMessageSize(16 * 1024 * 1024);
    DaemonLog::SetGrpcErrorsReported(true);
    server = builder.BuildAndStart();
    DaemonLog::SetGrpcErrorsReported(false);
    // For TCP, a port still 0 means that the bind failed. The user service is left out of this
    // test, because with an inherited socket no port is ever filled in.
    if (!server || (options.role != DR_UserService && port == 0)) {
        const QString why = options.role == DR_UserService ? QString() : BindProblem(options.listen);
        error = options.role == DR_UserService
                    ? QStringLiteral("Cannot listen on the socket %1").arg(options.socketPath)
                : why.isEmpty() ? QStringLiteral("Cannot listen on %1").arg(options.listen)
                                : QStringLiteral("Cannot listen on %1: %2").arg(options.listen, why);
        // A null server again, so that IsRunning is false and Start can be called once more.
        server.reset();
        serverCore.reset();
        return false;
    }
    if (listenFd >= 0) {
        // The pipe has to exist before the thread, which reads wakeFds from its first round on.
        // The server is set by now, so Stop can undo everything after a failure.
        if (pipe2(wakeFds, O_CLOEXEC) != 0) {
            error = QStringLiteral("Cannot make a pipe: %1").arg(ErrnoText());
            Stop();
            return false;
        }
        acceptor = std::thread([this] { AcceptLoop(); });
    } else if (options.role == DR_UserService) {
        // gRPC creates the socket with the mode the umask gives. Until this line narrows it, the
        // 0700 folder from PrepareSocket keeps other users out. The mode of a socket from systemd
        // is left to its unit.
        chmod(QFile::encodeName(options.socketPath).constData(), 0600);
    }
    // The core starts its work only once listening has succeeded, so a second daemon on a used
    // port never gets this far.
    if (serverCore)
        serverCore->Begin();
    // Written after the bind, so whoever reads the number can connect. A failure here takes the
    // whole start back.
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
    DaemonLog::Info(QStringLiteral("Listening on %1%2%3")
                        .arg(listening, listenFd >= 0 ? QStringLiteral(" (from systemd)") : QString(),
                             options.tls.Listens() ? options.tls.clientCaFile.isEmpty()
                                                         ? QStringLiteral(" with TLS")
                                                         : QStringLiteral(" with TLS, client certificates required")
                                                   : QString()));
    return true;
}

bool DaemonHost::CheckConfiguration(const DaemonOptions& options, QString& error)
{
    // The user service has no network address or station credentials to judge, so it passes here
    // without a look at its options.
    if (options.role != DR_Server && options.role != DR_Station)
        return true;
    // The results are thrown away; that they can be made is the test.
    std::string target;
    std::shared_ptr<grpc::ServerCredentials> credentials;
    std::shared_ptr<grpc::ChannelCredentials> stationCredentials;
    return ListeningSetup(options, target, credentials, stationCredentials, error);
}

void DaemonHost::Reload(const DaemonOptions& fresh)
{
    DaemonLog::SetLevel(fresh.logLevel);
    options.logLevel = fresh.logLevel;
    const TlsOptions& a = options.tls;
    const TlsOptions& b = fresh.tls;
    const ServerConfig& was = options.server;
    const ServerConfig& now = fresh.server;
    // Compares the running options with the fresh ones. The differences found here are not stored,
    // so each later reload warns of them again until the daemon restarts.
    const std::pair<bool, const char*> fixed[] = {
        {options.listen != fresh.listen, "listen"},
        {options.name != fresh.name, "name"},
        {options.portFile != fresh.portFile, "port_file"},
        {options.insecure != fresh.insecure, "insecure"},
        {options.dnsSd != fresh.dnsSd, "dns_sd"},
        {a.certFile != b.certFile || a.keyFile != b.keyFile || a.clientCaFile != b.clientCaFile, "tls_*"},
        {a.stationCaFile != b.stationCaFile || a.stationCertFile != b.stationCertFile ||
             a.stationKeyFile != b.stationKeyFile,
         "station_*"},
        {options.maxWatchStreams != fresh.maxWatchStreams, "max_watch_streams"},
        {options.executors != fresh.executors, "executors"},
        {was.dataFolder != now.dataFolder, "data_folder"},
        {was.description != now.description || was.appServer != now.appServer, "description, app_server"},
        {was.scanIntervalMillis != now.scanIntervalMillis || was.settleMillis != now.settleMillis,
         "scan_interval_millis, settle_millis"},
        {was.startStopped != now.startStopped, "stopped"},
        {was.lostTaskTimeoutSeconds != now.lostTaskTimeoutSeconds, "lost_task_timeout"},
    };
    for (const auto& [changed, what] : fixed) {
        if (changed)
            DaemonLog::Warning(
                QStringLiteral("The configuration changes %1: that takes a restart").arg(QLatin1String(what)));
    }
    if (serverCore)
        serverCore->ApplyConfiguration(now);
    if (options.role == DR_Station)
        StationProjects::Set(now.projects);
    // Only the parts that took effect are copied back, so `options` goes on describing the running
    // daemon. `was` refers into `options`, so the comparisons above must be finished before these
    // lines.
    options.server.projects = now.projects;
    options.server.hotFolders = now.hotFolders;
    options.server.stations = now.stations;
    DaemonLog::Info(QStringLiteral("Configuration read again: %1 projects, %2 stations, log level %3")
                        .arg(now.projects.size())
                        .arg(options.role == DR_Server ? now.stations.size() : 0)
                        .arg(DaemonLog::LevelName(fresh.logLevel)));
}

void DaemonHost::Announce(const std::string& target, int port)
{
    if (options.role != DR_Server && options.role != DR_Station)
        return;
    ListenAddress address;
    QString unused;
    // An address that does not parse counts as loopback here, so the automatic setting stays
    // silent for it. DNSSD_Off never announces, and any setting but these two announces even on
    // loopback.
    const bool beyondLoopback = ListenAddress::Parse(options.listen, address, unused) && !address.IsLoopback();
    if (options.dnsSd == DaemonOptions::DNSSD_Off || (options.dnsSd == DaemonOptions::DNSSD_Auto && !beyondLoopback))
        return;
    Q_UNUSED(target);
    // The two roles keep their names in different places of the options.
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
    // Makes a repeated call do nothing, and the failure paths of Start rely on `server` being set
    // when they call this.
    if (!server)
        return;
    // The announcement goes first, so the network is not pointed at a daemon that is about to
    // close.
    announcer.reset();
    DaemonLog::Info(QStringLiteral("Shutting down"));
    // Watchers learn first, so that clients see SHUTDOWN rather than a broken stream.
    watchHub->Shutdown(ShutdownWatchWaitMillis);
    // Just the objects of the current role exist; the others are null.
    if (stationService)
        stationService->Shutdown();
    if (serverCore)
        serverCore->Shutdown();
    if (userTasks)
        userTasks->Shutdown();
    if (acceptor.joinable()) {
        // No connection may come to a server that shuts down.
        const char wake = 1;
        if (write(wakeFds[1], &wake, 1) != 1)
            DaemonLog::Warning(QStringLiteral("Cannot wake the accepting thread: %1").arg(ErrnoText()));
        // The join has to come before the server is reset and the pipe closed, because the loop
        // uses both.
        acceptor.join();
    }
    DaemonLog::Debug(QStringLiteral("Services stopped; closing connections"));
    // When the 300 ms are over, gRPC cancels the calls still open. It then still waits for their
    // handlers to return, so a handler that ignores the cancellation delays the stop beyond the
    // grace.
    server->Shutdown(std::chrono::system_clock::now() + std::chrono::milliseconds(ShutdownGraceMillis));
    server->Wait();
    // The server holds plain pointers to the registered services and goes first. tasksService
    // follows, ahead of the core, the user tasks or the station it works on.
    server.reset();
    tasksService.reset();
    serverService.reset();
    serverCore.reset();
    userTasks.reset();
    for (int& fd : wakeFds) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    if (options.role == DR_UserService) {
        // systemd's socket stays for the next activation.
        if (listenFd < 0)
            unlink(QFile::encodeName(options.socketPath).constData());
        if (lockFd >= 0) {
            close(lockFd);
            lockFd = -1;
        }
    }
    stationService.reset();
}

} // namespace Daemon
