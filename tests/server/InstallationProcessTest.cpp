// The installation as separate processes, killed on purpose: a server killed
// in the middle of a batch loses no file and runs no task twice after its
// restart; a station killed in the middle of a task fails that task (its file
// goes to failed/) and is started again when it comes back; a task whose
// stream is cut because one side hangs ends as the station's work did.

#include "ServerTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    ASSERT_TRUE(file.commit());
}

// One project whose command takes a while per task and then notes each file
// it has done in a ledger beside its results.
QString WriteConfig(const QString& root, const QString& seconds)
{
    const QString script = root + QStringLiteral("/work.sh");
    WriteFile(script, "#!/bin/sh\nout=\"$1\"; shift\nsleep " + seconds.toUtf8() +
                          "\nfor f in \"$@\"; do basename \"$f\" >> \"$out/ledger\"; done\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QJsonObject project{
        {QStringLiteral("name"), QStringLiteral("Batch")},
        {QStringLiteral("hot_folder"), root + QStringLiteral("/in")},
        {QStringLiteral("output_folder"), root + QStringLiteral("/out/results")},
        {QStringLiteral("processor"), QStringLiteral("command")},
        {QStringLiteral("command"), QJsonArray{script, QStringLiteral("{output}"), QStringLiteral("{files}")}}};
    QJsonObject config{{QStringLiteral("name"), QStringLiteral("Crash test")},
                       {QStringLiteral("scan_interval_millis"), 50},
                       {QStringLiteral("settle_millis"), 100},
                       {QStringLiteral("projects"), QJsonArray{project}}};
    const QString path = root + QStringLiteral("/config.json");
    WriteFile(path, QJsonDocument(config).toJson());
    return path;
}

QStringList Ledger(const QString& root)
{
    QFile file(root + QStringLiteral("/out/results/ledger"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
}

// The one task once its station runs the command: running on the server's
// side is not yet running on the station's, and a station stopped before it
// has the task could never have run it.
bool WaitForTheCommandToRun(Client& client, std::string& taskId)
{
    return WaitFor(
        [&] {
            const std::vector<pb::Task> tasks = client.Tasks();
            if (tasks.size() != 1 || tasks[0].state().status() != pb::TASK_STATUS_RUNNING)
                return false;
            taskId = tasks[0].id();
            const pb::LogEntries log = client.Log(taskId, {pb::LOG_KIND_INFO}, 0, 20);
            return std::any_of(log.entries().begin(), log.entries().end(),
                               [](const pb::LogEntry& entry) { return entry.text().find("Started ") == 0; });
        },
        10000);
}

TEST(InstallationProcessTest, ServerKilledMidBatchLosesNothingAndRunsNothingTwice)
{
    QTemporaryDir folder;
    const QString root = folder.path();
    const QString config = WriteConfig(root, QStringLiteral("0.3"));
    ChildDaemon station(QStringLiteral("station"),
                        {QStringLiteral("--config"), config, QStringLiteral("--executors"), QStringLiteral("2")});
    ASSERT_TRUE(station.Start());
    const QStringList serverArgs{QStringLiteral("--config"),  config,
                                 QStringLiteral("--data"),    root + "/data",
                                 QStringLiteral("--station"), QString::fromStdString(station.Target())};
    auto server = std::make_unique<ChildDaemon>(QStringLiteral("server"), serverArgs);
    ASSERT_TRUE(server->Start()) << server->Output().toStdString();

    constexpr int Files = 12;
    QSet<QString> names;
    for (int i = 0; i < Files; ++i) {
        const QString name = QStringLiteral("doc-%1.txt").arg(i, 2, 10, QLatin1Char('0'));
        names << name;
        WriteFile(root + QStringLiteral("/in/") + name, "page\n");
    }
    ASSERT_TRUE(WaitFor([&] { return Ledger(root).size() >= 3; }, 20000));
    server->KillHard();

    server = std::make_unique<ChildDaemon>(QStringLiteral("server"), serverArgs);
    ASSERT_TRUE(server->Start()) << server->Output().toStdString();
    Client client(server->Target());
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::vector<pb::Task> tasks = client.Tasks();
            return std::count_if(tasks.begin(), tasks.end(), [](const pb::Task& task) {
                       return task.state().status() >= pb::TASK_STATUS_SUCCEEDED;
                   }) == Files;
        },
        30000));
    const std::vector<pb::Task> tasks = client.Tasks();
    ASSERT_EQ(tasks.size(), static_cast<size_t>(Files)); // no file became two tasks
    QSet<QString> taskNames;
    for (const pb::Task& task : tasks) {
        EXPECT_EQ(task.state().status(), pb::TASK_STATUS_SUCCEEDED) << task.name() << "\n" << client.LogText(task.id());
        taskNames << QString::fromStdString(task.name());
    }
    EXPECT_EQ(taskNames, names);
    // A finished task's original is moved to processed/ first; its claim
    // folder goes a moment later.
    EXPECT_TRUE(WaitFor([&] {
        return Entries(root + QStringLiteral("/out/processed")).size() == Files &&
               Entries(root + QStringLiteral("/in/.docuvane-work")).isEmpty();
    })) << Entries(root + QStringLiteral("/in/.docuvane-work")).join(u' ').toStdString();
    const QStringList processed = Entries(root + QStringLiteral("/out/processed"));
    EXPECT_EQ(QSet<QString>(processed.begin(), processed.end()), names);
    EXPECT_EQ(Entries(root + QStringLiteral("/in")), QStringList{QStringLiteral(".docuvane-work")});
    // Every file was done; only a task that was running at the kill may have
    // been started again (at most one per executor).
    const QStringList ledger = Ledger(root);
    EXPECT_EQ(QSet<QString>(ledger.begin(), ledger.end()), names);
    EXPECT_LE(ledger.size(), Files + 2);
}

TEST(InstallationProcessTest, StationKilledMidTaskFailsTheTaskAndIsStartedAgainWhenItReturns)
{
    QTemporaryDir folder;
    const QString root = folder.path();
    const QString config = WriteConfig(root, QStringLiteral("20"));
    auto station =
        std::make_unique<ChildDaemon>(QStringLiteral("station"), QStringList{QStringLiteral("--config"), config});
    ASSERT_TRUE(station->Start());
    const int stationPort = station->Port();
    ChildDaemon server(QStringLiteral("server"),
                       {QStringLiteral("--config"), config, QStringLiteral("--data"), root + "/data",
                        QStringLiteral("--station"), QString::fromStdString(station->Target())});
    ASSERT_TRUE(server.Start());
    Client client(server.Target());
    WriteFile(root + QStringLiteral("/in/slow.txt"), "page\n");
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::vector<pb::Task> tasks = client.Tasks();
            return tasks.size() == 1 && tasks[0].state().status() == pb::TASK_STATUS_RUNNING;
        },
        10000));
    station->KillHard();

    const std::string taskId = client.Tasks()[0].id();
    ASSERT_TRUE(client.WaitForStatus(taskId, pb::TASK_STATUS_FAILED, 10000));
    const pb::LogEntries errors = client.Log(taskId, {pb::LOG_KIND_ERROR}, 0, 10);
    ASSERT_GE(errors.total(), 1);
    EXPECT_NE(errors.entries(0).text().find("went away"), std::string::npos) << errors.entries(0).text();
    EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(root + QStringLiteral("/out/failed/slow.txt")); }));
    pb::StationList list;
    client.server->GetStations(Client::Context().get(), pb::Empty(), &list);
    ASSERT_EQ(list.stations_size(), 1);
    const std::string stationId = list.stations(0).id();
    EXPECT_EQ(list.stations(0).status(), pb::STATION_STATUS_STOPPED);
    EXPECT_NE(list.stations(0).status_details().find(std::to_string(stationPort)), std::string::npos)
        << list.stations(0).status_details();

    station = std::make_unique<ChildDaemon>(QStringLiteral("station"),
                                            QStringList{QStringLiteral("--config"), config, QStringLiteral("--listen"),
                                                        QStringLiteral("127.0.0.1:%1").arg(stationPort)});
    ASSERT_TRUE(station->Start());
    EXPECT_TRUE(client.WaitForStationStatus(stationId, pb::STATION_STATUS_STARTED, 10000));
}

// A task whose stream breaks because one side hangs ends as the station's work
// did: succeeded with its result written, or failed with none. The command
// takes `seconds`; one daemon stops (SIGSTOP) once it has started, for longer
// than keepalive needs to notice.
struct HangCase {
    const char* what;
    bool stationHangs; // else the server hangs
    const char* seconds;
    int hangMillis;
    bool resultExpected; // the station's work ran to its end
};

void PrintTo(const HangCase& hang, std::ostream* out)
{
    *out << hang.what;
}

class StreamCutTest : public ::testing::TestWithParam<HangCase> {};

TEST_P(StreamCutTest, TaskStatusAgreesWithTheOutputFolder)
{
    const HangCase& hang = GetParam();
    QTemporaryDir folder;
    const QString root = folder.path();
    const QString config = WriteConfig(root, QString::fromLatin1(hang.seconds));
    ChildDaemon station(QStringLiteral("station"), QStringList{QStringLiteral("--config"), config});
    ASSERT_TRUE(station.Start());
    ChildDaemon server(QStringLiteral("server"),
                       {QStringLiteral("--config"), config, QStringLiteral("--data"), root + "/data",
                        QStringLiteral("--station"), QString::fromStdString(station.Target())});
    ASSERT_TRUE(server.Start());
    Client client(server.Target());
    WriteFile(root + QStringLiteral("/in/slow.txt"), "page\n");
    std::string taskId;
    ASSERT_TRUE(WaitForTheCommandToRun(client, taskId));
    ChildDaemon& hung = hang.stationHangs ? station : server;
    hung.Pause();
    QThread::msleep(static_cast<unsigned long>(hang.hangMillis));
    hung.Resume();

    pb::TaskStatus status = pb::TASK_STATUS_RUNNING;
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::vector<pb::Task> tasks = client.Tasks();
            status = tasks.size() == 1 ? tasks[0].state().status() : pb::TASK_STATUS_RUNNING;
            return status == pb::TASK_STATUS_SUCCEEDED || status == pb::TASK_STATUS_FAILED;
        },
        20000));
    const std::string log = client.LogText(taskId);
    const bool written = Ledger(root).contains(QStringLiteral("slow.txt"));
    EXPECT_EQ(written, status == pb::TASK_STATUS_SUCCEEDED) << log;
    EXPECT_EQ(written, hang.resultExpected) << log;
    const QString disposedTo =
        status == pb::TASK_STATUS_SUCCEEDED ? QStringLiteral("processed") : QStringLiteral("failed");
    EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(root + "/out/" + disposedTo + "/slow.txt"); })) << log;
}

INSTANTIATE_TEST_SUITE_P(Hangs, StreamCutTest,
                         ::testing::Values(
                             // The command finishes while its station is stopped: the server, cut
                             // off, must not call the task failed.
                             HangCase{"StationHangsWhileItsCommandFinishes", true, "1", 6000, true},
                             // The station notices its server gone and stops the command before
                             // it writes anything.
                             HangCase{"ServerHangsUntilTheStationGivesUp", false, "9", 6000, false}),
                         [](const ::testing::TestParamInfo<HangCase>& test) { return std::string(test.param.what); });

// A station that stays silent after its stream is cut (its host gone for good
// behind a timeout) does not keep the task running: after the give-up time it
// fails, its input goes to failed/, and the station's late answer changes
// nothing.
TEST(InstallationProcessTest, SilentStationFailsTheTaskAfterTheGiveUpTime)
{
    QTemporaryDir folder;
    const QString root = folder.path();
    // Long enough to be still running when the station stops, short enough
    // to end while it is stopped (the cut and the give-up take longer).
    const QString config = WriteConfig(root, QStringLiteral("3"));
    ChildDaemon station(QStringLiteral("station"), QStringList{QStringLiteral("--config"), config});
    ASSERT_TRUE(station.Start());
    ChildDaemon server(QStringLiteral("server"),
                       {QStringLiteral("--config"), config, QStringLiteral("--data"), root + "/data",
                        QStringLiteral("--station"), QString::fromStdString(station.Target()),
                        QStringLiteral("--lost-task-timeout"), QStringLiteral("2")});
    ASSERT_TRUE(server.Start());
    Client client(server.Target());
    WriteFile(root + QStringLiteral("/in/slow.txt"), "page\n");
    std::string taskId;
    ASSERT_TRUE(WaitForTheCommandToRun(client, taskId));
    station.Pause();

    EXPECT_TRUE(client.WaitForStatus(taskId, pb::TASK_STATUS_FAILED, 20000));
    auto logText = [&] { return client.LogText(taskId); };
    const std::string failedLog = logText();
    EXPECT_NE(failedLog.find("did not answer within 2 s"), std::string::npos) << failedLog;
    EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(root + QStringLiteral("/out/failed/slow.txt")); })) << failedLog;

    // Its command ran on while the station was stopped; once the station
    // answers again (the server starts it anew) the task stays failed.
    station.Resume();
    pb::StationList list;
    client.server->GetStations(Client::Context().get(), pb::Empty(), &list);
    ASSERT_EQ(list.stations_size(), 1);
    EXPECT_TRUE(client.WaitForStationStatus(list.stations(0).id(), pb::STATION_STATUS_STARTED, 20000));
    const std::vector<pb::Task> tasks = client.Tasks();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].state().status(), pb::TASK_STATUS_FAILED) << logText();
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/out/failed/slow.txt")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/out/processed/slow.txt")));
}

} // namespace
