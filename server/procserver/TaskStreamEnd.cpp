#include "TaskStreamEnd.h"

namespace Daemon {

TaskStreamOutcome JudgeTaskStreamEnd(const TaskStreamEnd& end)
{
    // A server that shuts down leaves its running tasks as they are: they are
    // stored as running and wait to run again at the next start.
    if (end.shuttingDown || !end.taskStillHere)
        return TaskStreamOutcome::Leave;
    if (end.cancelRequested)
        return TaskStreamOutcome::Cancelled;
    if (!end.anyEvents && end.code == grpc::StatusCode::RESOURCE_EXHAUSTED) {
        // The station has not quite let go of a task that ended here (a cancel
        // travels to it).
        return TaskStreamOutcome::RequeueShortly;
    }
    if (!end.anyEvents && end.code == grpc::StatusCode::FAILED_PRECONDITION) {
        // It restarted, or another server released it.
        return TaskStreamOutcome::RequeueElsewhere;
    }
    if (end.code == grpc::StatusCode::UNAVAILABLE)
        return TaskStreamOutcome::StationWentAway;
    if (!end.anyEvents && end.code != grpc::StatusCode::CANCELLED)
        return TaskStreamOutcome::Refused;
    return TaskStreamOutcome::Failed;
}

} // namespace Daemon
