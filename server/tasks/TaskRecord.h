#pragma once
// One task as a tasks manager keeps it: the wire form plus what only the
// daemon needs (its work, its place in the submission order, where it runs).

#include "docuvane_remoting_v1.pb.h"

#include <QtGlobal>

#include <chrono>
#include <string>

namespace Daemon {

namespace pb = docuvane::remoting::v1;

struct TaskRecord {
    pb::Task task;          // id, names, creator, type and the state snapshot
    pb::SyntheticWork work; // what a station does for it
    quint64 sequence = 0;   // submission order, also the dispatch tie-break
    quint64 revision = 0;   // the manager's revision of its latest change (not stored)
    // The revision at which its names, creator and type last changed (not
    // stored): a client whose list is of that revision or later holds them.
    quint64 namesRevision = 0;
    std::string stationId; // the server's station that runs it, while running
    std::string project;   // a hot-folder task: its project's name
    std::string claim;     // and the name of its claim folder in the project's work area
    bool cancelRequested = false;
    // Its stream broke while it ran: it ends as its station says, once asked.
    bool unsettled = false;
    std::chrono::steady_clock::time_point lostAt; // when it became unsettled
    int errorCount = 0;
    int warningCount = 0;
    int infoCount = 0;

    const std::string& Id() const { return task.id(); }
    pb::TaskStatus Status() const { return task.state().status(); }
    bool IsFinished() const
    {
        const pb::TaskStatus status = Status();
        return status == pb::TASK_STATUS_SUCCEEDED || status == pb::TASK_STATUS_FAILED ||
               status == pb::TASK_STATUS_CANCELED;
    }
};

} // namespace Daemon
