/*
 * Keeps the server's settings, state and station list, and merges what the configuration says with
 * what the database stored. The constructor takes the configured values first and then lays the
 * stored ones over them; Begin recovers tasks and starts the three worker threads, and Shutdown
 * stops them. Calls from clients lock the shared mutex, check the request and change the state,
 * then wake the dispatcher or a worker through a condition variable. Without a database the same
 * code runs on an in-memory task store, and saving then counts as success.
 */
#include "ProcessingServerCore.h"

#include "DaemonLog.h"
#include "MemoryTaskStore.h"
#include "SqliteTaskStore.h"

#include <QSysInfo>
#include <QUuid>

#include <algorithm>

namespace Daemon {

namespace {

// Null has two meanings here: with no data folder the problem text stays untouched, while a failed
// open fills it in. StorageDetails tells the two apart by that text.
std::unique_ptr<ServerDatabase> OpenDatabase(const ServerConfig& config, QString& problem)
{
    if (config.dataFolder.isEmpty())
        return nullptr;
    auto database = std::make_unique<ServerDatabase>();
    if (!database->Open(config.dataFolder, problem)) {
        DaemonLog::Error(problem);
        return nullptr;
    }
    if (config.testDatabaseMaxPages > 0)
        database->LimitPages(config.testDatabaseMaxPages);
    return database;
}

} // namespace

// The initialisers depend on the member order in the class: storageProblem must exist before
// OpenDatabase writes to it, and database before the table's store refers to it. No lock is
// needed, as no worker thread runs before Begin.
ProcessingServerCore::ProcessingServerCore(const ServerConfig& config, WatchHub& hub)
    : watchHub(hub), startConfig(config), database(OpenDatabase(config, storageProblem)),
      table(database ? std::unique_ptr<TaskStore>(std::make_unique<SqliteTaskStore>(*database))
                     : std::unique_ptr<TaskStore>(std::make_unique<MemoryTaskStore>()))
{
    state = config.startStopped ? pb::SERVER_STATE_STOPPED : pb::SERVER_STATE_STARTED;
    settings.set_name(config.name.toStdString());
    settings.set_description(config.description.toStdString());
    settings.set_app_server(config.appServer.toStdString());
    for (const pb::HotFolder& folder : config.hotFolders)
        *settings.add_hot_folders() = folder;
    for (const pb::StationSettings& stationSettings : config.stations) {
        auto station = std::make_unique<Station>();
        // This id is provisional: LoadStoredState drops it when a stored station has the same
        // location, so a station keeps its id across restarts.
        station->id = QUuid::createUuid().toRfc4122().toStdString();
        station->settings = stationSettings;
        RequestRules::NormalizeStationSettings(station->settings);
        stations.push_back(std::move(station));
    }
    // Runs when the table finishes a task. A task without a claim did not come from a hot folder
    // and has no original to move; for the others the move is only queued here and left to the
    // scanner, which keeps file work out of the code that finishes tasks.
    table.SetFinishedHook([this](const TaskRecord& record) {
        if (record.claim.empty())
            return;
        // Failed and cancelled tasks both count as not succeeded.
        disposals.push_back({record.project, record.claim, record.Status() == pb::TASK_STATUS_SUCCEEDED});
        scannerWake.notify_all();
    });
    LoadStoredState();
}

// Called from the constructor only, after the configured settings and stations are in place,
// because it merges into them.
void ProcessingServerCore::LoadStoredState()
{
    if (!database)
        return;
    // What consoles changed survives a restart: the server's texts, which hot
    // folders are on, and the stations with their settings. Projects and
    // stations that only the configuration names are added.
    std::string stored;
    pb::ServerSettings saved;
    // A missing or unreadable value leaves the configured settings as they are.
    if (database->LoadValue("server", stored) && saved.ParseFromString(stored)) {
        settings.set_name(saved.name());
        settings.set_description(saved.description());
        settings.set_app_server(saved.app_server());
        // Only the on/off switch is taken from the stored folders, matched by project name. A
        // stored project that the configuration no longer names is dropped, and one that is new
        // keeps its configured switch.
        for (pb::HotFolder& folder : *settings.mutable_hot_folders()) {
            for (const pb::HotFolder& old : saved.hot_folders()) {
                if (old.project_name() == folder.project_name())
                    folder.set_enabled(old.enabled());
            }
        }
    }
    std::vector<std::unique_ptr<Station>> loaded;
    for (const ServerDatabase::StationRow& row : database->LoadStations()) {
        auto station = std::make_unique<Station>();
        station->id = row.id;
        // A row with a malformed id, unreadable settings or settings that break the rules is
        // skipped, so one bad row does not keep the server from starting.
        if (row.id.size() != RequestRules::IdLength || !station->settings.ParseFromString(row.settings) ||
            !RequestRules::CheckStationSettings(station->settings).ok())
            continue;
        loaded.push_back(std::move(station));
    }
    for (auto& configured : stations) {
        // The location identifies a station, whatever its case: a configured "HostA" matches a
        // stored "hosta", and the stored settings win. Since loaded grows in this loop, a second
        // configured entry for the same location is dropped too.
        const bool known = std::any_of(loaded.begin(), loaded.end(), [&](const std::unique_ptr<Station>& station) {
            return QString::fromStdString(station->settings.location())
                       .compare(QString::fromStdString(configured->settings.location()), Qt::CaseInsensitive) == 0;
        });
        if (!known) {
            // Not stored, it is still configured: it comes again at the next start.
            SaveStation(configured->id, configured->settings);
            loaded.push_back(std::move(configured));
        }
    }
    // Entries moved into loaded left null pointers behind in stations, so the list is replaced as
    // a whole before anything else reads it.
    stations = std::move(loaded);
    // Writes the merged result back, so projects new in the configuration are stored from the
    // first start on.
    SaveSettings(settings);
}

// Takes only projects, hot folders and new stations from the new configuration. The server's name,
// description and application server stay, as do the settings of known stations and stations it no
// longer names.
void ProcessingServerCore::ApplyConfiguration(const ServerConfig& config)
{
    std::lock_guard lock(mutex);
    // Handed over rather than written to startConfig, whose projects the scanner's thread owns.
    reloadedProjects = config.projects;
    // Rebuilt in the order of the configuration. SetServerSettings compares folders by position,
    // so a client holding the old list is refused if the projects changed.
    google::protobuf::RepeatedPtrField<pb::HotFolder> folders;
    for (const pb::HotFolder& wanted : config.hotFolders) {
        pb::HotFolder& folder = *folders.Add();
        folder = wanted;
        for (const pb::HotFolder& old : settings.hot_folders()) {
            if (old.project_name() == wanted.project_name())
                folder.set_enabled(old.enabled());
        }
    }
    *settings.mutable_hot_folders() = folders;
    SaveSettings(settings);
    for (const pb::StationSettings& wanted : config.stations) {
        const bool known = std::any_of(stations.begin(), stations.end(), [&](const std::unique_ptr<Station>& station) {
            return QString::fromStdString(station->settings.location())
                       .compare(QString::fromStdString(wanted.location()), Qt::CaseInsensitive) == 0;
        });
        // An entry is passed over without failing the reload if its location is known, its name is
        // taken or the list is full.
        if (known || NameTaken(wanted.name(), wanted.location(), nullptr) ||
            static_cast<int>(stations.size()) >= MaxStations)
            continue;
        auto station = std::make_unique<Station>();
        station->id = QUuid::createUuid().toRfc4122().toStdString();
        station->settings = wanted;
        RequestRules::NormalizeStationSettings(station->settings);
        SaveStation(station->id, station->settings);
        DaemonLog::Info(QStringLiteral("Station \"%1\" added").arg(RequestRules::Text(wanted.name())));
        stations.push_back(std::move(station));
    }
    scannerWake.notify_all();
    supervisorWake.notify_all();
}

// Also returns OK without a database, so callers treat memory-only operation as a successful save.
grpc::Status ProcessingServerCore::SaveSettings(const pb::ServerSettings& wanted)
{
    if (!database || database->SaveValue("server", wanted.SerializeAsString()))
        return grpc::Status::OK;
    return database->WriteFailure(QStringLiteral("The server's settings"), database->Error());
}

grpc::Status ProcessingServerCore::SaveStation(const std::string& id, const pb::StationSettings& stationSettings)
{
    if (!database || database->SaveStation(id, stationSettings.SerializeAsString()))
        return grpc::Status::OK;
    return database->WriteFailure(QStringLiteral("The station \"%1\"").arg(RequestRules::Text(stationSettings.name())),
                                  database->Error());
}

// PlanDispatch gives up when the store refuses a start, and the dispatcher then sleeps with its
// flag cleared. This renewed request lets it try again if tasks still wait.
void ProcessingServerCore::RetryStorage()
{
    // The problem stays reported until a write succeeds: a write in place
    // may succeed on a full disk while a new row does not.
    if (table.UnsavedCount() > 0)
        table.RetryUnsaved();
    // A dispatch that stopped at a start the store refused tries again.
    if (database && !database->WriteProblem().isEmpty() && table.Pending().PendingTypes() != 0)
        WantDispatch();
}

// Joins its parts with "; ", for example "<write problem>; 3 task changes wait to be stored; <hot
// folder problem>". The count appears only behind a write problem.
QString ProcessingServerCore::StorageDetails() const
{
    if (!database)
        return storageProblem.isEmpty()
                   ? QString()
                   : QStringLiteral("%1; the server keeps its state in memory only").arg(storageProblem);
    QString details = database->WriteProblem();
    if (!details.isEmpty() && table.UnsavedCount() > 0)
        details += QStringLiteral("; %1 task changes wait to be stored").arg(table.UnsavedCount());
    for (const auto& [name, problem] : hotFolderProblems)
        details += (details.isEmpty() ? QString() : QStringLiteral("; ")) + problem.text;
    return details;
}

// The pointer leads into startConfig.projects and holds only until the scanner replaces that list.
// Null means the project is not configured.
const ProjectConfig* ProcessingServerCore::Project(const std::string& name) const
{
    for (const ProjectConfig& project : startConfig.projects) {
        if (project.name.toStdString() == name)
            return &project;
    }
    return nullptr;
}

// The threads and helpers use the members, so they must have ended before any member is destroyed.
// After an explicit Shutdown this does nothing.
ProcessingServerCore::~ProcessingServerCore()
{
    Shutdown();
}

void ProcessingServerCore::Begin()
{
    std::lock_guard lock(mutex);
    // A running dispatcher means Begin was called before; assigning to a joinable std::thread
    // would end the process.
    if (dispatcher.joinable())
        return;
    // Recovery comes before the threads, so the scanner and dispatcher start from claims and tasks
    // already put in order. The dispatcher cannot plan before Begin releases the mutex.
    Recover();
    dispatcher = std::thread([this] { DispatchLoop(); });
    supervisor = std::thread([this] { SupervisorLoop(); });
    scanner = std::thread([this] { ScanLoop(); });
    if (state == pb::SERVER_STATE_STARTED) {
        for (auto& station : stations) {
            if (station->settings.auto_start())
                BeginStart(*station, pb::STATION_STATUS_STARTING);
        }
    }
}

// The flag and the cancellations are set under the mutex, but joining happens without it, since
// the threads need the mutex to leave their loops.
void ProcessingServerCore::Shutdown()
{
    {
        std::lock_guard lock(mutex);
        if (shuttingDown)
            return;
        // RunOnStation checks this flag under the same mutex before it registers its call, so a
        // stream is either in calls and cancelled below or not opened.
        shuttingDown = true;
        for (auto& call : calls)
            call.second->TryCancel();
        for (auto& station : stations) {
            if (station->link && station->link->watchContext)
                station->link->watchContext->TryCancel();
            ++station->generation;
        }
    }
    wake.notify_all();
    supervisorWake.notify_all();
    scannerWake.notify_all();
    if (dispatcher.joinable())
        dispatcher.join();
    if (supervisor.joinable())
        supervisor.join();
    if (scanner.joinable())
        scanner.join();
    // Waited for last: the dispatcher starts helpers, and once it is joined it can add no more.
    helpers.WaitAll();
}

pb::HelloReply ProcessingServerCore::HelloReply()
{
    pb::HelloReply reply;
    reply.set_role(pb::SERVICE_ROLE_PROCESSING_SERVER);
    reply.set_protocol_version(1);
    reply.set_instance_id(watchHub.GetInstanceId());
    reply.set_computer_name(QSysInfo::machineHostName().toStdString());
    // Only the name needs the lock, because clients can change it.
    std::lock_guard lock(mutex);
    reply.set_service_name(settings.name());
    return reply;
}

// ---------------------------------------------------------------- server

grpc::Status ProcessingServerCore::GetServerSettings(pb::ServerSettings* reply)
{
    std::lock_guard lock(mutex);
    *reply = settings;
    // Problems are filled into the reply alone; the stored settings do not carry them.
    for (pb::HotFolder& folder : *reply->mutable_hot_folders()) {
        const auto problem = hotFolderProblems.find(folder.project_name());
        if (problem != hotFolderProblems.end())
            folder.set_problem(problem->second.cause.toStdString());
    }
    return grpc::Status::OK;
}

// Checks the texts before locking, then saves before changing memory: if the store refuses, the
// old settings stay in force and the client gets the failure.
grpc::Status ProcessingServerCore::SetServerSettings(const pb::ServerSettings& wanted)
{
    grpc::Status status = RequestRules::CheckName(wanted.name(), "server name");
    if (status.ok())
        status = RequestRules::CheckText(wanted.description(), "description", RequestRules::MaxTextLength, false);
    if (status.ok())
        status =
            RequestRules::CheckText(wanted.app_server(), "application server", RequestRules::MaxAddressLength, false);
    if (!status.ok())
        return status;
    const QString appServer = RequestRules::Text(wanted.app_server());
    if (!appServer.isEmpty() && !appServer.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !appServer.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return RequestRules::Fail(grpc::StatusCode::INVALID_ARGUMENT,
                                  QStringLiteral("The application server must be an http:// or https:// address"));

    std::lock_guard lock(mutex);
    // Projects belong to the configuration: a client may switch hot folders on
    // and off, nothing else about them.
    bool sameProjects = wanted.hot_folders_size() == settings.hot_folders_size();
    // Compared position by position, stopping at the first difference. With folders A, B on the
    // server, a request listing B, A is refused even though the names are the same.
    for (int i = 0; sameProjects && i < wanted.hot_folders_size(); ++i) {
        sameProjects = wanted.hot_folders(i).project_name() == settings.hot_folders(i).project_name() &&
                       wanted.hot_folders(i).test_project() == settings.hot_folders(i).test_project();
    }
    if (!sameProjects)
        return RequestRules::Fail(grpc::StatusCode::FAILED_PRECONDITION,
                                  QStringLiteral("The hot folders are set by the server's configuration: they can be "
                                                 "switched on and off, but not added, removed, renamed or reordered"));
    pb::ServerSettings kept = wanted;
    for (pb::HotFolder& folder : *kept.mutable_hot_folders())
        folder.clear_problem(); // the scanner's, not the client's
    const grpc::Status stored = SaveSettings(kept);
    if (!stored.ok())
        return stored;
    // Must run before the move below, as it compares the request with the old switches.
    for (int i = 0; i < wanted.hot_folders_size(); ++i) {
        if (wanted.hot_folders(i).enabled() != settings.hot_folders(i).enabled())
            DaemonLog::Info(QStringLiteral("Hot folder \"%1\" switched %2")
                                .arg(RequestRules::Text(wanted.hot_folders(i).project_name()),
                                     wanted.hot_folders(i).enabled() ? QStringLiteral("on") : QStringLiteral("off")));
    }
    settings = std::move(kept);
    return grpc::Status::OK;
}

// Also ends a soft stop still under way: from STOPPING the state goes straight back to STARTED.
grpc::Status ProcessingServerCore::StartServer()
{
    std::lock_guard lock(mutex);
    if (state == pb::SERVER_STATE_STARTED)
        return grpc::Status::OK;
    state = pb::SERVER_STATE_STARTED;
    DaemonLog::Info(QStringLiteral("Server started"));
    for (auto& station : stations) {
        if (station->settings.auto_start() && station->status == pb::STATION_STATUS_STOPPED)
            BeginStart(*station, pb::STATION_STATUS_STARTING);
    }
    // Stations that stayed started may have free executors for tasks that queued up while
    // PlanDispatch handed out nothing.
    WantDispatch();
    return grpc::Status::OK;
}

// A soft stop (-1) only blocks new dispatches and lets running tasks end; a hard stop (0) cancels
// them now. A hard stop may follow a soft one, since only STOPPED returns early. Started stations
// stay started in both cases.
grpc::Status ProcessingServerCore::StopServer(int timeout)
{
    if (timeout != -1 && timeout != 0)
        return RequestRules::Fail(
            grpc::StatusCode::INVALID_ARGUMENT,
            QStringLiteral("The stop timeout must be -1 (soft stop) or 0 (hard stop), not %1").arg(timeout));
    std::lock_guard lock(mutex);
    if (state == pb::SERVER_STATE_STOPPED)
        return grpc::Status::OK;
    if (timeout == 0) {
        // Collected first because CancelRunningTask erases from station->running, which would
        // invalidate the loop over it.
        std::vector<TaskRecord*> runningTasks;
        for (auto& station : stations) {
            for (const std::string& taskId : station->running) {
                TaskRecord* record = nullptr;
                if (table.Find(taskId, record).ok())
                    runningTasks.push_back(record);
            }
        }
        for (TaskRecord* record : runningTasks)
            CancelRunningTask(*record, QStringLiteral("Cancelled because the server was stopped"));
        state = pb::SERVER_STATE_STOPPED;
        DaemonLog::Info(QStringLiteral("Server stopped (hard stop, %1 tasks cancelled)").arg(runningTasks.size()));
    } else {
        state = pb::SERVER_STATE_STOPPING;
        DaemonLog::Info(QStringLiteral("Server stopping; %1 running tasks finish first").arg(table.RunningCount()));
    }
    // A soft stop with nothing running becomes STOPPED here at once; otherwise the last task to
    // leave completes it.
    FinishStops();
    return grpc::Status::OK;
}

grpc::Status ProcessingServerCore::GetServerState(pb::ServerStateReply* reply)
{
    std::lock_guard lock(mutex);
    reply->set_state(state);
    reply->set_details(StorageDetails().toStdString());
    return grpc::Status::OK;
}

} // namespace Daemon
