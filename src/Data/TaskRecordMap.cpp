#include "TaskRecordMap.h"

using namespace KObj;

TaskRecordMap::TaskRecordMap() : store(std::make_shared<Store>())
{
}

TaskRecordMap::~TaskRecordMap()
{
    clear();
}

TaskData* TaskRecordMap::Get(const CGuid& id) const
{
    const auto it = places.constFind(id);
    return it == places.cend() ? nullptr : &store->At(*it);
}

std::shared_ptr<TaskData> TaskRecordMap::Share(const CGuid& id) const
{
    const auto it = places.constFind(id);
    if (it == places.cend())
        return nullptr;
    const uint32 slot = *it;
    store->Share(slot);
    std::shared_ptr<Store> records = store;
    return std::shared_ptr<TaskData>(&store->At(slot), [records, slot](TaskData*) { records->Unshare(slot); });
}

TaskData& TaskRecordMap::insert(const CGuid& id, TaskData&& record)
{
    if (const auto it = places.constFind(id); it != places.cend()) {
        TaskData& kept = store->At(*it);
        kept = std::move(record);
        return kept;
    }
    const uint32 slot = store->Take(std::move(record));
    places.insert(id, slot);
    return store->At(slot);
}

bool TaskRecordMap::remove(const CGuid& id)
{
    const auto it = places.constFind(id);
    if (it == places.cend())
        return false;
    store->Free(*it);
    places.erase(it);
    return true;
}

void TaskRecordMap::clear()
{
    for (uint32 slot : std::as_const(places))
        store->Free(slot);
    places.clear();
}

uint32 TaskRecordMap::Store::Take(TaskData&& record)
{
    const std::lock_guard<std::mutex> guard(lock);
    uint32 slot = 0;
    if (!freePlaces.empty()) {
        slot = freePlaces.back();
        freePlaces.pop_back();
    } else {
        slot = used++;
        if (slot / BlockSize >= blocks.size())
            blocks.push_back(std::make_unique<TaskData[]>(BlockSize));
    }
    At(slot) = std::move(record);
    return slot;
}

void TaskRecordMap::Store::Free(uint32 slot)
{
    const std::lock_guard<std::mutex> guard(lock);
    if (shares.contains(slot))
        removed.insert(slot);
    else
        Release(slot);
}

void TaskRecordMap::Store::Share(uint32 slot)
{
    const std::lock_guard<std::mutex> guard(lock);
    ++shares[slot];
}

void TaskRecordMap::Store::Unshare(uint32 slot)
{
    const std::lock_guard<std::mutex> guard(lock);
    const auto it = shares.find(slot);
    if (it == shares.end() || --*it > 0)
        return;
    shares.erase(it);
    if (removed.remove(slot))
        Release(slot);
}

void TaskRecordMap::Store::Release(uint32 slot)
{
    At(slot) = TaskData();
    freePlaces.push_back(slot);
    // Once every record has gone, so do the blocks: a list emptied after a
    // large one keeps nothing of it.
    if (freePlaces.size() == used && shares.isEmpty()) {
        blocks.clear();
        freePlaces = {};
        used = 0;
    }
}
