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
    using Places = QHash<KObj::CGuid, KObj::uint32>;

    template <class Base, class Value> class Iterator {
    public:
        Iterator() = default;
        Iterator(Base position, Store* records) : it(position), store(records) {}
        Value& operator*() const { return store->At(*it); }
        Value* operator->() const { return &store->At(*it); }
        const KObj::CGuid& key() const { return it.key(); }
        Iterator& operator++()
        {
            ++it;
            return *this;
        }
        bool operator==(const Iterator& other) const { return it == other.it; }
        bool operator!=(const Iterator& other) const { return it != other.it; }

    private:
        friend class TaskRecordMap;
        Base it;
        Store* store = nullptr;
    };

public:
    using iterator = Iterator<Places::iterator, TaskData>;
    using const_iterator = Iterator<Places::const_iterator, const TaskData>;

    TaskRecordMap();
    ~TaskRecordMap();
    TaskRecordMap(const TaskRecordMap&) = delete;
    TaskRecordMap& operator=(const TaskRecordMap&) = delete;

    qsizetype size() const { return places.size(); }
    bool isEmpty() const { return places.isEmpty(); }
    bool contains(const KObj::CGuid& id) const { return places.contains(id); }

    iterator begin() { return iterator(places.begin(), store.get()); }
    iterator end() { return iterator(places.end(), store.get()); }
    const_iterator begin() const { return const_iterator(places.cbegin(), store.get()); }
    const_iterator end() const { return const_iterator(places.cend(), store.get()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    iterator find(const KObj::CGuid& id) { return iterator(places.find(id), store.get()); }
    const_iterator find(const KObj::CGuid& id) const { return const_iterator(places.constFind(id), store.get()); }
    const_iterator constFind(const KObj::CGuid& id) const { return find(id); }

    // The record, or null when there is none.
    TaskData* Get(const KObj::CGuid& id) const;
    // The record, kept alive for the caller however the map changes; null
    // when there is none.
    std::shared_ptr<TaskData> Share(const KObj::CGuid& id) const;

    TaskData& insert(const KObj::CGuid& id, TaskData&& record);
    bool remove(const KObj::CGuid& id);
    void clear();
    void reserve(qsizetype count) { places.reserve(count); }

private:
    // Shared with the records handed out by Share, so that they outlive the map.
    std::shared_ptr<Store> store;
    Places places;
};
