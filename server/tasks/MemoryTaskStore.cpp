/*
 * Keeps task records in a deque in the order they were added, with a hash index from id to
 * position. Nothing is removed, so positions and the record pointers handed out stay valid. Each
 * log has position lists per kind mask, filled by AppendLog and used by CountLog and ReadLog.
 */
#include "MemoryTaskStore.h"

#include <algorithm>

namespace Daemon {

TaskRecord* MemoryTaskStore::AddTask(TaskRecord record)
{
    // Copied first, since the record is moved from on the next line.
    const std::string id = record.Id();
    tasks.push_back(std::move(record));
    index[id] = tasks.size() - 1;
    return &tasks.back();
}

TaskRecord* MemoryTaskStore::FindTask(const std::string& id)
{
    const auto found = index.find(id);
    return found == index.end() ? nullptr : &tasks[found->second];
}

void MemoryTaskStore::ForEachTask(const std::function<void(const TaskRecord&)>& visit) const
{
    for (const TaskRecord& record : tasks)
        visit(record);
}

bool MemoryTaskStore::AppendLog(const std::string& id, const pb::LogEntry& entry)
{
    TaskLog& log = logs[id];
    const auto position = static_cast<std::uint32_t>(log.entries.size());
    log.entries.push_back(entry);
    // An entry goes into each mask that contains its kind: a warning (kind 1) has bit 2 and lands
    // in masks 2, 3 and 6. Kinds above 2 count as information.
    const int kindBit = 1 << std::clamp(static_cast<int>(entry.kind()), 0, 2);
    for (int mask = 1; mask < LKM_All; ++mask) {
        if (mask & kindBit)
            log.byMask[mask].push_back(position);
    }
    return true;
}

int MemoryTaskStore::CountLog(const std::string& id, int kindMask) const
{
    const auto found = logs.find(id);
    if (found == logs.end() || kindMask <= 0)
        return 0;
    if (kindMask >= LKM_All)
        return static_cast<int>(found->second.entries.size());
    return static_cast<int>(found->second.byMask[kindMask].size());
}

void MemoryTaskStore::ReadLog(const std::string& id, int kindMask, int first, int maxCount,
                              google::protobuf::RepeatedPtrField<pb::LogEntry>* out) const
{
    const auto found = logs.find(id);
    if (found == logs.end() || kindMask <= 0 || first < 0 || maxCount <= 0)
        return;
    const TaskLog& log = found->second;
    if (kindMask >= LKM_All) {
        // Computed in 64 bits, as first plus maxCount can exceed an int. With 4 entries, first 2
        // and maxCount 3, end is 4 and entries 2 and 3 are copied; a first past the end copies
        // nothing.
        const qint64 end = std::min<qint64>(static_cast<qint64>(log.entries.size()), qint64(first) + maxCount);
        for (qint64 i = first; i < end; ++i)
            *out->Add() = log.entries[static_cast<size_t>(i)];
        return;
    }
    const std::vector<std::uint32_t>& positions = log.byMask[kindMask];
    const qint64 end = std::min<qint64>(static_cast<qint64>(positions.size()), qint64(first) + maxCount);
    for (qint64 i = first; i < end; ++i)
        *out->Add() = log.entries[positions[static_cast<size_t>(i)]];
}

} // namespace Daemon
