// A server whose database cannot grow (a full disk, made with SQLite's page
// limit): every change it cannot store is refused with the cause, what it has
// in memory is what is stored, and what it answered OK for is there after a
// restart.

#include "MemoryTaskStore.h"
#include "ServerTestSupport.h"
#include "TaskTable.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <set>

namespace {

Daemon::ServerConfig Config(const QString& dataFolder, int maxPages)
{
    Daemon::ServerConfig config;
    config.dataFolder = dataFolder;
    config.startStopped = true; // nothing is dispatched: the tasks stay as submitted
    config.description = QStringLiteral("before");
    config.testDatabaseMaxPages = maxPages;
    return config;
}

std::set<std::string> TaskIds(Client& client)
{
    std::set<std::string> ids;
    for (const pb::Task& task : client.Tasks())
        ids.insert(task.id());
    return ids;
}

std::set<std::string> StationIds(Client& client)
{
    pb::StationList list;
    EXPECT_TRUE(client.server->GetStations(Client::Context().get(), pb::Empty(), &list).ok());
    std::set<std::string> ids;
    for (const pb::StationInfo& station : list.stations())
        ids.insert(station.id());
    return ids;
}

void ExpectFullDisk(const grpc::Status& status, const char* what)
{
    EXPECT_EQ(status.error_code(), grpc::StatusCode::RESOURCE_EXHAUSTED) << what << ": " << status.error_message();
    EXPECT_NE(status.error_message().find("the disk is full"), std::string::npos)
        << what << ": " << status.error_message();
}

std::string StateDetails(Client& client)
{
    pb::ServerStateReply reply;
    EXPECT_TRUE(client.server->GetServerState(Client::Context().get(), pb::Empty(), &reply).ok());
    return reply.details();
}

TEST(StorageFailureTest, RefusedWhenNotStoredAndNothingAnsweredOkIsLostAtRestart)
{
    QTemporaryDir data;
    std::set<std::string> submitted;
    std::set<std::string> added;
    {
        // One page: the database may not grow beyond what its first start made.
        InProcessDaemon server(ServerOptions(Config(data.path(), 1)));
        ASSERT_TRUE(server.Start()) << server.Error().toStdString();
        Client client(server.Target());
        EXPECT_EQ(StateDetails(client), "");

        grpc::Status refused;
        for (int i = 0; i < 5000 && refused.ok(); ++i) {
            pb::Id id;
            refused = client.tasks->SubmitTask(Client::Context().get(),
                                               WorkRequest(QStringLiteral("task %1").arg(i), 1, 1), &id);
            if (refused.ok())
                submitted.insert(id.value());
        }
        ASSERT_FALSE(refused.ok()) << "5000 tasks fit into the limited database";
        ExpectFullDisk(refused, "SubmitTask");
        EXPECT_EQ(TaskIds(client), submitted);
        const std::string details = StateDetails(client);
        EXPECT_NE(details.find("Changes cannot be stored: the disk is full (data folder "), std::string::npos)
            << details;

        // A description that needs pages of its own (8000 bytes: more than a page).
        pb::ServerSettings wanted = client.Settings();
        wanted.set_description(QStringLiteral("\u00e9").repeated(4000).toStdString());
        pb::Empty empty;
        ExpectFullDisk(client.server->SetServerSettings(Client::Context().get(), wanted, &empty), "SetServerSettings");
        EXPECT_TRUE(client.Settings().description() == "before");

        grpc::Status stationRefused;
        for (int i = 0; i < 2000 && stationRefused.ok(); ++i) {
            pb::AddStationRequest request;
            request.set_name("station-" + std::to_string(i) + std::string(60, 'a'));
            pb::Id id;
            stationRefused = client.server->AddStation(Client::Context().get(), request, &id);
            if (stationRefused.ok())
                added.insert(id.value());
        }
        ASSERT_FALSE(stationRefused.ok()) << "2000 stations fit into the limited database";
        ExpectFullDisk(stationRefused, "AddStation");
        EXPECT_EQ(StationIds(client), added);

        server.Stop();
    }

    InProcessDaemon again(ServerOptions(Config(data.path(), 0)));
    ASSERT_TRUE(again.Start()) << again.Error().toStdString();
    Client client(again.Target());
    EXPECT_EQ(TaskIds(client), submitted);
    EXPECT_EQ(StationIds(client), added);
    EXPECT_TRUE(client.Settings().description() == "before");
    EXPECT_EQ(StateDetails(client), "");
}

// An ext4 file system in an image file, mounted through a loop device: one
// that can be failed under a running server as a disk error would.
class LoopMount {
public:
    LoopMount()
    {
        if (geteuid() != 0) {
            problem = "mounting a file system image needs root";
            return;
        }
        const QString image = folder.filePath(QStringLiteral("disk.img"));
        point = folder.filePath(QStringLiteral("mnt"));
        QDir().mkpath(point);
        if (!Run("truncate", {"-s", "32M", image}) || !Run("mkfs.ext4", {"-q", "-F", image}) ||
            !Run("mount", {"-o", "loop", image, point}))
            return;
        mounted = true;
        this->image = image;
    }
    ~LoopMount() { Unmount(); }
    // What stops the test from running, or empty.
    const std::string& Problem() const { return problem; }
    QString Point() const { return point; }
    // As errors=remount-ro does after an I/O error: whatever is not on the
    // disk yet is lost, and every later write fails.
    bool Fail() { return Run("mount", {"-o", "remount,abort", point}); }
    bool Remount()
    {
        Unmount();
        // The repair an administrator would run before mounting it again.
        QProcess::execute(QStringLiteral("e2fsck"), {"-fy", image});
        mounted = Run("mount", {"-o", "loop", image, point});
        return mounted;
    }

private:
    bool Run(const char* program, const QStringList& arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QString::fromLatin1(program), arguments);
        if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            return true;
        problem = std::string(program) + " failed: " + process.readAll().trimmed().toStdString() +
                  process.errorString().toStdString();
        return false;
    }
    void Unmount()
    {
        if (mounted)
            Run("umount", {point});
        mounted = false;
    }

    QTemporaryDir folder;
    QString point;
    QString image;
    bool mounted = false;
    std::string problem;
};

TEST(StorageFailureTest, WorkAnsweredOkSurvivesTheFileSystemFailingTheNextMoment)
{
    LoopMount disk;
    if (!disk.Problem().empty())
        GTEST_SKIP() << disk.Problem();
    const QString data = disk.Point() + QStringLiteral("/data");
    std::set<std::string> acknowledged;
    {
        InProcessDaemon server(ServerOptions(Config(data, 0)));
        ASSERT_TRUE(server.Start()) << server.Error().toStdString();
        Client client(server.Target());
        for (int i = 0; i < 20; ++i)
            acknowledged.insert(client.Submit(QStringLiteral("before %1").arg(i)));
        pb::ServerSettings wanted = client.Settings();
        wanted.set_description("answered");
        pb::Empty empty;
        ASSERT_TRUE(client.server->SetServerSettings(Client::Context().get(), wanted, &empty).ok());
        ASSERT_TRUE(disk.Fail()) << disk.Problem();
        pb::Id id;
        const grpc::Status refused =
            client.tasks->SubmitTask(Client::Context().get(), WorkRequest(QStringLiteral("after"), 1, 1), &id);
        EXPECT_EQ(refused.error_code(), grpc::StatusCode::FAILED_PRECONDITION) << refused.error_message();
        EXPECT_NE(refused.error_message().find("read-only"), std::string::npos) << refused.error_message();
        server.Stop();
    }
    ASSERT_TRUE(disk.Remount()) << disk.Problem();
    InProcessDaemon again(ServerOptions(Config(data, 0)));
    ASSERT_TRUE(again.Start()) << again.Error().toStdString();
    Client client(again.Target());
    std::set<std::string> present = TaskIds(client);
    EXPECT_EQ(present, acknowledged) << present.size() << " of " << acknowledged.size()
                                     << " tasks answered OK are there";
    EXPECT_EQ(client.Settings().description(), "answered");
    again.Stop();
}

// The table over a store that refuses writes on demand: a client's change
// that is not stored leaves the task exactly as it was; what happened
// elsewhere is kept and written once the store takes writes again.
class RefusingStore : public Daemon::MemoryTaskStore {
public:
    bool refuse = false;
    Daemon::TaskRecord* AddTask(Daemon::TaskRecord record) override
    {
        return refuse ? nullptr : MemoryTaskStore::AddTask(std::move(record));
    }
    bool TaskChanged(const Daemon::TaskRecord& record) override
    {
        if (!refuse)
            stored[record.Id()] = record.task.SerializeAsString();
        return !refuse;
    }
    bool AppendLog(const std::string& id, const pb::LogEntry& entry) override
    {
        return !refuse && MemoryTaskStore::AppendLog(id, entry);
    }
    grpc::Status WriteFailure(const QString& what) const override
    {
        return grpc::Status(grpc::StatusCode::RESOURCE_EXHAUSTED, (what + QStringLiteral(": full")).toStdString());
    }
    std::map<std::string, std::string> stored; // the latest written form of each task
};

TEST(StorageFailureTest, TaskTableChangesOnlyWhatTheStoreTook)
{
    auto owned = std::make_unique<RefusingStore>();
    RefusingStore& store = *owned;
    Daemon::TaskTable table(std::move(owned));
    Daemon::TaskRecord* task = table.Submit(WorkRequest(QStringLiteral("kept"), 2, 1));
    ASSERT_NE(task, nullptr);
    const std::string id = task->Id();

    store.refuse = true;
    EXPECT_EQ(table.Submit(WorkRequest(QStringLiteral("refused"), 1, 1)), nullptr);
    EXPECT_EQ(table.Count(), 1);

    using Change = std::function<grpc::Status()>;
    struct Case {
        const char* what;
        Change change;
    };
    const Case cases[] = {
        {"priority", [&] { return table.SetPriority(id, pb::TASK_PRIORITY_HIGH); }},
        {"suspend", [&] { return table.ToggleSuspended(id); }},
        {"cancel", [&] { return table.StoreFinish(*task, pb::TASK_STATUS_CANCELED); }},
    };
    const std::string before = task->task.SerializeAsString();
    const quint64 revision = table.Revision();
    for (const Case& c : cases) {
        const grpc::Status status = c.change();
        EXPECT_EQ(status.error_code(), grpc::StatusCode::RESOURCE_EXHAUSTED) << c.what;
        EXPECT_NE(status.error_message().find("kept"), std::string::npos) << c.what << ": " << status.error_message();
        EXPECT_EQ(task->task.SerializeAsString(), before) << c.what;
    }
    EXPECT_EQ(table.Revision(), revision);
    EXPECT_FALSE(table.AppendLog(*task, pb::LOG_KIND_ERROR, QStringLiteral("lost")));
    EXPECT_EQ(task->errorCount, 0);
    EXPECT_FALSE(task->task.state().has_errors());

    // A start that cannot be recorded is not made: the task stays queued.
    EXPECT_FALSE(table.StartRunning(*task, "station"));
    EXPECT_EQ(task->Status(), pb::TASK_STATUS_PENDING);
    EXPECT_EQ(table.RunningCount(), 0);
    EXPECT_TRUE(table.Pending().PendingTypes() != 0);

    store.refuse = false;
    ASSERT_TRUE(table.StartRunning(*task, "station"));
    // The end came from the station: it is kept here and written later.
    store.refuse = true;
    table.Finish(*task, pb::TASK_STATUS_SUCCEEDED);
    EXPECT_EQ(task->Status(), pb::TASK_STATUS_SUCCEEDED);
    EXPECT_EQ(table.UnsavedCount(), 1);
    EXPECT_EQ(table.RetryUnsaved(), 1);
    store.refuse = false;
    EXPECT_EQ(table.RetryUnsaved(), 0);
    EXPECT_EQ(store.stored[id], task->task.SerializeAsString());
}

} // namespace
