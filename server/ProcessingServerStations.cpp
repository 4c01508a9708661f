/*
 * Runs a set of stations, a task table and hot folders behind one mutex. Requests change this
 * state and return without waiting for a station. Three threads carry the work on: the dispatcher
 * gives waiting tasks to free executors, the supervisor starts stations again when they answer,
 * and the scanner turns hot folder entries into tasks. Calls to stations are made with the mutex
 * released, and a thread that comes back from one to change a station or task first looks it up
 * again. Begin starts the threads and Shutdown ends them.
 */
#include "ProcessingServerCore.h"

#include "DaemonLog.h"
#include "DaemonTime.h"
#include "MemoryTaskStore.h"
#include "SqliteTaskStore.h"

#include <grpcpp/create_channel.h>
#include <grpcpp/support/channel_arguments.h>

#include <QDir>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>
#include <chrono>

namespace Daemon {

namespace {

// Applies to one call. A start makes two of them, Hello and Configure, so it may take up to 6000
// ms before the station counts as failed.
constexpr int ConnectTimeoutMillis = 3000;
// Bounds the wait for a stopped station's answer; its watch is cancelled afterwards whether or not
// an answer came.
constexpr int ReleaseTimeoutMillis = 2000;
// The supervisor probes its candidates one after another, so ten silent stations hold up a round
// for about 5000 ms.
constexpr int ProbeTimeoutMillis = 500;

// Null means that nothing is stored on disk: either no folder is set, or opening failed and the
// reason is in problem and in the log. The constructor then falls back to the memory store, so the
// server runs in both cases.
std::unique_ptr<ServerDatabase> OpenDatabase(const QString& folder, QString& problem)
{
    if (folder.isEmpty())
        return nullptr;
    auto database = std::make_unique<ServerDatabase>();
    if (!database->Open(folder, problem)) {
        DaemonLog::Error(problem);
        return nullptr;
    }
    return database;
}

// The time counts from this call, not from the start of the RPC, so a context gets its deadline
// right before it is used.
std::chrono::system_clock::time_point DeadlineIn(qint64 millis)
{
    return std::chrono::system_clock::now() + std::chrono::milliseconds(millis);
}

// Falls back to a fixed text, so that messages built as "...: %2" do not end in nothing.
QString StatusText(const grpc::Status& status)
{
    return QString::fromStdString(status.error_message().empty() ? std::string("no answer") : status.error_message());
}

} // namespace

// Members are initialised in the order in which the class declares them, not as listed here:
// database has to exist before table, whose store refers to it. No thread runs yet, so the
// constructor works without the mutex.
ProcessingServerCore::ProcessingServerCore(const ServerConfig& config, WatchHub& hub)
    : watchHub(hub), startConfig(config), database(OpenDatabase(config.dataFolder, storageProblem)),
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
        // The id is 16 raw bytes, not text. It is new at each start; LoadStoredState keeps it only
        // if no stored station has the same location.
        station->id = QUuid::createUuid().toRfc4122().toStdString();
        station->settings = stationSettings;
        RequestRules::NormalizeStationSettings(station->settings);
        stations.push_back(std::move(station));
    }
    // The hook only notes the outcome and wakes the scanner. The files are handled later by
    // Dispose, which ScanLoop calls without the mutex. A task without a claim has no files to
    // handle.
    table.SetFinishedHook([this](const TaskRecord& record) {
        if (record.claim.empty())
            return;
        disposals.push_back({record.project, record.claim, record.Status() == pb::TASK_STATUS_SUCCEEDED});
        scannerWake.notify_all();
    });
    // Comes last, because it lays the stored values over the configured ones set above.
    LoadStoredState();
}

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
        // Folders are matched by project name and only the switch is taken over. A project that
        // left the configuration does not come back, and a new one keeps its configured switch.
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
        // An unusable row is passed over, not deleted, and the station is simply missing from the
        // list.
        if (row.id.size() != RequestRules::IdLength || !station->settings.ParseFromString(row.settings) ||
            !RequestRules::CheckStationSettings(station->settings).ok())
            continue;
        loaded.push_back(std::move(station));
    }
    for (auto& configured : stations) {
        // The location identifies a station across restarts, whatever its letter case: a stored
        // HOST1 stands for a configured host1, and the stored id and settings win over the
        // configured ones.
        const bool known = std::any_of(loaded.begin(), loaded.end(), [&](const std::unique_ptr<Station>& station) {
            return QString::fromStdString(station->settings.location())
                       .compare(QString::fromStdString(configured->settings.location()), Qt::CaseInsensitive) == 0;
        });
        if (!known) {
            SaveStation(*configured);
            loaded.push_back(std::move(configured));
        }
    }
    // Replaces the whole list, which also drops the empty pointers left behind by the moves above.
    stations = std::move(loaded);
    // Writes the merged result back, so the stored copy has the hot folders of the current
    // configuration.
    SaveSettings();
}

void ProcessingServerCore::SaveSettings()
{
    if (database)
        database->SaveValue("server", settings.SerializeAsString());
}

// Stores the id and the settings only. Status, link and running tasks belong to the running
// process and are not kept.
void ProcessingServerCore::SaveStation(const Station& station)
{
    if (database)
        database->SaveStation(station.id, station.settings.SerializeAsString());
}

// Returns a pointer into startConfig.projects, whose entries stay in place while the server runs;
// ScanLoop compares such pointers by address. Null means that the configuration no longer has the
// project, which stored tasks and settings can bring about.
const ProjectConfig* ProcessingServerCore::Project(const std::string& name) const
{
    for (const ProjectConfig& project : startConfig.projects) {
        if (project.name.toStdString() == name)
            return &project;
    }
    return nullptr;
}

// Joins the threads before the members they use are destroyed. After an earlier Shutdown this does
// nothing.
ProcessingServerCore::~ProcessingServerCore()
{
    Shutdown();
}

// Starts the threads once; a second call sees the joinable dispatcher and returns.
void ProcessingServerCore::Begin()
{
    std::lock_guard lock(mutex);
    if (dispatcher.joinable())
        return;
    // Must precede the threads: a scanner already at work could make new claims while Recover is
    // sorting the old ones.
    Recover();
    // The new threads first wait for the mutex that is held here, so they begin their work after
    // the stations below are marked as starting.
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

// Works in two steps. The flag and the cancels need the mutex; the joins must run without it,
// because the threads take it once more on their way out. Only the first caller does the work, and
// a second one returns without waiting for it.
void ProcessingServerCore::Shutdown()
{
    {
        std::lock_guard lock(mutex);
        if (shuttingDown)
            return;
        shuttingDown = true;
        // A cancelled context makes the blocked Read return, so the helpers come to an end instead
        // of waiting for their stations.
        for (auto& call : calls)
            call.second->TryCancel();
        for (auto& station : stations) {
            if (station->link && station->link->watchContext)
                station->link->watchContext->TryCancel();
            // Connection attempts and watches still under way find a different number and leave
            // the station alone.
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
    // Comes after the joins, since the loops can start helpers until they have ended.
    helpers.WaitAll();
}

pb::HelloReply ProcessingServerCore::HelloReply()
{
    pb::HelloReply reply;
    reply.set_role(pb::SERVICE_ROLE_PROCESSING_SERVER);
    reply.set_protocol_version(1);
    reply.set_instance_id(watchHub.GetInstanceId());
    reply.set_computer_name(QSysInfo::machineHostName().toStdString());
    // Only the server's name can change while it runs; the other fields are filled in without the
    // lock.
    std::lock_guard lock(mutex);
    reply.set_service_name(settings.name());
    return reply;
}

// ---------------------------------------------------------------- server

grpc::Status ProcessingServerCore::GetServerSettings(pb::ServerSettings* reply)
{
    std::lock_guard lock(mutex);
    *reply = settings;
    return grpc::Status::OK;
}

// Checks everything before it changes anything, so a refused request leaves the settings
// untouched. The text checks need no shared state and run before the lock; the first one that
// fails gives the answer.
grpc::Status ProcessingServerCore::SetServerSettings(const pb::ServerSettings& wanted)
{
    grpc::Status status = RequestRules::CheckText(wanted.name(), "server name", RequestRules::MaxNameLength, true);
    if (status.ok())
        status = RequestRules::CheckText(wanted.description(), "description", RequestRules::MaxTextLength, false);
    if (status.ok())
        status =
            RequestRules::CheckText(wanted.app_server(), "application server", RequestRules::MaxAddressLength, false);
    if (!status.ok())
        return status;
    const QString appServer = RequestRules::Text(wanted.app_server());
    // An empty address passes and means that none is set.
    if (!appServer.isEmpty() && !appServer.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !appServer.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return RequestRules::Fail(grpc::StatusCode::INVALID_ARGUMENT,
                                  QStringLiteral("The application server must be an http:// or https:// address"));

    std::lock_guard lock(mutex);
    // Projects belong to the configuration: a client may switch hot folders on
    // and off, nothing else about them.
    bool sameProjects = wanted.hot_folders_size() == settings.hot_folders_size();
    // Folders are compared position by position, so A, B against a stored B, A is refused although
    // the names are the same. With equal sizes checked first, the index is valid in both lists.
    for (int i = 0; sameProjects && i < wanted.hot_folders_size(); ++i) {
        sameProjects = wanted.hot_folders(i).project_name() == settings.hot_folders(i).project_name() &&
                       wanted.hot_folders(i).test_project() == settings.hot_folders(i).test_project();
    }
    if (!sameProjects)
        return RequestRules::Fail(grpc::StatusCode::FAILED_PRECONDITION,
                                  QStringLiteral("The hot folders are set by the server's configuration: they can be "
                                                 "switched on and off, but not added, removed, renamed or reordered"));
    // Runs before the assignment below, while the old switches can still be compared. The scanner
    // reads the new ones at its next round.
    for (int i = 0; i < wanted.hot_folders_size(); ++i) {
        if (wanted.hot_folders(i).enabled() != settings.hot_folders(i).enabled())
            DaemonLog::Info(QStringLiteral("Hot folder \"%1\" switched %2")
                                .arg(RequestRules::Text(wanted.hot_folders(i).project_name()),
                                     wanted.hot_folders(i).enabled() ? QStringLiteral("on") : QStringLiteral("off")));
    }
    settings = wanted;
    SaveSettings();
    return grpc::Status::OK;
}

// Also takes back a soft stop that is still under way: the state returns to started and
// dispatching goes on.
grpc::Status ProcessingServerCore::StartServer()
{
    std::lock_guard lock(mutex);
    if (state == pb::SERVER_STATE_STARTED)
        return grpc::Status::OK;
    state = pb::SERVER_STATE_STARTED;
    DaemonLog::Info(QStringLiteral("Server started"));
    for (auto& station : stations) {
        // Stations that are started, starting or stopping are left alone; a second BeginStart
        // would make their current link or attempt obsolete.
        if (station->settings.auto_start() && station->status == pb::STATION_STATUS_STOPPED)
            BeginStart(*station, pb::STATION_STATUS_STARTING);
    }
    WantDispatch();
    return grpc::Status::OK;
}

// A soft stop returns at once and leaves the server stopping until its last running task ends. A
// hard stop cancels the running tasks here. Waiting tasks stay in the table, and stations are not
// stopped either way.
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
        // Collected first, because CancelRunningTask erases from the running sets that this loop
        // walks through.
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
        // In this state PlanDispatch hands out nothing, so the number of running tasks can only go
        // down.
        state = pb::SERVER_STATE_STOPPING;
        DaemonLog::Info(QStringLiteral("Server stopping; %1 running tasks finish first").arg(table.RunningCount()));
    }
    // With no task running, a soft stop is complete right here; otherwise TaskLeftStation calls
    // this again as tasks end.
    FinishStops();
    return grpc::Status::OK;
}

grpc::Status ProcessingServerCore::GetServerState(pb::ServerStateReply* reply)
{
    std::lock_guard lock(mutex);
    reply->set_state(state);
    return grpc::Status::OK;
}

// ---------------------------------------------------------------- stations

grpc::Status ProcessingServerCore::FindStation(const std::string& id, Station*& station)
{
    // The form is checked before the lookup, so a malformed id and an unknown one get different
    // errors.
    grpc::Status status = RequestRules::CheckId(id, "station");
    if (!status.ok())
        return status;
    // The pointer is good only while the caller holds the mutex, since RemoveStation destroys the
    // object.
    station = StationById(id);
    if (!station)
        return RequestRules::Fail(grpc::StatusCode::NOT_FOUND,
                                  QStringLiteral("There is no station %1").arg(RequestRules::IdText(id)));
    return grpc::Status::OK;
}

// Needs the mutex. Null is an ordinary result here: helpers keep the id and not a pointer, and the
// station may be removed before they come back.
ProcessingServerCore::Station* ProcessingServerCore::StationById(const std::string& id)
{
    for (auto& station : stations) {
        if (station->id == id)
            return station.get();
    }
    return nullptr;
}

// One match is enough, either name with name or location with location: with a station "A" at
// "host1", a new "B" at "HOST1" is taken. A station that changes its own settings is passed as
// except, or it would clash with itself.
bool ProcessingServerCore::NameTaken(const std::string& name, const std::string& location, const Station* except) const
{
    const QString wantedName = RequestRules::Text(name);
    const QString wantedLocation = RequestRules::Text(location);
    for (const auto& station : stations) {
        if (station.get() == except)
            continue;
        // Computer names do not depend on letter case.
        if (wantedName.compare(RequestRules::Text(station->settings.name()), Qt::CaseInsensitive) == 0 ||
            wantedLocation.compare(RequestRules::Text(station->settings.location()), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The one name in the request serves as both name and location until SetStationSettings separates
// them. The new station is not started here.
grpc::Status ProcessingServerCore::AddStation(const pb::AddStationRequest& request, pb::Id* reply)
{
    grpc::Status status = RequestRules::CheckLocation(request.name());
    if (!status.ok())
        return status;
    if (request.flags() != 0)
        return RequestRules::Fail(grpc::StatusCode::INVALID_ARGUMENT,
                                  QStringLiteral("No station flags are defined; %1 is not valid").arg(request.flags()));
    std::lock_guard lock(mutex);
    // The clash is checked under the same lock that covers the insertion, so two equal requests at
    // once cannot both succeed.
    if (NameTaken(request.name(), request.name(), nullptr))
        return RequestRules::Fail(
            grpc::StatusCode::ALREADY_EXISTS,
            QStringLiteral("The station \"%1\" exists already").arg(RequestRules::Text(request.name())));
    if (static_cast<int>(stations.size()) >= MaxStations)
        return RequestRules::Fail(grpc::StatusCode::RESOURCE_EXHAUSTED,
                                  QStringLiteral("A server manages at most %1 stations").arg(MaxStations));
    auto station = std::make_unique<Station>();
    station->id = QUuid::createUuid().toRfc4122().toStdString();
    station->settings.set_name(request.name());
    station->settings.set_location(request.name());
    station->settings.set_max_executors(-1);
    station->settings.set_priority(0x20);
    // The id and settings are used before the pointer moves into the list, after which station is
    // empty.
    reply->set_value(station->id);
    SaveStation(*station);
    DaemonLog::Info(QStringLiteral("Station \"%1\" added").arg(RequestRules::Text(request.name())));
    stations.push_back(std::move(station));
    return grpc::Status::OK;
}

// Requiring a stopped station means that there is no running task and no link to clean up.
grpc::Status ProcessingServerCore::RemoveStation(const std::string& id)
{
    std::lock_guard lock(mutex);
    Station* station = nullptr;
    grpc::Status status = FindStation(id, station);
    if (!status.ok())
        return status;
    if (station->status != pb::STATION_STATUS_STOPPED)
        return RequestRules::Fail(grpc::StatusCode::FAILED_PRECONDITION,
                                  QStringLiteral("The station \"%1\" is not stopped; stop it before removing it")
                                      .arg(RequestRules::Text(station->settings.name())));
    DaemonLog::Info(QStringLiteral("Station \"%1\" removed").arg(RequestRules::Text(station->settings.name())));
    if (database)
        database->RemoveStation(station->id);
    // The station is destroyed here and its pointer dangles afterwards. A helper or probe still
    // under way finds no station with this id and gives up.
    std::erase_if(stations, [station](const std::unique_ptr<Station>& entry) { return entry.get() == station; });
    return grpc::Status::OK;
}

// Returns before the station has answered. Whether the start worked shows later in the station's
// status and details.
grpc::Status ProcessingServerCore::StartStation(const std::string& id)
{
    std::lock_guard lock(mutex);
    Station* station = nullptr;
    grpc::Status status = FindStation(id, station);
    if (!status.ok())
        return status;
    // Lifts the user's stop, so the supervisor may bring the station back again if it is lost
    // later.
    station->userStopped = false;
    switch (station->status) {
    case pb::STATION_STATUS_STOPPED:
        BeginStart(*station, pb::STATION_STATUS_STARTING);
        break;
    case pb::STATION_STATUS_STOPPING:
        // Its link is still up: it simply takes tasks again.
        station->status = pb::STATION_STATUS_STARTED;
        WantDispatch();
        break;
    default:
        break; // started or on its way there
    }
    return grpc::Status::OK;
}

// What happens depends on how far the station has come: a start in progress is dropped, a started
// station finishes or cancels its tasks, and a stopped one stays as it is.
grpc::Status ProcessingServerCore::StopStation(const std::string& id, int timeout)
{
    if (timeout != -1 && timeout != 0)
        return RequestRules::Fail(
            grpc::StatusCode::INVALID_ARGUMENT,
            QStringLiteral("The stop timeout must be -1 (tasks finish) or 0 (tasks are cancelled), "
                           "not %1")
                .arg(timeout));
    std::lock_guard lock(mutex);
    Station* station = nullptr;
    grpc::Status status = FindStation(id, station);
    if (!status.ok())
        return status;
    // Set even if the station is stopped already: it keeps the supervisor from restarting a
    // station that the user wants stopped.
    station->userStopped = true;
    switch (station->status) {
    case pb::STATION_STATUS_STOPPED:
        break;
    case pb::STATION_STATUS_STARTING:
    case pb::STATION_STATUS_RESTARTING:
        ++station->generation; // the connection in progress is dropped when it answers
        station->status = pb::STATION_STATUS_STOPPED;
        station->details.clear();
        break;
    default:
        if (timeout == 0) {
            // A copy, because CancelRunningTask erases from the original set while the loop runs.
            const std::set<std::string> taskIds = station->running;
            for (const std::string& taskId : taskIds) {
                TaskRecord* record = nullptr;
                if (table.Find(taskId, record).ok())
                    CancelRunningTask(*record, QStringLiteral("Cancelled because the station %1 was stopped")
                                                   .arg(RequestRules::Text(station->settings.name())));
            }
            ReleaseStation(*station);
        } else {
            // If nothing runs on the station, the FinishStops below releases it at once; otherwise
            // its last task does.
            station->status = pb::STATION_STATUS_STOPPING;
        }
        // The cancelled tasks may have been the last ones that a stopping server was waiting for.
        FinishStops();
        break;
    }
    DaemonLog::Info(QStringLiteral("Station \"%1\" stop requested (%2)")
                        .arg(RequestRules::Text(station->settings.name()), timeout == 0 ? "hard" : "soft"));
    return grpc::Status::OK;
}

grpc::Status ProcessingServerCore::GetStations(pb::StationList* reply)
{
    std::lock_guard lock(mutex);
    reply->mutable_stations()->Reserve(static_cast<int>(stations.size()));
    for (const auto& station : stations) {
        pb::StationInfo& info = *reply->add_stations();
        info.set_id(station->id);
        info.set_status(station->status);
        info.set_status_details(station->details.toStdString());
        info.set_allowed_executors(station->allowedExecutors);
        *info.mutable_settings() = station->settings;
    }
    return grpc::Status::OK;
}

// The request is checked and normalised before the lock. NameTaken then sees the same form of the
// values that gets stored.
grpc::Status ProcessingServerCore::SetStationSettings(const pb::SetStationSettingsRequest& request)
{
    grpc::Status status = RequestRules::CheckId(request.id(), "station");
    if (status.ok())
        status = RequestRules::CheckStationSettings(request.settings());
    if (!status.ok())
        return status;
    pb::StationSettings wanted = request.settings();
    RequestRules::NormalizeStationSettings(wanted);

    std::lock_guard lock(mutex);
    Station* station = nullptr;
    status = FindStation(request.id(), station);
    if (!status.ok())
        return status;
    if (NameTaken(wanted.name(), wanted.location(), station))
        return RequestRules::Fail(grpc::StatusCode::ALREADY_EXISTS,
                                  QStringLiteral("Another station is called \"%1\" or is at \"%2\"")
                                      .arg(RequestRules::Text(wanted.name()), RequestRules::Text(wanted.location())));
    station->settings = wanted;
    SaveStation(*station);
    // A started station learns its new settings at once; a new location takes
    // effect at its next start.
    if (station->status == pb::STATION_STATUS_STARTED || station->status == pb::STATION_STATUS_STOPPING) {
        // The helper gets the id and the generation instead of the pointer, which may be gone by
        // the time it runs.
        const std::string id = station->id;
        const quint64 generation = station->generation;
        helpers.Start([this, id, generation] { Reconfigure(id, generation); });
    }
    // Other allowed task types may let a waiting task fit this station now.
    WantDispatch();
    return grpc::Status::OK;
}

// Adds the default port where none is given: "host" gets it and "host:7000" stays. An IPv6 address
// needs its brackets, because its colons would otherwise count as a port: "[v6]" gets the default
// port, while "[v6]:7000" stays.
std::string ProcessingServerCore::StationTarget(const std::string& location)
{
    const bool bracketed = !location.empty() && location.front() == '[';
    const bool hasPort = bracketed ? location.find("]:") != std::string::npos : location.find(':') != std::string::npos;
    return hasPort ? location : location + ":" + std::to_string(DefaultStationPort);
}

// Makes a new channel at each call. gRPC connects at the first RPC, so a link can be made for a
// station that is down, and the failure shows up in Hello.
std::shared_ptr<ProcessingServerCore::StationLink> ProcessingServerCore::MakeLink(const std::string& location) const
{
    grpc::ChannelArguments args;
    // Without its own pool the channel could share a connection, and its reconnect delay, with
    // another channel to the same target. A probe or a new start would then inherit the state of a
    // broken link.
    args.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
    // A station daemon that hangs (its process stopped, its machine gone) is
    // noticed within about three seconds.
    args.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, 2000);
    args.SetInt(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, 1000);
    // Pings also go out when no call is open, so a quiet link is watched as well.
    args.SetInt(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 1);
    // Zero lifts the limit on pings without data; with the limit, the pings would stop on a quiet
    // watch and a hanging station would go unnoticed.
    args.SetInt(GRPC_ARG_HTTP2_MAX_PINGS_WITHOUT_DATA, 0);
    // The library must not repeat a RunTask on its own; whether a task runs again is decided in
    // RunOnStation.
    args.SetInt(GRPC_ARG_ENABLE_RETRIES, 0);
    args.SetInt(GRPC_ARG_INITIAL_RECONNECT_BACKOFF_MS, 200);
    args.SetInt(GRPC_ARG_MAX_RECONNECT_BACKOFF_MS, 1000);
    auto link = std::make_shared<StationLink>();
    const auto credentials =
        startConfig.stationCredentials ? startConfig.stationCredentials : grpc::InsecureChannelCredentials();
    link->channel = grpc::CreateCustomChannel(StationTarget(location), credentials, args);
    link->stub = pb::ProcessingStation::NewStub(link->channel);
    return link;
}

// Needs the mutex. Raising the generation makes an earlier attempt obsolete, so of two overlapping
// starts only the later one can set the result.
void ProcessingServerCore::BeginStart(Station& station, pb::StationStatus startStatus)
{
    station.status = startStatus;
    // A restart keeps the old details, which ConnectStation compares with the new failure so as
    // not to log the same reason again.
    if (startStatus == pb::STATION_STATUS_STARTING)
        station.details.clear();
    const quint64 generation = ++station.generation;
    const std::string id = station.id;
    helpers.Start([this, id, generation] { ConnectStation(id, generation); });
}

// Copies what it needs under the lock, makes the two calls without it, then locks again to record
// the result. The generation is compared both times, because the station may be stopped, removed
// or started anew in between.
void ProcessingServerCore::ConnectStation(const std::string& id, quint64 generation)
{
    pb::StationConfig config;
    std::string location;
    {
        std::lock_guard lock(mutex);
        Station* station = StationById(id);
        if (!station || station->generation != generation || shuttingDown)
            return;
        location = station->settings.location();
        config.set_station_id(id);
        *config.mutable_settings() = station->settings;
        config.set_server_name(settings.name());
    }
    const std::shared_ptr<StationLink> link = MakeLink(location);
    const QString target = QString::fromStdString(StationTarget(location));
    QString failure;
    pb::StationConfigReply configured;
    {
        grpc::ClientContext context;
        context.set_deadline(DeadlineIn(ConnectTimeoutMillis));
        pb::HelloRequest hello;
        hello.set_client_name("docuvaned server");
        hello.set_protocol_version(1);
        pb::HelloReply reply;
        const grpc::Status status = link->stub->Hello(&context, hello, &reply);
        if (!status.ok())
            failure = QStringLiteral("The station daemon at %1 does not answer: %2").arg(target, StatusText(status));
        else if (reply.role() != pb::SERVICE_ROLE_PROCESSING_STATION)
            failure = QStringLiteral("The service at %1 is not a processing station").arg(target);
    }
    // The settings are sent only after Hello has shown that a processing station is at the other
    // end.
    if (failure.isEmpty()) {
        grpc::ClientContext context;
        context.set_deadline(DeadlineIn(ConnectTimeoutMillis));
        const grpc::Status status = link->stub->Configure(&context, config, &configured);
        if (!status.ok())
            failure =
                QStringLiteral("The station daemon at %1 refused its settings: %2").arg(target, StatusText(status));
    }

    std::lock_guard lock(mutex);
    Station* station = StationById(id);
    if (!station || station->generation != generation || shuttingDown)
        return; // stopped or removed meanwhile; it is not configured for long
    if (!failure.isEmpty()) {
        // Automatic restarts may try again and again: say each reason once.
        if (station->details != failure)
            DaemonLog::Warning(QStringLiteral("Station \"%1\" not started: %2")
                                   .arg(RequestRules::Text(station->settings.name()), failure));
        station->status = pb::STATION_STATUS_STOPPED;
        station->details = failure;
        // No link was stored, so the connection ends with this function's own link, and the
        // supervisor may try again if the station starts by itself.
        station->allowedExecutors = 0;
        return;
    }
    station->status = pb::STATION_STATUS_STARTED;
    station->details.clear();
    station->allowedExecutors = configured.allowed_executors();
    // Created before the link becomes visible in the station, so Shutdown and ReleaseStation find
    // a context to cancel.
    link->watchContext = std::make_shared<grpc::ClientContext>();
    station->link = link;
    DaemonLog::Info(QStringLiteral("Station \"%1\" started with %2 executors")
                        .arg(RequestRules::Text(station->settings.name()))
                        .arg(station->allowedExecutors));
    // The watch blocks for as long as the station runs and needs a helper of its own. Its copy of
    // the link keeps the channel alive when the station lets go of it.
    helpers.Start([this, id, generation, link] { WatchStation(id, generation, link); });
    // Settings changed while the station was starting reach it now.
    if (station->settings.SerializeAsString() != config.settings().SerializeAsString())
        helpers.Start([this, id, generation] { Reconfigure(id, generation); });
    WantDispatch();
}

// Its only result is the news that the station is gone. It runs without the mutex until the stream
// ends, then reports the loss, provided that the station is still in the same start.
void ProcessingServerCore::WatchStation(const std::string& id, quint64 generation, std::shared_ptr<StationLink> link)
{
    pb::WatchRequest request;
    request.set_heartbeat_millis(static_cast<quint32>(startConfig.stationHeartbeatMillis));
    // The watch stays open while the station runs; keepalive notices a station
    // that hangs, a closed connection ends it at once.
    std::unique_ptr<grpc::ClientReader<pb::WatchEvent>> reader = link->stub->Watch(link->watchContext.get(), request);
    pb::WatchEvent event;
    bool shutdown = false;
    while (reader->Read(&event)) {
        // Other events, heartbeats among them, are read and dropped. After a shutdown notice the
        // cancel makes sure that Finish returns even if the station keeps the stream open.
        if (event.kind() == pb::WatchEvent::KIND_SHUTDOWN) {
            shutdown = true;
            link->watchContext->TryCancel();
            break;
        }
    }
    const grpc::Status status = reader->Finish();

    std::lock_guard lock(mutex);
    Station* station = StationById(id);
    // A stop by this server raised the generation before it cancelled the watch, so its own cancel
    // is not taken for a loss.
    if (!station || station->generation != generation || shuttingDown)
        return;
    const QString target = QString::fromStdString(StationTarget(station->settings.location()));
    StationLost(*station,
                shutdown ? QStringLiteral("The station daemon at %1 shut down").arg(target)
                         : QStringLiteral("The station daemon at %1 went away: %2").arg(target, StatusText(status)));
}

// Sends the current settings over the link that is already up. They are read here and not at the
// time of the request, so after several quick changes a late helper still sends the newest ones.
void ProcessingServerCore::Reconfigure(const std::string& id, quint64 generation)
{
    pb::StationConfig config;
    std::shared_ptr<StationLink> link;
    {
        std::lock_guard lock(mutex);
        Station* station = StationById(id);
        if (!station || station->generation != generation || !station->link)
            return;
        link = station->link;
        config.set_station_id(id);
        *config.mutable_settings() = station->settings;
        config.set_server_name(settings.name());
    }
    grpc::ClientContext context;
    context.set_deadline(DeadlineIn(ConnectTimeoutMillis));
    pb::StationConfigReply reply;
    const grpc::Status status = link->stub->Configure(&context, config, &reply);
    std::lock_guard lock(mutex);
    Station* station = StationById(id);
    // An answer that belongs to an earlier start must not overwrite the executor count of the
    // present one.
    if (!station || station->generation != generation)
        return;
    if (status.ok()) {
        // The count may fall below the number of running tasks. With 2 allowed and 3 running the
        // free count is -1, and PlanDispatch adds nothing until enough tasks have ended. After a
        // refusal the old count stays.
        station->allowedExecutors = reply.allowed_executors();
        WantDispatch();
    } else {
        DaemonLog::Warning(QStringLiteral("Station \"%1\" did not take its new settings: %2")
                               .arg(RequestRules::Text(station->settings.name()), StatusText(status)));
    }
}

// Looks for stopped stations with auto start at regular intervals and starts those that answer a
// Hello. Stations that a user stopped are left out.
void ProcessingServerCore::SupervisorLoop()
{
    std::unique_lock lock(mutex);
    while (!shuttingDown) {
        // There is no condition on this wait, so an early wake-up merely brings the next round
        // forward. A shutdown is noticed by the check after it.
        supervisorWake.wait_for(lock, std::chrono::milliseconds(startConfig.autoStartIntervalMillis));
        if (shuttingDown || state != pb::SERVER_STATE_STARTED)
            continue;
        std::vector<std::pair<std::string, std::string>> candidates; // id, location
        for (auto& station : stations) {
            if (station->settings.auto_start() && station->status == pb::STATION_STATUS_STOPPED &&
                !station->userStopped && !station->probing) {
                // Marks the station for as long as the mutex is released; the mark is removed
                // below for each candidate that still exists.
                station->probing = true;
                candidates.emplace_back(station->id, station->settings.location());
            }
        }
        if (candidates.empty())
            continue;
        // Probes can take their full time limit, and requests and task events must not wait for
        // them.
        lock.unlock();
        std::vector<bool> answered;
        for (const auto& candidate : candidates) {
            const std::shared_ptr<StationLink> link = MakeLink(candidate.second);
            grpc::ClientContext context;
            context.set_deadline(DeadlineIn(ProbeTimeoutMillis));
            pb::HelloRequest hello;
            hello.set_client_name("docuvaned server");
            pb::HelloReply reply;
            const grpc::Status status = link->stub->Hello(&context, hello, &reply);
            // One entry per candidate, in the same order, so that both lists share an index below.
            // A service with another role counts as no answer.
            answered.push_back(status.ok() && reply.role() == pb::SERVICE_ROLE_PROCESSING_STATION);
        }
        lock.lock();
        for (size_t i = 0; i < candidates.size(); ++i) {
            Station* station = StationById(candidates[i].first);
            if (!station)
                continue;
            station->probing = false;
            // The conditions are checked once more, since a user may have stopped, started or
            // changed the station during the probe.
            if (answered[i] && !shuttingDown && state == pb::SERVER_STATE_STARTED &&
                station->status == pb::STATION_STATUS_STOPPED && !station->userStopped &&
                station->settings.auto_start()) {
                DaemonLog::Info(QStringLiteral("Station \"%1\" is back; restarting it")
                                    .arg(RequestRules::Text(station->settings.name())));
                // The probe's link is not reused: BeginStart leads to a new connection with its
                // own Hello and Configure.
                BeginStart(*station, pb::STATION_STATUS_RESTARTING);
            }
        }
    }
}

// ---------------------------------------------------------------- dispatch

void ProcessingServerCore::WantDispatch()
{
    // The mutex guards this flag, so a wish set just before the dispatcher begins to wait is seen
    // by the wait's condition and not lost.
    dispatchWanted = true;
    wake.notify_all();
}

// Sleeps until there is something to place and plans with the mutex held throughout. The tasks
// themselves run in helpers, one for each assignment.
void ProcessingServerCore::DispatchLoop()
{
    std::unique_lock lock(mutex);
    while (!shuttingDown) {
        wake.wait(lock, [this] { return shuttingDown || dispatchWanted; });
        if (shuttingDown)
            break;
        // Cleared before the planning, so that a wish that comes up afterwards leads to another
        // round.
        dispatchWanted = false;
        for (Assignment& assignment : PlanDispatch())
            helpers.Start([this, assignment = std::move(assignment)] { RunOnStation(assignment); });
    }
}

// Pairs waiting tasks with stations under the mutex, without contacting a station. The loop ends
// when no free station allows a waiting type. Each round adds its task to a running set, so the
// free executors shrink and the loop comes to an end.
std::vector<ProcessingServerCore::Assignment> ProcessingServerCore::PlanDispatch()
{
    std::vector<Assignment> assignments;
    if (state != pb::SERVER_STATE_STARTED)
        return assignments;
    auto typesOf = [](const Station& station) {
        // Builds a bit mask: types 0 and 2 give 1 + 4 = 5. No listed type leaves zero, which is
        // turned into all types. A type outside 0 to 31 would not fit the mask.
        std::uint32_t mask = 0;
        for (int type : station.settings.allowed_task_types())
            mask |= 1u << type;
        return mask == 0 ? PendingQueue::AllTypes : mask;
    };
    for (;;) {
        std::uint32_t available = 0;
        for (const auto& station : stations) {
            if (station->status == pb::STATION_STATUS_STARTED && station->link &&
                static_cast<int>(station->running.size()) < station->allowedExecutors)
                available |= typesOf(*station);
        }
        // Keeps the types that are both waiting and allowed on a free station, so Next is asked
        // only for a task that can be placed.
        available &= table.Pending().PendingTypes();
        std::string taskId;
        int type = 0;
        if (!available || !table.Pending().Next(available, taskId, type))
            break;
        // The station with the most free executors that allows the type.
        Station* chosen = nullptr;
        // Counts full stations out, since their free value of 0 is not above it. Between equal
        // values the earlier station in the list wins.
        int chosenFree = 0;
        for (const auto& station : stations) {
            const int free = station->allowedExecutors - static_cast<int>(station->running.size());
            if (station->status == pb::STATION_STATUS_STARTED && station->link && free > chosenFree &&
                (typesOf(*station) & (1u << type))) {
                chosen = station.get();
                chosenFree = free;
            }
        }
        TaskRecord* record = nullptr;
        if (!chosen || !table.Find(taskId, record).ok())
            break;
        table.StartRunning(*record, chosen->settings.name());
        // The id ties the task to this station. RunOnStation checks it before acting, as the task
        // may have been queued again in the meantime.
        record->stationId = chosen->id;
        chosen->running.insert(taskId);
        Assignment assignment;
        assignment.task = record->task;
        assignment.work = record->work;
        assignment.project = record->project;
        assignment.claim = record->claim;
        assignment.stationId = chosen->id;
        assignment.stationName = RequestRules::Text(chosen->settings.name());
        // A shared link keeps the connection usable for the helper even if the station drops it
        // before the call begins.
        assignment.link = chosen->link;
        DaemonLog::Debug(QStringLiteral("Task \"%1\" dispatched to %2")
                             .arg(RequestRules::Text(record->task.name()), assignment.stationName));
        assignments.push_back(std::move(assignment));
    }
    return assignments;
}

// Follows one task from the call to its end. Station events go into the table as they arrive, and
// what is still open when the stream closes is settled below: the task is queued again, cancelled
// or failed. Each locked section looks the record up anew.
void ProcessingServerCore::RunOnStation(const Assignment& assignment)
{
    const std::string& taskId = assignment.task.id();
    auto context = std::make_shared<grpc::ClientContext>();
    const qint64 expected = static_cast<qint64>(assignment.work.pages()) * assignment.work.page_millis();
    // Documents are bounded by the project's time limit on the station; this
    // deadline only ends a stream that hangs.
    const qint64 documentMillis = assignment.claim.empty() ? 0 : 24LL * 3600 * 1000;
    // For 10 pages at 1000 ms without a claim: 2 * 10000 + 600000 = 620000 ms. The 64-bit cast
    // above keeps large products from overflowing, and the upper limit is seven days.
    context->set_deadline(DeadlineIn(qMin<qint64>(expected * 2 + 600000 + documentMillis, 7LL * 24 * 3600 * 1000)));
    {
        std::lock_guard lock(mutex);
        TaskRecord* record = nullptr;
        // The helper may start late: by now the task may be cancelled or its station lost, and
        // then the station must not get it.
        if (shuttingDown || !table.Find(taskId, record).ok() || record->IsFinished() ||
            record->stationId != assignment.stationId)
            return;
        // Registered in the same locked section as the check, so that CancelRunningTask,
        // StationLost and Shutdown can reach the call from here on.
        calls[taskId] = context;
    }
    pb::RunTaskRequest request;
    *request.mutable_task() = assignment.task;
    *request.mutable_synthetic() = assignment.work;
    // The document part is filled in only for tasks that came from a hot folder; its presence
    // tells the station that there are files.
    if (!assignment.claim.empty()) {
        request.mutable_document()->set_project(assignment.project);
        request.mutable_document()->set_claim(assignment.claim);
    }
    std::unique_ptr<grpc::ClientReader<pb::TaskEvent>> reader = assignment.link->stub->RunTask(context.get(), request);
    pb::TaskEvent event;
    int events = 0;
    while (reader->Read(&event)) {
        // Counts every event, even one that is ignored. Zero at the end means that the station did
        // not begin the task, which separates a refusal from a broken run.
        ++events;
        std::lock_guard lock(mutex);
        TaskRecord* record = nullptr;
        if (!table.Find(taskId, record).ok() || record->IsFinished() || record->stationId != assignment.stationId) {
            context->TryCancel(); // cancelled or failed here meanwhile
            // Goes on reading until the cancelled stream runs dry, so that Finish can return its
            // status.
            continue;
        }
        if (event.has_progress()) {
            table.SetProgress(*record, event.progress().progress(), event.progress().done_count(),
                              event.progress().left_count());
        } else if (event.has_log()) {
            // A kind outside the known range is logged as information, so the entry's text is not
            // lost.
            const int kind = event.log().kind();
            table.AppendLog(*record,
                            kind >= pb::LOG_KIND_ERROR && kind <= pb::LOG_KIND_INFO ? event.log().kind()
                                                                                    : pb::LOG_KIND_INFO,
                            RequestRules::Text(event.log().text()), event.log().time());
        } else if (event.has_result()) {
            pb::TaskStatus result = event.result().status();
            // Only the three end states are accepted. With any other value the task would be
            // reported as ended without being finished.
            if (result != pb::TASK_STATUS_SUCCEEDED && result != pb::TASK_STATUS_FAILED &&
                result != pb::TASK_STATUS_CANCELED)
                result = pb::TASK_STATUS_FAILED;
            table.Finish(*record, result);
            // The slot is given back when the result arrives, not when the stream closes.
            // Afterwards stillHere is false, and the code after the loop leaves the task alone.
            TaskLeftStation(assignment.stationId, taskId);
        }
    }
    const grpc::Status status = reader->Finish();

    std::unique_lock lock(mutex);
    calls.erase(taskId);
    // A server that shuts down leaves its running tasks as they are: they are
    // stored as running and wait to run again at the next start.
    if (shuttingDown)
        return;
    TaskRecord* record = nullptr;
    // Refreshes record as well as testing it. This is needed after each stretch without the mutex
    // and after StationLost, which may have finished the task.
    auto stillHere = [&] {
        return table.Find(taskId, record).ok() && !record->IsFinished() && record->stationId == assignment.stationId;
    };
    if (!stillHere())
        return;
    if (events == 0 && status.error_code() == grpc::StatusCode::RESOURCE_EXHAUSTED && !record->cancelRequested) {
        // The station has not quite let go of a task that ended here (a cancel
        // travels to it): the task waits a moment, keeping the slot, and queues again.
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        lock.lock();
        // During the pause the task may have been cancelled or its station lost; in that case it
        // is settled already and must not queue again.
        if (stillHere() && !record->cancelRequested) {
            table.Requeue(*record);
            TaskLeftStation(assignment.stationId, taskId);
        }
        return;
    }
    if (events == 0 && status.error_code() == grpc::StatusCode::FAILED_PRECONDITION && !record->cancelRequested) {
        // The station daemon no longer works for this server (it restarted, or
        // another server released it): the task waits for another executor.
        table.Requeue(*record);
        // Before StationLost, which fails whatever is left in the running set; this task is to
        // wait, not fail.
        TaskLeftStation(assignment.stationId, taskId);
        if (Station* station = StationById(assignment.stationId))
            StationLost(*station, QStringLiteral("The station daemon at %1 is no longer started by this server: %2")
                                      .arg(QString::fromStdString(StationTarget(station->settings.location())),
                                           StatusText(status)));
        return;
    }
    if (!record->cancelRequested && status.error_code() == grpc::StatusCode::UNAVAILABLE) {
        // The connection broke: the station went away. Its watch would say so
        // a moment later; say it now, so the task and the station agree.
        Station* station = StationById(assignment.stationId);
        // If the links differ, the station has been started anew since this task began, and the
        // old connection says nothing about the new one.
        if (station && station->link == assignment.link) {
            StationLost(*station, QStringLiteral("The station daemon at %1 went away: %2")
                                      .arg(QString::fromStdString(StationTarget(station->settings.location())),
                                           StatusText(status)));
            if (!stillHere())
                return;
        }
    }
    // A requested cancel comes first, so the broken stream it causes is not recorded as a failure.
    if (record->cancelRequested) {
        table.Finish(*record, pb::TASK_STATUS_CANCELED);
    } else if (events == 0 && status.error_code() != grpc::StatusCode::UNAVAILABLE &&
               status.error_code() != grpc::StatusCode::CANCELLED) {
        // No event and a status other than a lost or cancelled call: the station turned the task
        // down, and it is not tried again.
        table.AppendLog(
            *record, pb::LOG_KIND_ERROR,
            QStringLiteral("The station %1 refused the task: %2").arg(assignment.stationName, StatusText(status)));
        table.Finish(*record, pb::TASK_STATUS_FAILED);
    } else {
        // Covers what remains, including a stream that had events and closed without a result,
        // even with an OK status.
        table.AppendLog(*record, pb::LOG_KIND_ERROR,
                        QStringLiteral("The station %1 went away while it ran the task: %2")
                            .arg(assignment.stationName, StatusText(status)));
        table.Finish(*record, pb::TASK_STATUS_FAILED);
    }
    // Needed here because Finish changes the table but not the station's running set.
    TaskLeftStation(assignment.stationId, taskId);
}

// Needs the mutex. The three steps belong together: the freed slot may complete a soft stop of the
// station or the server, and otherwise the dispatcher can use it.
void ProcessingServerCore::TaskLeftStation(const std::string& stationId, const std::string& taskId)
{
    if (Station* station = StationById(stationId))
        station->running.erase(taskId);
    FinishStops();
    WantDispatch();
}

// Settles the task at once and does not wait for the station to obey. The caller holds the mutex
// and runs FinishStops afterwards.
void ProcessingServerCore::CancelRunningTask(TaskRecord& record, const QString& why)
{
    record.cancelRequested = true;
    table.AppendLog(record, pb::LOG_KIND_INFO, why);
    const auto call = calls.find(record.Id());
    if (call != calls.end())
        call->second->TryCancel();
    // Copied first, so the lookup below does not depend on what Finish leaves in the record.
    const std::string stationId = record.stationId;
    table.Finish(record, pb::TASK_STATUS_CANCELED);
    if (Station* station = StationById(stationId))
        station->running.erase(record.Id());
}

// Needs the mutex. Fails the tasks that ran on the station and puts it back to stopped, from where
// the supervisor may restart it. A station in another state is left alone, so a loss that is
// reported twice counts once.
void ProcessingServerCore::StationLost(Station& station, const QString& reason)
{
    if (station.status != pb::STATION_STATUS_STARTED && station.status != pb::STATION_STATUS_STOPPING)
        return;
    DaemonLog::Warning(
        QStringLiteral("Station \"%1\" lost: %2").arg(RequestRules::Text(station.settings.name()), reason));
    // Walks through a copy, so the set itself may change while tasks are being finished.
    const std::set<std::string> taskIds = station.running;
    for (const std::string& taskId : taskIds) {
        TaskRecord* record = nullptr;
        if (!table.Find(taskId, record).ok())
            continue;
        table.AppendLog(*record, pb::LOG_KIND_ERROR,
                        QStringLiteral("The station %1 went away while it ran the task: %2")
                            .arg(RequestRules::Text(station.settings.name()), reason));
        const auto call = calls.find(taskId);
        if (call != calls.end())
            call->second->TryCancel();
        table.Finish(*record, pb::TASK_STATUS_FAILED);
    }
    station.running.clear();
    station.status = pb::STATION_STATUS_STOPPED;
    station.details = reason;
    station.allowedExecutors = 0;
    // From here on the watch and any Configure answer of the lost connection are out of date.
    ++station.generation;
    station.link.reset();
    FinishStops();
    WantDispatch();
}

// Needs the mutex. The station counts as stopped right away, and the daemon is told afterwards by
// a helper, so a daemon that does not answer cannot hold up a stop.
void ProcessingServerCore::ReleaseStation(Station& station)
{
    station.status = pb::STATION_STATUS_STOPPED;
    station.details.clear();
    station.allowedExecutors = 0;
    ++station.generation;
    // Taken out of the station, so no new task can use the link, while the helper keeps it until
    // Release is done.
    std::shared_ptr<StationLink> link = std::move(station.link);
    if (!link)
        return;
    helpers.Start([link] {
        grpc::ClientContext context;
        context.set_deadline(DeadlineIn(ReleaseTimeoutMillis));
        pb::Empty request;
        pb::Empty reply;
        link->stub->Release(&context, request, &reply);
        // After Release, so the station hears of the release before its watch ends. The result of
        // the call makes no difference here.
        if (link->watchContext)
            link->watchContext->TryCancel();
    });
}

// Completes soft stops. It needs the mutex and may be called at any time: stations and a server
// that are not stopping are passed over.
void ProcessingServerCore::FinishStops()
{
    for (auto& station : stations) {
        if (station->status == pb::STATION_STATUS_STOPPING && station->running.empty()) {
            DaemonLog::Info(QStringLiteral("Station \"%1\" stopped").arg(RequestRules::Text(station->settings.name())));
            ReleaseStation(*station);
        }
    }
    // Counts running tasks over the whole table, so the server stops after the last one, whichever
    // station had it.
    if (state == pb::SERVER_STATE_STOPPING && table.RunningCount() == 0) {
        state = pb::SERVER_STATE_STOPPED;
        DaemonLog::Info(QStringLiteral("Server stopped"));
    }
}

// ---------------------------------------------------------------- tasks

grpc::Status ProcessingServerCore::GetTasks(pb::TaskList* reply)
{
    std::lock_guard lock(mutex);
    table.List(reply);
    return grpc::Status::OK;
}

grpc::Status ProcessingServerCore::GetTaskChanges(const pb::TaskChangesRequest& request, pb::TaskChanges* reply)
{
    std::lock_guard lock(mutex);
    table.Changes(request, reply);
    return grpc::Status::OK;
}

// On an unknown id the reply stays empty and the error comes from the table.
grpc::Status ProcessingServerCore::GetTask(const std::string& id, pb::Task* reply)
{
    std::lock_guard lock(mutex);
    TaskRecord* record = nullptr;
    grpc::Status status = table.Find(id, record);
    if (status.ok())
        *reply = record->task;
    return status;
}

grpc::Status ProcessingServerCore::SetTaskPriority(const std::string& id, int priority)
{
    std::lock_guard lock(mutex);
    grpc::Status status = table.SetPriority(id, priority);
    // A new priority may change which waiting task is next.
    if (status.ok())
        WantDispatch();
    return status;
}

// A running task also has a call and a slot to give up; a waiting one only changes in the table. A
// finished task is refused and keeps its result.
grpc::Status ProcessingServerCore::CancelTask(const std::string& id, const std::string& reason)
{
    std::lock_guard lock(mutex);
    TaskRecord* record = nullptr;
    grpc::Status status = table.Find(id, record);
    if (!status.ok())
        return status;
    if (record->IsFinished())
        return RequestRules::Fail(
            grpc::StatusCode::FAILED_PRECONDITION,
            QStringLiteral("The task \"%1\" has already finished").arg(RequestRules::Text(record->task.name())));
    const QString why = reason.empty() ? QStringLiteral("Cancelled by a user")
                                       : QStringLiteral("Cancelled by a user: %1").arg(RequestRules::Text(reason));
    if (record->Status() == pb::TASK_STATUS_RUNNING) {
        CancelRunningTask(*record, why);
        // CancelRunningTask frees the slot but does not follow it up, so a waiting stop and the
        // dispatcher are served here.
        FinishStops();
        WantDispatch();
    } else {
        table.AppendLog(*record, pb::LOG_KIND_INFO, why);
        table.Finish(*record, pb::TASK_STATUS_CANCELED);
    }
    return grpc::Status::OK;
}

// The one command is a toggle: sent twice, it leaves the task as it was. A task that is no longer
// suspended may be ready to run, hence the wake-up.
grpc::Status ProcessingServerCore::ExecuteTaskCommand(const std::string& id)
{
    std::lock_guard lock(mutex);
    grpc::Status status = table.ToggleSuspended(id);
    if (status.ok())
        WantDispatch();
    return status;
}

grpc::Status ProcessingServerCore::GetLogEntries(const pb::GetLogEntriesRequest& request, pb::LogEntries* reply)
{
    std::lock_guard lock(mutex);
    return table.GetLogEntries(request, reply);
}

// Does no refreshing and only reports whether the task exists.
grpc::Status ProcessingServerCore::RefreshLog(const std::string& id)
{
    // Stations stream their entries as they write them: the log is current.
    std::lock_guard lock(mutex);
    TaskRecord* record = nullptr;
    return table.Find(id, record);
}

grpc::Status ProcessingServerCore::SubmitTask(const pb::SubmitTaskRequest& request, pb::Id* reply)
{
    std::lock_guard lock(mutex);
    // Checked under the lock that Shutdown takes to set the flag, so no request adds a task once
    // that has begun.
    if (shuttingDown)
        return RequestRules::Fail(grpc::StatusCode::UNAVAILABLE, QStringLiteral("The server is shutting down"));
    reply->set_value(table.Submit(request).Id());
    WantDispatch();
    return grpc::Status::OK;
}

// ---------------------------------------------------------------- hot folders

void ProcessingServerCore::Recover()
{
    // Called before the threads start, with the mutex held.
    std::set<std::pair<std::string, std::string>> known;
    std::vector<std::string> gone;
    for (const std::string& id : table.Ids()) {
        TaskRecord* record = nullptr;
        if (!table.Find(id, record).ok() || record->claim.empty())
            continue;
        // Finished tasks are included: their claims have an owner and must not go back to the hot
        // folder, where they would run a second time.
        known.insert({record->project, record->claim});
        const ProjectConfig* project = Project(record->project);
        const bool present =
            project && !HotFolderWatcher::ClaimedEntry(*project, QString::fromStdString(record->claim)).isEmpty();
        // Finished, but the files are still in the work area: the server stopped before they were
        // disposed of. The scanner does it now.
        if (record->IsFinished()) {
            if (present)
                disposals.push_back({record->project, record->claim, record->Status() == pb::TASK_STATUS_SUCCEEDED});
        } else if (!present) {
            gone.push_back(id);
        }
    }
    // Failed in a second pass, after the claims have been compared. The record is looked up again
    // by its id.
    for (const std::string& id : gone) {
        TaskRecord* record = nullptr;
        if (!table.Find(id, record).ok())
            continue;
        table.AppendLog(*record, pb::LOG_KIND_ERROR,
                        QStringLiteral("The task's files are gone from the work area of the project \"%1\"; "
                                       "the task cannot run")
                            .arg(RequestRules::Text(record->project)));
        table.Finish(*record, pb::TASK_STATUS_FAILED);
    }
    for (const ProjectConfig& project : startConfig.projects) {
        if (project.hotFolder.isEmpty())
            continue;
        // A folder that cannot be created is only reported, and the other projects go on.
        if (!QDir().mkpath(project.hotFolder) || !QDir().mkpath(project.WorkFolder()))
            DaemonLog::Warning(QStringLiteral("Cannot create the hot folder %1").arg(project.hotFolder));
        // A claim without a task: the server stopped between the move and the
        // task's row. Its files go back and are taken again.
        for (const QString& claim : HotFolderWatcher::Claims(project)) {
            // Claims are told apart by project and claim name together, so the same claim name in
            // two projects does not clash.
            if (known.count({project.name.toStdString(), claim.toStdString()}))
                continue;
            QString error;
            if (HotFolderWatcher::Unclaim(project, claim, error))
                DaemonLog::Info(
                    QStringLiteral("Returned an unfinished claim to the hot folder %1").arg(project.hotFolder));
            else
                DaemonLog::Warning(error);
        }
    }
}

// One thread does both jobs, disposing of finished files and looking for new entries. Under the
// mutex it only takes its orders; the file work runs without it, since slow folders would
// otherwise block requests.
void ProcessingServerCore::ScanLoop()
{
    std::unique_lock lock(mutex);
    while (!shuttingDown) {
        // Returns early for a disposal or a shutdown; otherwise the interval sets the pace of the
        // scans.
        scannerWake.wait_for(lock, std::chrono::milliseconds(startConfig.scanIntervalMillis),
                             [this] { return shuttingDown || !disposals.empty(); });
        if (shuttingDown)
            break;
        std::vector<Disposal> work = std::move(disposals);
        // A moved-from vector is valid but its content is not specified, so it is emptied
        // explicitly.
        disposals.clear();
        std::vector<const ProjectConfig*> watched;
        // Only the search for new entries depends on the server's state. Files of finished tasks
        // are disposed of even when it is stopped.
        if (state == pb::SERVER_STATE_STARTED) {
            for (const pb::HotFolder& folder : settings.hot_folders()) {
                const ProjectConfig* project = Project(folder.project_name());
                if (!project || project->hotFolder.isEmpty())
                    continue;
                if (folder.enabled())
                    watched.push_back(project);
            }
        }
        lock.unlock();
        Dispose(work);
        for (const ProjectConfig& project : startConfig.projects) {
            // Comparing addresses works because Project returns pointers into this same list. A
            // folder that is switched off is forgotten, and so is each one while the server is not
            // started.
            if (std::find(watched.begin(), watched.end(), &project) == watched.end())
                watcher.Forget(project.name);
        }
        for (const ProjectConfig* project : watched)
            ScanProject(*project);
        lock.lock();
    }
}

// Called without the mutex, which is taken for each entry only after its files have moved. The
// request is built first, while the entry is still in the hot folder.
void ProcessingServerCore::ScanProject(const ProjectConfig& project)
{
    const qint64 now = DaemonTime::SteadyMillis();
    for (const QString& name : watcher.StableEntries(project, now, startConfig.settleMillis)) {
        const QString path = project.hotFolder + QLatin1Char('/') + name;
        pb::SubmitTaskRequest request;
        request.set_name(name.left(RequestRules::MaxNameLength).toStdString());
        request.set_project_path(project.hotFolder.left(RequestRules::MaxTextLength).toStdString());
        request.set_batch_name(name.left(RequestRules::MaxNameLength).toStdString());
        // Asked before the claim, because the entry is no longer at this path afterwards.
        request.mutable_creator()->set_user_name(HotFolderWatcher::Owner(path).toStdString());
        request.mutable_creator()->set_domain(QSysInfo::machineHostName().toStdString());
        request.set_task_type(project.taskType);
        request.set_priority(pb::TASK_PRIORITY_NORMAL);
        // Moved first, then recorded: a stop in between leaves a claim without
        // a task, which the next start returns to the hot folder.
        QString claim;
        QString error;
        if (!HotFolderWatcher::Claim(project, name, claim, error)) {
            DaemonLog::Warning(error);
            // One entry that cannot be moved does not keep the others from being taken.
            continue;
        }
        const int files = static_cast<int>(HotFolderWatcher::ClaimedFiles(project, claim).size());
        // Held until the end of this pass of the loop, so the task appears with its file count and
        // first log entry together, and moving the next entry happens without the lock.
        std::lock_guard lock(mutex);
        TaskRecord& record = table.Submit(request, project.name.toStdString(), claim.toStdString());
        // The arguments are progress, done and left: three files start as 0, 0, 3.
        table.SetProgress(record, 0, 0, files);
        table.AppendLog(record, pb::LOG_KIND_INFO,
                        QStringLiteral("Taken from the hot folder %1 (%2 files)").arg(project.hotFolder).arg(files));
        DaemonLog::Info(QStringLiteral("Hot folder \"%1\": task for %2").arg(project.name, name));
        WantDispatch();
    }
}

// Runs without the mutex. Files of a project that is no longer configured are left where they are.
// A failure is logged and not repeated here, but Recover queues the disposal again at the next
// start if the claim is still present.
void ProcessingServerCore::Dispose(const std::vector<Disposal>& work)
{
    for (const Disposal& disposal : work) {
        const ProjectConfig* project = Project(disposal.project);
        QString error;
        if (project &&
            !HotFolderWatcher::Dispose(*project, QString::fromStdString(disposal.claim), disposal.succeeded, error))
            DaemonLog::Warning(error);
    }
}

} // namespace Daemon
