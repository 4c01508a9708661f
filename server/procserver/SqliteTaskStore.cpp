/*
 * Keeps task records in memory and in SQLite side by side, while log entries go to the database
 * alone and come back a page at a time. Each log row carries its position in the task's log, its
 * position among entries of its own kind, and how many entries of each kind came before it; paging
 * rests on those numbers. The per-kind totals in logCounts supply them for the next entry and are
 * rebuilt from the rows at startup. Writes go through one function that records the result code,
 * and memory follows only after an insert has succeeded.
 */
#include "SqliteTaskStore.h"

#include <algorithm>

namespace Daemon {

namespace {

// One statement per kind: a page of several kinds steps their streams side by side.
const char* const ReadKindSql =
    "SELECT kind, time, text, seq FROM log WHERE task = ?1 AND kind = ?2 AND kord >= ?3 ORDER BY kord LIMIT ?4";

} // namespace

// The database must already be open, since the statements are prepared on its handle here and then
// reused for the life of the store.
SqliteTaskStore::SqliteTaskStore(ServerDatabase& database)
    : db(database),
      insertTask(db.Handle(), "INSERT INTO tasks(seq, id, task, work, project, claim) VALUES(?1, ?2, ?3, ?4, ?5, ?6)"),
      updateTask(db.Handle(), "UPDATE tasks SET task = ?2 WHERE seq = ?1"),
      insertLog(db.Handle(), "INSERT INTO log(task, seq, kind, kord, c0, c1, c2, time, text) "
                             "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"),
      entryAt(db.Handle(), "SELECT kind, c0, c1, c2 FROM log WHERE task = ?1 AND seq = ?2"),
      readAll(db.Handle(), "SELECT kind, time, text, seq FROM log WHERE task = ?1 AND seq >= ?2 ORDER BY seq LIMIT ?3"),
      readKind{{{db.Handle(), ReadKindSql}, {db.Handle(), ReadKindSql}, {db.Handle(), ReadKindSql}}}
{
    Load();
}

// Counts the log rows first, because each record copies its three totals from logCounts as it is
// built.
void SqliteTaskStore::Load()
{
    {
        ServerDatabase::Statement counts(db.Handle(), "SELECT task, kind, COUNT(*) FROM log GROUP BY task, kind");
        while (counts.Step()) {
            const int kind = static_cast<int>(counts.Int(1));
            if (kind >= 0 && kind < 3)
                logCounts[static_cast<quint64>(counts.Int(0))][static_cast<size_t>(kind)] = counts.Int(2);
        }
    }
    ServerDatabase::Statement select(db.Handle(), "SELECT seq, task, work, project, claim FROM tasks ORDER BY seq");
    while (select.Step()) {
        TaskRecord record;
        const std::string task = select.Blob(1);
        const std::string work = select.Blob(2);
        // A row that does not parse or has no id stays in the database but is not loaded, so
        // lookups and listings do not show it.
        if (!record.task.ParseFromString(task) || !record.work.ParseFromString(work) || record.task.id().empty())
            continue;
        record.sequence = static_cast<quint64>(select.Int(0));
        record.project = select.Blob(3);
        record.claim = select.Blob(4);
        const auto counts = logCounts.find(record.sequence);
        if (counts != logCounts.end()) {
            record.errorCount = static_cast<int>(counts->second[0]);
            record.warningCount = static_cast<int>(counts->second[1]);
            record.infoCount = static_cast<int>(counts->second[2]);
        }
        // The size before the push is the position the record is about to take.
        index[record.Id()] = tasks.size();
        tasks.push_back(std::move(record));
    }
}

// Every insert and update of this store ends here, so lastError describes the latest one, and a
// success sets it back to SQLITE_OK.
bool SqliteTaskStore::Written(ServerDatabase::Statement& statement, bool durable)
{
    const bool ok = durable ? db.RunDurably(statement) : statement.Run();
    lastError = ok ? SQLITE_OK : statement.Error();
    db.NoteWrite(ok, lastError);
    return ok;
}

// Explains the latest write of this store, so it has to be called before another write replaces
// lastError.
grpc::Status SqliteTaskStore::WriteFailure(const QString& what) const
{
    return db.WriteFailure(what, lastError);
}

// The caller has already chosen record.sequence, the key that later updates and log rows use. The
// row is committed durably before memory changes, so a failure returns null and leaves tasks and
// index as they were. The returned pointer survives later additions, because a deque does not move
// its elements when it grows at the end.
TaskRecord* SqliteTaskStore::AddTask(TaskRecord record)
{
    insertTask.Bind(1, static_cast<qint64>(record.sequence))
        .Bind(2, record.Id())
        .Bind(3, record.task.SerializeAsString())
        .Bind(4, record.work.SerializeAsString())
        .BindText(5, record.project)
        .BindText(6, record.claim);
    if (!Written(insertTask, true))
        return nullptr;
    const std::string id = record.Id();
    index[id] = tasks.size();
    tasks.push_back(std::move(record));
    return &tasks.back();
}

TaskRecord* SqliteTaskStore::FindTask(const std::string& id)
{
    const auto found = index.find(id);
    return found == index.end() ? nullptr : &tasks[found->second];
}

const TaskRecord* SqliteTaskStore::Record(const std::string& id) const
{
    const auto found = index.find(id);
    return found == index.end() ? nullptr : &tasks[found->second];
}

// Stores only the task message; work, project and claim keep the values written by AddTask.
bool SqliteTaskStore::TaskChanged(const TaskRecord& record)
{
    updateTask.Bind(1, static_cast<qint64>(record.sequence)).Bind(2, record.task.SerializeAsString());
    return Written(updateTask);
}

bool SqliteTaskStore::TaskChangedDurably(const TaskRecord& record)
{
    updateTask.Bind(1, static_cast<qint64>(record.sequence)).Bind(2, record.task.SerializeAsString());
    return Written(updateTask, true);
}

void SqliteTaskStore::ForEachTask(const std::function<void(const TaskRecord&)>& visit) const
{
    for (const TaskRecord& record : tasks)
        visit(record);
}

// Entries are numbered from 0 without gaps. After an error, an info and a warning, a second info
// gets seq 3, kord 1 and the counters 1, 1, 1, which leave out the entry itself.
bool SqliteTaskStore::AppendLog(const std::string& id, const pb::LogEntry& entry)
{
    const TaskRecord* record = Record(id);
    if (!record)
        return false;
    Counts& counts = logCounts[record->sequence];
    // A kind outside 0 to 2 is stored as the nearest of them, as the counters have just three
    // places.
    const int kind = std::clamp(static_cast<int>(entry.kind()), 0, 2);
    const qint64 seq = counts[0] + counts[1] + counts[2];
    insertLog.Bind(1, static_cast<qint64>(record->sequence))
        .Bind(2, seq)
        .Bind(3, kind)
        .Bind(4, counts[static_cast<size_t>(kind)])
        .Bind(5, counts[0])
        .Bind(6, counts[1])
        .Bind(7, counts[2])
        .Bind(8, entry.time())
        .BindText(9, entry.text());
    // The counter moves only after the insert succeeded, so a failed entry's numbers go to the
    // next one.
    if (!Written(insertLog))
        return false;
    ++counts[static_cast<size_t>(kind)];
    return true;
}

// Bit k of kindMask selects kind k: a mask of 5 adds the counts of kinds 0 and 2. The totals come
// from memory, without a query.
int SqliteTaskStore::CountLog(const std::string& id, int kindMask) const
{
    const TaskRecord* record = Record(id);
    if (!record || kindMask <= 0)
        return 0;
    const auto found = logCounts.find(record->sequence);
    if (found == logCounts.end())
        return 0;
    qint64 total = 0;
    for (int kind = 0; kind < 3; ++kind) {
        if (kindMask & (1 << kind))
            total += found->second[static_cast<size_t>(kind)];
    }
    return static_cast<int>(total);
}

// Appends to out up to maxCount entries of the mask's kinds, starting at index first among them.
// The prepared statements are shared by all calls, so two reads must not overlap even though the
// method is const.
void SqliteTaskStore::ReadLog(const std::string& id, int kindMask, int first, int maxCount,
                              google::protobuf::RepeatedPtrField<pb::LogEntry>* out) const
{
    const TaskRecord* record = Record(id);
    if (!record || kindMask <= 0 || first < 0 || maxCount <= 0)
        return;
    kindMask &= LKM_All;
    const auto found = logCounts.find(record->sequence);
    // This also catches a mask with no known kind left, whose count is 0, and guarantees a total
    // above zero for the division below.
    if (found == logCounts.end() || first >= CountLog(id, kindMask))
        return;
    const Counts& counts = found->second;
    const qint64 task = static_cast<qint64>(record->sequence);
    auto take = [out](ServerDatabase::Statement& statement) {
        pb::LogEntry& entry = *out->Add();
        entry.set_kind(static_cast<pb::LogKind>(statement.Int(0)));
        entry.set_time(statement.Int(1));
        entry.set_text(statement.Blob(2));
    };
    if (kindMask == LKM_All) {
        // With all kinds wanted, the index among them is the seq itself, so no search is needed.
        readAll.Bind(1, task).Bind(2, first).Bind(3, maxCount);
        while (readAll.Step())
            take(readAll);
        readAll.Reset();
        return;
    }
    // Where the entry at index first among the mask's kinds lies: the place of
    // an entry among them is the sum of its counters of those kinds, which grows
    // along the log. Entries of a kind are spread about evenly in most logs, so
    // one look a little before where the entry would then lie usually finds a
    // start from which a few rows are skipped; otherwise a binary search over
    // the log finds it.
    // The entries of each kind before seq, and the kind of seq (-1: no such entry).
    auto countersAt = [&](qint64 seq, Counts& before) {
        entryAt.Bind(1, task).Bind(2, seq);
        int kind = -1;
        if (entryAt.Step()) {
            kind = static_cast<int>(entryAt.Int(0));
            for (int k = 0; k < 3; ++k)
                before[static_cast<size_t>(k)] = entryAt.Int(1 + k);
        }
        // Reset at once, since SQLite refuses new bindings on a statement that is still in the
        // middle of its rows.
        entryAt.Reset();
        return kind;
    };
    auto placeOf = [kindMask](const Counts& before) {
        qint64 place = 0;
        for (int k = 0; k < 3; ++k) {
            if (kindMask & (1 << k))
                place += before[static_cast<size_t>(k)];
        }
        return place;
    };
    Counts starts = {0, 0, 0};
    qint64 skip = 0; // rows of the merged streams before the page
    const bool oneKind = kindMask == LKM_Errors || kindMask == LKM_Warnings || kindMask == LKM_Info;
    if (oneKind) {
        // For a single kind, kord is exactly the index asked for.
        starts[kindMask == LKM_Errors ? 0 : kindMask == LKM_Warnings ? 1 : 2] = first;
    } else {
        constexpr qint64 Slack = 32;
        constexpr qint64 MaxSkip = 256;
        const qint64 all = counts[0] + counts[1] + counts[2];
        const qint64 total = CountLog(id, kindMask);
        // With 10000 entries, 1000 of them in the mask, and first 500, this looks at seq 468 *
        // 10000 / 1000 = 4680. If the kinds are spread evenly, 468 wanted entries lie before it
        // and 32 rows are skipped.
        const qint64 guess = std::max<qint64>(0, first - Slack) * all / total;
        Counts before = {0, 0, 0};
        // A guess past the wanted entry cannot be used, as the streams only run forward; one too
        // far before it would cost too many skipped rows.
        if (countersAt(guess, before) >= 0 && placeOf(before) <= first && first - placeOf(before) <= MaxSkip) {
            starts = before;
            skip = first - placeOf(before);
        } else {
            qint64 low = 0;
            qint64 high = all - 1;
            while (low < high) {
                const qint64 middle = low + (high - low) / 2;
                const int kind = countersAt(middle, before);
                // Counts the wanted entries up to and including middle. The search finds the first
                // seq where this exceeds first: for error, info, warning, info with errors and
                // warnings wanted and first 1, the values are 1, 1, 2, 2, so it stops at seq 2.
                const qint64 placeAfter = placeOf(before) + (kind >= 0 && (kindMask & (1 << kind)) ? 1 : 0);
                if (placeAfter > first)
                    high = middle;
                else
                    low = middle + 1;
            }
            // low is the entry; each kind's stream starts at its counter there.
            countersAt(low, starts);
        }
    }
    // The kinds' streams, each in log order, merged a row at a time until the
    // page is full: no row is read that the page does not show.
    std::array<ServerDatabase::Statement*, 3> streams = {};
    std::array<bool, 3> hasRow = {false, false, false};
    for (int kind = 0; kind < 3; ++kind) {
        if (!(kindMask & (1 << kind)))
            continue;
        ServerDatabase::Statement& stream = readKind[static_cast<size_t>(kind)];
        // The limit includes the skipped rows because one kind may supply all of them: skip 32 and
        // maxCount 50 allow 82 rows.
        stream.Bind(1, task).Bind(2, kind).Bind(3, starts[static_cast<size_t>(kind)]).Bind(4, skip + maxCount);
        streams[static_cast<size_t>(kind)] = &stream;
        hasRow[static_cast<size_t>(kind)] = stream.Step();
    }
    // Negative values of taken are the skipped rows, which are stepped over in merge order but not
    // added to out.
    for (qint64 taken = -skip; taken < maxCount; ++taken) {
        int next = -1;
        for (int kind = 0; kind < 3; ++kind) {
            // The lowest seq among the waiting rows comes next, which restores the order of the
            // log across kinds.
            if (hasRow[static_cast<size_t>(kind)] &&
                (next < 0 || streams[static_cast<size_t>(kind)]->Int(3) < streams[static_cast<size_t>(next)]->Int(3)))
                next = kind;
        }
        if (next < 0)
            break;
        ServerDatabase::Statement& stream = *streams[static_cast<size_t>(next)];
        if (taken >= 0)
            take(stream);
        hasRow[static_cast<size_t>(next)] = stream.Step();
    }
    // A full page usually leaves streams with rows still waiting; resetting them ends their reads
    // and lets them be bound again.
    for (ServerDatabase::Statement* stream : streams) {
        if (stream)
            stream->Reset();
    }
}

} // namespace Daemon
