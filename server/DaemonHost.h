#pragma once
// One running daemon of any listening role: builds its services, listens,
// writes the port file, and stops cleanly (SHUTDOWN to every watcher first).
// Tests run it in-process on ephemeral ports; main() runs it until a signal.

#include "DaemonCommandLine.h"

#include <grpcpp/server.h>

#include "DnsSdAnnouncer.h"

#include <memory>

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
};

} // namespace Daemon
