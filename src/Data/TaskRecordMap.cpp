/*
 * Finds records by id through a table of 32-bit places, probed linearly, whose entries name slots
 * in a block store. An insert takes a slot and then writes its place; a removal frees the slot and
 * then closes the gap in the probe run. The store is reference-counted, so a shared record can
 * outlast its map. Its mutex covers taking, freeing and sharing slots, while the table of places
 * has no lock.
 */
#include "TaskRecordMap.h"

#include "KException.h"

#include <utility>

using namespace KObj;

namespace {
constexpr const char* Unit = "TaskRecordMap";
}

TaskRecordMap::TaskRecordMap() : store(std::make_shared<Store>()), seed(QHashSeed::globalSeed())
{
}

TaskRecordMap::~TaskRecordMap()
{
    clear();
}

size_t TaskRecordMap::Hash(const CGuid& id) const
{
    return qHash(id, seed);
}

size_t TaskRecordMap::Find(const CGuid& id) const
{
    // Without places, size - 1 would wrap round and the probe would read outside the table.
    if (places.empty())
        return NoPlace;
    const size_t hash = Hash(id);
    const uint32 tag = Tag(hash);
    const size_t mask = places.size() - 1;
    // Ends because Grow leaves at least half of the places empty, and a run stops at the first
    // empty one.
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const uint32 place = places[at];
        if (place == 0)
            return NoPlace;
        if ((place & ~SlotMask) == tag && store->At((place & SlotMask) - 1).id == id)
            return at;
    }
}

size_t TaskRecordMap::PlaceOrEnd(const CGuid& id) const
{
    // A missing id gives the position of end(), so find() compares equal to it.
    const size_t at = Find(id);
    return at == NoPlace ? places.size() : at;
}

void TaskRecordMap::Grow(size_t records)
{
    // The size stays a power of two, as the masks need: 8 records fit 16 places, the ninth asks
    // for 18 and gets 32.
    size_t size = 16;
    while (size < records * 2)
        size *= 2;
    if (size <= places.size())
        return;
    Places old = std::exchange(places, Places(size, 0));
    const size_t mask = size - 1;
    for (const uint32 place : old) {
        if (place == 0)
            continue;
        // A place holds only 8 bits of the hash, so the full one is computed again from the
        // record's id.
        size_t at = Hash(store->At((place & SlotMask) - 1).id) & mask;
        while (places[at] != 0)
            at = (at + 1) & mask;
        places[at] = place;
    }
}

TaskData* TaskRecordMap::Get(const CGuid& id) const
{
    const size_t at = Find(id);
    return at == NoPlace ? nullptr : &store->At(SlotAt(at));
}

std::shared_ptr<TaskData> TaskRecordMap::Share(const CGuid& id) const
{
    const size_t at = Find(id);
    if (at == NoPlace)
        return nullptr;
    const uint32 slot = SlotAt(at);
    store->Share(slot);
    std::shared_ptr<Store> records = store;
    // The deleter destroys nothing; it gives the share back, and its copy of the store pointer
    // keeps the blocks alive until then.
    return std::shared_ptr<TaskData>(&store->At(slot), [records, slot](TaskData*) { records->Unshare(slot); });
}

TaskData& TaskRecordMap::insert(const CGuid& id, TaskData&& record)
{
    if (record.id != id)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("record of %1 under %2").arg(record.id.ToHex(), id.ToHex()));
    if (const size_t at = Find(id); at != NoPlace) {
        TaskData& kept = store->At(SlotAt(at));
        // Overwritten in its slot, so pointers handed out earlier now see the new values.
        kept = std::move(record);
        return kept;
    }
    if (count >= qsizetype(SlotMask) - 1)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("more than %1 records").arg(SlotMask - 2));
    // Must precede the mask below, since growing replaces the table.
    Grow(size_t(count) + 1);
    const uint32 slot = store->Take(std::move(record));
    const size_t hash = Hash(id);
    const size_t mask = places.size() - 1;
    size_t at = hash & mask;
    while (places[at] != 0)
        at = (at + 1) & mask;
    places[at] = Tag(hash) | (slot + 1);
    ++count;
    return store->At(slot);
}

bool TaskRecordMap::remove(const CGuid& id)
{
    size_t hole = Find(id);
    if (hole == NoPlace)
        return false;
    store->Free(SlotAt(hole));
    // Later places of the same run move up into the hole unless they would
    // then stand before their own hash's place.
    const size_t mask = places.size() - 1;
    for (size_t next = (hole + 1) & mask; places[next] != 0; next = (next + 1) & mask) {
        const size_t home = Hash(store->At(SlotAt(next)).id) & mask;
        // With 16 places, hole 4 and next 5, a record with home 3 moves (2 >= 1), while one with
        // home 5 stays (0 < 1). The mask keeps the distances right across the table's end.
        if (((next - home) & mask) >= ((next - hole) & mask)) {
            places[hole] = places[next];
            hole = next;
        }
    }
    places[hole] = 0;
    --count;
    return true;
}

void TaskRecordMap::clear()
{
    for (const uint32 place : places)
        if (place != 0)
            store->Free((place & SlotMask) - 1);
    places = {};
    count = 0;
}

void TaskRecordMap::reserve(qsizetype records)
{
    if (records > 0)
        Grow(size_t(records));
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
    // A shared slot stays off the free list, so Take cannot reuse it while a window shows its
    // record.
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
    // Erased first, because Release drops the blocks only when no shares are left.
    shares.erase(it);
    if (removed.remove(slot))
        Release(slot);
}

// Runs with the lock already held by Free or Unshare; locking again here would deadlock.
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
