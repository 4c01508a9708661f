#pragma once
// Daemons for the tests: in this process through the library, or docuvaned as
// a child process; a client with every stub and a deadline on every call.

#include "DaemonHost.h"
#include "TestWait.h"

#include "docuvane_remoting_v1.grpc.pb.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pb = docuvane::remoting::v1;

Daemon::DaemonOptions ServerOptions(Daemon::ServerConfig config = {});
Daemon::DaemonOptions StationOptions(const QString& name, int executors);

// A daemon of any listening role in this process on 127.0.0.1:0.
class InProcessDaemon {
public:
    explicit InProcessDaemon(Daemon::DaemonOptions options);
    bool Start();
    void Stop() { host.Stop(); }
    std::string Target() const;
    QString Location() const { return QString::fromStdString(Target()); }
    const QString& Error() const { return error; }
    Daemon::DaemonHost& Host() { return host; }

private:
    Daemon::DaemonHost host;
    QString error;
};

// docuvaned as a child process on a free port (or the user socket).
class ChildDaemon {
public:
    ChildDaemon(const QString& subcommand, QStringList arguments);
    // docuvaned started by another program (systemd-socket-activate, say):
    // wrapper wrapperArguments docuvaned subcommand arguments.
    ChildDaemon(const QString& wrapper, QStringList wrapperArguments, const QString& subcommand, QStringList arguments);
    ~ChildDaemon();
    // The descriptor limit (soft and hard) the daemon starts with.
    void SetDescriptorLimit(int limit);
    bool Start();
    void Terminate(); // SIGTERM, then wait
    void KillHard();  // SIGKILL
    void SendTerm();  // SIGTERM without waiting
    void Hangup();    // SIGHUP: read the configuration again
    void Pause();     // SIGSTOP: the daemon hangs
    void Resume();    // SIGCONT
    bool WaitForExit(int timeoutMs = 10000);
    int ExitCode() const { return process.exitCode(); }
    bool Exited() const { return process.state() == QProcess::NotRunning; }
    int Port() const { return port; }
    std::string Target() const { return "127.0.0.1:" + std::to_string(port); }
    QString Output();
    QString DataDir() const { return dataDir.path(); }
    qint64 ProcessId() const { return process.processId(); }
    static QString Program();

private:
    QString program;
    QStringList wrapperArguments;
    QString subcommand;
    QStringList arguments;
    QTemporaryDir dataDir;
    QProcess process;
    int port = 0;
};

class Client {
public:
    explicit Client(const std::string& target);

    static std::unique_ptr<grpc::ClientContext> Context(int timeoutMs = 5000);

    pb::ServerState State();
    pb::ServerSettings Settings();
    std::string AddStation(const QString& location);
    pb::StationInfo Station(const std::string& id);
    grpc::Status StartStation(const std::string& id);
    grpc::Status StopStation(const std::string& id, int timeout);
    grpc::Status SetStationSettings(const std::string& id, const pb::StationSettings& settings);
    grpc::Status StartServer();
    grpc::Status StopServer(int timeout);

    std::string Submit(const QString& name, int pages = 1, int pageMillis = 20, int type = 0,
                       pb::TaskPriority priority = pb::TASK_PRIORITY_NORMAL);
    std::string Submit(const pb::SubmitTaskRequest& request);
    pb::Task Task(const std::string& id);
    std::vector<pb::Task> Tasks();
    pb::TaskStatus Status(const std::string& id) { return Task(id).state().status(); }
    bool WaitForStatus(const std::string& id, pb::TaskStatus status, int timeoutMs = 5000);
    bool WaitForStationStatus(const std::string& id, pb::StationStatus status, int timeoutMs = 5000);
    grpc::Status Cancel(const std::string& id);
    pb::LogEntries Log(const std::string& id, std::vector<int> kinds, int first, int maxCount, bool all = false);
    // The task's first 50 log entries of every kind, a line each, for a
    // failure's message.
    std::string LogText(const std::string& id);

    std::unique_ptr<pb::ProcessingServer::Stub> server;
    std::unique_ptr<pb::BackgroundTasksManager::Stub> tasks;
    std::unique_ptr<pb::ProcessingStation::Stub> station;
};

// Holds the threads that reach it (a stream, a job) until the test opens it.
class Gate {
public:
    void Hold();
    bool Reached();
    void Open();

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool reached = false;
    bool open = false;
};

// A request for synthetic work with the given pages and time per page.
pb::SubmitTaskRequest WorkRequest(const QString& name, int pages, int pageMillis, int type = 0,
                                  pb::TaskPriority priority = pb::TASK_PRIORITY_NORMAL);
