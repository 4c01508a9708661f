#pragma once
// A task of a background tasks manager. It answers from the task list that
// it last came with; GetState goes to the service only when the task was not
// in its client's latest list.

#include "Quellar.h"

#include <memory>

namespace docuvane::remoting::v1 {
class Task;
}

namespace Remoting {

class RemotingConnection;

class BackgroundTask : public Quellar::IBackgroundTask {
public:
    // `listGeneration` counts its client's list calls; `message` points into
    // the list of generation `generation` and keeps that whole list alive.
    BackgroundTask(const KObj::CGuid& id, std::shared_ptr<RemotingConnection> connection,
                   std::shared_ptr<const KObj::uint64> listGeneration);

    // The task came with the list of that generation.
    void Adopt(std::shared_ptr<const docuvane::remoting::v1::Task> message, KObj::uint64 generation);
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
    KObj::CPtr<Quellar::IAccountInfo> GetCreator() override;
    void ExecuteCommand() override;
    void RefreshLog() override;

private:
    void Fetch();

    KObj::CGuid id;
    std::shared_ptr<RemotingConnection> connection;
    std::shared_ptr<const KObj::uint64> listGeneration;
    std::shared_ptr<const docuvane::remoting::v1::Task> message;
    KObj::uint64 generation = 0;
};

} // namespace Remoting
