#include "BackgroundTask.h"

#include "AccountInfo.h"
#include "RemotingConnection.h"
#include "TaskLogEntry.h"

#include <QHash>

#include <atomic>
#include <unordered_map>

namespace Remoting {

namespace {

std::string IdBytes(const KObj::CGuid& id)
{
    return std::string(reinterpret_cast<const char*>(id.bytes.data()), id.bytes.size());
}

std::atomic<KObj::uint64> lastSnapshotRevision{0};

// Texts that many tasks carry alike (a project, a creator, a batch) are kept
// once. Bounded; one pool per thread.
KObj::CUnicodeString SharedText(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    thread_local QHash<QByteArray, KObj::CUnicodeString> pool;
    const QByteArray key = QByteArray::fromRawData(utf8.data(), static_cast<qsizetype>(utf8.size()));
    if (const auto it = pool.constFind(key); it != pool.cend())
        return *it;
    if (pool.size() >= 4096)
        pool.clear();
    const KObj::CUnicodeString text = QString::fromStdString(utf8);
    pool.insert(QByteArray(utf8.data(), static_cast<qsizetype>(utf8.size())), text);
    return text;
}

// The creators likewise: an account is a value that nobody changes, so the
// tasks of one creator share one object.
KObj::CPtr<Quellar::IAccountInfo> SharedAccount(const pb::Account& account)
{
    const KObj::CUnicodeString userName = SharedText(account.user_name());
    const KObj::CUnicodeString domain = SharedText(account.domain());
    thread_local QHash<std::pair<KObj::CUnicodeString, KObj::CUnicodeString>, KObj::CPtr<Quellar::IAccountInfo>> pool;
    const std::pair<KObj::CUnicodeString, KObj::CUnicodeString> key(userName, domain);
    if (const auto it = pool.constFind(key); it != pool.cend())
        return *it;
    if (pool.size() >= 4096)
        pool.clear();
    KObj::CPtr<Quellar::IAccountInfo> info = std::make_shared<AccountInfo>(userName, domain);
    pool.insert(key, info);
    return info;
}

bool Same(const KObj::CUnicodeString& text, const std::string& utf8)
{
    return QAnyStringView::equal(text, QUtf8StringView(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

using TTexts = QExplicitlySharedDataPointer<const TaskTexts>;

// The block of these four, one per combination. Bounded, per thread; a block
// outlives the pool in the tasks that hold it.
TTexts SharedTexts(const KObj::CUnicodeString& projectPath, const KObj::CUnicodeString& batchName,
                   const KObj::CUnicodeString& stationName, const KObj::CPtr<Quellar::IAccountInfo>& creator)
{
    struct TKey {
        KObj::CUnicodeString projectPath, batchName, stationName;
        const Quellar::IAccountInfo* creator;
        bool operator==(const TKey&) const = default;
    };
    struct THash {
        size_t operator()(const TKey& k) const
        {
            return qHashMulti(0, k.projectPath, k.batchName, k.stationName, k.creator);
        }
    };
    thread_local std::unordered_map<TKey, TTexts, THash> pool;
    TKey key{projectPath, batchName, stationName, creator.get()};
    if (const auto it = pool.find(key); it != pool.end())
        return it->second;
    if (pool.size() >= 4096)
        pool.clear();
    auto* block = new TaskTexts;
    block->projectPath = projectPath;
    block->batchName = batchName;
    block->stationName = stationName;
    block->creator = creator;
    TTexts texts(block);
    pool.emplace(std::move(key), texts);
    return texts;
}

// The block of a task's first message. A list brings whole batches one
// after another: the block of the task before is tried before any lookup.
TTexts SharedTexts(const pb::Task& message)
{
    thread_local TTexts last;
    const pb::Account& account = message.creator();
    if (last && Same(last->projectPath, message.project_path()) && Same(last->batchName, message.batch_name()) &&
        Same(last->stationName, message.state().station_name()) &&
        Same(last->creator->GetUserName(), account.user_name()) && Same(last->creator->GetDomain(), account.domain()))
        return last;
    last = SharedTexts(SharedText(message.project_path()), SharedText(message.batch_name()),
                       SharedText(message.state().station_name()), SharedAccount(account));
    return last;
}

} // namespace

// With its shared count a task fills a 144-byte heap block; one word more
// and every task of a large list takes the next size up.
static_assert(sizeof(void*) != 8 || sizeof(BackgroundTask) <= 120);

BackgroundTask::BackgroundTask(const KObj::CGuid& taskId, QExplicitlySharedDataPointer<const TaskLink> taskLink)
    : id(taskId), link(std::move(taskLink))
{
}

KObj::uint64 BackgroundTask::TakeRevisions(qsizetype count)
{
    return lastSnapshotRevision.fetch_add(static_cast<KObj::uint64>(count)) + 1;
}

void BackgroundTask::Adopt(const pb::Task& message, KObj::uint64 revision)
{
    Take(message);
    snapshotRevision = revision;
}

void BackgroundTask::Take(const pb::Task& message)
{
    // A task's name, project and creator do not change; its batch may come later.
    if (!Known()) {
        name = QString::fromStdString(message.name());
        texts = SharedTexts(message);
    }
    TakeState(message.batch_name(), message.state());
}

void BackgroundTask::AdoptState(const pb::HeldTaskChange& change, KObj::uint64 revision)
{
    TakeState(change.batch_name(), change.state());
    snapshotRevision = revision;
}

void BackgroundTask::TakeState(const std::string& batch, const pb::TaskState& message)
{
    // The batch, once known, stays.
    const bool batchCame = texts->batchName.isEmpty() && !batch.empty();
    if (batchCame || !Same(texts->stationName, message.station_name()))
        texts = SharedTexts(texts->projectPath, batchCame ? SharedText(batch) : texts->batchName,
                            SharedText(message.station_name()), texts->creator);
    state = TaskStateValues(message);
}

void BackgroundTask::Fetch()
{
    pb::Id request;
    request.set_value(IdBytes(id));
    pb::Task reply;
    link->connection->Read([&](grpc::ClientContext& context) {
        return link->connection->TasksManager().GetTask(&context, request, &reply);
    });
    // Not part of any list: the next GetState asks again.
    Take(reply);
    snapshotRevision = 0;
}

KObj::CUnicodeString BackgroundTask::GetName()
{
    if (!Known())
        Fetch();
    return name;
}

KObj::CUnicodeString BackgroundTask::GetProjectPath()
{
    if (!Known())
        Fetch();
    return texts->projectPath;
}

KObj::CUnicodeString BackgroundTask::GetBatchName()
{
    if (!Known())
        Fetch();
    return texts->batchName;
}

KObj::CPtr<Quellar::IAccountInfo> BackgroundTask::GetCreator()
{
    if (!Known())
        Fetch();
    return texts->creator;
}

void BackgroundTask::GetState(KObj::CPtr<Quellar::IBackgroundTaskState>& snapshot)
{
    // Only a listed task's state is of the latest list; any other is asked for.
    if (snapshotRevision == 0)
        Fetch();
    // The reader's own value: the next list leaves it as it is.
    snapshot = std::make_shared<BackgroundTaskState>(state, texts->stationName);
}

void BackgroundTask::SetPriority(KObj::int32 priority)
{
    pb::SetTaskPriorityRequest request;
    request.set_id(IdBytes(id));
    request.set_priority(static_cast<pb::TaskPriority>(priority));
    pb::Empty reply;
    link->connection->Call([&](grpc::ClientContext& context) {
        return link->connection->TasksManager().SetTaskPriority(&context, request, &reply);
    });
}

void BackgroundTask::Cancel(const KObj::CUnicodeString& reason)
{
    pb::CancelTaskRequest request;
    request.set_id(IdBytes(id));
    request.set_reason(reason.toStdString());
    pb::Empty reply;
    link->connection->Call([&](grpc::ClientContext& context) {
        return link->connection->TasksManager().CancelTask(&context, request, &reply);
    });
}

void BackgroundTask::ExecuteCommand()
{
    pb::Id request;
    request.set_value(IdBytes(id));
    pb::Empty reply;
    link->connection->Call([&](grpc::ClientContext& context) {
        return link->connection->TasksManager().ExecuteTaskCommand(&context, request, &reply);
    });
}

void BackgroundTask::RefreshLog()
{
    pb::Id request;
    request.set_value(IdBytes(id));
    pb::Empty reply;
    link->connection->Call([&](grpc::ClientContext& context) {
        return link->connection->TasksManager().RefreshLog(&context, request, &reply);
    });
}

KObj::int32 BackgroundTask::GetLogEntries(KObj::CArray<KObj::CPtr<Quellar::ITaskLogEntry>>& entries,
                                          const KObj::CArray<KObj::int32>* kinds, KObj::int32 first,
                                          KObj::int32 maxCount)
{
    pb::GetLogEntriesRequest request;
    request.set_id(IdBytes(id));
    if (kinds) {
        for (KObj::int32 kind : *kinds)
            request.add_kinds(static_cast<pb::LogKind>(kind));
    } else {
        request.set_all_kinds(true);
    }
    request.set_first(first);
    request.set_max_count(maxCount);
    pb::LogEntries reply;
    link->connection->Read([&](grpc::ClientContext& context) {
        return link->connection->TasksManager().GetLogEntries(&context, request, &reply);
    });
    entries.clear();
    // Never more than asked for, whatever the service sends.
    const int count = maxCount >= 0 ? qMin(reply.entries_size(), maxCount) : reply.entries_size();
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        const pb::LogEntry& entry = reply.entries(i);
        entries.append(std::make_shared<TaskLogEntry>(entry.kind(), QString::fromStdString(entry.text()),
                                                      KObj::CTime(entry.time())));
    }
    return reply.total();
}

} // namespace Remoting
