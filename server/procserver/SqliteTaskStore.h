#pragma once
// Tasks and logs in the server's database. The task records stay in memory
// (the lists are sent whole anyway); log entries live only in the database and
// are read a page at a time through an index by kind, so a task with a million
// entries costs memory only for the page being read.

#include "ServerDatabase.h"
#include "TaskStore.h"

#include <array>
#include <deque>
#include <unordered_map>

namespace Daemon {

class SqliteTaskStore : public TaskStore {
public:
    // Loads every stored task; db outlives the store.
    explicit SqliteTaskStore(ServerDatabase& db);

    TaskRecord* AddTask(TaskRecord record) override;
    TaskRecord* FindTask(const std::string& id) override;
    bool TaskChanged(const TaskRecord& record) override;
    bool TaskChangedDurably(const TaskRecord& record) override;
    int TaskCount() const override { return static_cast<int>(tasks.size()); }
    void ForEachTask(const std::function<void(const TaskRecord&)>& visit) const override;

    bool AppendLog(const std::string& id, const pb::LogEntry& entry) override;
    int CountLog(const std::string& id, int kindMask) const override;
    void ReadLog(const std::string& id, int kindMask, int first, int maxCount,
                 google::protobuf::RepeatedPtrField<pb::LogEntry>* out) const override;
    grpc::Status WriteFailure(const QString& what) const override;

private:
    using Counts = std::array<qint64, 3>;
    void Load();
    const TaskRecord* Record(const std::string& id) const;
    bool Written(ServerDatabase::Statement& statement, bool durable = false);

    ServerDatabase& db;
    std::deque<TaskRecord> tasks;
    std::unordered_map<std::string, std::size_t> index;
    std::unordered_map<quint64, Counts> logCounts; // by task sequence
    int lastError = SQLITE_OK;
    mutable ServerDatabase::Statement insertTask;
    mutable ServerDatabase::Statement updateTask;
    mutable ServerDatabase::Statement insertLog;
    mutable ServerDatabase::Statement entryAt;
    mutable ServerDatabase::Statement readAll;
    mutable std::array<ServerDatabase::Statement, 3> readKind; // one per kind
};

} // namespace Daemon
