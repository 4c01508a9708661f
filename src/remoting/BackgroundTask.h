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

    // The task came with the latest list; `apply` numbers the client's reply
    // it came with. The task keeps what it needs of the message, not the
    // message: a reply is freed once it has been applied.
    void Adopt(const docuvane::remoting::v1::Task& message, KObj::uint64 apply);
    KObj::uint64 AdoptedIn() const { return adoptedIn; }
    // The latest list did not have it.
    void Unlist() { listed = false; }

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
    void Take(const docuvane::remoting::v1::Task& message);

    KObj::CGuid id;
    std::shared_ptr<RemotingConnection> connection;
    // What the task last came with; the texts are shared with whoever reads
    // them, and the snapshot with every GetState until the next one.
    bool known = false;
    KObj::CUnicodeString name;
    KObj::CUnicodeString projectPath;
    KObj::CUnicodeString batchName;
    KObj::CUnicodeString userName;
    KObj::CUnicodeString domain;
    KObj::CPtr<Quellar::IBackgroundTaskState> snapshot;
    bool listed = false;
    // Unique in the process for every snapshot adopted, so that a reader can
    // tell "the snapshot I read" from any other, of this task or another.
    KObj::uint64 snapshotRevision = 0;
    KObj::uint64 adoptedIn = 0;
};

} // namespace Remoting
