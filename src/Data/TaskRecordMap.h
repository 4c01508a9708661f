#pragma once
// Task records by task id. Each record has a place of its own that neither a
// growing map nor a refresh moves, and a window that shows one can share it
// (Share), so that it outlives its removal from the map.

#include "KGuid.h"
#include "KTypes.h"
#include "TaskData.h"

#include <QHash>

#include <memory>

class TaskRecordMap {
    using Slots = QHash<KObj::CGuid, std::shared_ptr<TaskData>>;

    template <class Base, class Value> class Iterator {
    public:
        Iterator() = default;
        explicit Iterator(Base position) : it(position) {}
        Value& operator*() const { return **it; }
        Value* operator->() const { return it->get(); }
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
    };

public:
    using iterator = Iterator<Slots::iterator, TaskData>;
    using const_iterator = Iterator<Slots::const_iterator, const TaskData>;

    qsizetype size() const { return records.size(); }
    bool isEmpty() const { return records.isEmpty(); }
    bool contains(const KObj::CGuid& id) const { return records.contains(id); }

    iterator begin() { return iterator(records.begin()); }
    iterator end() { return iterator(records.end()); }
    const_iterator begin() const { return const_iterator(records.cbegin()); }
    const_iterator end() const { return const_iterator(records.cend()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    iterator find(const KObj::CGuid& id) { return iterator(records.find(id)); }
    const_iterator find(const KObj::CGuid& id) const { return const_iterator(records.constFind(id)); }
    const_iterator constFind(const KObj::CGuid& id) const { return find(id); }

    // The record, or null when there is none.
    TaskData* Get(const KObj::CGuid& id) const
    {
        const auto it = records.constFind(id);
        return it == records.cend() ? nullptr : it->get();
    }
    // The record, kept alive for the caller however the map changes.
    std::shared_ptr<TaskData> Share(const KObj::CGuid& id) const { return records.value(id); }

    TaskData& insert(const KObj::CGuid& id, TaskData&& record)
    {
        std::shared_ptr<TaskData>& slot = records[id];
        if (slot)
            *slot = std::move(record);
        else
            slot = std::make_shared<TaskData>(std::move(record));
        return *slot;
    }
    bool remove(const KObj::CGuid& id) { return records.remove(id); }
    void clear() { records.clear(); }
    void reserve(qsizetype count) { records.reserve(count); }

private:
    Slots records;
};
