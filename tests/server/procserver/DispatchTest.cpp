// Which task runs where and when: type filters, executor limits, priority
// order, suspension, cancellation, and the task state a client reads.

#include "DaemonTime.h"
#include "ServerTestSupport.h"

#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Runs a server and its stations inside the test process and checks which task goes to which
// station, in what order and with what final state. StartServer comes first, because AddStation
// talks through the client it creates; the tests then submit synthetic work and poll the server
// until the expected state appears. Stations are locals of the tests, so they end before the
// server and client held here.
class DispatchTest : public ::testing::Test {
protected:
    // With stopped set, the server accepts and queues tasks without dispatching them until
    // StartServer is called on the client.
    void StartServer(bool stopped = false)
    {
        Daemon::ServerConfig config;
        config.startStopped = stopped;
        server = std::make_unique<InProcessDaemon>(ServerOptions(config));
        ASSERT_TRUE(server->Start()) << server->Error().toStdString();
        client = std::make_unique<Client>(server->Target());
    }

    // A started station that allows the given types (none: every type).
    std::string AddStation(InProcessDaemon& station, std::vector<int> types = {}, int maxExecutors = -1)
    {
        EXPECT_TRUE(station.Start()) << station.Error().toStdString();
        const std::string id = client->AddStation(station.Location());
        // Settings are sent back whole, so they start from what the server holds; the name and
        // location then stay as they were.
        pb::StationSettings settings = client->Station(id).settings();
        for (int type : types)
            settings.add_allowed_task_types(type);
        // With -1 the station's own executor count applies. The limit is set before the start, so
        // no task runs under a wider one.
        settings.set_max_executors(maxExecutors);
        EXPECT_TRUE(client->SetStationSettings(id, settings).ok());
        EXPECT_TRUE(client->StartStation(id).ok());
        // StartStation only begins the start; the station counts as usable once its status says
        // so.
        EXPECT_TRUE(client->WaitForStationStatus(id, pb::STATION_STATUS_STARTED));
        return id;
    }

    // Members are destroyed in reverse order, so the client goes before the server it talks to.
    std::unique_ptr<InProcessDaemon> server;
    std::unique_ptr<Client> client;
};

TEST_F(DispatchTest, TasksGoOnlyToStationsThatAllowTheirType)
{
    StartServer();
    InProcessDaemon first(StationOptions(QStringLiteral("first"), 2));
    InProcessDaemon second(StationOptions(QStringLiteral("second"), 2));
    AddStation(first, {1});
    AddStation(second, {2, 4});

    const std::string one = client->Submit(QStringLiteral("type 1"), 1, 10, 1);
    const std::string four = client->Submit(QStringLiteral("type 4"), 1, 10, 4);
    // Neither {1} nor {2, 4} holds type 3, so this task has no station to go to.
    const std::string three = client->Submit(QStringLiteral("type 3"), 1, 10, 3);
    ASSERT_TRUE(client->WaitForStatus(one, pb::TASK_STATUS_SUCCEEDED));
    ASSERT_TRUE(client->WaitForStatus(four, pb::TASK_STATUS_SUCCEEDED));
    EXPECT_EQ(client->Task(one).state().station_name(), first.Location().toStdString());
    EXPECT_EQ(client->Task(four).state().station_name(), second.Location().toStdString());
    // That nothing happens cannot be polled for, so a fixed time has to pass. Both stations have
    // finished their tasks by now, so a lack of executors cannot be what holds the third one back.
    QThread::msleep(100);
    EXPECT_EQ(client->Status(three), pb::TASK_STATUS_PENDING);
}

TEST_F(DispatchTest, NoStationRunsMoreTasksThanItsExecutors)
{
    StartServer();
    InProcessDaemon station(StationOptions(QStringLiteral("station"), 8));
    // The station has 8 executors and the setting allows 2; the smaller number counts.
    const std::string id = AddStation(station, {}, 2);
    EXPECT_EQ(client->Station(id).allowed_executors(), 2);

    std::vector<std::string> ids;
    // A task takes about 3 x 30 = 90 ms, so six of them on two executors need three rounds, some
    // 270 ms in which the polls below can see tasks side by side.
    for (int i = 0; i < 6; ++i)
        ids.push_back(client->Submit(QStringLiteral("task %1").arg(i), 3, 30));
    int mostRunning = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            int running = 0;
            int succeeded = 0;
            // One call delivers the whole list, so both counts of a round come from the same
            // reply.
            for (const pb::Task& task : client->Tasks()) {
                running += task.state().status() == pb::TASK_STATUS_RUNNING;
                succeeded += task.state().status() == pb::TASK_STATUS_SUCCEEDED;
            }
            mostRunning = std::max(mostRunning, running);
            return succeeded == 6;
        },
        10000));
    // Equality checks both directions: a third task at the same time would give 3, a station using
    // one executor would give 1.
    EXPECT_EQ(mostRunning, 2);

    // Zero executors: the station takes nothing.
    pb::StationSettings settings = client->Station(id).settings();
    settings.set_max_executors(0);
    ASSERT_TRUE(client->SetStationSettings(id, settings).ok());
    // The new limit may show only after the call has returned; a task submitted before that could
    // still be dispatched.
    ASSERT_TRUE(WaitFor([&] { return client->Station(id).allowed_executors() == 0; }));
    const std::string idle = client->Submit(QStringLiteral("idle"));
    QThread::msleep(150);
    EXPECT_EQ(client->Status(idle), pb::TASK_STATUS_PENDING);
}

TEST_F(DispatchTest, HigherPriorityRunsFirstThenSubmissionOrder)
{
    // Nothing may start before all four tasks are queued and the priority is changed, or the first
    // one submitted would run first.
    StartServer(true);
    // With a single executor the tasks run one after another, so their start times give the order
    // of dispatch.
    InProcessDaemon station(StationOptions(QStringLiteral("station"), 1));
    AddStation(station);
    const std::string low = client->Submit(QStringLiteral("low"), 1, 20, 0, pb::TASK_PRIORITY_LOW);
    const std::string normal1 = client->Submit(QStringLiteral("normal 1"), 1, 20, 0, pb::TASK_PRIORITY_NORMAL);
    const std::string high = client->Submit(QStringLiteral("high"), 1, 20, 0, pb::TASK_PRIORITY_HIGH);
    const std::string normal2 = client->Submit(QStringLiteral("normal 2"), 1, 20, 0, pb::TASK_PRIORITY_NORMAL);
    // A priority change moves a waiting task in the queue.
    pb::SetTaskPriorityRequest raise;
    // The raised task now ranks with "high" but was submitted after it, so it is expected second,
    // ahead of "normal 1".
    raise.set_id(normal2);
    raise.set_priority(pb::TASK_PRIORITY_HIGH);
    pb::Empty reply;
    ASSERT_TRUE(client->tasks->SetTaskPriority(Client::Context().get(), raise, &reply).ok());

    ASSERT_TRUE(client->StartServer().ok());
    // This task is due last, so once it has succeeded the others have their start times too.
    ASSERT_TRUE(client->WaitForStatus(low, pb::TASK_STATUS_SUCCEEDED));
    std::vector<std::pair<qint64, std::string>> starts;
    for (const pb::Task& task : client->Tasks())
        starts.emplace_back(task.state().start_time(), task.name());
    // Pairs compare by start time first; the name decides only between equal times.
    std::sort(starts.begin(), starts.end());
    std::vector<std::string> order;
    for (const auto& start : starts)
        order.push_back(start.second);
    EXPECT_EQ(order, (std::vector<std::string>{"high", "normal 2", "normal 1", "low"}));
}

TEST_F(DispatchTest, ExecuteTaskCommandTogglesPendingAndSuspended)
{
    // On a stopped server the task stays pending, so the first command is sure to find it in that
    // state.
    StartServer(true);
    const std::string task = client->Submit(QStringLiteral("task"));
    pb::Id id;
    id.set_value(task);
    pb::Empty reply;
    ASSERT_TRUE(client->tasks->ExecuteTaskCommand(Client::Context().get(), id, &reply).ok());
    EXPECT_EQ(client->Status(task), pb::TASK_STATUS_SUSPENDED);

    InProcessDaemon station(StationOptions(QStringLiteral("station"), 1));
    AddStation(station);
    ASSERT_TRUE(client->StartServer().ok());
    // The server runs and the only executor is free, so nothing but the suspension can hold the
    // task.
    QThread::msleep(150);
    EXPECT_EQ(client->Status(task), pb::TASK_STATUS_SUSPENDED); // not dispatched

    ASSERT_TRUE(client->tasks->ExecuteTaskCommand(Client::Context().get(), id, &reply).ok());
    ASSERT_TRUE(client->WaitForStatus(task, pb::TASK_STATUS_SUCCEEDED));
    // A finished task has nothing to toggle: the command is refused and the status stays.
    const grpc::Status finished = client->tasks->ExecuteTaskCommand(Client::Context().get(), id, &reply);
    EXPECT_EQ(finished.error_code(), grpc::StatusCode::FAILED_PRECONDITION);
    EXPECT_EQ(client->Status(task), pb::TASK_STATUS_SUCCEEDED);
}

TEST_F(DispatchTest, CancelEndsPendingAndRunningTasksButNotFinishedOnes)
{
    StartServer();
    InProcessDaemon station(StationOptions(QStringLiteral("station"), 1));
    AddStation(station);
    // 100 pages at 50 ms make about 5 s, long enough to occupy the only executor through the
    // checks that follow.
    const std::string running = client->Submit(QStringLiteral("running"), 100, 50);
    const std::string waiting = client->Submit(QStringLiteral("waiting"), 1, 10);
    ASSERT_TRUE(client->WaitForStatus(running, pb::TASK_STATUS_RUNNING));
    EXPECT_EQ(client->Status(waiting), pb::TASK_STATUS_PENDING);

    // The waiting task is cancelled first: cancelling the running one frees the executor, and the
    // waiting one could then start.
    ASSERT_TRUE(client->Cancel(waiting).ok());
    EXPECT_EQ(client->Status(waiting), pb::TASK_STATUS_CANCELED);
    ASSERT_TRUE(client->Cancel(running).ok());
    // Read without polling: the server has set the status by the time Cancel returns.
    EXPECT_EQ(client->Status(running), pb::TASK_STATUS_CANCELED);
    EXPECT_EQ(client->Cancel(running).error_code(), grpc::StatusCode::FAILED_PRECONDITION);

    // The executor is free again at once.
    const std::string next = client->Submit(QStringLiteral("next"), 1, 10);
    EXPECT_TRUE(client->WaitForStatus(next, pb::TASK_STATUS_SUCCEEDED));
}

TEST_F(DispatchTest, CancelOnTheStationsOwnManagerReachesTheServer)
{
    StartServer();
    InProcessDaemon station(StationOptions(QStringLiteral("station"), 1));
    AddStation(station);
    const std::string task = client->Submit(QStringLiteral("long"), 100, 50);
    Client stationClient(station.Target());
    // The server may show a task as running before the station has received it, so the station's
    // own list is polled.
    ASSERT_TRUE(WaitFor([&] { return stationClient.Tasks().size() == 1; }));
    const pb::Task onStation = stationClient.Tasks()[0];
    EXPECT_EQ(onStation.name(), "long");
    EXPECT_EQ(onStation.state().status(), pb::TASK_STATUS_RUNNING);

    // The station is asked with the id from its own list, not with the one the server gave out.
    ASSERT_TRUE(stationClient.Cancel(onStation.id()).ok());
    EXPECT_TRUE(client->WaitForStatus(task, pb::TASK_STATUS_CANCELED));
    EXPECT_EQ(stationClient.Status(onStation.id()), pb::TASK_STATUS_CANCELED);
}

TEST_F(DispatchTest, TaskStateCarriesEverythingAClientShows)
{
    StartServer();
    InProcessDaemon station(StationOptions(QStringLiteral("station"), 1));
    AddStation(station);
    // Taken before the submission, so the start time cannot lie before it.
    const qint64 before = Daemon::DaemonTime::Now();
    pb::SubmitTaskRequest request = WorkRequest(QStringLiteral("Scan 17"), 4, 60, 7, pb::TASK_PRIORITY_HIGH);
    // 25 warnings per 100 pages come to one over these 4 pages, enough to set the warnings flag.
    request.mutable_synthetic()->set_warnings_per_100_pages(25);
    const std::string id = client->Submit(request);

    // At least 2 rather than exactly 2, since a poll can miss a single page; the task has about
    // 120 ms left then.
    ASSERT_TRUE(WaitFor([&] { return client->Task(id).state().done_count() >= 2; }));
    // The counts and the progress are compared with each other, so they must come from one reply.
    const pb::Task midway = client->Task(id);
    EXPECT_EQ(midway.state().status(), pb::TASK_STATUS_RUNNING);
    EXPECT_EQ(midway.state().done_count() + midway.state().left_count(), 4);
    // Progress is a percentage: with 4 pages each is worth 25, so 2 pages done give 50.
    EXPECT_EQ(midway.state().progress(), midway.state().done_count() * 25);

    ASSERT_TRUE(client->WaitForStatus(id, pb::TASK_STATUS_SUCCEEDED));
    const pb::Task done = client->Task(id);
    EXPECT_EQ(done.name(), "Scan 17");
    EXPECT_EQ(done.project_path(), "Projects/Invoices");
    EXPECT_EQ(done.batch_name(), "Batch 1");
    EXPECT_EQ(done.creator().user_name(), "alice");
    EXPECT_EQ(done.creator().domain(), "OFFICE");
    EXPECT_EQ(done.task_type(), 7);
    EXPECT_EQ(done.state().priority(), pb::TASK_PRIORITY_HIGH);
    EXPECT_EQ(done.state().station_name(), station.Location().toStdString());
    EXPECT_EQ(done.state().progress(), 100);
    EXPECT_EQ(done.state().done_count(), 4);
    EXPECT_EQ(done.state().left_count(), 0);
    EXPECT_GE(done.state().start_time(), before);
    // Times count in units of 100 ns, 10000 to the millisecond: 4 pages of 60 ms are 240 ms or
    // 2400000 units. This is a lower bound, since dispatch and sending add to it.
    EXPECT_GE(done.state().finish_time() - done.state().start_time(), 4 * 60 * 10000LL);
    EXPECT_TRUE(done.state().has_warnings());
    EXPECT_TRUE(done.state().has_info());
    EXPECT_FALSE(done.state().has_errors());
}

} // namespace
