/*
 * Routes long work through one process-wide runner, held in an atomic pointer so that threads can
 * read it while another replaces it, and runs the work in place when that runner is absent or does
 * not serve the caller.
 */
#include "KBlocking.h"

#include <atomic>
#include <utility>

namespace KObj {

namespace {
std::atomic<IBlockingRunner*> installedRunner{nullptr};
} // namespace

IBlockingRunner* SetBlockingRunner(IBlockingRunner* runner)
{
    return installedRunner.exchange(runner);
}

void RunBlocking(const std::function<void()>& work)
{
    IBlockingRunner* runner = installedRunner.load();
    if (runner && runner->Serves())
        runner->Run(work);
    else
        work();
}

bool RunAfterBlockingWork(std::function<void()> f)
{
    // Serves is not asked here: the call comes from the thread doing the work, which is not the
    // served one.
    IBlockingRunner* runner = installedRunner.load();
    return runner && runner->RunAfterWork(std::move(f));
}

bool IsBlockingWorkPending()
{
    IBlockingRunner* runner = installedRunner.load();
    return runner && runner->Serves() && runner->IsWaiting();
}

} // namespace KObj
