/*
 * Maps a station's priority class to a nice level and sets it on the calling thread alone, through
 * the kernel's thread id. The present level is read first, so a thread already there needs no call
 * that could be refused.
 */
#include "StationPriority.h"

#include <cerrno>
#include <cstring>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Daemon {

namespace {

id_t ThreadId()
{
    return static_cast<id_t>(syscall(SYS_gettid));
}

} // namespace

int StationPriority::NiceLevel(int priorityClass)
{
    switch (priorityClass) {
    case 0x4000:
        return 10;
    case 0x8000:
        return -5;
    default:
        return 0;
    }
}

int StationPriority::CurrentNiceLevel()
{
    errno = 0;
    return getpriority(PRIO_PROCESS, ThreadId());
}

bool StationPriority::ApplyToThisThread(int priorityClass, QString& problem)
{
    const int wanted = NiceLevel(priorityClass);
    if (CurrentNiceLevel() == wanted)
        return true;
    // On Linux PRIO_PROCESS with a thread id sets that thread alone.
    if (setpriority(PRIO_PROCESS, ThreadId(), wanted) == 0)
        return true;
    // Without the privilege to raise it, class 0x8000 asks for -5, is refused, and the text names
    // both levels.
    problem = QStringLiteral("The station may not run at nice level %1 (%2); the task runs at level %3")
                  .arg(wanted)
                  .arg(QString::fromLocal8Bit(std::strerror(errno)))
                  .arg(CurrentNiceLevel());
    return false;
}

} // namespace Daemon
