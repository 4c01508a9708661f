#pragma once
// A task of a background tasks manager. It answers from the task list that
// it last came with (a whole list or a list's changes); GetState goes to the
// service only when the task is not in its client's latest list.

#include "BackgroundTaskState.h"
#include "Quellar.h"

#include <QSharedData>

#include <memory>

namespace docuvane::remoting::v1 {
class HeldTaskChange;
class Task;
class TaskState;
} // namespace docuvane::remoting::v1

namespace Remoting {

class RemotingConnection;

// The texts of a task that whole batches of tasks carry alike. Tasks with
// the same four share one block, which nobody changes: a task whose station
// changes takes the block of its new four.
class TaskTexts : public QSharedData {
public:
    KObj::CUnicodeString projectPath;
    KObj::CUnicodeString batchName;
    KObj::CUnicodeString stationName;
    KObj::CPtr<Quellar::IAccountInfo> creator;
};

// The connection of one client's tasks, held once for all of them: a large
// list would otherwise pay a shared pointer's two words a task.
class TaskLink : public QSharedData {
public:
    explicit TaskLink(std::shared_ptr<RemotingConnection> link) : connection(std::move(link)) {}
    const std::shared_ptr<RemotingConnection> connection;
};

class BackgroundTask final : public Quellar::IBackgroundTask {
public:
    BackgroundTask(const KObj::CGuid& id, QExplicitlySharedDataPointer<const TaskLink> link);

    // Reserves count snapshot revisions, unique in the process, and returns
    // the first: a list takes them at once rather than one by one.
    static KObj::uint64 TakeRevisions(qsizetype count);
    // The task came with the latest list, its snapshot with the revision (one
    // of TakeRevisions). The task keeps what it needs of the message, not the
    // message: a reply is freed once it has been applied.
    void Adopt(const docuvane::remoting::v1::Task& message, KObj::uint64 revision);
    // The same for a change of the task as held (its id already matched).
    void AdoptState(const docuvane::remoting::v1::HeldTaskChange& change, KObj::uint64 revision);
    // The latest list did not have it.
    void Unlist() { snapshotRevision = 0; }

    const KObj::CGuid& GetId() const override { return id; }
    KObj::CUnicodeString GetName() override;
    KObj::CUnicodeString GetProjectPath() override;
    KObj::CUnicodeString GetBatchName() override;
    void SetPriority(KObj::int32 priority) override;
    void Cancel(const KObj::CUnicodeString& reason) override;
    KObj::int32 GetLogEntries(KObj::CArray<KObj::CPtr<Quellar::ITaskLogEntry>>& entries,
                              const KObj::CArray<KObj::int32>* kinds, KObj::int32 first, KObj::int32 maxCount) override;
    void GetState(KObj::CPtr<Quellar::IBackgroundTaskState>& snapshot) override;
    KObj::uint64 GetStateRevision() const override { return snapshotRevision; }
    KObj::CPtr<Quellar::IAccountInfo> GetCreator() override;
    void ExecuteCommand() override;
    void RefreshLog() override;

private:
    void Fetch();
    void Take(const docuvane::remoting::v1::Task& message);
    void TakeState(const std::string& batch, const docuvane::remoting::v1::TaskState& message);
    // Whether the task came with a message yet.
    bool Known() const { return texts != nullptr; }

    KObj::CGuid id;
    QExplicitlySharedDataPointer<const TaskLink> link;
    // What the task last came with; the texts are shared with whoever reads
    // them, and so is the creator. The state is kept as plain values: a
    // list of tens of thousands of tasks would otherwise hold as many
    // snapshot objects that nobody reads between two lists.
    KObj::CUnicodeString name;
    QExplicitlySharedDataPointer<const TaskTexts> texts;
    TaskStateValues state;
    // Unique in the process for every state adopted, so that a reader can
    // tell "the snapshot I read" from any other, of this task or another;
    // 0 while the task is not in its client's latest list. No flags beside
    // it: a task of a list of tens of thousands would pay a word for them.
    KObj::uint64 snapshotRevision = 0;
};

} // namespace Remoting
