#pragma once
// A task's state at one moment: a local value.

#include "Quellar.h"

namespace docuvane::remoting::v1 {
class TaskState;
}

namespace Remoting {

// The values of a task's state as a message brings them, but for the
// station, which a task keeps among the texts it shares with others; a task
// keeps them in place and hands each reader a snapshot of its own.
struct TaskStateValues {
    TaskStateValues() = default;
    explicit TaskStateValues(const docuvane::remoting::v1::TaskState& message);

    KObj::CTime startTime;
    KObj::CTime finishTime;
    KObj::int32 priority = 1;
    KObj::int32 status = 1;
    KObj::int32 progress = 0;
    KObj::int32 doneCount = 0;
    KObj::int32 leftCount = 0;
    bool hasErrors = false;
    bool hasWarnings = false;
    bool hasInfo = false;
};

class BackgroundTaskState : public Quellar::IBackgroundTaskState {
public:
    BackgroundTaskState() = default;
    BackgroundTaskState(const TaskStateValues& stateValues, KObj::CUnicodeString station)
        : values(stateValues), stationName(std::move(station))
    {
    }

    KObj::int32 GetPriority() const override { return values.priority; }
    KObj::CTime GetStartTime() const override { return values.startTime; }
    KObj::CTime GetFinishTime() const override { return values.finishTime; }
    KObj::CUnicodeString GetStationName() const override { return stationName; }
    KObj::int32 GetStatus() const override { return values.status; }
    KObj::int32 GetProgress() const override { return values.progress; }
    KObj::int32 GetDoneCount() const override { return values.doneCount; }
    KObj::int32 GetLeftCount() const override { return values.leftCount; }
    bool HasErrors() const override { return values.hasErrors; }
    bool HasWarnings() const override { return values.hasWarnings; }
    bool HasInfo() const override { return values.hasInfo; }
    KObj::CPtr<KObj::CObject> Duplicate() const override;

private:
    TaskStateValues values;
    KObj::CUnicodeString stationName;
};

} // namespace Remoting
