/*
 * Keeps one sorted map per task type, keyed by priority and then sequence; the smaller priority
 * number goes first.
 */
#include "PendingQueue.h"

namespace Daemon {

void PendingQueue::Insert(int type, int priority, quint64 sequence, const std::string& id)
{
    if (type < 0 || type >= TypeCount)
        return;
    if (byType[type].emplace(Key{priority, sequence}, id).second)
        ++size;
}

void PendingQueue::Erase(int type, int priority, quint64 sequence)
{
    if (type < 0 || type >= TypeCount)
        return;
    // The key must equal the one given to Insert; otherwise erase returns 0 and size stays as it
    // was.
    size -= static_cast<int>(byType[type].erase(Key{priority, sequence}));
}

// Compares the heads of the allowed types and removes nothing. With heads (1, 7) and (0, 9) the
// second wins. On false, id and type are untouched.
bool PendingQueue::Next(std::uint32_t typeMask, std::string& id, int& type) const
{
    const Key* best = nullptr;
    for (int t = 0; t < TypeCount; ++t) {
        if (!(typeMask & (1u << t)) || byType[t].empty())
            continue;
        const auto& head = *byType[t].begin();
        if (!best || head.first < *best) {
            best = &head.first;
            id = head.second;
            type = t;
        }
    }
    return best != nullptr;
}

std::uint32_t PendingQueue::PendingTypes() const
{
    std::uint32_t mask = 0;
    for (int t = 0; t < TypeCount; ++t) {
        if (!byType[t].empty())
            mask |= 1u << t;
    }
    return mask;
}

} // namespace Daemon
