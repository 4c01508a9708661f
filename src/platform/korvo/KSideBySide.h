#pragma once
// A long pass over a large list split into parts that run side by side, for
// work whose caller waits for the whole anyway (making the rows of 250,000
// tasks, sorting them). The parts run on threads that stay for the next
// pass, so that what a thread keeps for itself (texts it made once) is
// still there next time.

#include "KorvoExport.h"

#include <cstddef>
#include <functional>

namespace KObj {

// How many parts a pass over count entries is worth: one per hardware
// thread, at most four, none of fewer than minPart entries, at least one.
KORVO_EXPORT int SideBySideParts(size_t count, size_t minPart);

// Where a part begins when count entries go to parts of nearly one size;
// part == parts gives the end.
inline size_t PartBegin(size_t count, int parts, int part)
{
    return parts > 0 ? count * size_t(part) / size_t(parts) : 0;
}

// Runs part(0) .. part(parts - 1) side by side, part 0 on the calling thread,
// and returns when all have ended; then rethrows what the first part that
// threw threw. Called from inside a part, the parts run one after the other.
KORVO_EXPORT void RunSideBySide(int parts, const std::function<void(int part)>& part);

} // namespace KObj
