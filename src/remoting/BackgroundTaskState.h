#pragma once
// A task's state at one moment: a local value.

#include "Quellar.h"

namespace docuvane::remoting::v1 {
class TaskState;
}

namespace Remoting {

class BackgroundTaskState : public Quellar::IBackgroundTaskState {
public:
    BackgroundTaskState() = default;
    explicit BackgroundTaskState(const docuvane::remoting::v1::TaskState& message);

    KObj::int32 GetPriority() const override { return priority; }
    KObj::CTime GetStartTime() const override { return startTime; }
    KObj::CTime GetFinishTime() const override { return finishTime; }
    KObj::CUnicodeString GetStationName() const override { return stationName; }
    KObj::int32 GetStatus() const override { return status; }
    KObj::int32 GetProgress() const override { return progress; }
    KObj::int32 GetDoneCount() const override { return doneCount; }
    KObj::int32 GetLeftCount() const override { return leftCount; }
    bool HasErrors() const override { return hasErrors; }
    bool HasWarnings() const override { return hasWarnings; }
    bool HasInfo() const override { return hasInfo; }
    KObj::CPtr<KObj::CObject> Duplicate() const override;

private:
    KObj::int32 priority = 1;
    KObj::CTime startTime;
    KObj::CTime finishTime;
    KObj::CUnicodeString stationName;
    KObj::int32 status = 1;
    KObj::int32 progress = 0;
    KObj::int32 doneCount = 0;
    KObj::int32 leftCount = 0;
    bool hasErrors = false;
    bool hasWarnings = false;
    bool hasInfo = false;
};

} // namespace Remoting
