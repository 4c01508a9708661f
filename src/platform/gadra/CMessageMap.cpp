/*
 * Finds the first entry matching a code and ID, searching derived tables before base ones, so
 * derived handlers win.
 */
#include "CMessageMap.h"

namespace Gadra {

const TMessageMapEntry* CMessageMap::Find(int code, int id) const
{
    for (const CMessageMap* map = this; map; map = map->base)
        for (const TMessageMapEntry& entry : map->entries)
            if (entry.code == code && entry.firstId <= id && id <= entry.lastId)
                return &entry;
    return nullptr;
}

} // namespace Gadra
