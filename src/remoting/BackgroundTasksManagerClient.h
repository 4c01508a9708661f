#pragma once
// A background tasks manager's client (on a server, a station or the user's
// service). GetTasks is one call whatever the number of tasks; the task
// objects are kept by id and reused by the next list. While connected, a
// watch thread follows the service and tells the subscribers when it is gone.

#include "BackgroundTask.h"
#include "RemotingClient.h"
#include "RemotingNotifier.h"
#include "RemotingWatch.h"

#include <QHash>

namespace Remoting {

class BackgroundTasksManagerClient : public Quellar::IBackgroundTasksManagerClient,
                                     public Quellar::INotifySource,
                                     public RemotingClient {
public:
    BackgroundTasksManagerClient();
    ~BackgroundTasksManagerClient() override;

    void GetTasks(KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>>& tasks) override;

    void Subscribe(Quellar::IRemotingClientNotifySink* sink, KObj::int32 flags) override;
    void Unsubscribe(Quellar::IRemotingClientNotifySink* sink) override;

protected:
    void OnConnected() override;
    void OnClosing() override;
    void OnDisconnected() override;

private:
    std::shared_ptr<RemotingNotifier> notifier;
    std::shared_ptr<RemotingWatch> watch;
    std::shared_ptr<KObj::uint64> listGeneration;
    QHash<KObj::CGuid, KObj::CPtr<BackgroundTask>> knownTasks;
};

} // namespace Remoting
