#pragma once
// A background tasks manager's client (on a server, a station or the user's
// service). GetTasks is one call whatever the number of tasks: it asks for
// the changes since the list it holds (a manager without that call sends the
// whole list) and returns the same task objects, unchanged ones untouched.
// While connected, a watch thread follows the service and tells the
// subscribers when it is gone.

#include "BackgroundTask.h"
#include "RemotingClient.h"
#include "RemotingNotifier.h"
#include "RemotingWatch.h"
#include "TaskPlaces.h"

namespace Remoting {

class BackgroundTasksManagerClient : public Quellar::IBackgroundTasksManagerClient,
                                     public Quellar::INotifySource,
                                     public RemotingClient {
public:
    BackgroundTasksManagerClient();
    ~BackgroundTasksManagerClient() override;

    void GetTasks(KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>>& tasks) override;
    void GetLastListChanges(Quellar::TTaskListChanges& changes) const override;

    void Subscribe(Quellar::IRemotingClientNotifySink* sink, KObj::int32 flags) override;
    void Unsubscribe(Quellar::IRemotingClientNotifySink* sink) override;

protected:
    void OnConnected() override;
    void OnClosing() override;
    void OnDisconnected() override;

private:
    struct ListReply;
    // False when the service does not know the call for changes.
    bool FetchChanges(std::shared_ptr<ListReply>& reply);
    void FetchWholeList(std::shared_ptr<ListReply>& reply);
    // Applies a reply; false when changes leave a list that disagrees with
    // the total the service named (the next call then asks for all).
    bool Apply(const std::shared_ptr<ListReply>& reply);
    KObj::CGuid CheckedId(const std::string& bytes);
    static KObj::CGuid HeldId(const pb::HeldTaskChange& change);
    BackgroundTask* ListedAt(KObj::int32 place) const;
    // The link that new tasks share.
    const QExplicitlySharedDataPointer<const TaskLink>& TasksLink();
    void ForgetList();

    std::shared_ptr<RemotingNotifier> notifier;
    std::shared_ptr<RemotingWatch> watch;
    QExplicitlySharedDataPointer<const TaskLink> tasksLink;
    // The list held: the manager's instance and revision, its tasks in the
    // manager's order and by id.
    std::string listInstance;
    KObj::uint64 listRevision = 0;
    bool changesUnsupported = false;
    KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>> listedTasks;
    // Where each listed task is in listedTasks: an index costs a large list
    // less than a second owning pointer would.
    TaskPlaces knownTasks;
    // What the latest GetTasks changed.
    Quellar::TTaskListChanges lastChanges;
};

} // namespace Remoting
