#include "BackgroundTasksManagerClient.h"

#include <QCoreApplication>
#include <QThread>

#include <google/protobuf/arena.h>

namespace Remoting {

namespace {

// One list call's reply on an arena: tens of thousands of tasks are parsed
// and freed in a few large blocks instead of one allocation per string.
struct TaskListSnapshot {
    google::protobuf::Arena arena;
    pb::TaskList* list = google::protobuf::Arena::CreateMessage<pb::TaskList>(&arena);
};

// How long a failed call waits for the watch to confirm that the service is gone.
constexpr int TransportFailureWaitMs = 500;

} // namespace

BackgroundTasksManagerClient::BackgroundTasksManagerClient()
    : RemotingClient(RemotingConnection::CR_TasksManager), notifier(std::make_shared<RemotingNotifier>()),
      listGeneration(std::make_shared<KObj::uint64>(0))
{
}

BackgroundTasksManagerClient::~BackgroundTasksManagerClient()
{
    // The watch thread must be gone before the members it uses.
    Link().SetTransportFailureHook({});
    if (watch)
        watch->Stop();
    notifier->Reset();
}

void BackgroundTasksManagerClient::GetTasks(KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>>& tasks)
{
    auto snapshot = std::make_shared<TaskListSnapshot>();
    pb::TaskList* list = snapshot->list;
    pb::Empty request;
    Link().Call([&](grpc::ClientContext& context) { return Link().TasksManager().GetTasks(&context, request, list); });

    const KObj::uint64 generation = ++*listGeneration;
    QHash<KObj::CGuid, KObj::CPtr<BackgroundTask>> listed;
    listed.reserve(list->tasks_size());
    KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>> result;
    result.reserve(list->tasks_size());
    for (const pb::Task& message : list->tasks()) {
        if (message.id().size() != 16)
            RemotingError::ThrowBadReply(Link().GetServiceText(), Link().GetAddress(),
                                         QStringLiteral("a task id is not 16 bytes long"));
        const KObj::CGuid id = KObj::CGuid::FromBytes(message.id().data(), 16);
        if (listed.contains(id))
            continue; // listed twice: keep the first
        KObj::CPtr<BackgroundTask> task = knownTasks.value(id);
        if (!task)
            task = std::make_shared<BackgroundTask>(id, SharedLink(), listGeneration);
        // The task points into the list and keeps the whole list alive.
        task->Adopt(std::shared_ptr<const pb::Task>(snapshot, &message), generation);
        listed.insert(id, task);
        result.append(task);
    }
    for (auto it = knownTasks.cbegin(); it != knownTasks.cend(); ++it)
        if (!listed.contains(it.key()))
            it.value()->Unlist();
    knownTasks.swap(listed);
    tasks.swap(result);
}

void BackgroundTasksManagerClient::Subscribe(Quellar::IRemotingClientNotifySink* sink, KObj::int32 flags)
{
    notifier->Subscribe(sink);
}

void BackgroundTasksManagerClient::Unsubscribe(Quellar::IRemotingClientNotifySink* sink)
{
    notifier->Unsubscribe(sink);
}

void BackgroundTasksManagerClient::OnConnected()
{
    const KObj::uint64 epoch = notifier->NextEpoch();
    std::shared_ptr<pb::BackgroundTasksManager::Stub> stub = Link().SharedTasksManager();
    std::shared_ptr<grpc::Channel> channel = Link().GetChannel();
    std::weak_ptr<RemotingNotifier> weakNotifier = notifier;
    watch = std::make_shared<RemotingWatch>(
        [stub, channel](grpc::ClientContext* context, const pb::WatchRequest& request, grpc::CompletionQueue* queue) {
            return stub->PrepareAsyncWatch(context, request, queue);
        },
        [weakNotifier, epoch] {
            if (std::shared_ptr<RemotingNotifier> target = weakNotifier.lock())
                target->PostClosed(epoch);
        },
        RemotingWatch::GetHeartbeatMs(), RemotingWatch::GetSilenceMs());
    watch->Start();

    // A call that fails because the service went away tells the subscribers
    // first, on the calling thread, so that they can tell this failure from
    // others: the watch sees a killed or stopping daemon within milliseconds.
    std::weak_ptr<RemotingWatch> weakWatch = watch;
    Link().SetTransportFailureHook([weakWatch, weakNotifier, epoch] {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread())
            return;
        std::shared_ptr<RemotingWatch> failedWatch = weakWatch.lock();
        std::shared_ptr<RemotingNotifier> target = weakNotifier.lock();
        if (failedWatch && target && failedWatch->WaitForServiceGone(TransportFailureWaitMs))
            target->Deliver(epoch);
    });
}

void BackgroundTasksManagerClient::OnClosing()
{
    Link().SetTransportFailureHook({});
    if (watch) {
        watch->Stop();
        watch.reset();
    }
    // Queued deliveries of this connection are dropped.
    notifier->NextEpoch();
    for (const auto& task : std::as_const(knownTasks))
        task->Unlist();
    knownTasks.clear();
}

void BackgroundTasksManagerClient::OnDisconnected()
{
    notifier->Reset();
}

} // namespace Remoting
