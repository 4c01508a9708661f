#pragma once
// Where each task of a client's list is, by id: open addressing over the
// list's own ids. A place costs 4 bytes in a table at most half full, where a
// hash node per task cost a large list about 26 bytes a task.

#include "BackgroundTask.h"

#include <vector>

namespace Remoting {

class TaskPlaces {
public:
    using TList = KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>>;

    // The place of the task with this id in list, or -1.
    KObj::int32 Find(const KObj::CGuid& id, const TList& list) const;
    // The id is not in the table yet; place is its task's in list.
    void Insert(const KObj::CGuid& id, KObj::int32 place, const TList& list);
    // Every task of list at its place (the list has no id twice).
    void Rebuild(const TList& list);
    void Reserve(qsizetype count, const TList& list);
    void Clear();
    qsizetype Size() const { return count; }

private:
    static const KObj::CGuid& IdAt(const TList& list, KObj::uint32 place)
    {
        // Every listed task is one of the client's own.
        return static_cast<const BackgroundTask*>(list.at(place).get())->GetId();
    }
    size_t Start(const KObj::CGuid& id) const { return qHash(id) & (table.size() - 1); }

    // A place + 1; 0 is a free slot. The size is a power of two.
    std::vector<KObj::uint32> table;
    qsizetype count = 0;
};

} // namespace Remoting
