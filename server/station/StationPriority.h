#pragma once
// A station's priority class as the nice level of the thread that does a
// task's work (and of the commands it starts, which inherit it): below normal
// 10, normal 0, above normal -5 where the station is permitted to raise it.

#include <QString>

namespace Daemon {

class StationPriority {
public:
    static int NiceLevel(int priorityClass);
    // false with a readable text when the level could not be set (the work
    // then runs at the thread's current level).
    static bool ApplyToThisThread(int priorityClass, QString& problem);
    static int CurrentNiceLevel();
};

} // namespace Daemon
