// Log paging: GetLogEntries with any first index, count, kinds and id, over
// the same log in the in-memory store and in the SQLite store. Both answer
// alike; a page holds no more than asked, no more than there is past the
// first index, and only the asked kinds.

#include "FuzzInput.h"
#include "MemoryTaskStore.h"
#include "ServerDatabase.h"
#include "SqliteTaskStore.h"
#include "TaskTable.h"

#include <QTemporaryDir>

#include <memory>

namespace {

namespace pb = docuvane::remoting::v1;
using Daemon::TaskTable;

struct Log {
    std::unique_ptr<TaskTable> table;
    std::string id;
};

pb::SubmitTaskRequest Task()
{
    pb::SubmitTaskRequest request;
    request.set_name("paged");
    request.set_project_path("/p");
    request.set_batch_name("b");
    request.mutable_creator()->set_user_name("user");
    return request;
}

// 300 entries in a fixed mix of kinds, the same in both stores.
void Fill(Log& log)
{
    Daemon::TaskRecord* record = log.table->Submit(Task());
    if (!record)
        Fuzz::Fail("the task is stored");
    log.id = record->Id();
    for (int i = 0; i < 300; ++i) {
        const auto kind = static_cast<pb::LogKind>((i * 7 + i / 5) % 3);
        if (!log.table->AppendLog(*record, kind, QStringLiteral("entry %1").arg(i), 1000 + i))
            Fuzz::Fail("the log entry is stored");
    }
}

struct Logs {
    QTemporaryDir folder;
    Daemon::ServerDatabase database;
    Log memory;
    Log sqlite;
    Logs()
    {
        QString error;
        if (!folder.isValid() || !database.Open(folder.path(), error))
            Fuzz::Fail("the database opens", error);
        memory.table = std::make_unique<TaskTable>(std::make_unique<Daemon::MemoryTaskStore>());
        sqlite.table = std::make_unique<TaskTable>(std::make_unique<Daemon::SqliteTaskStore>(database));
        Fill(memory);
        Fill(sqlite);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Logs logs;
    Fuzz::Input input(data, size);
    pb::GetLogEntriesRequest request;
    const int idChoice = input.Byte() % 8;
    request.set_first(static_cast<int32_t>(input.Word()));
    request.set_max_count(static_cast<int32_t>(input.Word()));
    request.set_all_kinds(input.Byte() & 1);
    const int kinds = input.Byte() % 6;
    for (int i = 0; i < kinds; ++i)
        request.add_kinds(static_cast<pb::LogKind>(static_cast<int8_t>(input.Byte())));
    const QByteArray strangeId = input.Rest();
    // The fuzzer learns the ids from the comparisons it watches; a strange id
    // that is one store's task is no longer strange for both.
    if (idChoice == 0 && (strangeId.toStdString() == logs.memory.id || strangeId.toStdString() == logs.sqlite.id))
        return 0;

    pb::LogEntries replies[2];
    grpc::Status statuses[2];
    Log* const stores[2] = {&logs.memory, &logs.sqlite};
    for (int s = 0; s < 2; ++s) {
        pb::GetLogEntriesRequest asked = request;
        asked.set_id(idChoice == 0 ? strangeId.toStdString() : stores[s]->id);
        statuses[s] = stores[s]->table->GetLogEntries(asked, &replies[s]);
    }
    const QString shown = QString::fromStdString(request.ShortDebugString()) +
                          QStringLiteral(" id %1").arg(idChoice == 0 ? QString::fromLatin1(strangeId.toHex())
                                                                     : QStringLiteral("of the task"));
    Fuzz::Require(statuses[0].error_code() == statuses[1].error_code(), "both stores answer alike",
                  shown + QStringLiteral(" / memory: %1 %2 / sqlite: %3 %4")
                              .arg(statuses[0].error_code())
                              .arg(QString::fromStdString(statuses[0].error_message()))
                              .arg(statuses[1].error_code())
                              .arg(QString::fromStdString(statuses[1].error_message())));
    if (!statuses[0].ok())
        return 0;
    Fuzz::Require(replies[0].total() == replies[1].total(), "both stores count alike", shown);
    Fuzz::Require(replies[0].entries_size() == replies[1].entries_size(), "both stores page alike", shown);
    // Answered OK, so the kinds were valid or ignored.
    int mask = 7;
    if (!request.all_kinds()) {
        mask = 0;
        for (int kind : request.kinds()) {
            Fuzz::Require(kind >= 0 && kind <= 2, "only valid kinds are answered", shown);
            mask |= 1 << kind;
        }
    }
    for (const pb::LogEntries& reply : replies) {
        Fuzz::Require(reply.total() >= 0 && reply.total() <= 300, "total within the log", shown);
        Fuzz::Require(reply.entries_size() <= request.max_count(), "no more than asked", shown);
        Fuzz::Require(reply.entries_size() <= 10000, "no more than a call may carry", shown);
        const qint64 left = std::max<qint64>(0, qint64(reply.total()) - request.first());
        Fuzz::Require(reply.entries_size() <= left, "no more than there is past the first", shown);
        for (const pb::LogEntry& entry : reply.entries())
            Fuzz::Require(mask & (1 << entry.kind()), "only the asked kinds", shown);
    }
    for (int i = 0; i < replies[0].entries_size(); ++i)
        Fuzz::Require(replies[0].entries(i).text() == replies[1].entries(i).text(), "both stores give the same page",
                      shown);
    return 0;
}
