#include "KHeap.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace KObj {

namespace {

std::atomic<bool> releasePending{false};

} // namespace

void ReleaseFreedMemorySoon()
{
#if defined(__GLIBC__)
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || releasePending.exchange(true))
        return;
    QMetaObject::invokeMethod(
        app,
        [] {
            releasePending = false;
            // Every arena, and the free pages inside them, not only the
            // heap's top: a batch freed between blocks that stay leaves its
            // pages in the middle.
            malloc_trim(0);
        },
        Qt::QueuedConnection);
#endif
}

} // namespace KObj
