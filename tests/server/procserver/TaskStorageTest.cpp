// The server's database: log pages by kind agree with the in-memory store for
// every combination of kinds, and everything is there again after a reopen.

#include "MemoryTaskStore.h"
#include "ServerDatabase.h"
#include "SqliteTaskStore.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Daemon;

namespace {

// Checks the server's stores and database files from outside. The log tests append the same
// entries to a MemoryTaskStore and a SqliteTaskStore and compare counts and pages, so the simple
// in-memory store acts as the reference for the SQLite one. A ServerDatabase has to be opened
// before a SqliteTaskStore is built on it, and it is declared first so that it outlives the store.
// The remaining tests open a ServerDatabase on folders that are in use or cannot be written and
// judge the error text it hands back.
TaskRecord Record(const std::string& id, quint64 sequence)
{
    TaskRecord record;
    record.task.set_id(id);
    record.task.set_name("task " + std::to_string(sequence));
    record.task.mutable_state()->set_status(pb::TASK_STATUS_PENDING);
    record.sequence = sequence;
    record.project = "Scans";
    record.claim = "0123456789abcdef0123456789abcdef";
    return record;
}

// Flattens each entry to one string such as "kind:entry 7@1007", the kind as its enum number,
// because protobuf messages have no operator== and a failed comparison of strings prints something
// readable.
std::vector<std::string> Texts(const google::protobuf::RepeatedPtrField<pb::LogEntry>& entries)
{
    std::vector<std::string> texts;
    for (const pb::LogEntry& entry : entries)
        texts.push_back(std::to_string(entry.kind()) + ":" + entry.text() + "@" + std::to_string(entry.time()));
    return texts;
}

// Mask 0, which selects no kind, is left out; the loop takes every other bit combination up to
// LKM_All. Both stores must already hold the same log for the id. An ASSERT in here leaves only
// this helper, so the calling test goes on after it.
void ExpectSamePages(const TaskStore& expected, const TaskStore& actual, const std::string& id, int total)
{
    struct Page {
        int first;
        int max;
    };
    // With a total of 3000 the later pages start at 1000, at 2995 (ten asked for, five left) and
    // at 3003 (past the end), and the last one reads the whole log. A mask that matches fewer
    // entries runs past its end sooner, so the middle pages become end-of-log cases too.
    const Page pages[] = {{0, 1}, {0, 50}, {7, 13}, {total / 3, 100}, {total - 5, 10}, {total + 3, 10}, {0, total}};
    for (int mask = 1; mask <= LKM_All; ++mask) {
        ASSERT_EQ(expected.CountLog(id, mask), actual.CountLog(id, mask)) << "mask " << mask;
        for (const Page& page : pages) {
            google::protobuf::RepeatedPtrField<pb::LogEntry> want;
            google::protobuf::RepeatedPtrField<pb::LogEntry> got;
            expected.ReadLog(id, mask, page.first, page.max, &want);
            actual.ReadLog(id, mask, page.first, page.max, &got);
            EXPECT_EQ(Texts(want), Texts(got)) << "mask " << mask << " first " << page.first << " max " << page.max;
        }
    }
}

} // namespace

TEST(TaskStorageTest, LogPagesOfEveryKindCombinationMatchTheMemoryStoreAndSurviveAReopen)
{
    QTemporaryDir folder;
    MemoryTaskStore memory;
    // Task ids here are 16 raw bytes, not printable text, so the store has to keep them as binary.
    const std::string id(16, '\x07');
    const std::string other(16, '\x09');
    constexpr int Total = 3000;
    {
        // The block closes the store and then the database before the folder is opened again
        // below; a database still open would make the second Open fail as a second server does.
        ServerDatabase db;
        QString error;
        ASSERT_TRUE(db.Open(folder.path(), error)) << error.toStdString();
        SqliteTaskStore store(db);
        memory.AddTask(Record(id, 0));
        store.AddTask(Record(id, 0));
        store.AddTask(Record(other, 1));
        // Uneven runs of each kind, so that every mask has gaps to skip.
        quint32 random = 12345;
        for (int i = 0; i < Total; ++i) {
            // A fixed seed and unsigned wrap-around give the same sequence on every run. The roll
            // comes from bits 16 and up because the low bits of such a generator repeat quickly.
            // The first step gives 3554416254, shifted 54236, so the roll is 36 and entry 0 is an
            // information entry.
            random = random * 1103515245u + 12345u;
            const int roll = static_cast<int>((random >> 16) % 100);
            pb::LogEntry entry;
            // Rolls 0 to 4 are errors, 5 to 24 warnings and 25 to 99 information: roughly 5, 20
            // and 75 percent.
            entry.set_kind(roll < 5 ? pb::LOG_KIND_ERROR : roll < 25 ? pb::LOG_KIND_WARNING : pb::LOG_KIND_INFO);
            entry.set_text("entry " + std::to_string(i));
            entry.set_time(1000 + i);
            memory.AppendLog(id, entry);
            store.AppendLog(id, entry);
            // Entries 0, 10, 20 up to 2990 also go to the other task, 300 in all, so a read that
            // forgets to filter by task shows up in the counts and pages.
            if (i % 10 == 0)
                store.AppendLog(other, entry); // another task's log in between
        }
        ExpectSamePages(memory, store, id, Total);
        TaskRecord* record = store.FindTask(id);
        ASSERT_NE(record, nullptr);
        // The record is changed in place through the pointer the store returned; TaskChanged is
        // what has the new status written, and the reopened store is checked for it.
        record->task.mutable_state()->set_status(pb::TASK_STATUS_SUCCEEDED);
        store.TaskChanged(*record);
    }
    ServerDatabase db;
    QString error;
    ASSERT_TRUE(db.Open(folder.path(), error)) << error.toStdString();
    SqliteTaskStore reopened(db);
    ASSERT_EQ(reopened.TaskCount(), 2);
    const TaskRecord* record = reopened.FindTask(id);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Status(), pb::TASK_STATUS_SUCCEEDED);
    EXPECT_EQ(record->project, "Scans");
    EXPECT_EQ(record->claim, "0123456789abcdef0123456789abcdef");
    // The counters per kind must be right again after a reopen, and their sum shows that no entry
    // was lost or counted twice.
    EXPECT_EQ(record->errorCount + record->warningCount + record->infoCount, Total);
    // The memory store was never closed and still holds the full log, so it can also serve as the
    // reference for the reopened database.
    ExpectSamePages(memory, reopened, id, Total);
    EXPECT_EQ(reopened.CountLog(other, LKM_All), Total / 10);
}

// The start of a page of several kinds is searched for by where the wanted
// entry would lie if the kinds were spread evenly: kinds that come in long
// runs make every such guess wrong.
TEST(TaskStorageTest, LogPagesOfKindsInLongRunsMatchTheMemoryStore)
{
    QTemporaryDir folder;
    ServerDatabase db;
    QString error;
    ASSERT_TRUE(db.Open(folder.path(), error)) << error.toStdString();
    SqliteTaskStore store(db);
    MemoryTaskStore memory;
    const std::string id(16, '\x05');
    store.AddTask(Record(id, 0));
    memory.AddTask(Record(id, 0));
    // 1,900 information entries, then 40 errors, 3 warnings, 50 information and 7 errors.
    const std::pair<pb::LogKind, int> runs[] = {{pb::LOG_KIND_INFO, 1900},
                                                {pb::LOG_KIND_ERROR, 40},
                                                {pb::LOG_KIND_WARNING, 3},
                                                {pb::LOG_KIND_INFO, 50},
                                                {pb::LOG_KIND_ERROR, 7}};
    // Runs on across the runs, so text and time number the entries through the whole log: errors
    // at 1900 to 1939, warnings at 1940 to 1942, information at 1943 to 1992 and errors again at
    // 1993 to 1999.
    int total = 0;
    for (const auto& [kind, length] : runs) {
        for (int i = 0; i < length; ++i, ++total) {
            pb::LogEntry entry;
            entry.set_kind(kind);
            entry.set_text("entry " + std::to_string(total));
            entry.set_time(total);
            memory.AppendLog(id, entry);
            store.AppendLog(id, entry);
        }
    }
    ExpectSamePages(memory, store, id, total);
    // Errors and warnings together are 50 entries, all in the last 100 of 2000. Spread evenly,
    // match 10 would lie near 400, but it is at 1910. The page at 42 takes entry 1942 and then has
    // to jump the information run to 1993; 48 and 49 give short pages and 50 to 59 empty ones.
    for (int first = 0; first < 60; ++first) {
        google::protobuf::RepeatedPtrField<pb::LogEntry> want;
        google::protobuf::RepeatedPtrField<pb::LogEntry> got;
        memory.ReadLog(id, LKM_Errors | LKM_Warnings, first, 3, &want);
        store.ReadLog(id, LKM_Errors | LKM_Warnings, first, 3, &got);
        EXPECT_EQ(Texts(want), Texts(got)) << "first " << first;
    }
}

// Both databases live in this one process, so the refusal cannot rest on telling processes apart.
// The first stays open while the second tries.
TEST(TaskStorageTest, ASecondServerOnTheSameDataFolderIsRefused)
{
    QTemporaryDir folder;
    ServerDatabase first;
    ServerDatabase second;
    QString error;
    ASSERT_TRUE(first.Open(folder.path(), error));
    EXPECT_FALSE(second.Open(folder.path(), error));
    EXPECT_TRUE(error.contains(QLatin1String("Another processing server"))) << error.toStdString();
}

// Opens the folder as an account without rights of its own: root's file
// permissions are dropped for this thread alone.
bool OpenAsNobody(ServerDatabase& database, const QString& folder, QString& error)
{
    bool opened = false;
    std::thread([&] {
        // A test run without root already lacks the rights and needs no change of account.
        if (geteuid() == 0) {
            setfsgid(65534);
            // Moving the file-system user id away from 0 also takes from this thread the
            // capabilities that let root ignore permission bits. Without it the read-only folders
            // would open normally.
            setfsuid(65534);
        }
        opened = database.Open(folder, error);
    }).join();
    return opened;
}

TEST(TaskStorageTest, ADataFolderThatCannotBeWrittenSaysWhy)
{
    // QTemporaryDir makes its folder for the owner alone. Unless it is opened up, the other
    // account could not even reach the folders inside and each case would fail for the wrong
    // reason.
    QTemporaryDir base;
    // Readable and searchable by everyone, writable by nobody but its owner.
    ASSERT_EQ(chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
    const QString closed = base.filePath(QStringLiteral("closed"));
    ASSERT_TRUE(QDir().mkpath(closed + QStringLiteral("/data")));
    // Only now, after the inner folder exists: with write permission gone, a test run without root
    // could not create it.
    ASSERT_EQ(chmod(QFile::encodeName(closed).constData(), 0555), 0);
    ASSERT_EQ(chmod(QFile::encodeName(closed + QStringLiteral("/data")).constData(), 0555), 0);
    struct Case {
        const char* what;
        QString folder;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"an existing folder without write permission", closed + QStringLiteral("/data"), "permission denied"},
        {"a folder that cannot be created", closed + QStringLiteral("/new/data"), "permission denied"},
        {"a path through a file", base.filePath(QStringLiteral("file/data")), "is not a folder"},
    };
    // The cases hold only path strings, so the plain file that one of them leads through can be
    // made after the table.
    QFile file(base.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    for (const Case& c : cases) {
        ServerDatabase database;
        QString error;
        EXPECT_FALSE(OpenAsNobody(database, c.folder, error)) << c.what;
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << c.what << ": " << error.toStdString();
        // A folder that cannot be written must not be reported as one that another server holds.
        EXPECT_FALSE(error.contains(QLatin1String("Another processing server"))) << c.what;
        EXPECT_FALSE(error.contains(QLatin1String("ReadWritePaths="))) << c.what << ": not under systemd";
    }
    // Under a unit, the way out is named.
    qputenv("INVOCATION_ID", "0123456789abcdef0123456789abcdef");
    ServerDatabase database;
    QString error;
    EXPECT_FALSE(OpenAsNobody(database, cases[0].folder, error));
    // Removed straight after the call, since the environment belongs to the whole process and
    // would change the messages in later tests.
    qunsetenv("INVOCATION_ID");
    EXPECT_TRUE(error.contains(QLatin1String("ReadWritePaths="))) << error.toStdString();
    // Write permission is given back so that the temporary folder can be deleted at the end, also
    // without root. It happens before the skip below, which leaves the test.
    chmod(QFile::encodeName(closed + QStringLiteral("/data")).constData(), 0755);
    chmod(QFile::encodeName(closed).constData(), 0755);

    // A read-only file system, even with the lock file a clean stop left.
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a read-only file system needs root";
    const QString readOnly = base.filePath(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkpath(readOnly));
    ASSERT_EQ(QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=1m", "tmpfs", readOnly}), 0);
    {
        // Creates the data folder and closes it again within the block; a file still open for
        // writing would make the remount as read-only fail as busy.
        ServerDatabase before;
        ASSERT_TRUE(before.Open(readOnly + QStringLiteral("/data"), error)) << error.toStdString();
    }
    ASSERT_EQ(QProcess::execute(QStringLiteral("mount"), {"-o", "remount,ro", readOnly}), 0);
    ServerDatabase stopped;
    // Opened with the test's own root account this time: permissions cannot be the cause, only the
    // file system can.
    EXPECT_FALSE(stopped.Open(readOnly + QStringLiteral("/data"), error));
    QProcess::execute(QStringLiteral("umount"), {readOnly});
    EXPECT_TRUE(error.contains(QLatin1String("the file system is read-only"))) << error.toStdString();
}
