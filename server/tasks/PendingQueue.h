#pragma once
// The pending tasks of a manager, ordered for dispatch: higher priority first,
// then submission order. Kept per task type, so that picking the next task
// for a station that allows only some types costs no scan of the queue.

#include <QtGlobal>

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace Daemon {

class PendingQueue {
public:
    static constexpr int TypeCount = 15;
    static constexpr std::uint32_t AllTypes = (1u << TypeCount) - 1;

    void Insert(int type, int priority, quint64 sequence, const std::string& id);
    void Erase(int type, int priority, quint64 sequence);
    // The first task in dispatch order among the types in typeMask.
    bool Next(std::uint32_t typeMask, std::string& id, int& type) const;
    bool IsEmpty() const { return size == 0; }
    int Size() const { return size; }
    // The types that have at least one pending task.
    std::uint32_t PendingTypes() const;

private:
    struct Key {
        int priority;
        quint64 sequence;
        bool operator<(const Key& other) const
        {
            return priority != other.priority ? priority < other.priority : sequence < other.sequence;
        }
    };
    std::array<std::map<Key, std::string>, TypeCount> byType;
    int size = 0;
};

} // namespace Daemon
