#pragma once
// The view model of the background tasks one connected server knows: its
// task list (records by id in arrival order, removal delays, hidden tasks)
// read through the server's tasks manager client with the console's
// retention settings, and the commands of the tasks view on single tasks.

#include "TaskList.h"

#include <functional>

class IMonitorApp;

class MonitorTasksUpdater : public TaskList {
public:
    explicit MonitorTasksUpdater(const KObj::CPtr<Quellar::IBackgroundTasksManagerClient>& tasksManagerClient);

    // selectedSequences: the sequence numbers of the view's selected rows;
    // their records are never dropped under the user. The list call, the
    // reply's decoding and the records' updates run through RunBlocking, and
    // so does then, right after them: what a caller derives from the records
    // alone (a view's row texts) is ready when Refresh returns. Nothing of
    // then may touch a window. The settings are read on the calling thread.
    void Refresh(const KObj::CArray<KObj::int32>& selectedSequences, const std::function<void()>& then = {});

    void CancelTask(const KObj::CGuid& id);
    void SetTaskPriority(const KObj::CGuid& id, KObj::int32 priority);
    void ExecuteTaskCommand(const KObj::CGuid& id);

    IMonitorApp* app = nullptr;
    // New for every updater of the process: a view tells a new updater from
    // the one it showed by this, as a reused address would not.
    const KObj::uint64 generation;
    KObj::CPtr<Quellar::IBackgroundTasksManagerClient> tasksManagerClient;

private:
    KObj::uint32 ReadOptions() const;
};
