/*
 * Runs the docuvaned daemon as a child process in one of three roles and ends it again. Start
 * builds the command line for the role, launches the binary and returns true only after a Hello
 * call has been answered, so a test may connect straight away; on failure the reason is left in
 * the error text. Stop asks the process to end and Kill forces it; both wait for the process, and
 * both do nothing when none is running. The destructor kills, so no daemon outlives its object.
 */
#include "DaemonProcess.h"

#include "docuvane_remoting_v1.grpc.pb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QThread>

#include <grpcpp/create_channel.h>

#include <csignal>

namespace pb = docuvane::remoting::v1;

namespace {

int FreeLoopbackPort()
{
    // Listening on port 0 makes the system choose a free port; the probe closes again so that the
    // daemon can bind that number.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int found = probe.serverPort();
    probe.close();
    return found;
}

QString DaemonPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/docuvaned");
}

} // namespace

DaemonProcess::DaemonProcess(TRole daemonRole, QStringList args) : role(daemonRole), extraArgs(std::move(args)) {}

DaemonProcess::~DaemonProcess()
{
    Kill();
}

bool DaemonProcess::Start()
{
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
    if (role == DR_UserService) {
        address = dataDir.path() + QStringLiteral("/user.sock");
        args << QStringLiteral("--socket") << address;
    } else {
        port = FreeLoopbackPort();
        address = QStringLiteral("127.0.0.1:%1").arg(port);
        args << QStringLiteral("--listen") << address;
    }
    args << QStringLiteral("--data") << dataDir.path() << extraArgs;
    process = std::make_unique<QProcess>();
    // Standard error joins standard output here, so the readAll below puts both into the failure
    // text.
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(DaemonPath(), args);
    if (!process->waitForStarted(5000)) {
        error = QStringLiteral("%1 did not start: %2").arg(DaemonPath(), process->errorString());
        return false;
    }
    if (!WaitUntilAnswering(10000)) {
        // The process is ended before its output is read, so the error text also holds what it
        // wrote last.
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
    // gRPC takes a Unix socket as "unix:" plus the path, and a loopback address as it stands.
    const std::string target =
        role == DR_UserService ? "unix:" + address.toStdString() : address.toStdString();
    auto channel = grpc::CreateChannel(target, grpc::InsecureChannelCredentials());
    auto stub = pb::BackgroundTasksManager::NewStub(channel);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (process->state() != QProcess::Running)
            return false;
        // A client context serves a single call, so each try makes a new one with its own 500 ms
        // deadline. The last try may start just before timeoutMs runs out and end after it.
        grpc::ClientContext context;
        context.set_deadline(std::chrono::system_clock::now() + std::chrono::milliseconds(500));
        pb::HelloRequest request;
        pb::HelloReply reply;
        if (stub->Hello(&context, request, &reply).ok())
            return true;
        QThread::msleep(50);
    }
    return false;
}

void DaemonProcess::Stop()
{
    if (!IsRunning())
        return;
    ::kill(static_cast<pid_t>(process->processId()), SIGTERM);
    // A daemon that has not ended ten seconds after SIGTERM is killed, so a hanging shutdown
    // cannot block the test run.
    if (!process->waitForFinished(10000)) {
        process->kill();
        process->waitForFinished(2000);
    }
}

void DaemonProcess::Kill()
{
    if (!IsRunning())
        return;
    ::kill(static_cast<pid_t>(process->processId()), SIGKILL);
    process->waitForFinished(5000);
}

bool DaemonProcess::IsRunning() const
{
    return process && process->state() == QProcess::Running;
}
