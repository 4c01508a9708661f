/*
 * Answers the calls of a server that configures this station, gives it tasks and follows them.
 * Configure stores the settings and the executor limit, Release withdraws them, and RunTask admits
 * a task only in between. An admitted task takes one slot, runs on its own thread through the
 * tasks manager and streams progress, log lines and its result back. The member mutex guards the
 * configuration, the shutdown flag and the slot count; another, local to each RunTask call, guards
 * that call's stream.
 */
#include "ProcessingStationService.h"

#include "ClaimLayout.h"
#include "ClientRole.h"
#include "DaemonLog.h"
#include "DaemonTime.h"
#include "DocumentJob.h"
#include "RequestRules.h"
#include "StationPriority.h"
#include "StationProjects.h"
#include "UnaryAnswer.h"

#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <thread>

namespace Daemon {

// Zero or a negative count falls back to the processor count, and qMax keeps at least one slot:
// executors 4 gives 4, executors 0 on a machine with 8 threads gives 8.
ProcessingStationService::ProcessingStationService(const QString& stationName, int executors, WatchHub& hub)
    : watchHub(hub), tasks(stationName, 0), defaultName(stationName),
      undefinedExecutors(executors > 0 ? executors : qMax(1, QThread::idealThreadCount()))
{
}

// Takes the mutex itself, so a caller must not hold it. The own name stays the one given at
// construction, while the service name follows the server's settings until Release.
pb::HelloReply ProcessingStationService::HelloReply()
{
    pb::HelloReply reply;
    reply.set_role(pb::SERVICE_ROLE_PROCESSING_STATION);
    reply.set_protocol_version(1);
    reply.set_instance_id(watchHub.GetInstanceId());
    reply.set_computer_name(QSysInfo::machineHostName().toStdString());
    reply.set_own_name(defaultName.toStdString());
    std::lock_guard lock(mutex);
    reply.set_service_name(configured ? config.settings().name() : defaultName.toStdString());
    return reply;
}

void ProcessingStationService::Shutdown()
{
    {
        // The flag is set before running tasks are cancelled, so that RunTask admits no newcomer
        // once the cancelling has begun. The lock ends first because a finishing RunTask needs the
        // same mutex to give back its slot.
        std::lock_guard lock(mutex);
        shuttingDown = true;
    }
    tasks.CancelAllRunning();
}

// A negative maximum means undefined and takes the station's own figure; zero is kept as it is and
// makes RunTask refuse every task. With undefinedExecutors 8, -1 gives 8, 0 gives 0 and 3 gives 3.
int ProcessingStationService::AllowedFor(const pb::StationSettings& settings) const
{
    return settings.max_executors() < 0 ? undefinedExecutors : settings.max_executors();
}

grpc::ServerUnaryReactor* ProcessingStationService::Hello(grpc::CallbackServerContext* context, const pb::HelloRequest*,
                                                          pb::HelloReply* reply)
{
    return Answer(context, [&]() -> grpc::Status {
        *reply = HelloReply();
        return grpc::Status::OK;
    });
}

grpc::ServerWriteReactor<pb::WatchEvent>* ProcessingStationService::Watch(grpc::CallbackServerContext* context,
                                                                          const pb::WatchRequest* request)
{
    return watchHub.Serve(context, request);
}

grpc::ServerUnaryReactor* ProcessingStationService::GetStationInfo(grpc::CallbackServerContext* context,
                                                                   const pb::Empty*, pb::StationInfo* reply)
{
    return Answer(context, [&]() -> grpc::Status {
        std::lock_guard lock(mutex);
        if (configured) {
            reply->set_id(config.station_id());
            reply->set_status(pb::STATION_STATUS_STARTED);
            reply->set_allowed_executors(allowedExecutors);
            *reply->mutable_settings() = config.settings();
        } else {
            reply->set_status(pb::STATION_STATUS_STOPPED);
            reply->mutable_settings()->set_name(defaultName.toStdString());
            reply->mutable_settings()->set_max_executors(-1);
            reply->mutable_settings()->set_priority(0x20);
        }
        return grpc::Status::OK;
    });
}

grpc::ServerUnaryReactor* ProcessingStationService::Configure(grpc::CallbackServerContext* context,
                                                              const pb::StationConfig* request,
                                                              pb::StationConfigReply* reply)
{
    return AnswerChange(context, "configure the station", [&]() -> grpc::Status {
        grpc::Status status = RequestRules::CheckId(request->station_id(), "station");
        if (status.ok())
            status = RequestRules::CheckStationSettings(request->settings());
        if (status.ok())
            status = RequestRules::CheckName(request->server_name(), "server name", false);
        if (!status.ok())
            return status;
        std::lock_guard lock(mutex);
        if (shuttingDown)
            return RequestRules::Fail(grpc::StatusCode::UNAVAILABLE, QStringLiteral("The station is shutting down"));
        if (!configured || config.server_name() != request->server_name() ||
            config.station_id() != request->station_id())
            DaemonLog::Info(
                QStringLiteral("Configured by the server \"%1\" as \"%2\"")
                    .arg(RequestRules::Text(request->server_name()), RequestRules::Text(request->settings().name())));
        // The configuration is replaced whole and the limit derived from it under the same lock,
        // so RunTask never sees one without the other. Running tasks go on: a lower limit or
        // another priority affects only tasks admitted later.
        config = *request;
        configured = true;
        allowedExecutors = AllowedFor(request->settings());
        tasks.SetRunnerName(RequestRules::Text(request->settings().name()));
        reply->set_allowed_executors(allowedExecutors);
        reply->set_station_name(request->settings().name());
        return grpc::Status::OK;
    });
}

grpc::ServerUnaryReactor* ProcessingStationService::Release(grpc::CallbackServerContext* context, const pb::Empty*,
                                                            pb::Empty*)
{
    return AnswerChange(context, "release the station", [&]() -> grpc::Status {
        std::lock_guard lock(mutex);
        if (configured)
            DaemonLog::Info(
                QStringLiteral("Released by the server \"%1\"").arg(RequestRules::Text(config.server_name())));
        // The stored configuration stays in place but is no longer read as valid, and running
        // tasks keep their slots until they end.
        configured = false;
        allowedExecutors = 0;
        return grpc::Status::OK;
    });
}

// Blocks its thread until the task has ended. The checks that need no lock come first, then
// admission, the work, the release of the slot and the result. A refusal before admission returns
// a status and writes no event.
grpc::Status ProcessingStationService::RunTask(grpc::ServerContext* context, const pb::RunTaskRequest* request,
                                               grpc::ServerWriter<pb::TaskEvent>* writer)
{
    if (grpc::Status role = ClientRole::MayChange(context, "run tasks"); !role.ok())
        return role;
    grpc::Status status = RequestRules::CheckId(request->task().id(), "task");
    if (status.ok())
        status = RequestRules::CheckSynthetic(request->synthetic());
    if (status.ok())
        status = RequestRules::CheckName(request->task().name(), "task name");
    if (status.ok())
        status = RequestRules::CheckTaskType(request->task().task_type());
    // A hot-folder task names its project and claim; the folders and the
    // command are the station's own.
    ProjectConfig project;
    const bool document = request->has_document();
    if (status.ok() && document) {
        const QString claim = RequestRules::Text(request->document().claim());
        // Find fills project with a copy, so a later StationProjects::Set does not reach a task
        // that is already under way.
        if (!ClaimLayout::IsClaimName(claim))
            status = RequestRules::Fail(grpc::StatusCode::INVALID_ARGUMENT,
                                        QStringLiteral("The claim of a hot-folder task is 32 hexadecimal digits"));
        else if (!StationProjects::Find(RequestRules::Text(request->document().project()), project))
            status = RequestRules::Fail(grpc::StatusCode::NOT_FOUND,
                                        QStringLiteral("The station has no project \"%1\" with a hot folder")
                                            .arg(RequestRules::Text(request->document().project())));
    }
    if (!status.ok())
        return status;
    int priorityClass = 0x20;
    {
        // Checking and counting share one lock, so two calls cannot both take the last slot: with
        // limit 2 and one task running, the first call raises the count to 2 and the second is
        // refused. Every return in this block comes before the increment and leaves nothing to
        // undo.
        std::lock_guard lock(mutex);
        if (shuttingDown)
            return RequestRules::Fail(grpc::StatusCode::UNAVAILABLE, QStringLiteral("The station is shutting down"));
        if (!configured)
            return RequestRules::Fail(grpc::StatusCode::FAILED_PRECONDITION,
                                      QStringLiteral("The station is not started by a server"));
        // The count can exceed the limit after Configure lowered it: with 4 running and a new
        // limit of 2, tasks are refused until only one is left.
        if (runningCount >= allowedExecutors)
            return RequestRules::Fail(grpc::StatusCode::RESOURCE_EXHAUSTED,
                                      QStringLiteral("The station runs %1 tasks already, its limit").arg(runningCount));
        // The server asks again for a task whose earlier run is still ending:
        // it tries again in a moment rather than failing the task.
        if (tasks.IsRunning(request->task().id()))
            return RequestRules::Fail(grpc::StatusCode::RESOURCE_EXHAUSTED,
                                      QStringLiteral("The station is still ending an earlier run of this task"));
        // An empty list allows every type.
        const auto& types = config.settings().allowed_task_types();
        if (!types.empty() && std::find(types.begin(), types.end(), request->task().task_type()) == types.end())
            return RequestRules::Fail(
                grpc::StatusCode::INVALID_ARGUMENT,
                QStringLiteral("The station does not run tasks of type %1").arg(request->task().task_type()));
        priorityClass = config.settings().priority();
        ++runningCount;
    }

    // The sinks and the final result share one writer, and gRPC permits one Write at a time, so
    // every event goes through send. Once a write fails the flag stays set and later events are
    // dropped.
    std::mutex writeMutex;
    bool writeFailed = false;
    auto send = [&](pb::TaskEvent& event) {
        event.set_time(DaemonTime::Now());
        std::lock_guard lock(writeMutex);
        if (!writeFailed && !writer->Write(event))
            writeFailed = true;
    };
    SyntheticJob::Sink forward;
    forward.progress = [&](int progress, int done, int left) {
        pb::TaskEvent event;
        event.mutable_progress()->set_progress(progress);
        event.mutable_progress()->set_done_count(done);
        event.mutable_progress()->set_left_count(left);
        send(event);
    };
    forward.log = [&](pb::LogKind kind, const QString& text) {
        pb::TaskEvent event;
        event.mutable_log()->set_kind(kind);
        event.mutable_log()->set_text(text.toStdString());
        event.mutable_log()->set_time(DaemonTime::Now());
        send(event);
    };
    LocalTasksManager::Job job;
    if (document) {
        job = [project, claim = RequestRules::Text(request->document().claim())](CancelToken& token,
                                                                                 const SyntheticJob::Sink& sink) {
            return DocumentJob::Run(project, claim, token, sink);
        };
    }
    // The work runs on a thread of its own with the station's priority: a
    // nice level cannot be lowered again without privileges, so the service's
    // pooled threads keep theirs.
    pb::TaskStatus result = pb::TASK_STATUS_FAILED;
    // The lambda refers to locals of this call, so the join below must come before any return.
    std::thread worker([&] {
        QString priorityProblem;
        if (!StationPriority::ApplyToThisThread(priorityClass, priorityProblem))
            forward.log(pb::LOG_KIND_WARNING, priorityProblem);
        result = tasks.RunExternal(
            request->task(), request->synthetic(), forward,
            [&] {
                // The abort check turns true once a write has failed or the call was cancelled; it
                // takes the write lock because send sets the flag under it.
                std::lock_guard lock(writeMutex);
                return writeFailed || context->IsCancelled();
            },
            job);
    });
    worker.join();
    const bool streamBroken = [&] {
        std::lock_guard lock(writeMutex);
        return writeFailed || context->IsCancelled();
    }();
    {
        std::lock_guard lock(mutex);
        // The slot is free before the result goes out, so a server that answers the result with
        // its next task is not refused for a slot this one still holds.
        --runningCount;
        // What the tasks manager keeps of the run (GetTask) is what the
        // server asks for once it reaches the station again.
        if (streamBroken && !shuttingDown)
            DaemonLog::Warning(QStringLiteral("The server's stream of the task \"%1\" broke; the task ended as %2")
                                   .arg(RequestRules::Text(request->task().name()),
                                        result == pb::TASK_STATUS_SUCCEEDED ? QStringLiteral("succeeded")
                                        : result == pb::TASK_STATUS_CANCELED
                                            ? QStringLiteral("cancelled, its work stopped and no result left")
                                            : QStringLiteral("failed")));
        // A cancellation during shutdown is reported as an unavailable station rather than a
        // cancelled task; a task that succeeded or failed still goes on to send its result.
        if (shuttingDown && result == pb::TASK_STATUS_CANCELED)
            return RequestRules::Fail(grpc::StatusCode::UNAVAILABLE, QStringLiteral("The station is shutting down"));
    }
    // The result is the last event. The call itself ends OK even for a failed task, as the gRPC
    // status tells of the call and the event of the task.
    pb::TaskEvent event;
    event.mutable_result()->set_status(result);
    send(event);
    return grpc::Status::OK;
}

grpc::ServerUnaryReactor* ProcessingStationService::CancelTask(grpc::CallbackServerContext* context,
                                                               const pb::StationTaskRequest* request, pb::Empty*)
{
    return AnswerChange(context, "cancel tasks",
                        [&]() -> grpc::Status { return tasks.CancelTask(request->task_id(), std::string()); });
}

} // namespace Daemon
