/*
 * Runs the daemon as a child process and decides when it can be used. Start builds the command
 * line from the role, learns the port, then polls Hello until a call succeeds. The port and
 * address survive a kill, so a later Start comes up at the same place. In between, a bare listener
 * can hold the port, and Start closes it before launching the daemon.
 */
#include "DaemonProcess.h"

#include "docuvane_remoting_v1.grpc.pb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <grpcpp/create_channel.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pb = docuvane::remoting::v1;

namespace {

QString DaemonPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/docuvaned");
}

} // namespace

DaemonProcess::DaemonProcess(TRole daemonRole, QStringList args) : role(daemonRole), extraArgs(std::move(args))
{
}

// The body runs before the members are destroyed, so the daemon is killed before its temporary
// folder is removed.
DaemonProcess::~DaemonProcess()
{
    Kill();
    ReleasePort();
}

bool DaemonProcess::Start()
{
    ReleasePort();
    QStringList args;
    switch (role) {
    case DR_Server:
        args << QStringLiteral("server");
        break;
    case DR_Station:
        args << QStringLiteral("station");
        break;
    case DR_UserService:
        args << QStringLiteral("user-service");
        break;
    }
    const QString portFile = dataDir.path() + QStringLiteral("/port");
    if (role == DR_UserService) {
        address = socketPath.isEmpty() ? dataDir.path() + QStringLiteral("/user.sock") : socketPath;
        args << QStringLiteral("--socket") << address;
    } else if (port != 0) {
        // Started again: where it listened before.
        args << QStringLiteral("--listen") << QStringLiteral("127.0.0.1:%1").arg(port);
    } else {
        // The daemon picks a free port and writes it down: no race for the port.
        QFile::remove(portFile);
        args << QStringLiteral("--listen") << QStringLiteral("127.0.0.1:0") << QStringLiteral("--port-file")
             << portFile;
    }
    args << QStringLiteral("--log-level") << QStringLiteral("warning") << extraArgs;
    process = std::make_unique<QProcess>();
    // Merged, so that the output read for the error text below includes what the daemon wrote to
    // stderr.
    process->setProcessChannelMode(QProcess::MergedChannels);
    // A crashing test must not leave its daemons running.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process->start(DaemonPath(), args);
    if (!process->waitForStarted(5000)) {
        error = QStringLiteral("%1 did not start: %2").arg(DaemonPath(), process->errorString());
        return false;
    }
    if (role != DR_UserService) {
        QElapsedTimer timer;
        timer.start();
        // Until the file holds a number, toInt gives 0 and the loop tries again after 20 ms, for
        // up to 10 s. On a later Start the port is already known and the loop is skipped.
        while (port == 0 && timer.elapsed() < 10000 && process->state() == QProcess::Running) {
            QFile file(portFile);
            if (file.open(QIODevice::ReadOnly))
                port = QString::fromLatin1(file.readAll()).trimmed().toInt();
            if (port == 0)
                QThread::msleep(20);
        }
        address = QStringLiteral("127.0.0.1:%1").arg(port);
    }
    if (!WaitUntilAnswering(10000)) {
        process->kill();
        process->waitForFinished(2000);
        error = QStringLiteral("%1 %2 did not answer: %3")
                    .arg(DaemonPath(), args.join(u' '), QString::fromLocal8Bit(process->readAll()));
        return false;
    }
    return true;
}

bool DaemonProcess::WaitUntilAnswering(int timeoutMs)
{
    const std::string target = role == DR_UserService ? "unix:" + address.toStdString() : address.toStdString();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (process->state() != QProcess::Running)
            return false;
        // A fresh channel each time: a failed one waits out gRPC's reconnect backoff.
        grpc::ChannelArguments args;
        // Without a pool of its own, a new channel to the same target could share the failed
        // connection, and its backoff, with the one before.
        args.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
        if (!probeCertificateName.empty())
            args.SetSslTargetNameOverride(probeCertificateName);
        auto stub = pb::BackgroundTasksManager::NewStub(grpc::CreateCustomChannel(
            target, probeCredentials ? probeCredentials : grpc::InsecureChannelCredentials(), args));
        grpc::ClientContext context;
        // Bounds one attempt, so a daemon that accepts but does not reply costs 500 ms and not the
        // whole timeout.
        context.set_deadline(std::chrono::system_clock::now() + std::chrono::milliseconds(500));
        pb::HelloRequest request;
        pb::HelloReply reply;
        if (stub->Hello(&context, request, &reply).ok())
            return true;
        QThread::msleep(50);
    }
    return false;
}

bool DaemonProcess::Restart()
{
    Kill();
    return Start();
}

void DaemonProcess::Stop()
{
    if (!IsRunning())
        return;
    ::kill(static_cast<pid_t>(process->processId()), SIGTERM);
    // A daemon that has not ended 10 s after SIGTERM is killed, so Stop does not wait on it
    // forever.
    if (!process->waitForFinished(10000)) {
        process->kill();
        process->waitForFinished(2000);
    }
}

void DaemonProcess::Terminate()
{
    if (IsRunning())
        ::kill(static_cast<pid_t>(process->processId()), SIGTERM);
}

void DaemonProcess::Kill()
{
    if (!IsRunning())
        return;
    ::kill(static_cast<pid_t>(process->processId()), SIGKILL);
    process->waitForFinished(5000);
}

// Where the listener cannot be set up, the method returns quietly with the daemon killed and the
// port not held. The user service has no port to hold.
void DaemonProcess::KillKeepingThePort()
{
    Kill();
    if (role == DR_UserService || port == 0)
        return;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    // Reuse, as the daemon's own listener does: its accepted connections may
    // still be in TIME_WAIT on the port.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(static_cast<uint16_t>(port));
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Nothing accepts on this socket: the kernel completes connections into the backlog, and
    // callers get no reply.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return;
    }
    portHolder = fd;
}

void DaemonProcess::ReleasePort()
{
    if (portHolder >= 0)
        ::close(portHolder);
    // -1 marks that no port is held, so a second call does not close a descriptor number that may
    // since belong to something else.
    portHolder = -1;
}

bool DaemonProcess::IsRunning() const
{
    return process && process->state() == QProcess::Running;
}

void StopAndWaitUntilStopped(qint64 pid)
{
    ::kill(static_cast<pid_t>(pid), SIGSTOP);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 2000) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray text = stat.readAll();
            // The process name stands in brackets and may itself contain one, so the search is for
            // the last. In "42 (docuvaned) T 1" it is at index 13 and the state at 15; T means
            // stopped, t stopped by a tracer.
            const qsizetype close = text.lastIndexOf(')');
            if (close >= 0 && close + 2 < text.size() && (text[close + 2] == 'T' || text[close + 2] == 't'))
                return;
        }
        QThread::msleep(1);
    }
}
