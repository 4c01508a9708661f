/*
 * Maps task ids to list positions by linear probing. The table stores only places, so a lookup
 * reads the ids from the caller's list, which must match the places inserted.
 */
#include "TaskPlaces.h"

namespace Remoting {

KObj::int32 TaskPlaces::Find(const KObj::CGuid& id, const TList& list) const
{
    if (count == 0)
        return -1;
    for (size_t i = Start(id);; i = (i + 1) & (table.size() - 1)) {
        const KObj::uint32 slot = table[i];
        if (slot == 0)
            return -1;
        if (IdAt(list, slot - 1) == id)
            return KObj::int32(slot - 1);
    }
}

void TaskPlaces::Insert(const KObj::CGuid& id, KObj::int32 place, const TList& list)
{
    // Staying at most half full leaves a free slot, which ends every probe loop. The ninth id in
    // 16 slots gives 18 > 16, so Reserve(16) grows the table to 32.
    if (size_t(count + 1) * 2 > table.size())
        Reserve(qMax<qsizetype>(count + 1, count * 2), list);
    size_t i = Start(id);
    while (table[i] != 0)
        i = (i + 1) & (table.size() - 1);
    table[i] = KObj::uint32(place) + 1;
    ++count;
}

void TaskPlaces::Reserve(qsizetype wanted, const TList& list)
{
    size_t size = 16;
    while (size < size_t(wanted) * 2)
        size *= 2;
    if (size <= table.size())
        return;
    std::vector<KObj::uint32> old(size, 0);
    old.swap(table);
    for (const KObj::uint32 slot : old) {
        if (slot == 0)
            continue;
        // The larger size changes the mask in Start, so each place is probed anew.
        size_t i = Start(IdAt(list, slot - 1));
        while (table[i] != 0)
            i = (i + 1) & (table.size() - 1);
        table[i] = slot;
    }
}

void TaskPlaces::Rebuild(const TList& list)
{
    Clear();
    Reserve(list.size(), list);
    for (qsizetype place = 0; place < list.size(); ++place)
        Insert(IdAt(list, KObj::uint32(place)), KObj::int32(place), list);
}

void TaskPlaces::Clear()
{
    std::vector<KObj::uint32>().swap(table);
    count = 0;
}

} // namespace Remoting
