// Stations as the server manages them: registration, start against a real
// station daemon (or none), soft and hard stop, settings, a station daemon
// that dies and comes back, and one lost between a task's dispatch and its
// sending.

#include "ServerTestSupport.h"

#include <QScopeGuard>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Follows stations through their life on the server: added, started, given settings, stopped, lost
// and found again. The fixture starts a server without stations; the tests register them through
// the client and poll for the status, since starting and losing a station happen in the
// background. In-process stations serve where a station behaves well, while separate child
// processes are used where it must be killed or paused. The last test stands outside the fixture,
// because it needs a hook in the configuration before the server starts.
class StationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<InProcessDaemon>(ServerOptions());
        ASSERT_TRUE(server->Start()) << server->Error().toStdString();
        client = std::make_unique<Client>(server->Target());
    }

    // Leaves the settings at their defaults, so the station may use all its executors for all
    // types. It returns a value, which rules out ASSERT_TRUE: a failed step is reported and the
    // rest still runs.
    std::string StartedStation(InProcessDaemon& daemon)
    {
        EXPECT_TRUE(daemon.Start()) << daemon.Error().toStdString();
        const std::string id = client->AddStation(daemon.Location());
        EXPECT_TRUE(client->StartStation(id).ok());
        EXPECT_TRUE(client->WaitForStationStatus(id, pb::STATION_STATUS_STARTED));
        return id;
    }

    std::unique_ptr<InProcessDaemon> server;
    std::unique_ptr<Client> client;
};

TEST_F(StationsTest, AddRefusesDuplicatesAndBadNamesAndRemoveNeedsAStoppedStation)
{
    // Adding only registers the station. No daemon is needed for it, and the one text given serves
    // as both name and location.
    const std::string id = client->AddStation(QStringLiteral("scanner-7"));
    ASSERT_EQ(id.size(), 16u);
    const pb::StationInfo info = client->Station(id);
    EXPECT_EQ(info.settings().name(), "scanner-7");
    EXPECT_EQ(info.settings().location(), "scanner-7");
    EXPECT_EQ(info.status(), pb::STATION_STATUS_STOPPED);
    EXPECT_EQ(info.settings().max_executors(), -1);
    EXPECT_EQ(info.settings().priority(), 0x20);

    struct Case {
        std::string name;
        int flags;
        grpc::StatusCode code;
    };
    // Names are compared without regard to case, so the upper-case form is a duplicate too. Port
    // 70000 lies above the highest TCP port, 65535. The last case has a good name and is refused
    // for its flags alone.
    const Case cases[] = {
        {"scanner-7", 0, grpc::StatusCode::ALREADY_EXISTS},
        {"SCANNER-7", 0, grpc::StatusCode::ALREADY_EXISTS},
        {"", 0, grpc::StatusCode::INVALID_ARGUMENT},
        {"http://scanner-8/", 0, grpc::StatusCode::INVALID_ARGUMENT},
        {"scanner-8:70000", 0, grpc::StatusCode::INVALID_ARGUMENT},
        {"scanner-8\n", 0, grpc::StatusCode::INVALID_ARGUMENT},
        {std::string(3000, 'x'), 0, grpc::StatusCode::INVALID_ARGUMENT},
        {"scanner-8", 4, grpc::StatusCode::INVALID_ARGUMENT},
    };
    for (const Case& c : cases) {
        pb::AddStationRequest request;
        request.set_name(c.name);
        request.set_flags(c.flags);
        pb::Id reply;
        // The message shows at most 40 characters of the name, since one of them has 3000.
        EXPECT_EQ(client->server->AddStation(Client::Context().get(), request, &reply).error_code(), c.code)
            << c.name.substr(0, 40);
    }
    pb::StationList list;
    client->server->GetStations(Client::Context().get(), pb::Empty(), &list);
    // Just the first station is there: the refused requests have left nothing behind.
    EXPECT_EQ(list.stations_size(), 1);

    pb::Id request;
    request.set_value(id);
    pb::Empty reply;
    EXPECT_TRUE(client->server->RemoveStation(Client::Context().get(), request, &reply).ok());
    // The id is gone after the first removal, so the same request now finds nothing.
    EXPECT_EQ(client->server->RemoveStation(Client::Context().get(), request, &reply).error_code(),
              grpc::StatusCode::NOT_FOUND);
}

TEST_F(StationsTest, StartWithoutADaemonFallsBackToStoppedWithAReason)
{
    const std::string id = client->AddStation(QStringLiteral("127.0.0.1:1"));
    // The call succeeds although nobody answers at that address: it only begins the start, and the
    // failure shows later in the station's status.
    ASSERT_TRUE(client->StartStation(id).ok());
    // The status alone would not do, because the station is stopped before the attempt as well;
    // the details tell that the attempt is over. Both are read from one reply.
    ASSERT_TRUE(WaitFor([&] {
        const pb::StationInfo info = client->Station(id);
        return info.status() == pb::STATION_STATUS_STOPPED && !info.status_details().empty();
    }));
    EXPECT_NE(client->Station(id).status_details().find("127.0.0.1:1"), std::string::npos);
}

TEST_F(StationsTest, StartedStationReportsWhatItRunsAndTakesNewSettings)
{
    InProcessDaemon station(StationOptions(QStringLiteral("Station A"), 3));
    const std::string id = StartedStation(station);
    pb::StationInfo info = client->Station(id);
    EXPECT_EQ(info.allowed_executors(), 3); // undefined maximum: what the station has
    EXPECT_TRUE(info.status_details().empty());

    pb::StationSettings settings = info.settings();
    settings.set_max_executors(1);
    settings.set_name("Renamed");
    ASSERT_TRUE(client->SetStationSettings(id, settings).ok());
    // The station keeps running while its limit goes from 3 to 1, and the new number may take a
    // moment to appear.
    EXPECT_TRUE(WaitFor([&] { return client->Station(id).allowed_executors() == 1; }));
    EXPECT_EQ(client->Station(id).settings().name(), "Renamed");

    pb::Id request;
    request.set_value(id);
    pb::Empty reply;
    // A started station cannot be removed; it has to be stopped first.
    EXPECT_EQ(client->server->RemoveStation(Client::Context().get(), request, &reply).error_code(),
              grpc::StatusCode::FAILED_PRECONDITION);
}

TEST_F(StationsTest, InvalidSettingsAreRefusedAndChangeNothing)
{
    const std::string id = client->AddStation(QStringLiteral("scanner-1"));
    // Exists only so that its name is taken, for the last case in the table.
    client->AddStation(QStringLiteral("scanner-2"));
    const pb::StationSettings original = client->Station(id).settings();
    struct Case {
        const char* what;
        std::function<void(pb::StationSettings&)> change;
        grpc::StatusCode code;
    };
    // Several values lie just outside what is accepted: -1 is a valid executor count and -2 is
    // not, and task types run from 0 to 14, so -1 and 15 are refused. "Scanner-2" clashes with the
    // second station although the case differs.
    const Case cases[] = {
        {"65 executors", [](pb::StationSettings& s) { s.set_max_executors(65); }, grpc::StatusCode::INVALID_ARGUMENT},
        {"-2 executors", [](pb::StationSettings& s) { s.set_max_executors(-2); }, grpc::StatusCode::INVALID_ARGUMENT},
        {"idle priority", [](pb::StationSettings& s) { s.set_priority(0x40); }, grpc::StatusCode::INVALID_ARGUMENT},
        {"type 15", [](pb::StationSettings& s) { s.add_allowed_task_types(15); }, grpc::StatusCode::INVALID_ARGUMENT},
        {"type -1", [](pb::StationSettings& s) { s.add_allowed_task_types(-1); }, grpc::StatusCode::INVALID_ARGUMENT},
        {"empty name", [](pb::StationSettings& s) { s.set_name(""); }, grpc::StatusCode::INVALID_ARGUMENT},
        {"bad location", [](pb::StationSettings& s) { s.set_location("a b"); }, grpc::StatusCode::INVALID_ARGUMENT},
        {"name of another", [](pb::StationSettings& s) { s.set_name("Scanner-2"); }, grpc::StatusCode::ALREADY_EXISTS},
    };
    for (const Case& c : cases) {
        pb::StationSettings changed = original;
        // A valid change goes along with the bad one, so a request applied in part would show in
        // the stored settings.
        changed.set_auto_start(true);
        c.change(changed);
        EXPECT_EQ(client->SetStationSettings(id, changed).error_code(), c.code) << c.what;
        EXPECT_EQ(client->Station(id).settings().SerializeAsString(), original.SerializeAsString()) << c.what;
    }
    // An id of the wrong length is malformed and counts as an invalid argument; one of 16
    // characters that belongs to no station is not found.
    EXPECT_EQ(client->SetStationSettings("short", original).error_code(), grpc::StatusCode::INVALID_ARGUMENT);
    EXPECT_EQ(client->SetStationSettings(std::string(16, 'x'), original).error_code(), grpc::StatusCode::NOT_FOUND);

    // Listing every type is the same as listing none.
    pb::StationSettings all = original;
    // All 15 types are added from the highest down, so the result cannot depend on their being in
    // ascending order.
    for (int type = 14; type >= 0; --type)
        all.add_allowed_task_types(type);
    ASSERT_TRUE(client->SetStationSettings(id, all).ok());
    // The server stores the full list as an empty one, so a client reading the settings back does
    // not get what it sent.
    EXPECT_EQ(client->Station(id).settings().allowed_task_types_size(), 0);
}

TEST_F(StationsTest, SoftStopWaitsForItsTasksAndHardStopCancelsThem)
{
    InProcessDaemon station(StationOptions(QStringLiteral("Station A"), 2));
    const std::string id = StartedStation(station);

    // About 300 ms of work, so the station can be seen stopping while the task goes on.
    const std::string first = client->Submit(QStringLiteral("first"), 6, 50);
    ASSERT_TRUE(client->WaitForStatus(first, pb::TASK_STATUS_RUNNING));
    ASSERT_TRUE(client->StopStation(id, -1).ok());
    EXPECT_EQ(client->Station(id).status(), pb::STATION_STATUS_STOPPING);
    // One of the two executors is free, yet a stopping station gets nothing new. The task waits in
    // the server's queue until the station is started again below.
    const std::string second = client->Submit(QStringLiteral("second"), 1, 10);
    ASSERT_TRUE(client->WaitForStatus(first, pb::TASK_STATUS_SUCCEEDED));
    EXPECT_TRUE(client->WaitForStationStatus(id, pb::STATION_STATUS_STOPPED));
    EXPECT_EQ(client->Status(second), pb::TASK_STATUS_PENDING);

    ASSERT_TRUE(client->StartStation(id).ok());
    ASSERT_TRUE(client->WaitForStatus(second, pb::TASK_STATUS_SUCCEEDED));
    // About 5 s of work, so the hard stop surely finds it running.
    const std::string third = client->Submit(QStringLiteral("third"), 100, 50);
    ASSERT_TRUE(client->WaitForStatus(third, pb::TASK_STATUS_RUNNING));
    ASSERT_TRUE(client->StopStation(id, 0).ok());
    // A hard stop needs no polling: the station is stopped and its task cancelled when the call
    // returns.
    EXPECT_EQ(client->Station(id).status(), pb::STATION_STATUS_STOPPED);
    EXPECT_EQ(client->Status(third), pb::TASK_STATUS_CANCELED);
    // The timeout is checked even though the station is already stopped; as for the server, 3 is
    // not a known value.
    EXPECT_EQ(client->StopStation(id, 3).error_code(), grpc::StatusCode::INVALID_ARGUMENT);
}

TEST_F(StationsTest, DeadStationFailsItsTasksAndAutoStartBringsItBack)
{
    // A process of its own, so that it can be killed without ending the test. The pointer lets a
    // second daemon take its place later.
    auto station = std::make_unique<ChildDaemon>(QStringLiteral("station"),
                                                 QStringList{"--executors", "2", "--log-level", "error"});
    ASSERT_TRUE(station->Start());
    // Kept for the second daemon: the server knows the station by its location, so the new process
    // must listen on the same port.
    const int port = station->Port();
    const QString location = QStringLiteral("127.0.0.1:%1").arg(port);
    const std::string id = client->AddStation(location);
    pb::StationSettings settings = client->Station(id).settings();
    // Without this the station would stay stopped after its loss until a client started it.
    settings.set_auto_start(true);
    ASSERT_TRUE(client->SetStationSettings(id, settings).ok());
    ASSERT_TRUE(client->StartStation(id).ok());
    ASSERT_TRUE(client->WaitForStationStatus(id, pb::STATION_STATUS_STARTED));

    // 200 pages at 50 ms are about 10 s, so the task cannot finish before the kill.
    const std::string task = client->Submit(QStringLiteral("doomed"), 200, 50);
    ASSERT_TRUE(client->WaitForStatus(task, pb::TASK_STATUS_RUNNING));
    station->KillHard();

    // The server fails the task itself here, as the dead process can no longer report anything.
    ASSERT_TRUE(client->WaitForStatus(task, pb::TASK_STATUS_FAILED));
    const pb::StationInfo lost = client->Station(id);
    EXPECT_EQ(lost.status(), pb::STATION_STATUS_STOPPED);
    EXPECT_NE(lost.status_details().find(location.toStdString()), std::string::npos) << lost.status_details();
    const pb::LogEntries errors = client->Log(task, {pb::LOG_KIND_ERROR}, 0, 10);
    ASSERT_GE(errors.total(), 1);
    // The last entry of those returned holds the reason for the failure. The count is asserted
    // first, because an empty list has no last entry.
    EXPECT_NE(errors.entries(errors.entries_size() - 1).text().find("went away"), std::string::npos);
    EXPECT_TRUE(client->Task(task).state().has_errors());

    // The same station daemon comes back on its port.
    station = std::make_unique<ChildDaemon>(QStringLiteral("station"),
                                            QStringList{"--listen", location, "--log-level", "error"});
    ASSERT_TRUE(station->Start());
    // Nobody calls StartStation again: the automatic start must find the new daemon, for which the
    // test allows more time.
    ASSERT_TRUE(client->WaitForStationStatus(id, pb::STATION_STATUS_STARTED, 8000));
    // The reason for the loss is cleared once the station is back.
    EXPECT_TRUE(client->Station(id).status_details().empty());
    const std::string after = client->Submit(QStringLiteral("after"), 1, 10);
    EXPECT_TRUE(client->WaitForStatus(after, pb::TASK_STATUS_SUCCEEDED));
}

TEST_F(StationsTest, HungStationIsNoticedByKeepalive)
{
    // A separate process can be paused as a whole, which a station inside the test process could
    // not be without pausing the test.
    ChildDaemon station(QStringLiteral("station"), {"--log-level", "error"});
    ASSERT_TRUE(station.Start());
    const std::string id = client->AddStation(QString::fromStdString(station.Target()));
    ASSERT_TRUE(client->StartStation(id).ok());
    ASSERT_TRUE(client->WaitForStationStatus(id, pb::STATION_STATUS_STARTED));
    const std::string task = client->Submit(QStringLiteral("stuck"), 200, 50);
    ASSERT_TRUE(client->WaitForStatus(task, pb::TASK_STATUS_RUNNING));
    // Running on the server's side is not yet running on the station's: the
    // station must have the task (its first progress) before it hangs, or it
    // rightly answers later that it never knew it.
    ASSERT_TRUE(WaitFor([&] { return client->Task(task).state().done_count() > 0; }));

    // A paused process does not close its connections, so the server gets no sign of an end; it
    // has to notice that its keepalive goes unanswered.
    station.Pause();
    EXPECT_TRUE(client->WaitForStationStatus(id, pb::STATION_STATUS_STOPPED, 8000));
    // Whether the hung station ran the task to its end only the station can
    // tell: the task waits for its word.
    EXPECT_EQ(client->Status(task), pb::TASK_STATUS_RUNNING);
    station.Resume();
    // Awake, the station finds the stream gone, stops the work and says so.
    ASSERT_TRUE(client->WaitForStatus(task, pb::TASK_STATUS_FAILED, 10000));
    // The outcome comes from the station's answer after waking, so the text differs from the one
    // for a station that died.
    const pb::LogEntries errors = client->Log(task, {pb::LOG_KIND_ERROR}, 0, 10);
    ASSERT_GE(errors.total(), 1);
    EXPECT_NE(errors.entries(errors.entries_size() - 1).text().find("ended the task as cancelled"), std::string::npos)
        << errors.entries(errors.entries_size() - 1).text();
    station.KillHard();
}

TEST_F(StationsTest, StationStoppedByAClientIsNotRestartedAutomatically)
{
    InProcessDaemon station(StationOptions(QStringLiteral("Station A"), 1));
    const std::string id = StartedStation(station);
    pb::StationSettings settings = client->Station(id).settings();
    // With automatic start on, the client's stop is the only thing that keeps the station down.
    settings.set_auto_start(true);
    ASSERT_TRUE(client->SetStationSettings(id, settings).ok());
    ASSERT_TRUE(client->StopStation(id, -1).ok());
    ASSERT_TRUE(client->WaitForStationStatus(id, pb::STATION_STATUS_STOPPED));
    // A restart that must not happen cannot be polled for, so a fixed time has to pass.
    QThread::msleep(400); // several supervisor rounds
    EXPECT_EQ(client->Station(id).status(), pb::STATION_STATUS_STOPPED);

    // A server start starts it again.
    ASSERT_TRUE(client->StopServer(0).ok());
    // The client's stop of the station lasts only until here: the server's start brings back a
    // station marked for automatic start.
    ASSERT_TRUE(client->StartServer().ok());
    EXPECT_TRUE(client->WaitForStationStatus(id, pb::STATION_STATUS_STARTED));
}

// The station hangs after the task went to it and before the task is sent;
// by the time the send would go out the server has lost the station and asks
// it how the task ended. Sent then on the old link, which connects again as
// the station wakes, the task would run there while it is judged lost.
TEST(StaleDispatchTest, ATaskIsNotSentToAStationLostSinceItsDispatch)
{
    ChildDaemon station(QStringLiteral("station"), {"--log-level", "error"});
    ASSERT_TRUE(station.Start());
    // Declared before the server, so it outlives the hook that refers to it.
    Gate gate;
    Daemon::ServerConfig config;
    // The hook runs between a task's dispatch and its sending, and holds the task there until the
    // gate opens.
    config.testBeforeTaskSent = [&gate](const std::string&) { gate.Hold(); };
    InProcessDaemon server(ServerOptions(config));
    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    // Also opens the gate when an assertion leaves the test early. Being declared after the
    // server, it runs before the server is destroyed, which would otherwise wait for the held
    // task.
    const auto opened = qScopeGuard([&gate] { gate.Open(); }); // the server's end waits for the stream
    Client client(server.Target());
    const std::string id = client.AddStation(QString::fromStdString(station.Target()));
    ASSERT_TRUE(client.StartStation(id).ok());
    ASSERT_TRUE(client.WaitForStationStatus(id, pb::STATION_STATUS_STARTED));

    const std::string task = client.Submit(QStringLiteral("held"), 2, 20);
    // From here on the task is dispatched but not sent, so the station can be paused at exactly
    // this point.
    ASSERT_TRUE(WaitFor([&] { return gate.Reached(); }));
    station.Pause();
    ASSERT_TRUE(client.WaitForStationStatus(id, pb::STATION_STATUS_STOPPED, 8000));
    EXPECT_EQ(client.Status(task), pb::TASK_STATUS_RUNNING); // it waits for the station's word
    // The gate opens before the station wakes, so the held send goes on while the server still
    // counts the station as lost.
    gate.Open();
    station.Resume();

    // Reads the log anew at each use, so a failure message shows it as it is at that moment.
    auto logText = [&] { return client.LogText(task); };
    // Relies on the order of the status values: the finished ones start at succeeded, and failed
    // comes after it. A wrong outcome thus ends the wait too and is reported by the check below.
    ASSERT_TRUE(WaitFor([&] { return client.Status(task) >= pb::TASK_STATUS_SUCCEEDED; }, 10000)) << logText();
    // The station never had it, and says so.
    EXPECT_EQ(client.Status(task), pb::TASK_STATUS_FAILED) << logText();
    EXPECT_NE(logText().find("does not know the task"), std::string::npos) << logText();
    Client stationClient(station.Target());
    pb::TaskList onStation;
    // The failed status alone would not prove that the work was never sent, so the station's own
    // list is read. The call must succeed, because a failed one would leave the list empty as
    // well.
    ASSERT_TRUE(stationClient.tasks->GetTasks(Client::Context().get(), pb::Empty(), &onStation).ok());
    EXPECT_EQ(onStation.tasks_size(), 0);
    station.KillHard();
}

} // namespace
