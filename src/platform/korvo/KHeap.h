#pragma once
// Giving freed heap memory back to the system after a large batch of
// short-lived blocks (a list reply read and filed, the cells of many rows
// handed to a list) was freed. The C library's allocator keeps such memory
// inside its heaps, between blocks that live on, where the process's
// resident size keeps counting it; the next batch would reuse it, but until
// then a console with tens of thousands of tasks holds megabytes it does not
// use.

#include "KTypes.h"
#include "KorvoExport.h"

namespace KObj {

// A batch of at least this many entries is worth a release.
inline constexpr int32 LargeBatch = 4096;

// Releases the free memory; call it once the batch is freed. The release
// runs on the application's thread when the event being handled is done, so
// that it also comes after whatever the caller's own callers free next; asks
// before it runs make one release. Asked on any other thread (work handed to
// a worker while the window stays live), a release also runs at once, in
// that thread's time: the queued one could run in the application thread's
// wait for the worker, before the worker has freed anything. Without an
// application object, nothing happens.
KORVO_EXPORT void ReleaseFreedMemory();

} // namespace KObj
