// The server as a whole: start, soft and hard stop with running tasks, and its
// settings with the hot folders that clients may only switch on and off.

#include "ServerTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Checks how a whole server starts and stops, what becomes of running and queued tasks meanwhile,
// and which settings changes it accepts. The fixture builds a server whose station and two
// projects come from its configuration, and SetUp returns once that station is started, so a test
// can submit work at once. The tests then drive the server through the client, and a second client
// to the station shows whether a stop reaches the work itself.
class ServerStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The station runs before the server does, so the server's own start finds it.
        ASSERT_TRUE(station.Start()) << station.Error().toStdString();
        Daemon::ServerConfig config;
        QString error;
        ASSERT_TRUE(config.AddProject(QStringLiteral("Invoices"), error));
        // The suffixes make this a test project that is switched off, while the plain name above
        // gives an enabled one. The order of the two calls fixes the hot folder indices 0 and 1
        // used in the tests.
        ASSERT_TRUE(config.AddProject(QStringLiteral("Letters:test:off"), error));
        config.AddStation(station.Location());
        server = std::make_unique<InProcessDaemon>(ServerOptions(config));
        ASSERT_TRUE(server->Start()) << server->Error().toStdString();
        client = std::make_unique<Client>(server->Target());
        // No client starts the station: the server does so for a configured one. The result of the
        // call is not looked at, because a failed call leaves the list empty and the size check
        // then polls again.
        ASSERT_TRUE(WaitFor([&] {
            pb::StationList list;
            client->server->GetStations(Client::Context().get(), pb::Empty(), &list);
            return list.stations_size() == 1 && list.stations(0).status() == pb::STATION_STATUS_STARTED;
        }));
    }

    // Declared first and so destroyed last: the station outlives the server that is connected to
    // it.
    InProcessDaemon station{StationOptions(QStringLiteral("Station A"), 2)};
    std::unique_ptr<InProcessDaemon> server;
    std::unique_ptr<Client> client;
};

TEST_F(ServerStateTest, SoftStopLetsRunningTasksFinishAndDispatchesNothingNew)
{
    ASSERT_EQ(client->State(), pb::SERVER_STATE_STARTED);
    // 6 pages at 50 ms keep the task running for about 300 ms, long enough to see the server in
    // its stopping state.
    const std::string running = client->Submit(QStringLiteral("running"), 6, 50);
    ASSERT_TRUE(client->WaitForStatus(running, pb::TASK_STATUS_RUNNING));

    // A timeout of -1 asks for the soft stop, 0 for the hard one.
    ASSERT_TRUE(client->StopServer(-1).ok());
    EXPECT_EQ(client->State(), pb::SERVER_STATE_STOPPING);
    // A stopping server still accepts tasks; it only queues them.
    const std::string waiting = client->Submit(QStringLiteral("waiting"));

    ASSERT_TRUE(client->WaitForStatus(running, pb::TASK_STATUS_SUCCEEDED));
    EXPECT_TRUE(WaitFor([&] { return client->State() == pb::SERVER_STATE_STOPPED; }));
    // The station has two executors, so one was free all along; the stop alone kept this task
    // waiting.
    EXPECT_EQ(client->Status(waiting), pb::TASK_STATUS_PENDING);

    ASSERT_TRUE(client->StartServer().ok());
    EXPECT_EQ(client->State(), pb::SERVER_STATE_STARTED);
    // The queued task runs after the start without being submitted again.
    EXPECT_TRUE(client->WaitForStatus(waiting, pb::TASK_STATUS_SUCCEEDED));
}

TEST_F(ServerStateTest, HardStopCancelsRunningTasksAtOnce)
{
    const std::string task = client->Submit(QStringLiteral("long"), 100, 50);
    Client stationClient(station.Target());
    ASSERT_TRUE(WaitFor([&] { return stationClient.Tasks().size() == 1; })); // the station works on it

    ASSERT_TRUE(client->StopServer(0).ok());
    // Read without polling: a hard stop is complete on the server when the call returns, and the
    // task is already cancelled.
    EXPECT_EQ(client->State(), pb::SERVER_STATE_STOPPED);
    const pb::Task stopped = client->Task(task);
    EXPECT_EQ(stopped.state().status(), pb::TASK_STATUS_CANCELED);
    // A cancelled task gets a finish time just as a completed one does.
    EXPECT_GT(stopped.state().finish_time(), 0);

    // The station stops working on it too.
    EXPECT_TRUE(WaitFor([&] {
        // The cancelled task stays in the station's list, so its status can still be read. The
        // size is checked before the first element is used.
        const std::vector<pb::Task> stationTasks = stationClient.Tasks();
        return stationTasks.size() == 1 && stationTasks[0].state().status() == pb::TASK_STATUS_CANCELED;
    }));
}

TEST_F(ServerStateTest, StopAndStartAreIdempotentAndOnlyKnowTwoTimeouts)
{
    EXPECT_TRUE(client->StartServer().ok());
    // Any timeout but -1 and 0 is tried here with 5: it is refused and the server keeps running.
    EXPECT_EQ(client->StopServer(5).error_code(), grpc::StatusCode::INVALID_ARGUMENT);
    EXPECT_EQ(client->State(), pb::SERVER_STATE_STARTED);
    EXPECT_TRUE(client->StopServer(-1).ok());
    EXPECT_EQ(client->State(), pb::SERVER_STATE_STOPPED); // nothing was running
    EXPECT_TRUE(client->StopServer(0).ok());
    EXPECT_EQ(client->State(), pb::SERVER_STATE_STOPPED);
}

TEST_F(ServerStateTest, SettingsRoundTripAndHotFoldersSwitch)
{
    pb::ServerSettings settings = client->Settings();
    ASSERT_EQ(settings.hot_folders_size(), 2);
    EXPECT_EQ(settings.hot_folders(0).project_name(), "Invoices");
    EXPECT_TRUE(settings.hot_folders(0).enabled());
    EXPECT_TRUE(settings.hot_folders(1).test_project());
    EXPECT_FALSE(settings.hot_folders(1).enabled());

    settings.set_name("Renamed");
    settings.set_description("Second floor");
    settings.set_app_server("https://apps.example:8443");
    // Both switches are flipped, so one change turns a folder off and the other turns one on.
    settings.mutable_hot_folders(0)->set_enabled(false);
    settings.mutable_hot_folders(1)->set_enabled(true);
    pb::Empty reply;
    ASSERT_TRUE(client->server->SetServerSettings(Client::Context().get(), settings, &reply).ok());
    // Comparing the serialized messages covers all fields at once, the untouched ones included.
    EXPECT_EQ(client->Settings().SerializeAsString(), settings.SerializeAsString());

    pb::HelloReply hello;
    client->server->Hello(Client::Context().get(), pb::HelloRequest(), &hello);
    // The new name also shows in the greeting, not just in the settings.
    EXPECT_EQ(hello.service_name(), "Renamed");
    EXPECT_EQ(hello.role(), pb::SERVICE_ROLE_PROCESSING_SERVER);
}

TEST_F(ServerStateTest, RefusedSettingsChangeNothing)
{
    const pb::ServerSettings original = client->Settings();
    struct Case {
        const char* what;
        std::function<void(pb::ServerSettings&)> change;
        grpc::StatusCode code;
    };
    // Two kinds of refusal: a list of hot folders that does not match the server's own, in number,
    // order, name or test flag, is a failed precondition; a value that is bad in itself is an
    // invalid argument.
    const Case cases[] = {
        {"hot folder added", [](pb::ServerSettings& s) { s.add_hot_folders()->set_project_name("New"); },
         grpc::StatusCode::FAILED_PRECONDITION},
        {"hot folder removed", [](pb::ServerSettings& s) { s.mutable_hot_folders()->RemoveLast(); },
         grpc::StatusCode::FAILED_PRECONDITION},
        {"project renamed", [](pb::ServerSettings& s) { s.mutable_hot_folders(0)->set_project_name("Other"); },
         grpc::StatusCode::FAILED_PRECONDITION},
        {"hot folders reordered", [](pb::ServerSettings& s) { s.mutable_hot_folders()->SwapElements(0, 1); },
         grpc::StatusCode::FAILED_PRECONDITION},
        {"test flag changed", [](pb::ServerSettings& s) { s.mutable_hot_folders(0)->set_test_project(true); },
         grpc::StatusCode::FAILED_PRECONDITION},
        {"empty name", [](pb::ServerSettings& s) { s.set_name(""); }, grpc::StatusCode::INVALID_ARGUMENT},
        {"name too long", [](pb::ServerSettings& s) { s.set_name(std::string(300, 'n')); },
         grpc::StatusCode::INVALID_ARGUMENT},
        {"other scheme", [](pb::ServerSettings& s) { s.set_app_server("ftp://files"); },
         grpc::StatusCode::INVALID_ARGUMENT},
        {"description too long", [](pb::ServerSettings& s) { s.set_description(std::string(5000, 'd')); },
         grpc::StatusCode::INVALID_ARGUMENT},
    };
    for (const Case& c : cases) {
        pb::ServerSettings changed = original;
        // These two changes are valid on their own. If the server applied part of a refused
        // request, they would show up in the comparison below.
        changed.set_description("changed along");
        changed.mutable_hot_folders(1)->set_enabled(true);
        // Applied last, so that the bad description replaces the valid one, and so that folder 1
        // still exists when it is switched on above, before one case removes it.
        c.change(changed);
        pb::Empty reply;
        const grpc::Status status = client->server->SetServerSettings(Client::Context().get(), changed, &reply);
        EXPECT_EQ(status.error_code(), c.code) << c.what;
        EXPECT_FALSE(status.error_message().empty()) << c.what;
        EXPECT_EQ(client->Settings().SerializeAsString(), original.SerializeAsString()) << c.what;
    }
}

} // namespace
