#pragma once
// One entry of a task's log: a local value.

#include "Quellar.h"

namespace Remoting {

class TaskLogEntry : public Quellar::ITaskLogEntry {
public:
    TaskLogEntry(KObj::int32 kind, KObj::CUnicodeString text, KObj::CTime time);

    KObj::int32 GetKind() const override { return kind; }
    KObj::CUnicodeString GetText() const override { return text; }
    KObj::CTime GetTime() const override { return time; }
    KObj::CPtr<KObj::CObject> Duplicate() const override;

private:
    KObj::int32 kind;
    KObj::CUnicodeString text;
    KObj::CTime time;
};

} // namespace Remoting
