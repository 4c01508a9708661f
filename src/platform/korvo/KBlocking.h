#pragma once
// Work that can take long (a remote call, reading and filing a large reply)
// while the thread that asked for it must stay live. RunBlocking runs the
// work to its end and rethrows whatever it threw; it returns only then, so
// its caller goes on in the order it was written. How the wait is spent is
// up to the runner of the thread: the window library installs one for the
// GUI thread that runs the work on a worker and keeps the windows painting
// meanwhile. Without a runner, and on every other thread, the work runs right
// here.

#include "KorvoExport.h"

#include <functional>

namespace KObj {

class IBlockingRunner {
public:
    virtual ~IBlockingRunner() = default;
    // Whether this runner serves the calling thread.
    virtual bool Serves() const = 0;
    // Runs work to its end; rethrows what it threw.
    virtual void Run(const std::function<void()>& work) = 0;
    // True while the served thread waits for work it handed over.
    virtual bool IsWaiting() const = 0;
};

// Returns the runner installed before; null removes it.
KORVO_EXPORT IBlockingRunner* SetBlockingRunner(IBlockingRunner* runner);
KORVO_EXPORT void RunBlocking(const std::function<void()>& work);
// True while the calling thread is inside RunBlocking's wait (an event it
// handles meanwhile must not touch what the work is about to replace).
KORVO_EXPORT bool IsBlockingWorkPending();

} // namespace KObj
