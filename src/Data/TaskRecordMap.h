#pragma once
// Task records by task id. Each record has a place of its own that neither a
// growing map nor a refresh moves, and a window that shows one can share it
// (Share), so that it outlives its removal from the map. The records lie in
// blocks of many, not in a heap block each: a console keeps hundreds of
// thousands of them.

#include "KGuid.h"
#include "KTypes.h"
#include "TaskData.h"

#include <QHash>
#include <QSet>

#include <cstddef>

#include <memory>
#include <mutex>
#include <vector>

class TaskRecordMap {
    class Store {
    public:
        static constexpr KObj::uint32 BlockSize = 256;

        TaskData& At(KObj::uint32 slot) const { return blocks[slot / BlockSize][slot % BlockSize]; }
        KObj::uint32 Take(TaskData&& record);
        // The slot's record goes; a shared one only once its last share has.
        void Free(KObj::uint32 slot);
        void Share(KObj::uint32 slot);
        void Unshare(KObj::uint32 slot);

    private:
        void Release(KObj::uint32 slot);

        std::vector<std::unique_ptr<TaskData[]>> blocks;
        std::vector<KObj::uint32> freePlaces;
        KObj::uint32 used = 0;
        // Shares by slot, and the shared slots whose record left the map. Rare:
        // a few open windows. Windows drop their shares on the GUI thread while
        // a refresh may take and free slots on a worker.
        QHash<KObj::uint32, KObj::int32> shares;
        QSet<KObj::uint32> removed;
        std::mutex lock;
    };
    // The places by id: open addressing over the records' own ids, 4 bytes a
    // place (the slot + 1, 0 for none, under 8 bits of the id's hash that
    // spare most probes a look at a record).
    using Places = std::vector<KObj::uint32>;

    template <class Value> class Iterator {
    public:
        Iterator() = default;
        Iterator(const TaskRecordMap* owner, size_t position) : map(owner), at(position) { Skip(); }
        Value& operator*() const { return map->store->At(map->SlotAt(at)); }
        Value* operator->() const { return &**this; }
        const KObj::CGuid& key() const { return (**this).id; }
        Iterator& operator++()
        {
            ++at;
            Skip();
            return *this;
        }
        bool operator==(const Iterator& other) const { return at == other.at; }
        bool operator!=(const Iterator& other) const { return at != other.at; }

    private:
        void Skip()
        {
            while (at < map->places.size() && map->places[at] == 0)
                ++at;
        }
        const TaskRecordMap* map = nullptr;
        size_t at = 0;
    };

public:
    using iterator = Iterator<TaskData>;
    using const_iterator = Iterator<const TaskData>;

    TaskRecordMap();
    ~TaskRecordMap();
    TaskRecordMap(const TaskRecordMap&) = delete;
    TaskRecordMap& operator=(const TaskRecordMap&) = delete;

    qsizetype size() const { return count; }
    bool isEmpty() const { return count == 0; }
    bool contains(const KObj::CGuid& id) const { return Find(id) != NoPlace; }

    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, places.size()); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, places.size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    iterator find(const KObj::CGuid& id) { return iterator(this, PlaceOrEnd(id)); }
    const_iterator find(const KObj::CGuid& id) const { return const_iterator(this, PlaceOrEnd(id)); }
    const_iterator constFind(const KObj::CGuid& id) const { return find(id); }

    // The record, or null when there is none.
    TaskData* Get(const KObj::CGuid& id) const;
    // The record, kept alive for the caller however the map changes; null
    // when there is none.
    std::shared_ptr<TaskData> Share(const KObj::CGuid& id) const;

    // The record's id must be the given one.
    TaskData& insert(const KObj::CGuid& id, TaskData&& record);
    bool remove(const KObj::CGuid& id);
    void clear();
    void reserve(qsizetype records);

private:
    static constexpr size_t NoPlace = ~size_t(0);
    static constexpr KObj::uint32 SlotBits = 24;
    static constexpr KObj::uint32 SlotMask = (KObj::uint32(1) << SlotBits) - 1;

    size_t Hash(const KObj::CGuid& id) const;
    static KObj::uint32 Tag(size_t hash) { return KObj::uint32(hash >> (sizeof(size_t) * 8 - 8)) << SlotBits; }
    KObj::uint32 SlotAt(size_t place) const { return (places[place] & SlotMask) - 1; }
    // The place of the id, or NoPlace.
    size_t Find(const KObj::CGuid& id) const;
    size_t PlaceOrEnd(const KObj::CGuid& id) const;
    // Room for this many records at a load of at most one half.
    void Grow(size_t records);

    // Shared with the records handed out by Share, so that they outlive the map.
    std::shared_ptr<Store> store;
    Places places;
    qsizetype count = 0;
    size_t seed = 0;
};
