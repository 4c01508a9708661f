#pragma once
// A task of a background tasks manager. It answers from the task list that
// it last came with (a whole list or a list's changes); GetState goes to the
// service only when the task is not in its client's latest list.

#include "Quellar.h"

#include <memory>

namespace docuvane::remoting::v1 {
class Task;
}

namespace Remoting {

class RemotingConnection;

class BackgroundTask : public Quellar::IBackgroundTask {
public:
    BackgroundTask(const KObj::CGuid& id, std::shared_ptr<RemotingConnection> connection);

    // The task came with the latest list;
    // `message` may point into that list and keep it alive; `apply` numbers
    // the client's reply it came with.
    void Adopt(std::shared_ptr<const docuvane::remoting::v1::Task> message, KObj::uint64 apply);
    KObj::uint64 AdoptedIn() const { return adoptedIn; }
    // The latest list did not have it: keep a copy of its own, so that a
    // caller holding it does not keep a whole old list alive.
    void Unlist();

    const KObj::CGuid& GetId() const override { return id; }
    KObj::CUnicodeString GetName() override;
    KObj::CUnicodeString GetProjectPath() override;
    KObj::CUnicodeString GetBatchName() override;
    void SetPriority(KObj::int32 priority) override;
    void Cancel(const KObj::CUnicodeString& reason) override;
    KObj::int32 GetLogEntries(KObj::CArray<KObj::CPtr<Quellar::ITaskLogEntry>>& entries,
                              const KObj::CArray<KObj::int32>* kinds, KObj::int32 first, KObj::int32 maxCount) override;
    void GetState(KObj::CPtr<Quellar::IBackgroundTaskState>& state) override;
    KObj::uint64 GetStateRevision() const override { return listed ? snapshotRevision : 0; }
    KObj::CPtr<Quellar::IAccountInfo> GetCreator() override;
    void ExecuteCommand() override;
    void RefreshLog() override;

private:
    void Fetch();

    KObj::CGuid id;
    std::shared_ptr<RemotingConnection> connection;
    std::shared_ptr<const docuvane::remoting::v1::Task> message;
    bool listed = false;
    // Unique in the process for every snapshot adopted, so that a reader can
    // tell "the snapshot I read" from any other, of this task or another.
    KObj::uint64 snapshotRevision = 0;
    KObj::uint64 adoptedIn = 0;
};

} // namespace Remoting
