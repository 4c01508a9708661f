#pragma once
// The processing server: its state machine, settings and hot folders, its
// stations and their links to the station daemons, and its tasks, which a
// dispatcher hands to started stations that allow their type and have a free
// executor. One mutex guards all of it; no remote call is made while it is held.

#include "HotFolderWatcher.h"
#include "ServerConfig.h"
#include "ServerDatabase.h"
#include "TaskTable.h"
#include "TasksBackend.h"
#include "ThreadTracker.h"
#include "WatchHub.h"

#include "docuvane_remoting_v1.grpc.pb.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Daemon {

class ProcessingServerCore : public TasksBackend {
public:
    static constexpr int MaxStations = 10000;

    ProcessingServerCore(const ServerConfig& config, WatchHub& watchHub);
    ~ProcessingServerCore() override;

    // Starts the dispatcher and the auto-start supervisor, and the stations that
    // start automatically; called once the services listen.
    void Begin();
    void Shutdown();
    // A configuration read again (SIGHUP): its projects replace the server's,
    // a project known already keeps whether its hot folder is on; stations it
    // names that the server does not know are added. The scanner takes the
    // projects on its next round.
    void ApplyConfiguration(const ServerConfig& config);
    pb::HelloReply HelloReply();

    grpc::Status GetServerSettings(pb::ServerSettings* reply);
    grpc::Status SetServerSettings(const pb::ServerSettings& settings);
    grpc::Status StartServer();
    grpc::Status StopServer(int timeout);
    grpc::Status GetServerState(pb::ServerStateReply* reply);

    grpc::Status AddStation(const pb::AddStationRequest& request, pb::Id* reply);
    grpc::Status RemoveStation(const std::string& id);
    grpc::Status StartStation(const std::string& id);
    grpc::Status StopStation(const std::string& id, int timeout);
    grpc::Status GetStations(pb::StationList* reply);
    grpc::Status SetStationSettings(const pb::SetStationSettingsRequest& request);

    grpc::Status GetTasks(pb::TaskList* reply) override;
    grpc::Status GetTaskChanges(const pb::TaskChangesRequest& request, pb::TaskChanges* reply) override;
    grpc::Status GetTask(const std::string& id, pb::Task* reply) override;
    grpc::Status SetTaskPriority(const std::string& id, int priority) override;
    grpc::Status CancelTask(const std::string& id, const std::string& reason) override;
    grpc::Status ExecuteTaskCommand(const std::string& id) override;
    grpc::Status GetLogEntries(const pb::GetLogEntriesRequest& request, pb::LogEntries* reply) override;
    grpc::Status RefreshLog(const std::string& id) override;
    grpc::Status SubmitTask(const pb::SubmitTaskRequest& request, pb::Id* reply) override;

    // The gRPC target of a station location ("host" gets the default port).
    static std::string StationTarget(const std::string& location);
    // The database could not be opened: the server keeps its state in memory.
    const QString& StorageProblem() const { return storageProblem; }

private:
    struct StationLink {
        std::shared_ptr<grpc::Channel> channel;
        std::unique_ptr<pb::ProcessingStation::Stub> stub;
        std::shared_ptr<grpc::ClientContext> watchContext;
    };
    struct Station {
        std::string id;
        pb::StationSettings settings;
        pb::StationStatus status = pb::STATION_STATUS_STOPPED;
        QString details;
        QString reportedName; // the station daemon's own name, from its Hello
        int allowedExecutors = 0;
        std::set<std::string> running; // task ids
        bool userStopped = false;      // stopped by a client: no automatic restart
        bool probing = false;
        quint64 generation = 0; // a new one for every start; old links are ignored
        std::string instanceId; // the station daemon's, from its latest Hello
        std::shared_ptr<StationLink> link;
    };
    struct Assignment {
        pb::Task task;
        pb::SyntheticWork work;
        std::string project;
        std::string claim;
        std::string stationId;
        QString stationName;
        std::shared_ptr<StationLink> link;
    };

    grpc::Status FindStation(const std::string& id, Station*& station);
    Station* StationById(const std::string& id);
    bool NameTaken(const std::string& name, const std::string& location, const Station* except) const;

    struct Disposal {
        std::string project;
        std::string claim;
        bool succeeded = false;
    };

    void DispatchLoop();
    void ScanLoop();
    // At start: claims without a task go back to their hot folder, finished
    // tasks' originals move on, waiting tasks whose files are gone fail.
    void Recover();
    void ScanProject(const ProjectConfig& project);
    // Records (empty: clears) why a hot folder takes no entries; logged when
    // it starts or changes, then at most once a minute. Takes the mutex.
    void NoteHotFolderProblem(const ProjectConfig& project, const QString& problem);
    void Dispose(const std::vector<Disposal>& disposals);
    const ProjectConfig* Project(const std::string& name) const;
    void LoadStoredState();
    // OK when stored (or when there is no database); otherwise the failure.
    grpc::Status SaveSettings(const pb::ServerSettings& wanted);
    grpc::Status SaveStation(const std::string& id, const pb::StationSettings& stationSettings);
    // Writes the task changes the store did not take before.
    void RetryStorage();
    // Why the server's state is not (all) stored; empty when it is.
    QString StorageDetails() const;
    void SupervisorLoop();
    std::vector<Assignment> PlanDispatch();
    void RunOnStation(const Assignment& assignment);
    void BeginStart(Station& station, pb::StationStatus status);
    void ConnectStation(const std::string& id, quint64 generation);
    void WatchStation(const std::string& id, quint64 generation, std::shared_ptr<StationLink> link);
    void Reconfigure(const std::string& id, quint64 generation);
    std::shared_ptr<StationLink> MakeLink(const std::string& location) const;

    // Locked helpers.
    void WantDispatch();
    void StationLost(Station& station, const QString& reason);
    // The task's stream to its station broke: it keeps its claim and waits
    // for the station to say how it ended (SettleLostTasks).
    void LoseTask(TaskRecord& record, const QString& stationName, const QString& reason);
    void StartSettling(const Station& station, std::vector<std::string> taskIds);
    // Asks the station daemon how the tasks ended until it can tell: tasks
    // of a daemon that refuses connections, restarted or does not know them fail.
    void SettleLostTasks(const std::string& location, const std::string& instanceId, const QString& stationName,
                         std::vector<std::string> taskIds);
    void TaskLeftStation(const std::string& stationId, const std::string& taskId);
    void CancelRunningTask(TaskRecord& record, const QString& why);
    void FinishStops();
    void ReleaseStation(Station& station);

    WatchHub& watchHub;
    ServerConfig startConfig;                             // its projects change only on the scanner's thread
    std::optional<QList<ProjectConfig>> reloadedProjects; // for the scanner to take

    std::mutex mutex;
    std::condition_variable wake;           // the dispatcher
    std::condition_variable supervisorWake; // the auto-start supervisor
    bool shuttingDown = false;
    bool dispatchWanted = false;
    pb::ServerState state = pb::SERVER_STATE_STARTED;
    pb::ServerSettings settings;
    std::vector<std::unique_ptr<Station>> stations;
    QString storageProblem;
    std::unique_ptr<ServerDatabase> database; // before table: its store uses it
    TaskTable table;
    std::vector<Disposal> disposals; // finished hot-folder tasks whose originals move
    struct HotFolderProblem {
        QString text;        // for the server state: which hot folder, and why
        QString cause;       // for the hot folder itself
        qint64 loggedAt = 0; // steady ms
    };
    std::map<std::string, HotFolderProblem> hotFolderProblems; // by project name
    std::condition_variable scannerWake;
    HotFolderWatcher watcher;                                                    // the scanner thread's own
    std::unordered_map<std::string, std::shared_ptr<grpc::ClientContext>> calls; // running task streams

    std::thread dispatcher;
    std::thread supervisor;
    std::thread scanner;
    ThreadTracker helpers;
};

} // namespace Daemon
