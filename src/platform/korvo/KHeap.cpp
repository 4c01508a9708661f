#include "KHeap.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace KObj {

namespace {

std::atomic<bool> releasePending{false};

#if defined(__GLIBC__)
void ReleaseNow()
{
    // Every arena, and the free pages inside them, not only the heap's top:
    // a batch freed between blocks that stay leaves its pages in the middle.
    malloc_trim(0);
}
#endif

} // namespace

void ReleaseFreedMemory()
{
#if defined(__GLIBC__)
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // A worker's batch is released at once, in the worker's time; what the
    // application's thread frees when the work is back is released after it.
    if (QThread::currentThread() != app->thread())
        ReleaseNow();
    if (releasePending.exchange(true))
        return;
    // An application object that goes before the release ran drops the
    // queued call with its captures: the next object must not find a
    // release pending that never comes.
    struct Pending {
        ~Pending() { releasePending = false; }
    };
    QMetaObject::invokeMethod(
        app,
        [pending = std::make_shared<Pending>()] {
            releasePending = false;
            ReleaseNow();
        },
        Qt::QueuedConnection);
#endif
}

} // namespace KObj
