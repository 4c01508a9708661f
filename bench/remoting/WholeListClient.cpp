/*
 * Reads the task list over gRPC in two ways, as yardsticks for the remoting module's refresh.
 * WholeListClient turns each reply into fresh records and counts changes by looking ids up in the
 * map left by the refresh before. DecodingClient stops once the reply is decoded and keeps just a
 * count, plus the instance and revision from which its held-changes call continues. Both build
 * their stubs on the same kind of channel, and a failed call returns before any member is touched.
 */
#include "WholeListClient.h"

#include <google/protobuf/arena.h>
#include <grpcpp/create_channel.h>

#include <chrono>

namespace pb = docuvane::remoting::v1;

namespace {

// A list of a quarter of a million tasks is larger than gRPC's default limit.
std::shared_ptr<grpc::Channel> ListChannel(const std::string& target)
{
    grpc::ChannelArguments arguments;
    // -1 means no limit on the size of a received message.
    arguments.SetMaxReceiveMessageSize(-1);
    return grpc::CreateCustomChannel(target, grpc::InsecureChannelCredentials(), arguments);
}

} // namespace

WholeListClient::WholeListClient(const std::string& target)
    : stub(pb::BackgroundTasksManager::NewStub(ListChannel(target)))
{
}

bool WholeListClient::Refresh()
{
    pb::TaskList list;
    grpc::ClientContext context;
    // The deadline covers the whole call, transfer included; when it passes, the status is not ok
    // and the refresh returns false.
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(30));
    if (!stub->GetTasks(&context, pb::Empty(), &list).ok())
        return false;

    std::vector<Record> fresh;
    fresh.reserve(static_cast<size_t>(list.tasks_size()));
    QHash<QByteArray, int> byId;
    byId.reserve(list.tasks_size());
    changed = 0;
    for (const pb::Task& task : list.tasks()) {
        Record r;
        r.id = task.id();
        r.name = QString::fromStdString(task.name());
        r.projectPath = QString::fromStdString(task.project_path());
        r.batchName = QString::fromStdString(task.batch_name());
        r.creator = task.creator().domain().empty()
                        ? QString::fromStdString(task.creator().user_name())
                        : QString::fromStdString(task.creator().domain() + "\\" + task.creator().user_name());
        const pb::TaskState& s = task.state();
        r.stationName = QString::fromStdString(s.station_name());
        r.status = s.status();
        r.priority = s.priority();
        r.progress = s.progress();
        r.doneCount = s.done_count();
        r.leftCount = s.left_count();
        r.startTime = s.start_time();
        r.finishTime = s.finish_time();
        r.hasErrors = s.has_errors();
        r.hasWarnings = s.has_warnings();
        r.hasInfo = s.has_info();
        // Borrows the id's bytes from the reply without copying, which is enough for a lookup
        // while list is alive.
        const QByteArray key = QByteArray::fromRawData(task.id().data(), static_cast<qsizetype>(task.id().size()));
        const auto old = previous.constFind(key);
        // An id not seen in the last refresh counts as changed, so the first refresh counts every
        // task. Tasks that have gone are not counted.
        if (old == previous.cend()) {
            ++changed;
        } else {
            const Record& o = records[static_cast<size_t>(*old)];
            // Only these four fields decide: a task whose left count alone moved from 5 to 4 is
            // not counted.
            if (o.status != r.status || o.priority != r.priority || o.progress != r.progress ||
                o.doneCount != r.doneCount)
                ++changed;
        }
        // The key is a deep copy here because the map outlives the reply. The size before
        // push_back is the record's index: 0 for the first task.
        byId.insert(QByteArray(task.id().data(), static_cast<qsizetype>(task.id().size())),
                    static_cast<int>(fresh.size()));
        fresh.push_back(std::move(r));
    }
    // Records and map are replaced together, since the map's indexes are valid only for the
    // records built with them.
    records = std::move(fresh);
    previous = std::move(byId);
    return true;
}

DecodingClient::DecodingClient(const std::string& target)
    : stub(pb::BackgroundTasksManager::NewStub(ListChannel(target)))
{
}

bool DecodingClient::Refresh()
{
    pb::TaskList list;
    grpc::ClientContext context;
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(30));
    if (!stub->GetTasks(&context, pb::Empty(), &list).ok())
        return false;
    count = list.tasks_size();
    return true;
}

bool DecodingClient::RefreshChanges()
{
    // The arena owns the message and frees it in one go on return, so changes is not deleted.
    google::protobuf::Arena arena;
    auto* changes = google::protobuf::Arena::CreateMessage<pb::TaskChanges>(&arena);
    grpc::ClientContext context;
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(30));
    if (!stub->GetTaskChanges(&context, pb::TaskChangesRequest(), changes).ok())
        return false;
    count = changes->tasks_size();
    return true;
}

bool DecodingClient::RefreshHeldChanges()
{
    google::protobuf::Arena arena;
    auto* changes = google::protobuf::Arena::CreateMessage<pb::TaskChanges>(&arena);
    pb::TaskChangesRequest request;
    request.set_instance(heldInstance);
    request.set_revision(heldRevision);
    request.set_held_as_states(true);
    grpc::ClientContext context;
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(30));
    if (!stub->GetTaskChanges(&context, request, changes).ok())
        return false;
    // Stored only after success: after a failed call the next one asks from the same revision
    // again.
    heldInstance = changes->instance();
    heldRevision = changes->revision();
    count = changes->tasks_size() + changes->held_size();
    return true;
}
