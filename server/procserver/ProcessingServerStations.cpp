// The processing server's stations: adding, starting and stopping them, the
// links to their daemons, and the supervisor that restarts those that come back.

#include "ProcessingServerCore.h"

#include "DaemonLog.h"
#include "ListenAddress.h"
#include "ProcessingServerCalls.h"

#include <grpcpp/create_channel.h>
#include <grpcpp/support/channel_arguments.h>

#include <QUuid>

#include <algorithm>

namespace Daemon {

using namespace ServerCalls;

grpc::Status ProcessingServerCore::FindStation(const std::string& id, Station*& station)
{
    grpc::Status status = RequestRules::CheckId(id, "station");
    if (!status.ok())
        return status;
    station = StationById(id);
    if (!station)
        return RequestRules::Fail(grpc::StatusCode::NOT_FOUND,
                                  QStringLiteral("There is no station %1").arg(RequestRules::IdText(id)));
    return grpc::Status::OK;
}

ProcessingServerCore::Station* ProcessingServerCore::StationById(const std::string& id)
{
    for (auto& station : stations) {
        if (station->id == id)
            return station.get();
    }
    return nullptr;
}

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

grpc::Status ProcessingServerCore::AddStation(const pb::AddStationRequest& request, pb::Id* reply)
{
    grpc::Status status = RequestRules::CheckLocation(request.name());
    if (!status.ok())
        return status;
    if (request.flags() != 0)
        return RequestRules::Fail(grpc::StatusCode::INVALID_ARGUMENT,
                                  QStringLiteral("No station flags are defined; %1 is not valid").arg(request.flags()));
    std::lock_guard lock(mutex);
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
    status = SaveStation(station->id, station->settings);
    if (!status.ok())
        return status;
    reply->set_value(station->id);
    DaemonLog::Info(QStringLiteral("Station \"%1\" added").arg(RequestRules::Text(request.name())));
    stations.push_back(std::move(station));
    return grpc::Status::OK;
}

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
    if (database && !database->RemoveStation(station->id))
        return database->WriteFailure(
            QStringLiteral("The removal of the station \"%1\"").arg(RequestRules::Text(station->settings.name())),
            database->Error());
    DaemonLog::Info(QStringLiteral("Station \"%1\" removed").arg(RequestRules::Text(station->settings.name())));
    std::erase_if(stations, [station](const std::unique_ptr<Station>& entry) { return entry.get() == station; });
    return grpc::Status::OK;
}

grpc::Status ProcessingServerCore::StartStation(const std::string& id)
{
    std::lock_guard lock(mutex);
    Station* station = nullptr;
    grpc::Status status = FindStation(id, station);
    if (!status.ok())
        return status;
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
            const std::set<std::string> taskIds = station->running;
            for (const std::string& taskId : taskIds) {
                TaskRecord* record = nullptr;
                if (table.Find(taskId, record).ok())
                    CancelRunningTask(*record, QStringLiteral("Cancelled because the station %1 was stopped")
                                                   .arg(RequestRules::Text(station->settings.name())));
            }
            ReleaseStation(*station);
        } else {
            station->status = pb::STATION_STATUS_STOPPING;
        }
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
        info.set_reported_name(station->reportedName.toStdString());
        info.set_allowed_executors(station->allowedExecutors);
        *info.mutable_settings() = station->settings;
    }
    return grpc::Status::OK;
}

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
    status = SaveStation(station->id, wanted);
    if (!status.ok())
        return status;
    station->settings = wanted;
    // A started station learns its new settings at once; a new location takes
    // effect at its next start.
    if (station->status == pb::STATION_STATUS_STARTED || station->status == pb::STATION_STATUS_STOPPING) {
        const std::string id = station->id;
        const quint64 generation = station->generation;
        helpers.Start([this, id, generation] { Reconfigure(id, generation); });
    }
    WantDispatch();
    return grpc::Status::OK;
}

std::string ProcessingServerCore::StationTarget(const std::string& location)
{
    const bool bracketed = !location.empty() && location.front() == '[';
    const bool hasPort = bracketed ? location.find("]:") != std::string::npos : location.find(':') != std::string::npos;
    return hasPort ? location : location + ":" + std::to_string(ListenAddress::DefaultStationPort);
}

std::shared_ptr<ProcessingServerCore::StationLink> ProcessingServerCore::MakeLink(const std::string& location) const
{
    grpc::ChannelArguments args;
    args.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
    // A station daemon that hangs (its process stopped, its machine gone) is
    // noticed within about three seconds.
    args.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, 2000);
    args.SetInt(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, 1000);
    args.SetInt(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 1);
    args.SetInt(GRPC_ARG_HTTP2_MAX_PINGS_WITHOUT_DATA, 0);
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

void ProcessingServerCore::BeginStart(Station& station, pb::StationStatus startStatus)
{
    station.status = startStatus;
    if (startStatus == pb::STATION_STATUS_STARTING)
        station.details.clear();
    const quint64 generation = ++station.generation;
    const std::string id = station.id;
    helpers.Start([this, id, generation] { ConnectStation(id, generation); });
}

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
    QString ownName;
    std::string instanceId;
    pb::StationConfigReply configured;
    {
        pb::HelloReply reply;
        const grpc::Status status = HelloStation(*link->stub, ConnectTimeoutMillis, &reply);
        if (!status.ok())
            failure = QStringLiteral("The station daemon at %1 does not answer: %2").arg(target, StatusText(status));
        else if (reply.role() != pb::SERVICE_ROLE_PROCESSING_STATION)
            failure = QStringLiteral("The service at %1 is not a processing station").arg(target);
        else {
            ownName = QString::fromStdString(reply.own_name());
            instanceId = reply.instance_id();
        }
    }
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
    if (!ownName.isEmpty())
        station->reportedName = ownName;
    if (!failure.isEmpty()) {
        // Automatic restarts may try again and again: say each reason once.
        if (station->details != failure)
            DaemonLog::Warning(QStringLiteral("Station \"%1\" not started: %2")
                                   .arg(RequestRules::Text(station->settings.name()), failure));
        station->status = pb::STATION_STATUS_STOPPED;
        station->details = failure;
        station->allowedExecutors = 0;
        return;
    }
    station->status = pb::STATION_STATUS_STARTED;
    station->details.clear();
    station->instanceId = instanceId;
    station->allowedExecutors = configured.allowed_executors();
    link->watchContext = std::make_shared<grpc::ClientContext>();
    station->link = link;
    DaemonLog::Info(QStringLiteral("Station \"%1\" started with %2 executors")
                        .arg(RequestRules::Text(station->settings.name()))
                        .arg(station->allowedExecutors));
    helpers.Start([this, id, generation, link] { WatchStation(id, generation, link); });
    // Settings changed while the station was starting reach it now.
    if (station->settings.SerializeAsString() != config.settings().SerializeAsString())
        helpers.Start([this, id, generation] { Reconfigure(id, generation); });
    WantDispatch();
}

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
        if (event.kind() == pb::WatchEvent::KIND_SHUTDOWN) {
            shutdown = true;
            link->watchContext->TryCancel();
            break;
        }
    }
    const grpc::Status status = reader->Finish();

    std::lock_guard lock(mutex);
    Station* station = StationById(id);
    if (!station || station->generation != generation || shuttingDown)
        return;
    const QString target = QString::fromStdString(StationTarget(station->settings.location()));
    StationLost(*station,
                shutdown ? QStringLiteral("The station daemon at %1 shut down").arg(target)
                         : QStringLiteral("The station daemon at %1 went away: %2").arg(target, StatusText(status)));
}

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
    if (!station || station->generation != generation)
        return;
    if (status.ok()) {
        station->allowedExecutors = reply.allowed_executors();
        WantDispatch();
    } else {
        DaemonLog::Warning(QStringLiteral("Station \"%1\" did not take its new settings: %2")
                               .arg(RequestRules::Text(station->settings.name()), StatusText(status)));
    }
}

void ProcessingServerCore::SupervisorLoop()
{
    std::unique_lock lock(mutex);
    while (!shuttingDown) {
        supervisorWake.wait_for(lock, std::chrono::milliseconds(startConfig.autoStartIntervalMillis));
        if (shuttingDown || state != pb::SERVER_STATE_STARTED)
            continue;
        std::vector<std::pair<std::string, std::string>> candidates; // id, location
        for (auto& station : stations) {
            if (station->settings.auto_start() && station->status == pb::STATION_STATUS_STOPPED &&
                !station->userStopped && !station->probing) {
                station->probing = true;
                candidates.emplace_back(station->id, station->settings.location());
            }
        }
        if (candidates.empty())
            continue;
        lock.unlock();
        std::vector<bool> answered;
        for (const auto& candidate : candidates) {
            const std::shared_ptr<StationLink> link = MakeLink(candidate.second);
            pb::HelloReply reply;
            const grpc::Status status = HelloStation(*link->stub, ProbeTimeoutMillis, &reply);
            answered.push_back(status.ok() && reply.role() == pb::SERVICE_ROLE_PROCESSING_STATION);
        }
        lock.lock();
        for (size_t i = 0; i < candidates.size(); ++i) {
            Station* station = StationById(candidates[i].first);
            if (!station)
                continue;
            station->probing = false;
            if (answered[i] && !shuttingDown && state == pb::SERVER_STATE_STARTED &&
                station->status == pb::STATION_STATUS_STOPPED && !station->userStopped &&
                station->settings.auto_start()) {
                DaemonLog::Info(QStringLiteral("Station \"%1\" is back; restarting it")
                                    .arg(RequestRules::Text(station->settings.name())));
                BeginStart(*station, pb::STATION_STATUS_RESTARTING);
            }
        }
    }
}

} // namespace Daemon
