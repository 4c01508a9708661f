/*
 * Stores an entry's kind, text and time as they are given and clones it by copying.
 */
#include "TaskLogEntry.h"

namespace Remoting {

TaskLogEntry::TaskLogEntry(KObj::int32 entryKind, KObj::CUnicodeString entryText, KObj::CTime entryTime)
    : kind(entryKind), text(std::move(entryText)), time(entryTime)
{
}

KObj::CPtr<KObj::CObject> TaskLogEntry::Duplicate() const
{
    return std::make_shared<TaskLogEntry>(*this);
}

} // namespace Remoting
