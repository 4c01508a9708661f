#include "BackgroundTasksManagerClient.h"

#include "KHeap.h"

#include <QCoreApplication>
#include <QThread>
#include <QtEndian>

#include <google/protobuf/arena.h>

namespace Remoting {

namespace {

// How long a failed call waits for the watch to confirm that the service is gone.
constexpr int TransportFailureWaitMs = 500;

} // namespace

// One list call's reply on an arena: tens of thousands of tasks are parsed
// and freed in a few large blocks instead of one allocation per string.
struct BackgroundTasksManagerClient::ListReply {
    google::protobuf::Arena arena;
    pb::TaskChanges* changes = google::protobuf::Arena::CreateMessage<pb::TaskChanges>(&arena);
    pb::TaskList* list = nullptr; // set when the reply is a whole list
};

BackgroundTasksManagerClient::BackgroundTasksManagerClient()
    : RemotingClient(RemotingConnection::CR_TasksManager), notifier(std::make_shared<RemotingNotifier>())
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
    // Until this call has applied a reply, nothing about the list is known.
    const KObj::uint64 call = lastChanges.call + 1;
    lastChanges = Quellar::TTaskListChanges();
    std::shared_ptr<ListReply> reply;
    if (changesUnsupported || !FetchChanges(reply)) {
        changesUnsupported = true;
        FetchWholeList(reply);
    }
    if (!Apply(reply)) {
        // Only a faulty service gets here; the whole list puts it right.
        if (changesUnsupported || !FetchChanges(reply))
            FetchWholeList(reply);
        if (!Apply(reply))
            RemotingError::ThrowBadReply(Link().GetServiceText(), Link().GetAddress(),
                                         QStringLiteral("the task list does not match its count"));
        lastChanges.whole = true;
    }
    lastChanges.call = call;
    if (lastChanges.whole) {
        lastChanges.appended = 0;
        lastChanges.changed.clear();
    }
    // The list shares its data: returning it copies nothing.
    tasks = listedTasks;
    // The reply of a large list leaves its memory among the tasks made from it.
    const int count =
        reply->list ? reply->list->tasks_size() : reply->changes->tasks_size() + reply->changes->held_size();
    reply.reset();
    if (count >= KObj::LargeBatch)
        KObj::ReleaseFreedMemory();
}

void BackgroundTasksManagerClient::GetLastListChanges(Quellar::TTaskListChanges& changes) const
{
    changes = lastChanges;
}

bool BackgroundTasksManagerClient::FetchChanges(std::shared_ptr<ListReply>& reply)
{
    reply = std::make_shared<ListReply>();
    pb::TaskChangesRequest request;
    request.set_instance(listInstance);
    request.set_revision(listRevision);
    request.set_held_as_states(true);
    bool unimplemented = false;
    Link().Read([&](grpc::ClientContext& context) {
        grpc::Status status = Link().TasksManager().GetTaskChanges(&context, request, reply->changes);
        if (status.error_code() == grpc::StatusCode::UNIMPLEMENTED) {
            unimplemented = true;
            return grpc::Status::OK;
        }
        return status;
    });
    return !unimplemented;
}

void BackgroundTasksManagerClient::FetchWholeList(std::shared_ptr<ListReply>& reply)
{
    reply = std::make_shared<ListReply>();
    reply->list = google::protobuf::Arena::CreateMessage<pb::TaskList>(&reply->arena);
    pb::Empty request;
    Link().Read(
        [&](grpc::ClientContext& context) { return Link().TasksManager().GetTasks(&context, request, reply->list); });
}

BackgroundTask* BackgroundTasksManagerClient::ListedAt(KObj::int32 place) const
{
    // Every listed task is one of this client's own.
    return static_cast<BackgroundTask*>(listedTasks.at(place).get());
}

const QExplicitlySharedDataPointer<const TaskLink>& BackgroundTasksManagerClient::TasksLink()
{
    if (!tasksLink || tasksLink->connection != SharedLink())
        tasksLink = QExplicitlySharedDataPointer<const TaskLink>(new TaskLink(SharedLink()));
    return tasksLink;
}

KObj::CGuid BackgroundTasksManagerClient::HeldId(const pb::HeldTaskChange& change)
{
    KObj::CGuid id;
    qToBigEndian(change.id_high(), id.bytes.data());
    qToBigEndian(change.id_low(), id.bytes.data() + 8);
    return id;
}

KObj::CGuid BackgroundTasksManagerClient::CheckedId(const std::string& bytes)
{
    if (bytes.size() != 16)
        RemotingError::ThrowBadReply(Link().GetServiceText(), Link().GetAddress(),
                                     QStringLiteral("a task id is not 16 bytes long"));
    return KObj::CGuid::FromBytes(bytes.data(), 16);
}

bool BackgroundTasksManagerClient::Apply(const std::shared_ptr<ListReply>& reply)
{
    const pb::TaskChanges& changes = *reply->changes;
    const bool whole = reply->list || changes.full();
    const google::protobuf::RepeatedPtrField<pb::Task>& messages = reply->list ? reply->list->tasks() : changes.tasks();

    if (!whole && changes.instance() != listInstance)
        RemotingError::ThrowBadReply(Link().GetServiceText(), Link().GetAddress(),
                                     QStringLiteral("the changes are of another task list"));

    // Held tasks' changes come apart from the others when the manager knows
    // how; a whole list has none.
    static const google::protobuf::RepeatedPtrField<pb::HeldTaskChange> noHeld;
    const google::protobuf::RepeatedPtrField<pb::HeldTaskChange>& held = whole ? noHeld : changes.held();

    // Every id is checked before anything changes, so that a bad reply
    // leaves the list held as it was. The list's tasks own theirs until the
    // end of this call: plain pointers spare a count each.
    struct TResolved {
        KObj::CGuid id;
        BackgroundTask* task; // null: not listed yet
        KObj::int32 place;    // in listedTasks, or -1
    };
    std::vector<TResolved> resolved;
    resolved.reserve(static_cast<size_t>(held.size() + messages.size()));
    // A manager sends tasks in its list's order, which is the order held:
    // the place after the previous task is tried before the lookup by id.
    KObj::int32 next = 0;
    const auto resolve = [&](const KObj::CGuid& id) {
        BackgroundTask* task = next < listedTasks.size() ? ListedAt(next) : nullptr;
        KObj::int32 place = next;
        if (!task || task->GetId() != id) {
            place = knownTasks.Find(id, listedTasks);
            task = place < 0 ? nullptr : ListedAt(place);
        }
        if (place >= 0)
            next = place + 1;
        resolved.push_back({id, task, place});
    };
    for (const pb::HeldTaskChange& change : held) {
        resolve(HeldId(change));
        if (!resolved.back().task) {
            // A held task this client does not hold: only the whole list
            // puts that right.
            listInstance.clear();
            listRevision = 0;
            return false;
        }
    }
    next = 0;
    for (const pb::Task& message : messages)
        resolve(CheckedId(message.id()));
    std::vector<KObj::CGuid> goneIds;
    if (!whole) {
        goneIds.reserve(static_cast<size_t>(changes.gone_ids_size()));
        for (const std::string& bytes : changes.gone_ids())
            goneIds.push_back(CheckedId(bytes));
    }

    // Tasks keep what they need of their messages: the reply is freed once
    // applied. The snapshots adopted take consecutive revisions.
    lastChanges.whole = whole;
    lastChanges.appended = 0;
    lastChanges.changed.clear();
    KObj::uint64 revision = BackgroundTask::TakeRevisions(held.size() + messages.size());

    if (whole) {
        KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>> order;
        order.reserve(messages.size());
        TaskPlaces listed;
        listed.Reserve(messages.size(), order);
        for (int i = 0; i < messages.size(); ++i) {
            const auto& [id, task, place] = resolved[static_cast<size_t>(i)];
            if (listed.Find(id, order) >= 0)
                continue; // listed twice: keep the first
            KObj::CPtr<BackgroundTask> kept = task ? std::static_pointer_cast<BackgroundTask>(listedTasks.at(place))
                                                   : std::make_shared<BackgroundTask>(id, TasksLink());
            kept->Adopt(messages.Get(i), revision++);
            order.append(std::move(kept));
            listed.Insert(id, KObj::int32(order.size() - 1), order);
        }
        for (const KObj::CPtr<Quellar::IBackgroundTask>& task : std::as_const(listedTasks))
            if (listed.Find(task->GetId(), order) < 0)
                std::static_pointer_cast<BackgroundTask>(task)->Unlist();
        knownTasks = std::move(listed);
        listedTasks.swap(order);
    } else {
        // Where the changed tasks are, in the order they came.
        std::vector<KObj::int32> changedPlaces;
        changedPlaces.reserve(static_cast<size_t>(held.size() + messages.size()));
        // Listed twice (a new task as much as a known one): the first stays.
        // A known task is marked by its place in the list, a new one is
        // known once taken: no set of every id of a large reply is built.
        std::vector<bool> adopted(static_cast<size_t>(listedTasks.size()));
        for (int i = 0; i < held.size(); ++i) {
            const auto& [id, task, place] = resolved[static_cast<size_t>(i)];
            if (adopted[static_cast<size_t>(place)])
                continue;
            adopted[static_cast<size_t>(place)] = true;
            task->AdoptState(held.Get(i), revision++);
            changedPlaces.push_back(place);
        }
        for (int i = 0; i < messages.size(); ++i) {
            const auto& [id, task, place] = resolved[static_cast<size_t>(held.size() + i)];
            if (task) {
                if (adopted[static_cast<size_t>(place)])
                    continue;
                adopted[static_cast<size_t>(place)] = true;
                task->Adopt(messages.Get(i), revision++);
                changedPlaces.push_back(place);
                continue;
            }
            if (knownTasks.Find(id, listedTasks) >= 0)
                continue;
            auto added = std::make_shared<BackgroundTask>(id, TasksLink());
            added->Adopt(messages.Get(i), revision++);
            changedPlaces.push_back(KObj::int32(listedTasks.size()));
            listedTasks.append(std::move(added));
            knownTasks.Insert(id, KObj::int32(listedTasks.size() - 1), listedTasks);
            ++lastChanges.appended;
        }
        // Every task changed, in the list's order: the changed tasks are the
        // list, which they share rather than count each task once more.
        bool inOrder = qsizetype(changedPlaces.size()) == listedTasks.size();
        for (size_t i = 0; inOrder && i < changedPlaces.size(); ++i)
            inOrder = changedPlaces[i] == KObj::int32(i);
        if (inOrder) {
            lastChanges.changed = listedTasks;
        } else {
            lastChanges.changed.reserve(qsizetype(changedPlaces.size()));
            for (KObj::int32 place : changedPlaces)
                lastChanges.changed.append(listedTasks.at(place));
        }
        std::vector<bool> gone;
        for (const KObj::CGuid& id : goneIds) {
            const KObj::int32 place = knownTasks.Find(id, listedTasks);
            if (place < 0)
                continue;
            gone.resize(size_t(listedTasks.size()));
            if (gone[size_t(place)])
                continue;
            gone[size_t(place)] = true;
            ListedAt(place)->Unlist();
        }
        if (!gone.empty()) {
            lastChanges.whole = true;
            qsizetype kept = 0;
            for (qsizetype i = 0; i < listedTasks.size(); ++i) {
                if (gone[size_t(i)])
                    continue;
                if (kept != i)
                    listedTasks[kept] = std::move(listedTasks[i]);
                ++kept;
            }
            listedTasks.resize(kept);
            // The tasks after a gone one moved up.
            knownTasks.Rebuild(listedTasks);
        }
    }

    if (reply->list) {
        // A whole list says nothing of revisions: the next call asks anew.
        listInstance.clear();
        listRevision = 0;
        return true;
    }
    listInstance = changes.instance();
    listRevision = changes.revision();
    if (!whole && changes.total() != knownTasks.Size()) {
        // The next call asks for the whole list again and keeps the objects.
        listInstance.clear();
        listRevision = 0;
        return false;
    }
    return true;
}

void BackgroundTasksManagerClient::ForgetList()
{
    const bool large = knownTasks.Size() >= KObj::LargeBatch;
    for (const KObj::CPtr<Quellar::IBackgroundTask>& task : std::as_const(listedTasks))
        std::static_pointer_cast<BackgroundTask>(task)->Unlist();
    knownTasks.Clear();
    listedTasks.clear();
    listInstance.clear();
    listRevision = 0;
    if (large)
        KObj::ReleaseFreedMemory();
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
    std::weak_ptr<RemotingNotifier> weakNotifier = notifier;
    // Every stream goes over the connection's current channel: a read that
    // found the old one reset has replaced it.
    std::weak_ptr<RemotingConnection> weakLink = SharedLink();
    watch = std::make_shared<RemotingWatch>(
        [weakLink](grpc::ClientContext* context, const pb::WatchRequest& request,
                   grpc::CompletionQueue* queue) -> std::unique_ptr<grpc::ClientAsyncReaderInterface<pb::WatchEvent>> {
            std::shared_ptr<RemotingConnection> link = weakLink.lock();
            std::shared_ptr<pb::BackgroundTasksManager::Stub> stub = link ? link->SharedTasksManager() : nullptr;
            if (!stub)
                return nullptr;
            return stub->PrepareAsyncWatch(context, request, queue);
        },
        [weakNotifier, epoch] {
            if (std::shared_ptr<RemotingNotifier> target = weakNotifier.lock())
                target->PostClosed(epoch);
        },
        RemotingWatch::GetHeartbeatMs(), RemotingWatch::GetSilenceMs(), Link().GetCallTimeout(), Link().GetHealth());
    watch->Start();

    // A call that fails because the service went away tells the subscribers
    // before the failure reaches the caller, so that they can tell this
    // failure from others: the watch gives a service that stopped answering
    // up once the call deadline has passed without an answer. The wait for
    // the watch runs where the call ran; on the application's thread the
    // subscribers hear it at once. In work that thread handed over
    // (RunBlocking) they hear it there right after the work, before its
    // caller goes on; from any other thread the notice is posted.
    std::weak_ptr<RemotingWatch> weakWatch = watch;
    RemotingConnection::TTransportFailureHook hook;
    hook.confirm = [weakWatch] {
        std::shared_ptr<RemotingWatch> failedWatch = weakWatch.lock();
        return failedWatch && failedWatch->WaitForServiceGone(TransportFailureWaitMs);
    };
    hook.tell = [weakNotifier, epoch] {
        std::shared_ptr<RemotingNotifier> target = weakNotifier.lock();
        if (!target)
            return;
        QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread()) {
            target->Deliver(epoch);
            return;
        }
        const auto deliver = [weakNotifier, epoch] {
            if (std::shared_ptr<RemotingNotifier> later = weakNotifier.lock())
                later->Deliver(epoch);
        };
        if (!KObj::RunAfterBlockingWork(deliver))
            target->PostClosed(epoch);
    };
    Link().SetTransportFailureHook(std::move(hook));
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
    ForgetList();
    // The next connection may reach another service.
    changesUnsupported = false;
}

void BackgroundTasksManagerClient::OnDisconnected()
{
    notifier->Reset();
}

} // namespace Remoting
