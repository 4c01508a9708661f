#pragma once
// Giving freed heap memory back to the system after a large batch of
// short-lived blocks (a list reply read and filed, the cells of many rows
// handed to a list) was freed. The C library's allocator keeps such memory
// inside its heaps, between blocks that live on, where the process's
// resident size keeps counting it; the next batch would reuse it, but until
// then a console with tens of thousands of tasks holds megabytes it does not
// use.

#include "KorvoExport.h"
#include "KTypes.h"

namespace KObj {

// A batch of at least this many entries is worth a release.
inline constexpr int32 LargeBatch = 4096;

// Releases the free memory once the event being handled is done, on the
// application's thread, so that the release comes after whatever the caller
// and its own callers free next. Any thread may ask; asks before the release
// runs make one release. Without an application object, nothing happens.
KORVO_EXPORT void ReleaseFreedMemorySoon();

} // namespace KObj
