#pragma once
// What becomes of a task when the stream that ran it on a station ends
// without a result: the facts about the ending in, the decision out.

#include <grpcpp/support/status_code_enum.h>

namespace Daemon {

struct TaskStreamEnd {
    bool shuttingDown = false;
    bool taskStillHere = false; // unfinished here and still assigned to this station
    bool anyEvents = false;     // the station sent at least one event
    grpc::StatusCode code = grpc::StatusCode::OK;
    bool cancelRequested = false;
};

enum class TaskStreamOutcome {
    Leave,            // shutting down, or the task ended here meanwhile
    RequeueShortly,   // the station still holds a slot: queue again after a pause
    RequeueElsewhere, // the station daemon no longer works for this server
    StationWentAway,  // the connection broke: the station is lost, the task fails
    Cancelled,
    Refused, // the station answered without running it: the task fails
    Failed,  // the station went away while it ran the task
};

TaskStreamOutcome JudgeTaskStreamEnd(const TaskStreamEnd& end);

} // namespace Daemon
