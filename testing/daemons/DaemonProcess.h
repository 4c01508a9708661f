#pragma once
// A reference daemon (docuvaned from the bin folder) as a child process on a
// free loopback port or on a socket in a temporary folder, for tests and
// benchmarks. Start waits until the daemon answers Hello.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace grpc {
class ChannelCredentials;
}

class DaemonProcess {
public:
    enum TRole { DR_Server, DR_Station, DR_UserService };

    explicit DaemonProcess(TRole role, QStringList extraArgs = {});
    ~DaemonProcess();
    DaemonProcess(const DaemonProcess&) = delete;
    DaemonProcess& operator=(const DaemonProcess&) = delete;

    // Starts the daemon and waits (up to 10 s) until it answers; false with
    // the daemon's output in GetError otherwise.
    bool Start();
    // The user service's socket, instead of one in the daemon's own folder.
    void SetSocketPath(const QString& path) { socketPath = path; }
    // How Start reaches the daemon to see it answer: plain unless set (a TLS
    // daemon); the name its certificate must carry when that is not the address.
    void SetProbeCredentials(std::shared_ptr<grpc::ChannelCredentials> credentials, std::string certificateName = {})
    {
        probeCredentials = std::move(credentials);
        probeCertificateName = std::move(certificateName);
    }
    // SIGKILL, then the daemon again on the same port (as a service manager
    // restarts it); false as Start.
    bool Restart();
    // SIGTERM and wait; SIGTERM only; SIGKILL (kill -9) and wait.
    void Stop();
    void Terminate();
    void Kill();
    // SIGKILL, then the port held by a listener that never answers, until the
    // next Start: a daemon that stays away, whose port no other test's daemon
    // can take in the meantime (a daemon there would answer for it).
    void KillKeepingThePort();
    bool IsRunning() const;
    // The daemon's process id (0 when not running), for signals such as SIGSTOP.
    qint64 GetPid() const { return process ? process->processId() : 0; }

    // "127.0.0.1:<port>" for the TCP roles, the socket path for the user service.
    const QString& GetAddress() const { return address; }
    int GetPort() const { return port; }
    const QString& GetError() const { return error; }
    // A folder of the daemon's own (state, sockets), removed with the object.
    QString GetDataDir() const { return dataDir.path(); }

private:
    bool WaitUntilAnswering(int timeoutMs);
    void ReleasePort();

    TRole role;
    QStringList extraArgs;
    QTemporaryDir dataDir;
    std::unique_ptr<QProcess> process;
    QString socketPath;
    std::shared_ptr<grpc::ChannelCredentials> probeCredentials;
    std::string probeCertificateName;
    QString address;
    int port = 0;
    int portHolder = -1;
    QString error;
};

// Sends SIGSTOP and waits (up to 2 s) until the kernel shows the process
// stopped: the signal takes effect asynchronously, and a daemon busy on
// another core could still answer a call meant to hang.
void StopAndWaitUntilStopped(qint64 pid);
