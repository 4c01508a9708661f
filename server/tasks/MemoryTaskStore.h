#pragma once
// Tasks and logs in memory. Lookups by id are hashed; every log keeps one index
// per combination of kinds, so counting and paging cost no scan of the log.

#include "TaskStore.h"

#include <array>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

namespace Daemon {

class MemoryTaskStore : public TaskStore {
public:
    TaskRecord* AddTask(TaskRecord record) override;
    TaskRecord* FindTask(const std::string& id) override;
    bool TaskChanged(const TaskRecord&) override { return true; }
    int TaskCount() const override { return static_cast<int>(tasks.size()); }
    void ForEachTask(const std::function<void(const TaskRecord&)>& visit) const override;

    bool AppendLog(const std::string& id, const pb::LogEntry& entry) override;
    int CountLog(const std::string& id, int kindMask) const override;
    void ReadLog(const std::string& id, int kindMask, int first, int maxCount,
                 google::protobuf::RepeatedPtrField<pb::LogEntry>* out) const override;
    // Memory takes every write.
    grpc::Status WriteFailure(const QString&) const override { return grpc::Status::OK; }

private:
    struct TaskLog {
        std::vector<pb::LogEntry> entries;
        // byMask[m] lists the positions in entries of the kinds in mask m, for
        // the masks 1 to 6; mask 7 is entries itself.
        std::array<std::vector<std::uint32_t>, 7> byMask;
    };

    std::deque<TaskRecord> tasks; // a deque keeps references stable
    std::unordered_map<std::string, std::size_t> index;
    std::unordered_map<std::string, TaskLog> logs;
};

} // namespace Daemon
