#pragma once
// One running daemon of any listening role: builds its services, listens,
// writes the port file, and stops cleanly (SHUTDOWN to every watcher first).
// Tests run it in-process on ephemeral ports; main() runs it until a signal.

#include "DaemonCommandLine.h"

#include <grpcpp/server.h>

#include "DnsSdAnnouncer.h"

#include <memory>
#include <thread>

namespace Daemon {

class WatchHub;
class ProcessingServerCore;
class ProcessingServerService;
class ProcessingStationService;
class LocalTasksManager;
class TasksManagerService;

class DaemonHost {
public:
    explicit DaemonHost(DaemonOptions options);
    ~DaemonHost();

    bool Start(QString& error);
    void Stop();
    // After a failed Start: the configuration is at fault (a listen address,
    // TLS files), not the machine, so that a restart would not help.
    bool ConfigurationFault() const { return configFault; }
    // What Start checks of the options before it listens (--check-config).
    static bool CheckConfiguration(const DaemonOptions& options, QString& error);
    // The configuration read again: projects, stations and the log level
    // change; every other difference is logged as waiting for a restart.
    void Reload(const DaemonOptions& fresh);
    bool IsRunning() const { return server != nullptr; }

    int Port() const { return port; }
    // "127.0.0.1:PORT" for TCP roles, the socket path for the user service.
    QString Endpoint() const;
    const DaemonOptions& Options() const { return options; }

    ProcessingServerCore* ServerCore() { return serverCore.get(); }
    // Watch streams open now.
    int WatcherCount() const;
    ProcessingStationService* Station() { return stationService.get(); }

private:
    bool PrepareSocket(QString& error);
    // The user service's socket from systemd (socket activation): true and
    // listenFd set when there is one.
    bool TakeInheritedSocket(QString& error);
    bool TakeLock(QString& error);
    // Hands each connection on the inherited socket to gRPC.
    void AcceptLoop();
    // Announces the service on the network when the options ask for it.
    void Announce(const std::string& target, int port);
    bool WritePortFile(QString& error) const;

    DaemonOptions options;
    std::unique_ptr<WatchHub> watchHub;
    std::unique_ptr<ProcessingServerCore> serverCore;
    std::unique_ptr<ProcessingServerService> serverService;
    std::unique_ptr<ProcessingStationService> stationService;
    std::unique_ptr<LocalTasksManager> userTasks;
    std::unique_ptr<TasksManagerService> tasksService;
    std::unique_ptr<grpc::Server> server;
    std::unique_ptr<DnsSdAnnouncer> announcer;
    int port = 0;
    int lockFd = -1;
    int listenFd = -1;         // inherited from systemd; stays open for its next activation
    int wakeFds[2] = {-1, -1}; // ends the accept loop
    std::thread acceptor;
    bool configFault = false;
};

} // namespace Daemon
