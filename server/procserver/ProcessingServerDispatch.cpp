// The processing server's dispatcher: it hands waiting tasks to started
// stations with a free executor and follows each task stream to its end.

#include "ProcessingServerCore.h"

#include "DaemonLog.h"
#include "ProcessingServerCalls.h"
#include "TaskStreamEnd.h"

#include <grpcpp/channel.h>

#include <chrono>
#include <optional>
#include <unordered_map>

namespace Daemon {

using namespace ServerCalls;

// Call with the mutex held. The flag outlasts the notification, so a request made while the
// dispatcher is busy is not lost, and several requests before it wakes cost one planning round.
void ProcessingServerCore::WantDispatch()
{
    dispatchWanted = true;
    wake.notify_all();
}

// Holds the mutex except while waiting, so planning sees a consistent picture of stations and
// tasks.
void ProcessingServerCore::DispatchLoop()
{
    std::unique_lock lock(mutex);
    while (!shuttingDown) {
        wake.wait(lock, [this] { return shuttingDown || dispatchWanted; });
        if (shuttingDown)
            break;
        // Cleared before planning, so that a request raised from here on leads to another round.
        dispatchWanted = false;
        // Each task gets its own helper, because RunOnStation blocks until the task's stream ends.
        // The assignment is moved into the helper, which then depends on nothing in this loop.
        for (Assignment& assignment : PlanDispatch())
            helpers.Start([this, assignment = std::move(assignment)] { RunOnStation(assignment); });
    }
}

// Assigns one task per round until no waiting task fits a free executor, recomputing the free
// stations each time because the previous round took a slot. By the time it returns, the tasks are
// already marked running and hold their slots; only the sending is left to RunOnStation.
std::vector<ProcessingServerCore::Assignment> ProcessingServerCore::PlanDispatch()
{
    std::vector<Assignment> assignments;
    if (state != pb::SERVER_STATE_STARTED)
        return assignments;
    // One bit per task type: allowed types 1 and 3 give 2 + 8 = 10. A station with no list allows
    // all types.
    auto typesOf = [](const Station& station) {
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
        // Keeps only types that both wait and have a free station, so the queue is asked only for
        // a task that can be placed.
        available &= table.Pending().PendingTypes();
        std::string taskId;
        int type = 0;
        if (!available || !table.Pending().Next(available, taskId, type))
            break;
        // The station with the most free executors that allows the type.
        Station* chosen = nullptr;
        // Starting from 0 with a strict comparison rules out full stations, and a tie goes to the
        // earlier one. With 4 executors and 3 running a station has 1 free; one with 2 executors
        // and none running has 2 and is chosen.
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
        // The record's station and the station's running set must change together: RunOnStation
        // checks the first to see whether the task is still its own, FinishStops the second to see
        // whether a station is empty.
        record->stationId = chosen->id;
        chosen->running.insert(taskId);
        Assignment assignment;
        // Copies, because RunOnStation works without the mutex, while the record may be used only
        // under it. The shared link stays alive even if the station drops its own.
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

// Runs on a helper thread for the whole life of a task: registers the call, applies the stream's
// events, then decides from how the stream ended what becomes of the task. The mutex is released
// between these steps, so each one looks the record up again and checks that the task is still
// unfinished and on this station.
void ProcessingServerCore::RunOnStation(const Assignment& assignment)
{
    const std::string& taskId = assignment.task.id();
    auto context = std::make_shared<grpc::ClientContext>();
    // Widened before multiplying, so a large page count does not overflow an int.
    const qint64 expected = static_cast<qint64>(assignment.work.pages()) * assignment.work.page_millis();
    // Documents are bounded by the project's time limit on the station; this
    // deadline only ends a stream that hangs.
    const qint64 documentMillis = assignment.claim.empty() ? 0 : 24LL * 3600 * 1000;
    // For 10 pages of 2000 ms the work is expected to take 20000 ms, so the deadline is 2 * 20000
    // + 600000 = 640000 ms, a little under 11 minutes. A hot-folder document adds 24 hours, and
    // the total is capped at 7 days.
    context->set_deadline(DeadlineIn(qMin<qint64>(expected * 2 + 600000 + documentMillis, 7LL * 24 * 3600 * 1000)));
    if (startConfig.testBeforeTaskSent)
        startConfig.testBeforeTaskSent(taskId);
    {
        std::lock_guard lock(mutex);
        TaskRecord* record = nullptr;
        // The task can have been cancelled, finished or moved since it was planned; it is then not
        // sent.
        if (shuttingDown || !table.Find(taskId, record).ok() || record->IsFinished() ||
            record->stationId != assignment.stationId)
            return;
        if (record->unsettled) {
            // The station was lost between the dispatch and this send, and
            // the settling asks it about the task: sent now on the old link,
            // the task could reach the station once it answers again and run
            // there while it is judged. Unsent, the station rightly does not
            // know it.
            table.AppendLog(
                *record, pb::LOG_KIND_INFO,
                QStringLiteral("The task had not been sent to the station %1 yet").arg(assignment.stationName));
            return;
        }
        // Registered here, the call is cancelled by whatever ends the task or
        // loses the station from now on, even before it starts.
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
    // Read blocks without the mutex; the lock is taken for each event and released before the next
    // read.
    while (reader->Read(&event)) {
        ++events;
        std::lock_guard lock(mutex);
        TaskRecord* record = nullptr;
        if (!table.Find(taskId, record).ok() || record->IsFinished() || record->stationId != assignment.stationId) {
            // Cancelling does not leave the loop: reading on until Read fails drains the stream
            // before Finish is called.
            context->TryCancel(); // cancelled or failed here meanwhile
            continue;
        }
        if (event.has_progress()) {
            table.SetProgress(*record, event.progress().progress(), event.progress().done_count(),
                              event.progress().left_count());
        } else if (event.has_log()) {
            // A kind outside the known range is logged as information, not dropped.
            const int kind = event.log().kind();
            table.AppendLog(*record,
                            kind >= pb::LOG_KIND_ERROR && kind <= pb::LOG_KIND_INFO ? event.log().kind()
                                                                                    : pb::LOG_KIND_INFO,
                            RequestRules::Text(event.log().text()), event.log().time());
        } else if (event.has_result()) {
            // Anything but a final status counts as failed, so a result event ends the task
            // whatever it carries.
            pb::TaskStatus result = event.result().status();
            if (result != pb::TASK_STATUS_SUCCEEDED && result != pb::TASK_STATUS_FAILED &&
                result != pb::TASK_STATUS_CANCELED)
                result = pb::TASK_STATUS_FAILED;
            // A result that still gets through for an unsettled task is taken as well;
            // SettleLostTasks then finds the task finished and drops it.
            table.Finish(*record, result);
            TaskLeftStation(assignment.stationId, taskId);
        }
    }
    const grpc::Status status = reader->Finish();

    std::unique_lock lock(mutex);
    calls.erase(taskId);
    TaskRecord* record = nullptr;
    // Also points record at the current entry, which the code below relies on. An unsettled task
    // does not count as still here: the settling decides its end, and two deciders could
    // contradict each other.
    auto stillHere = [&] {
        return table.Find(taskId, record).ok() && !record->IsFinished() && !record->unsettled &&
               record->stationId == assignment.stationId;
    };
    // The order matters: braced initialisers are evaluated left to right, so stillHere sets record
    // before the last one reads it. During shutdown stillHere is skipped, record stays null and
    // cancelRequested counts as false.
    const TaskStreamEnd end{shuttingDown, !shuttingDown && stillHere(), events > 0, status.error_code(),
                            record && record->cancelRequested};
    // Cases that return have already freed the slot or leave that to whoever took the task over;
    // cases that break go on to TaskLeftStation below.
    switch (JudgeTaskStreamEnd(end)) {
    case TaskStreamOutcome::Leave:
        return;
    case TaskStreamOutcome::RequeueShortly:
        // The task waits a moment, keeping the slot, and queues again.
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        lock.lock();
        // Checked again because the mutex was free during the pause: the task may have been
        // cancelled, or its station lost, in the meantime.
        if (stillHere() && !record->cancelRequested) {
            table.Requeue(*record);
            TaskLeftStation(assignment.stationId, taskId);
        }
        return;
    case TaskStreamOutcome::RequeueElsewhere:
        // The task waits for another executor.
        table.Requeue(*record);
        // The task must leave the running set before StationLost, which would otherwise mark the
        // requeued task as lost and start settling it.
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
        // A different link means the station has connected again since; the failure then concerns
        // this stream only, and the new connection is left alone.
        if (station && station->link == assignment.link) {
            StationLost(*station, QStringLiteral("The station daemon at %1 went away: %2")
                                      .arg(QString::fromStdString(StationTarget(station->settings.location())),
                                           StatusText(status)));
            // StationLost normally marks this task unsettled and starts its settling, so nothing
            // is left to do. If the station was no longer started or stopping, it did nothing and
            // the task is handled as failed below.
            if (!stillHere())
                return;
        }
        [[fallthrough]];
    }
    case TaskStreamOutcome::Failed:
        // The station may have finished the work all the same: the task ends
        // as it says.
        LoseTask(*record, assignment.stationName, StatusText(status));
        // Settling needs the station's location and instance id. If the station has been removed
        // there is no one to ask, and the task fails at once.
        if (Station* station = StationById(assignment.stationId)) {
            StartSettling(*station, {taskId});
        } else {
            record->unsettled = false;
            table.AppendLog(*record, pb::LOG_KIND_ERROR,
                            QStringLiteral("The station %1 went away while it ran the task: %2")
                                .arg(assignment.stationName, StatusText(status)));
            table.Finish(*record, pb::TASK_STATUS_FAILED);
        }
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
    // Reached by failed, cancelled and refused streams. The slot is freed even if the task's end
    // is still being settled.
    TaskLeftStation(assignment.stationId, taskId);
}

// Call after any change that ends a task's stay on a station. The task may have been the last one
// a stopping station or server waited for, and its free executor may suit a waiting task. An id
// already erased does no harm.
void ProcessingServerCore::TaskLeftStation(const std::string& stationId, const std::string& taskId)
{
    if (Station* station = StationById(stationId))
        station->running.erase(taskId);
    FinishStops();
    WantDispatch();
}

// Finishes the task at once without waiting for the station; RunOnStation later finds the record
// finished and leaves it alone. It does not call FinishStops, so the caller must, as StopServer
// does.
void ProcessingServerCore::CancelRunningTask(TaskRecord& record, const QString& why)
{
    record.cancelRequested = true;
    table.AppendLog(record, pb::LOG_KIND_INFO, why);
    const auto call = calls.find(record.Id());
    // No call is registered if the helper has not sent the task yet. RunOnStation then sees the
    // finished record and does not send it.
    if (call != calls.end())
        call->second->TryCancel();
    // Copied first, so that the slot is found whatever Finish does to the record.
    const std::string stationId = record.stationId;
    table.Finish(record, pb::TASK_STATUS_CANCELED);
    if (Station* station = StationById(stationId))
        station->running.erase(record.Id());
}

// Acts only on a started or stopping station and leaves it STOPPED, so a second report of the same
// loss, from another stream for example, has no effect. Its unfinished tasks go to the settling
// instead of failing.
void ProcessingServerCore::StationLost(Station& station, const QString& reason)
{
    if (station.status != pb::STATION_STATUS_STARTED && station.status != pb::STATION_STATUS_STOPPING)
        return;
    DaemonLog::Warning(
        QStringLiteral("Station \"%1\" lost: %2").arg(RequestRules::Text(station.settings.name()), reason));
    std::vector<std::string> lost;
    for (const std::string& taskId : station.running) {
        TaskRecord* record = nullptr;
        if (!table.Find(taskId, record).ok())
            continue;
        const auto call = calls.find(taskId);
        if (call != calls.end())
            call->second->TryCancel();
        LoseTask(*record, RequestRules::Text(station.settings.name()), reason);
        lost.push_back(taskId);
    }
    // Must come before the station is reset or connects again: it copies the location and the
    // instance id of the daemon that ran these tasks.
    StartSettling(station, std::move(lost));
    station.running.clear();
    station.status = pb::STATION_STATUS_STOPPED;
    station.details = reason;
    station.allowedExecutors = 0;
    // Work begun for the old connection compares generations and can tell that it is out of date.
    ++station.generation;
    // Its watch ends too: nothing else would cancel it once the link is gone.
    if (station.link && station.link->watchContext)
        station.link->watchContext->TryCancel();
    station.link.reset();
    FinishStops();
    WantDispatch();
}

// Only marks the record; the caller must also start the settling, or the task would stay
// unfinished. The time comes from the steady clock, so setting the system clock does not shift the
// give-up limit.
void ProcessingServerCore::LoseTask(TaskRecord& record, const QString& stationName, const QString& reason)
{
    record.unsettled = true;
    record.lostAt = std::chrono::steady_clock::now();
    table.AppendLog(record, pb::LOG_KIND_WARNING,
                    QStringLiteral("The connection to the station %1 broke while it ran the task: %2; the task ends "
                                   "as the station says once it answers")
                        .arg(stationName, reason));
}

// Everything is passed by value because the station may change, connect again or be removed while
// the helper runs.
void ProcessingServerCore::StartSettling(const Station& station, std::vector<std::string> taskIds)
{
    if (taskIds.empty())
        return;
    helpers.Start([this, location = station.settings.location(), instanceId = station.instanceId,
                   name = RequestRules::Text(station.settings.name()),
                   taskIds = std::move(taskIds)] { SettleLostTasks(location, instanceId, name, taskIds); });
}

// Works in rounds: drop tasks that ended otherwise, ask the daemon without the mutex, apply the
// answers under it, and wait half a second. The helper ends when no task is left or the server
// shuts down. It talks to the location directly and does not need the station to be started again.
void ProcessingServerCore::SettleLostTasks(const std::string& location, const std::string& instanceId,
                                           const QString& stationName, std::vector<std::string> taskIds)
{
    const QString target = QString::fromStdString(StationTarget(location));
    const std::chrono::seconds giveUpAfter(startConfig.lostTaskTimeoutSeconds);
    std::unique_lock lock(mutex);
    for (;;) {
        // A task cancelled or finished by a late result in the meantime needs no answer any more.
        std::erase_if(taskIds, [&](const std::string& id) {
            TaskRecord* record = nullptr;
            return !table.Find(id, record).ok() || record->IsFinished() || !record->unsettled;
        });
        if (shuttingDown || taskIds.empty())
            return;
        lock.unlock();
        // Whatever the daemon says of a task is what happened to its files:
        // it ran the work to the end (its result is in place) or stopped it.
        QString gone;
        // Tells three cases apart: an id that is absent has no news yet and is asked again, an
        // empty value means the daemon does not know the task, and a status is how it ended there.
        std::unordered_map<std::string, std::optional<pb::TaskStatus>> answers; // nothing: not known there
        {
            // A new link for each round, since the station's own has been dropped or has just
            // broken.
            const std::shared_ptr<StationLink> link = MakeLink(location);
            pb::HelloReply reply;
            const grpc::Status status = HelloStation(*link->stub, ConnectTimeoutMillis, &reply);
            // Refused: no daemon listens there, and the work ended with it. A
            // connection that times out (a partition drops packets) is not that.
            if (status.error_code() == grpc::StatusCode::UNAVAILABLE &&
                status.error_message().find("Connection refused") != std::string::npos) {
                gone = QStringLiteral("its daemon at %1 does not answer: %2").arg(target, StatusText(status));
            } else if (status.ok() && reply.instance_id() != instanceId) {
                // Another instance id means a new daemon process, which cannot have the old one's
                // work still running.
                gone = QStringLiteral("its daemon at %1 was started again").arg(target);
            } else if (status.ok()) {
                const auto tasks = pb::BackgroundTasksManager::NewStub(link->channel);
                for (const std::string& id : taskIds) {
                    grpc::ClientContext taskContext;
                    // The limit applies to each task, so with 4 tasks a silent daemon can hold the
                    // round for 3 s per question, about 12 s after the handshake.
                    taskContext.set_deadline(DeadlineIn(ConnectTimeoutMillis));
                    pb::Id request;
                    request.set_value(id);
                    pb::Task task;
                    const grpc::Status asked = tasks->GetTask(&taskContext, request, &task);
                    const pb::TaskStatus ended = task.state().status();
                    if (asked.error_code() == grpc::StatusCode::NOT_FOUND)
                        answers[id] = std::nullopt;
                    else if (asked.ok() && (ended == pb::TASK_STATUS_SUCCEEDED || ended == pb::TASK_STATUS_FAILED ||
                                            ended == pb::TASK_STATUS_CANCELED))
                        answers[id] = ended;
                    // Still running there: the station has not noticed the
                    // broken stream yet and stops the work when it does.
                }
            }
            // Otherwise it does not answer in time (a partition, a daemon that
            // hangs): it is asked again.
        }
        lock.lock();
        // Records are looked up again because tasks may have been cancelled while the daemon was
        // being asked.
        for (const std::string& id : taskIds) {
            TaskRecord* record = nullptr;
            if (!table.Find(id, record).ok() || record->IsFinished() || !record->unsettled)
                continue;
            const auto answer = answers.find(id);
            // No news about this task. With a limit of 60 s, a task lost 59 s ago stays for the
            // next round, and from 60 s on it fails.
            if (gone.isEmpty() && answer == answers.end()) {
                // A host gone for good behind a timeout never answers; the
                // claim is given up, and a late answer finds the task finished.
                if (std::chrono::steady_clock::now() - record->lostAt < giveUpAfter)
                    continue;
                record->unsettled = false;
                table.AppendLog(*record, pb::LOG_KIND_ERROR,
                                QStringLiteral("The station %1 did not answer within %2 s after its connection to "
                                               "this server broke")
                                    .arg(stationName)
                                    .arg(startConfig.lostTaskTimeoutSeconds));
                table.Finish(*record, pb::TASK_STATUS_FAILED);
                continue;
            }
            record->unsettled = false;
            // The answer may be read only when gone is empty: the check above has then made sure
            // that there is one. If the daemon is gone, every task still unsettled fails, and no
            // answers are looked at.
            if (!gone.isEmpty() || !answer->second) {
                table.AppendLog(
                    *record, pb::LOG_KIND_ERROR,
                    QStringLiteral("The station %1 went away while it ran the task: %2")
                        .arg(stationName, gone.isEmpty() ? QStringLiteral("its daemon does not know the task") : gone));
                table.Finish(*record, pb::TASK_STATUS_FAILED);
            } else if (*answer->second == pb::TASK_STATUS_SUCCEEDED) {
                table.AppendLog(*record, pb::LOG_KIND_INFO,
                                QStringLiteral("The station %1 finished the task; its connection to this server "
                                               "had broken")
                                    .arg(stationName));
                table.Finish(*record, pb::TASK_STATUS_SUCCEEDED);
            } else {
                table.AppendLog(*record, pb::LOG_KIND_ERROR,
                                QStringLiteral("The station %1 ended the task as %2 after its connection to this "
                                               "server broke")
                                    .arg(stationName, *answer->second == pb::TASK_STATUS_CANCELED
                                                          ? QStringLiteral("cancelled")
                                                          : QStringLiteral("failed")));
                // A task the station cancelled ends as failed too: one cancelled on this server is
                // finished already and was skipped above.
                table.Finish(*record, pb::TASK_STATUS_FAILED);
            }
        }
        FinishStops();
        WantDispatch();
        // Shares the supervisor's condition so that Shutdown ends the pause early. Other
        // notifications do not, as the predicate only looks at shuttingDown.
        supervisorWake.wait_for(lock, std::chrono::milliseconds(500), [this] { return shuttingDown; });
    }
}

// The station counts as stopped at once; telling the daemon is left to a helper, because no remote
// call may be made under the mutex. Call it only when the station runs nothing, since running
// tasks are not looked at here.
void ProcessingServerCore::ReleaseStation(Station& station)
{
    station.status = pb::STATION_STATUS_STOPPED;
    station.details.clear();
    station.allowedExecutors = 0;
    ++station.generation;
    // Taken out of the station, so a new start can set its own link while the helper still uses
    // this one.
    std::shared_ptr<StationLink> link = std::move(station.link);
    if (!link)
        return;
    helpers.Start([link] {
        grpc::ClientContext context;
        context.set_deadline(DeadlineIn(ReleaseTimeoutMillis));
        pb::Empty request;
        pb::Empty reply;
        // The result is ignored: whether the daemon answers or the 2000 ms run out, the station is
        // already stopped here, and the watch is cancelled afterwards.
        link->stub->Release(&context, request, &reply);
        if (link->watchContext)
            link->watchContext->TryCancel();
    });
}

// Completes stops that waited for running tasks. Call it with the mutex held whenever a task has
// ended or a stop was requested; with nothing to complete it changes nothing, so extra calls are
// harmless.
void ProcessingServerCore::FinishStops()
{
    for (auto& station : stations) {
        if (station->status == pb::STATION_STATUS_STOPPING && station->running.empty()) {
            DaemonLog::Info(QStringLiteral("Station \"%1\" stopped").arg(RequestRules::Text(station->settings.name())));
            ReleaseStation(*station);
        }
    }
    // Goes by the table's count, not the stations' running sets, and leaves started stations
    // connected: stopping the server does not release them.
    if (state == pb::SERVER_STATE_STOPPING && table.RunningCount() == 0) {
        state = pb::SERVER_STATE_STOPPED;
        DaemonLog::Info(QStringLiteral("Server stopped"));
    }
}

} // namespace Daemon
