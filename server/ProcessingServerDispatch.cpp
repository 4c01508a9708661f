// The processing server's dispatcher: it hands waiting tasks to started
// stations with a free executor and follows each task stream to its end.

#include "ProcessingServerCore.h"

#include "DaemonLog.h"
#include "ProcessingServerCalls.h"
#include "TaskStreamEnd.h"

#include <chrono>

namespace Daemon {

using namespace ServerCalls;

// Called with the mutex held. The flag keeps the wish when the dispatcher is not waiting at that
// moment: its next wait then returns at once, where a bare notify would be lost.
void ProcessingServerCore::WantDispatch()
{
    dispatchWanted = true;
    wake.notify_all();
}

// Holds the mutex except while it waits. Several wishes that pile up lead to one planning round,
// which is enough because PlanDispatch goes on until nothing more can be placed.
void ProcessingServerCore::DispatchLoop()
{
    std::unique_lock lock(mutex);
    while (!shuttingDown) {
        wake.wait(lock, [this] { return shuttingDown || dispatchWanted; });
        if (shuttingDown)
            break;
        dispatchWanted = false;
        // The call lasts as long as the task, so it runs in a helper; this thread holds the mutex
        // and must not block on a station.
        for (Assignment& assignment : PlanDispatch())
            helpers.Start([this, assignment = std::move(assignment)] { RunOnStation(assignment); });
    }
}

// Needs the mutex. A round places one task and books it in the station's running set at once, so
// the next round counts with one executor fewer: a station with 2 allowed and 1 running takes one
// more task and then drops out.
std::vector<ProcessingServerCore::Assignment> ProcessingServerCore::PlanDispatch()
{
    std::vector<Assignment> assignments;
    if (state != pb::SERVER_STATE_STARTED)
        return assignments;
    auto typesOf = [](const Station& station) {
        // One bit per task type: types 1 and 3 give 2 + 8 = 10. A station that lists no types
        // takes them all. The shift needs types from 0 to 31.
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
        available &= table.Pending().PendingTypes();
        std::string taskId;
        int type = 0;
        if (!available || !table.Pending().Next(available, taskId, type))
            break;
        // The station with the most free executors that allows the type.
        Station* chosen = nullptr;
        // Starting at zero leaves out full stations, and the strict comparison lets the first of
        // equals win: free counts 1, 3, 3 choose the second.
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
        // A start the store cannot take is not made: dispatching waits until
        // the store can be written again.
        if (!chosen || !table.Find(taskId, record).ok() || !table.StartRunning(*record, chosen->settings.name()))
            break;
        // RunOnStation compares this id to learn whether the task still belongs to its station.
        record->stationId = chosen->id;
        chosen->running.insert(taskId);
        Assignment assignment;
        assignment.task = record->task;
        assignment.work = record->work;
        assignment.project = record->project;
        assignment.claim = record->claim;
        assignment.stationId = chosen->id;
        assignment.stationName = RequestRules::Text(chosen->settings.name());
        assignment.link = chosen->link;
        DaemonLog::Debug(QStringLiteral("Task \"%1\" dispatched to %2")
                             .arg(RequestRules::Text(record->task.name()), assignment.stationName));
        assignments.push_back(std::move(assignment));
    }
    return assignments;
}

// Runs in a helper thread. The mutex is taken per event and not across the blocking Read, so the
// task may be cancelled or its station lost between two events; hence the fresh lookup each time.
void ProcessingServerCore::RunOnStation(const Assignment& assignment)
{
    const std::string& taskId = assignment.task.id();
    auto context = std::make_shared<grpc::ClientContext>();
    const qint64 expected = static_cast<qint64>(assignment.work.pages()) * assignment.work.page_millis();
    // Documents are bounded by the project's time limit on the station; this
    // deadline only ends a stream that hangs.
    const qint64 documentMillis = assignment.claim.empty() ? 0 : 24LL * 3600 * 1000;
    // Twice the expected time plus ten minutes: 100 pages at 500 ms give 2 * 50000 + 600000 =
    // 700000 ms. A claim adds a day, and seven days are the limit.
    context->set_deadline(DeadlineIn(qMin<qint64>(expected * 2 + 600000 + documentMillis, 7LL * 24 * 3600 * 1000)));
    {
        // Between planning and this point the task may have been cancelled. Check and registration
        // share one lock, so a cancel comes either early enough to be seen here or late enough to
        // find the context in calls.
        std::lock_guard lock(mutex);
        TaskRecord* record = nullptr;
        if (shuttingDown || !table.Find(taskId, record).ok() || record->IsFinished() ||
            record->stationId != assignment.stationId)
            return;
        calls[taskId] = context;
    }
    pb::RunTaskRequest request;
    *request.mutable_task() = assignment.task;
    *request.mutable_synthetic() = assignment.work;
    if (!assignment.claim.empty()) {
        request.mutable_document()->set_project(assignment.project);
        request.mutable_document()->set_claim(assignment.claim);
    }
    std::unique_ptr<grpc::ClientReader<pb::TaskEvent>> reader = assignment.link->stub->RunTask(context.get(), request);
    pb::TaskEvent event;
    int events = 0;
    while (reader->Read(&event)) {
        ++events;
        std::lock_guard lock(mutex);
        TaskRecord* record = nullptr;
        if (!table.Find(taskId, record).ok() || record->IsFinished() || record->stationId != assignment.stationId) {
            context->TryCancel(); // cancelled or failed here meanwhile
            continue;
        }
        if (event.has_progress()) {
            table.SetProgress(*record, event.progress().progress(), event.progress().done_count(),
                              event.progress().left_count());
        } else if (event.has_log()) {
            const int kind = event.log().kind();
            table.AppendLog(*record,
                            kind >= pb::LOG_KIND_ERROR && kind <= pb::LOG_KIND_INFO ? event.log().kind()
                                                                                    : pb::LOG_KIND_INFO,
                            RequestRules::Text(event.log().text()), event.log().time());
        } else if (event.has_result()) {
            pb::TaskStatus result = event.result().status();
            // Only an end status may finish a task; another value from the station counts as
            // failed.
            if (result != pb::TASK_STATUS_SUCCEEDED && result != pb::TASK_STATUS_FAILED &&
                result != pb::TASK_STATUS_CANCELED)
                result = pb::TASK_STATUS_FAILED;
            table.Finish(*record, result);
            TaskLeftStation(assignment.stationId, taskId);
        }
    }
    const grpc::Status status = reader->Finish();

    std::unique_lock lock(mutex);
    calls.erase(taskId);
    TaskRecord* record = nullptr;
    // Looks the record up again at each call and sets record on the way, as an earlier pointer may
    // be stale once the mutex was released.
    auto stillHere = [&] {
        return table.Find(taskId, record).ok() && !record->IsFinished() && record->stationId == assignment.stationId;
    };
    // The braces are evaluated from left to right: stillHere fills record before cancelRequested
    // is read. During a shutdown the lookup is skipped and record stays null, which the last field
    // allows for.
    const TaskStreamEnd end{shuttingDown, !shuttingDown && stillHere(), events > 0, status.error_code(),
                            record && record->cancelRequested};
    switch (JudgeTaskStreamEnd(end)) {
    case TaskStreamOutcome::Leave:
        return;
    case TaskStreamOutcome::RequeueShortly:
        // The task waits a moment, keeping the slot, and queues again.
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        lock.lock();
        if (stillHere() && !record->cancelRequested) {
            table.Requeue(*record);
            TaskLeftStation(assignment.stationId, taskId);
        }
        return;
    case TaskStreamOutcome::RequeueElsewhere:
        // The task waits for another executor.
        table.Requeue(*record);
        // The task leaves the running set before StationLost is called, which would otherwise fail
        // it along with the others.
        TaskLeftStation(assignment.stationId, taskId);
        if (Station* station = StationById(assignment.stationId))
            StationLost(*station, QStringLiteral("The station daemon at %1 is no longer started by this server: %2")
                                      .arg(QString::fromStdString(StationTarget(station->settings.location())),
                                           StatusText(status)));
        return;
    case TaskStreamOutcome::StationWentAway: {
        // Its watch would say so a moment later; say it now, so the task and
        // the station agree.
        Station* station = StationById(assignment.stationId);
        // A station that was connected again has another link and must not be taken down for the
        // failure of the old one.
        if (station && station->link == assignment.link) {
            StationLost(*station, QStringLiteral("The station daemon at %1 went away: %2")
                                      .arg(QString::fromStdString(StationTarget(station->settings.location())),
                                           StatusText(status)));
            // StationLost finishes the tasks in the running set, this one included; a second
            // Finish must not follow.
            if (!stillHere())
                return;
        }
        [[fallthrough]];
    }
    case TaskStreamOutcome::Failed:
        table.AppendLog(*record, pb::LOG_KIND_ERROR,
                        QStringLiteral("The station %1 went away while it ran the task: %2")
                            .arg(assignment.stationName, StatusText(status)));
        table.Finish(*record, pb::TASK_STATUS_FAILED);
        break;
    case TaskStreamOutcome::Cancelled:
        table.Finish(*record, pb::TASK_STATUS_CANCELED);
        break;
    case TaskStreamOutcome::Refused:
        table.AppendLog(
            *record, pb::LOG_KIND_ERROR,
            QStringLiteral("The station %1 refused the task: %2").arg(assignment.stationName, StatusText(status)));
        table.Finish(*record, pb::TASK_STATUS_FAILED);
        break;
    }
    TaskLeftStation(assignment.stationId, taskId);
}

// Frees the slot, then lets a waiting stop complete and the dispatcher fill the gap. A station
// that was removed meanwhile is passed over, and a second call for the same task erases nothing.
void ProcessingServerCore::TaskLeftStation(const std::string& stationId, const std::string& taskId)
{
    if (Station* station = StationById(stationId))
        station->running.erase(taskId);
    FinishStops();
    WantDispatch();
}

// Ends the task here without waiting for the station: TryCancel only asks, and the stream's reader
// later finds the record finished. Callers run FinishStops themselves, once after the last cancel.
void ProcessingServerCore::CancelRunningTask(TaskRecord& record, const QString& why)
{
    record.cancelRequested = true;
    table.AppendLog(record, pb::LOG_KIND_INFO, why);
    const auto call = calls.find(record.Id());
    if (call != calls.end())
        call->second->TryCancel();
    const std::string stationId = record.stationId;
    table.Finish(record, pb::TASK_STATUS_CANCELED);
    if (Station* station = StationById(stationId))
        station->running.erase(record.Id());
}

// The status check makes a second report harmless: the watch and a broken task stream may both
// notice the same loss.
void ProcessingServerCore::StationLost(Station& station, const QString& reason)
{
    if (station.status != pb::STATION_STATUS_STARTED && station.status != pb::STATION_STATUS_STOPPING)
        return;
    DaemonLog::Warning(
        QStringLiteral("Station \"%1\" lost: %2").arg(RequestRules::Text(station.settings.name()), reason));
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
    // Late answers and the old watch carry the previous number and are ignored.
    ++station.generation;
    station.link.reset();
    FinishStops();
    WantDispatch();
}

void ProcessingServerCore::ReleaseStation(Station& station)
{
    station.status = pb::STATION_STATUS_STOPPED;
    station.details.clear();
    station.allowedExecutors = 0;
    ++station.generation;
    // The station is without a link at once, while the helper keeps the connection alive for the
    // Release call.
    std::shared_ptr<StationLink> link = std::move(station.link);
    if (!link)
        return;
    helpers.Start([link] {
        grpc::ClientContext context;
        context.set_deadline(DeadlineIn(ReleaseTimeoutMillis));
        pb::Empty request;
        pb::Empty reply;
        link->stub->Release(&context, request, &reply);
        if (link->watchContext)
            link->watchContext->TryCancel();
    });
}

// Needs the mutex and is called after a running set may have shrunk. ReleaseStation sets the
// station to stopped, so a repeated call passes it over.
void ProcessingServerCore::FinishStops()
{
    for (auto& station : stations) {
        if (station->status == pb::STATION_STATUS_STOPPING && station->running.empty()) {
            DaemonLog::Info(QStringLiteral("Station \"%1\" stopped").arg(RequestRules::Text(station->settings.name())));
            ReleaseStation(*station);
        }
    }
    if (state == pb::SERVER_STATE_STOPPING && table.RunningCount() == 0) {
        state = pb::SERVER_STATE_STOPPED;
        DaemonLog::Info(QStringLiteral("Server stopped"));
    }
}

} // namespace Daemon
