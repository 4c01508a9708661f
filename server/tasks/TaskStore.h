#pragma once
// Where a tasks manager keeps its tasks and their logs. The in-memory store
// serves now; a persistent store implements the same calls. Callers hold their
// manager's lock around every call.

#include "TaskRecord.h"

#include <google/protobuf/repeated_field.h>
#include <grpcpp/support/status.h>

#include <QString>

#include <functional>
#include <string>

namespace Daemon {

// Log kinds as a bit mask: bit k is kind k (0 error, 1 warning, 2 information).
enum TLogKindMask { LKM_Errors = 1, LKM_Warnings = 2, LKM_Info = 4, LKM_All = 7 };

class TaskStore {
public:
    virtual ~TaskStore() = default;

    // Stores a new task (its id is unused) and returns the stored record, or
    // null when it could not be stored; the record stays valid for the store's
    // lifetime.
    virtual TaskRecord* AddTask(TaskRecord record) = 0;
    virtual TaskRecord* FindTask(const std::string& id) = 0;
    // The record changed (state, priority, progress); a persistent store writes
    // it and returns false when it could not. Only the record's sequence and
    // task are stored, so a changed copy may be written before the record changes.
    virtual bool TaskChanged(const TaskRecord& record) = 0;
    // The same for a change a client's answer waits for: a persistent store
    // has it on the disk before it returns (and every change before it).
    // New tasks are always written so.
    virtual bool TaskChangedDurably(const TaskRecord& record) { return TaskChanged(record); }
    virtual int TaskCount() const = 0;
    // Every task in submission order.
    virtual void ForEachTask(const std::function<void(const TaskRecord&)>& visit) const = 0;

    // false when the entry could not be stored; it is then not in the log.
    virtual bool AppendLog(const std::string& id, const pb::LogEntry& entry) = 0;
    // The number of entries of the kinds in the mask.
    virtual int CountLog(const std::string& id, int kindMask) const = 0;
    // At most maxCount entries of those kinds, from index first among them.
    virtual void ReadLog(const std::string& id, int kindMask, int first, int maxCount,
                         google::protobuf::RepeatedPtrField<pb::LogEntry>* out) const = 0;

    // The status for the latest write that failed: what was not stored and why.
    virtual grpc::Status WriteFailure(const QString& what) const = 0;
};

} // namespace Daemon
