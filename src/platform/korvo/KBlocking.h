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
    // Called from inside work this runner runs on another thread: queues f
    // to run on the served thread once the work has ended, before Run
    // returns there. False, f not taken, on any other thread.
    virtual bool RunAfterWork(std::function<void()> f)
    {
        (void)f;
        return false;
    }
};

// Returns the runner installed before; null removes it.
KORVO_EXPORT IBlockingRunner* SetBlockingRunner(IBlockingRunner* runner);
KORVO_EXPORT void RunBlocking(const std::function<void()>& work);
// True while the calling thread is inside RunBlocking's wait (an event it
// handles meanwhile must not touch what the work is about to replace).
KORVO_EXPORT bool IsBlockingWorkPending();
// From inside work that RunBlocking handed to another thread: f runs on the
// thread that waits for the work, right after the work has ended and before
// RunBlocking returns there (a notice that must reach that thread before its
// caller goes on). False, f not taken, anywhere else.
KORVO_EXPORT bool RunAfterBlockingWork(std::function<void()> f);

} // namespace KObj
