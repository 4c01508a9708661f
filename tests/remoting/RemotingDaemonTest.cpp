// Every operation of the client module against the real daemons, started as
// child processes on loopback ports and a socket in a temporary folder.

#include "DaemonProcess.h"
#include "RemotingTestSupport.h"

#include "docuvane_remoting_v1.grpc.pb.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <grpcpp/create_channel.h>
#include <gtest/gtest.h>

using namespace RemotingTest;
namespace pb = docuvane::remoting::v1;
using KObj::CArray;
using KObj::CPtr;

namespace {

// Tasks enter through the protocol: the client module has no submit call.
void Submit(const std::string& target, const pb::SubmitTaskRequest& request, int count = 1)
{
    // The target is a gRPC target, so a socket path needs its "unix:" prefix from the caller. Each
    // submission has its own context and a ten second deadline. A refused one fails the test and
    // ends this helper, but the calling test runs on.
    auto stub = pb::BackgroundTasksManager::NewStub(grpc::CreateChannel(target, grpc::InsecureChannelCredentials()));
    for (int i = 0; i < count; ++i) {
        grpc::ClientContext context;
        context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(10));
        pb::Id reply;
        const grpc::Status status = stub->SubmitTask(&context, request, &reply);
        ASSERT_TRUE(status.ok()) << status.error_message();
    }
}

// Builds a synthetic task, so no real project is needed. The path, batch, user and domain are
// fixed because TaskCommandsOnTheServersManager reads exactly these values back through the
// client.
pb::SubmitTaskRequest Work(const char* name, int pages, int pageMillis)
{
    pb::SubmitTaskRequest request;
    request.set_name(name);
    request.set_project_path("/projects/invoices");
    request.set_batch_name("batch-1");
    request.mutable_creator()->set_user_name("anna");
    request.mutable_creator()->set_domain("OFFICE");
    request.set_priority(pb::TASK_PRIORITY_NORMAL);
    request.mutable_synthetic()->set_pages(pages);
    request.mutable_synthetic()->set_page_millis(pageMillis);
    return request;
}

// Reads the status through a state object fetched from the task. It fetches no new list, so after
// a command the tests call GetTasks again before they compare.
int StatusOf(const CPtr<Quellar::IBackgroundTask>& task)
{
    CPtr<Quellar::IBackgroundTaskState> state;
    task->GetState(state);
    return state->GetStatus();
}

// Asks the server for the whole list on each call, so the answer is current and can be used in a
// polling condition. The result is null when no station has the id, which is how the removal is
// checked.
CPtr<Quellar::IStationInfo> FindStation(Quellar::IDVProcessingServerClient& server, const KObj::CGuid& id)
{
    CArray<CPtr<Quellar::IStationInfo>> stations;
    server.GetStations(stations);
    for (const auto& station : stations)
        if (station->GetId() == id)
            return station;
    return nullptr;
}

// Returns the text of the thrown E, or a marker that lets a later text check fail with a readable
// message. Exceptions of other types pass through. With CException as E a network error is caught
// too, so callers that must tell the two apart also use IsNetError.
template <class E> QString TextOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const E& e) {
        return e.GetText();
    }
    return QStringLiteral("(nothing thrown)");
}

// The network exception is caught first because the second handler would take it as well. False
// means either an ordinary error or no error at all, so a test that expects a refusal needs a
// separate check that something was thrown.
bool IsNetError(const std::function<void()>& call)
{
    try {
        call();
    } catch (const KorvoNet::CKorvoNetException&) {
        return true;
    } catch (const KObj::CException&) {
    }
    return false;
}

} // namespace

class RemotingDaemon : public ::testing::Test {
protected:
    void SetUp() override { LoadRemotingModule(); }

    // Starts a daemon or fails the test with its output.
    static void StartDaemon(DaemonProcess& daemon) { ASSERT_TRUE(daemon.Start()) << daemon.GetError().toStdString(); }
    // A tasks manager client of the daemon, started here, whose closing the sink hears.
    static CPtr<Quellar::IBackgroundTasksManagerClient> ConnectWatched(DaemonProcess& daemon, CountingSink& sink)
    {
        // The daemon answers Hello before Connect runs. The subscription comes after the
        // connection, so the sink hears only what happens to this connection.
        StartDaemon(daemon);
        auto tasks = NewTasksClient();
        tasks->Connect(daemon.GetAddress(), 1);
        As<Quellar::INotifySource>(tasks)->Subscribe(&sink, 0);
        return tasks;
    }
};

// Settings given on the command line are read, edited and sent back, then read again from the
// service. After that the server is stopped and started.
TEST_F(RemotingDaemon, ServerSettingsAndState)
{
    // The second project carries the suffix ":test:off"; the checks below expect it as a test
    // project that is switched off, while the first, without a suffix, is enabled.
    DaemonProcess daemon(DaemonProcess::DR_Server,
                         {QStringLiteral("--name"), QStringLiteral("Main"), QStringLiteral("--project"),
                          QStringLiteral("Invoices"), QStringLiteral("--project"), QStringLiteral("Trial:test:off")});
    StartDaemon(daemon);
    auto server = NewServerClient();
    server->Connect(daemon.GetAddress(), 1);

    // The edits go into a duplicate, and the service's settings change only with SetServerSettings
    // below.
    auto settings = KObj::DuplicateAs(server->GetServerSettings());
    EXPECT_EQ(settings->GetName(), QStringLiteral("Main"));
    CArray<CPtr<Quellar::IHotFolder>> folders;
    settings->GetHotFolders(folders);
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[0]->GetProjectName(), QStringLiteral("Invoices"));
    EXPECT_TRUE(folders[0]->IsEnabled());
    EXPECT_TRUE(folders[1]->IsTestProject());
    EXPECT_FALSE(folders[1]->IsEnabled());

    // The folder was taken from the duplicated settings, so switching it on here changes what is
    // sent. The list is filled again from the reread settings before the final check.
    folders[1]->SetEnabled(true);
    settings->SetDescription(QStringLiteral("night shift"));
    settings->SetAppServer(QStringLiteral("http://apps:8080"));
    server->SetServerSettings(settings);
    // A new read shows what the service kept, not what the local copy holds.
    auto reread = server->GetServerSettings();
    EXPECT_EQ(reread->GetDescription(), QStringLiteral("night shift"));
    EXPECT_EQ(reread->GetAppServer(), QStringLiteral("http://apps:8080"));
    reread->GetHotFolders(folders);
    ASSERT_EQ(folders.size(), 2);
    EXPECT_TRUE(folders[1]->IsEnabled());

    EXPECT_EQ(server->GetServerState(), 0);
    server->StopServer(0);
    // The stop need not show in the very next answer, so the state is polled for up to five
    // seconds: 0 before the stop, 1 after it.
    EXPECT_TRUE(WaitFor([&] { return server->GetServerState() == 1; }, 5000));
    server->StartServer();
    EXPECT_EQ(server->GetServerState(), 0); // the cache was dropped by the start
}

// Follows one station through its life on the server: added, refused as a duplicate, configured,
// started, stopped and removed. The station daemon is also addressed directly, to show which
// clients accept it.
TEST_F(RemotingDaemon, StationsThroughTheServer)
{
    DaemonProcess daemon(DaemonProcess::DR_Server);
    DaemonProcess stationDaemon(DaemonProcess::DR_Station, {QStringLiteral("--name"), QStringLiteral("scan-01")});
    StartDaemon(daemon);
    StartDaemon(stationDaemon);
    auto server = NewServerClient();
    server->Connect(daemon.GetAddress(), 1);

    // The station itself, through the station client; the server client refuses it.
    auto stationClient = NewStationClient();
    stationClient->Connect(stationDaemon.GetAddress(), 1);
    auto own = stationClient->GetStationInfo();
    ASSERT_TRUE(own && own->GetSettings());
    EXPECT_EQ(own->GetSettings()->GetName(), QStringLiteral("scan-01"));
    // A new client is used for the refusal, so the connection of the server client above stays as
    // it is.
    const QString refused =
        TextOf<KObj::CException>([&] { NewServerClient()->Connect(stationDaemon.GetAddress(), 1); });
    EXPECT_TRUE(refused.contains(QStringLiteral("not a processing server"))) << refused.toStdString();
    // The station's own tasks manager (the console's proc mode).
    auto stationTasks = NewTasksClient();
    stationTasks->Connect(stationDaemon.GetAddress(), 1);
    CArray<CPtr<Quellar::IBackgroundTask>> stationList;
    stationTasks->GetTasks(stationList);
    EXPECT_TRUE(stationList.isEmpty());

    // The station is added by its address, and the server must report that address as its location
    // further down. The returned id is the key for every later call.
    const KObj::CGuid id = server->AddStation(stationDaemon.GetAddress(), 0);
    EXPECT_FALSE(id.IsNull());
    // A second station of that name is refused with the daemon's reason, not as a network failure.
    const QString duplicate = TextOf<KObj::CException>([&] { server->AddStation(stationDaemon.GetAddress(), 0); });
    EXPECT_TRUE(duplicate.contains(daemon.GetAddress())) << duplicate.toStdString();
    // TextOf would have caught a network error too, so the same call is made again to prove that
    // the refusal is an ordinary error.
    EXPECT_FALSE(IsNetError([&] { server->AddStation(stationDaemon.GetAddress(), 0); }));

    // One call must bring the station together with its settings. The difference is taken right
    // after the search, so it counts that search alone.
    const auto before = RoundTrips(server);
    auto station = FindStation(*server, id);
    EXPECT_EQ(RoundTrips(server) - before, 1);
    ASSERT_TRUE(station);
    // A newly added station has status 1. It changes to 0 only after StartStation and returns to 1
    // after StopStation.
    EXPECT_EQ(station->GetStatus(), 1);
    ASSERT_TRUE(station->GetSettings());
    EXPECT_EQ(station->GetSettings()->GetLocation(), stationDaemon.GetAddress());

    // As with the server settings, a duplicate is edited and then sent. The values differ from
    // each other, so a mix-up of fields in the transfer would show.
    auto edited = KObj::DuplicateAs(station->GetSettings());
    edited->SetMaxExecutors(2);
    edited->SetPriority(Quellar::PriorityBelowNormal);
    edited->SetAllowedTaskTypes({1, 4});
    edited->SetNumericOption(9);
    server->SetStationSettings(id, edited);
    // The settings are looked up again through the server, because the edited object would only
    // give back what was just set.
    auto settings = FindStation(*server, id)->GetSettings();
    EXPECT_EQ(settings->GetMaxExecutors(), 2);
    EXPECT_EQ(settings->GetPriority(), Quellar::PriorityBelowNormal);
    EXPECT_EQ(settings->GetNumericOption(), 9);
    CArray<KObj::int32> types;
    settings->GetAllowedTaskTypes(types);
    EXPECT_EQ(types, (CArray<KObj::int32>{1, 4}));

    server->StartStation(id);
    // Starting takes effect after the call has returned, so each round of the poll fetches the
    // list anew.
    EXPECT_TRUE(WaitFor([&] { return FindStation(*server, id)->GetStatus() == 0; }, 5000));
    // The started station may use 2 executors, the maximum set above.
    EXPECT_EQ(FindStation(*server, id)->GetAllowedExecutors(), 2);
    server->StopStation(id, -1);
    EXPECT_TRUE(WaitFor([&] { return FindStation(*server, id)->GetStatus() == 1; }, 5000));
    server->RemoveStation(id);
    EXPECT_FALSE(FindStation(*server, id));
    // The id is gone by now, so a second removal is refused. This line rules out a network error
    // and the next one makes sure that something is thrown at all.
    EXPECT_FALSE(IsNetError([&] { server->RemoveStation(id); }));
    EXPECT_THROW(server->RemoveStation(id), KObj::CException);
}

// Commands given through task objects must reach the right task, and a refused command must come
// back as an ordinary error.
TEST_F(RemotingDaemon, TaskCommandsOnTheServersManager)
{
    DaemonProcess daemon(DaemonProcess::DR_Server);
    StartDaemon(daemon);
    // No station: the tasks stay pending.
    Submit(daemon.GetAddress().toStdString(), Work("first", 5, 10), 3);
    auto tasks = NewTasksClient();
    tasks->Connect(daemon.GetAddress(), 1);
    CArray<CPtr<Quellar::IBackgroundTask>> list;
    // The count is compared after the loop, so it covers GetTasks and all the reads of names,
    // creators and states. One round trip in total means that the list reply already carries them.
    const auto before = RoundTrips(tasks);
    tasks->GetTasks(list);
    ASSERT_EQ(list.size(), 3);
    for (const auto& task : list) {
        EXPECT_EQ(StatusOf(task), 1);
        EXPECT_EQ(task->GetName(), QStringLiteral("first"));
        EXPECT_EQ(task->GetProjectPath(), QStringLiteral("/projects/invoices"));
        EXPECT_EQ(task->GetBatchName(), QStringLiteral("batch-1"));
        EXPECT_EQ(task->GetCreator()->GetUserName(), QStringLiteral("anna"));
        EXPECT_EQ(task->GetCreator()->GetDomain(), QStringLiteral("OFFICE"));
    }
    EXPECT_EQ(RoundTrips(tasks) - before, 1);

    // Each task gets a different command, so a command sent to the wrong task would show in the
    // list. ExecuteCommand takes the first from status 1 to 0, and Cancel takes the third to 5.
    list[0]->ExecuteCommand();
    list[1]->SetPriority(0);
    list[2]->Cancel({});
    // The list is read again because the results are checked as the service reports them. The
    // indexes below rely on the tasks keeping their order.
    tasks->GetTasks(list);
    ASSERT_EQ(list.size(), 3);
    CPtr<Quellar::IBackgroundTaskState> state;
    list[0]->GetState(state);
    EXPECT_EQ(state->GetStatus(), 0);
    list[1]->GetState(state);
    EXPECT_EQ(state->GetPriority(), 0);
    EXPECT_EQ(StatusOf(list[2]), 5);
    // The same command works both ways: the first task was at 0 and goes back to 1.
    list[0]->ExecuteCommand();
    tasks->GetTasks(list);
    EXPECT_EQ(StatusOf(list[0]), 1);
    // A finished task cannot be suspended: the daemon's refusal, not a network error.
    EXPECT_FALSE(IsNetError([&] { list[2]->ExecuteCommand(); }));
    // The command is sent once more because the line above would also pass if nothing were thrown.
    EXPECT_THROW(list[2]->ExecuteCommand(), KObj::CException);
}

// A finished task with a known number of log entries is queried by kind, by window and for the
// count alone.
TEST_F(RemotingDaemon, LogOfATaskOnTheUserService)
{
    DaemonProcess daemon(DaemonProcess::DR_UserService);
    StartDaemon(daemon);
    // With exactly 100 pages the rates per hundred are the totals: 10 errors, 20 warnings and 30
    // informations. A page time of 0 lets the task finish quickly.
    pb::SubmitTaskRequest request = Work("logged", 100, 0);
    request.mutable_synthetic()->set_errors_per_100_pages(10);
    request.mutable_synthetic()->set_warnings_per_100_pages(20);
    request.mutable_synthetic()->set_infos_per_100_pages(30);
    Submit("unix:" + daemon.GetAddress().toStdString(), request);

    auto tasks = NewTasksClient();
    As<Quellar::IRemotingClient>(tasks)->ConnectLocal({}, daemon.GetAddress(), 32);
    CArray<CPtr<Quellar::IBackgroundTask>> list;
    // The log is complete only when the task has ended, so the list is fetched again until its one
    // task has reached status 3 or above.
    ASSERT_TRUE(WaitFor(
        [&] {
            tasks->GetTasks(list);
            return list.size() == 1 && StatusOf(list[0]) >= 3;
        },
        10000));
    CPtr<Quellar::IBackgroundTaskState> state;
    list[0]->GetState(state);
    EXPECT_TRUE(state->HasErrors());
    EXPECT_TRUE(state->HasWarnings());
    EXPECT_TRUE(state->HasInfo());
    // The log is refreshed after the task has ended and before the counts below are taken.
    list[0]->RefreshLog();

    CArray<CPtr<Quellar::ITaskLogEntry>> entries;
    // The daemon adds information entries of its own (start, end).
    const CArray<KObj::int32> infoKind{2};
    // A limit of 0 returns no entries but still gives the total. The exact number is kept because
    // the daemon's own entries come on top of the 30.
    const int infos = list[0]->GetLogEntries(entries, &infoKind, 0, 0);
    EXPECT_GE(infos, 30);
    // The 30 here stands for 10 errors and 20 warnings. If the daemon added two entries, infos
    // would be 32 and all would be 62.
    const int all = 30 + infos;
    // Kind 0 selects the errors, 1 the warnings and 2 the informations. The last two rows separate
    // two cases that are easy to confuse: a null filter means every kind, while an empty filter
    // means none and gives 0.
    const struct {
        CArray<KObj::int32> kinds;
        bool all;
        int total;
    } cases[] = {{{0}, false, 10}, {{1, 2}, false, 20 + infos}, {{}, true, all}, {{}, false, 0}};
    for (const auto& c : cases) {
        const auto before = RoundTrips(tasks);
        // The limit of 1000 is above every expected total, so the number of entries must equal the
        // returned total. Each query may cost one round trip.
        const int total = list[0]->GetLogEntries(entries, c.all ? nullptr : &c.kinds, 0, 1000);
        EXPECT_EQ(RoundTrips(tasks) - before, 1);
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(entries.size(), c.total);
        for (const auto& entry : entries) {
            EXPECT_TRUE(c.all || c.kinds.contains(entry->GetKind()));
            EXPECT_FALSE(entry->GetText().isEmpty());
            EXPECT_FALSE(entry->GetTime().IsZero());
        }
    }
    // A window of the log, and counting only.
    EXPECT_EQ(list[0]->GetLogEntries(entries, nullptr, all - 5, 500), all);
    // With 62 entries the window would start at 57, so only five are left although 500 were asked
    // for. The return value is still the total of the whole log.
    EXPECT_EQ(entries.size(), 5);
    EXPECT_EQ(list[0]->GetLogEntries(entries, nullptr, 0, 0), all);
    EXPECT_TRUE(entries.isEmpty());
}

TEST_F(RemotingDaemon, ClosedAfterCleanStopAndAfterKillOnceTheDeadlineHasPassed)
{
    // A service that stays away is given up when it has not answered for the
    // call deadline, not at the first broken stream: it might be restarting.
    EnvGuard deadline("RAVELIN_REMOTING_CALL_TIMEOUT_MS", "1000");
    // Both ways of going away must look the same to the sink: a SIGTERM, which lets the daemon end
    // its streams, and a kill, which does not.
    for (bool kill : {false, true}) {
        DaemonProcess daemon(DaemonProcess::DR_Server);
        CountingSink sink;
        auto tasks = ConnectWatched(daemon, sink);
        // The condition is never true, so this simply lets 300 ms pass and shows that a healthy
        // daemon causes no call.
        WaitFor([] { return false; }, 300);
        EXPECT_EQ(sink.calls, 0);
        QElapsedTimer timer;
        timer.start();
        if (kill)
            daemon.Kill();
        else
            daemon.Terminate();
        EXPECT_TRUE(WaitFor([&] { return sink.calls > 0; }, 3000)) << (kill ? "kill -9" : "SIGTERM");
        // The deadline is 1000 ms. At least 600 ms shows that the first broken stream was not
        // enough, and less than 1600 ms shows that the client did not wait a second deadline.
        EXPECT_GE(timer.elapsed(), 600) << (kill ? "kill -9" : "SIGTERM");
        EXPECT_LT(timer.elapsed(), 1600) << (kill ? "kill -9" : "SIGTERM");
        // After the kill this does nothing. After a SIGTERM it waits for a daemon that is still
        // ending, so the single call is counted with the process gone.
        daemon.Stop();
        EXPECT_EQ(sink.calls, 1);
        EXPECT_TRUE(sink.onGuiThread);
        CArray<CPtr<Quellar::IBackgroundTask>> list;
        EXPECT_THROW(tasks->GetTasks(list), KorvoNet::CKorvoNetException);
        As<Quellar::IRemotingClient>(tasks)->Disconnect();
    }
}

// A daemon killed and started again on the same port: the watch opens its
// stream again, nobody is told the service closed, and reads go on.
TEST_F(RemotingDaemon, ARestartedDaemonIsNotTakenForOneThatWentAway)
{
    // The deadline is longer than in the neighbouring tests because a whole restart has to fit
    // into it.
    EnvGuard deadline("RAVELIN_REMOTING_CALL_TIMEOUT_MS", "3000");
    DaemonProcess daemon(DaemonProcess::DR_Server);
    CountingSink sink;
    auto tasks = ConnectWatched(daemon, sink);
    ASSERT_TRUE(daemon.Restart()) << daemon.GetError().toStdString();
    // The task is submitted after the restart, so the list below can hold it only if the client
    // reads from the new daemon.
    Submit(daemon.GetAddress().toStdString(), Work("after the restart", 1, 1));
    CArray<CPtr<Quellar::IBackgroundTask>> list;
    tasks->GetTasks(list);
    EXPECT_EQ(list.size(), 1);
    // Well past the deadline: the watch is back on the new daemon.
    WaitFor([] { return false; }, 3500);
    EXPECT_EQ(sink.calls, 0);
    // The second restart shows that the watch opened after the first one recovers in the same way.
    ASSERT_TRUE(daemon.Restart()) << daemon.GetError().toStdString();
    WaitFor([] { return false; }, 3500);
    EXPECT_EQ(sink.calls, 0) << "a second restart as well";
    daemon.Kill();
    // This rules out a watch that has merely gone quiet: with a deadline of 3000 ms, the closing
    // must be told within 4000 ms.
    EXPECT_TRUE(WaitFor([&] { return sink.calls > 0; }, 4000)) << "and a daemon that stays away is given up";
    As<Quellar::IRemotingClient>(tasks)->Disconnect();
}

// A daemon at its limit of watch streams refuses the second console's watch;
// that console is still connected and served, and is not told it closed.
TEST_F(RemotingDaemon, RefusedWatchIsNotTakenForAServiceThatWentAway)
{
    // The first client has to connect before the second, so that it holds the only stream. It
    // stays alive to the end of the test, or the second could get the stream after all.
    DaemonProcess daemon(DaemonProcess::DR_Server, {QStringLiteral("--max-watch-streams"), QStringLiteral("1")});
    StartDaemon(daemon);
    auto first = NewTasksClient();
    first->Connect(daemon.GetAddress(), 1);
    auto second = NewTasksClient();
    second->Connect(daemon.GetAddress(), 1);
    CountingSink sink;
    As<Quellar::INotifySource>(second)->Subscribe(&sink, 0);
    WaitFor([] { return false; }, 500);
    EXPECT_EQ(sink.calls, 0);
    // The second client must still see new work, which shows that losing the watch did not cost it
    // the connection.
    Submit(daemon.GetAddress().toStdString(), Work("after", 1, 1));
    CArray<CPtr<Quellar::IBackgroundTask>> list;
    second->GetTasks(list);
    EXPECT_EQ(list.size(), 1);
    EXPECT_EQ(sink.calls, 0);
}

// One client object loses its service, fails to connect while nothing answers, and must then work
// again without being replaced.
TEST_F(RemotingDaemon, ReconnectAfterTheServiceCameBack)
{
    EnvGuard deadline("RAVELIN_REMOTING_CALL_TIMEOUT_MS", "1000");
    QTemporaryDir folder;
    const QString socket = folder.path() + QStringLiteral("/user.sock");
    auto daemon = std::make_unique<DaemonProcess>(DaemonProcess::DR_UserService);
    daemon->SetSocketPath(socket);
    StartDaemon(*daemon);
    auto tasks = NewTasksClient();
    auto client = As<Quellar::IRemotingClient>(tasks);
    client->ConnectLocal({}, socket, 32);
    daemon->Kill();
    CArray<CPtr<Quellar::IBackgroundTask>> list;
    EXPECT_THROW(tasks->GetTasks(list), KorvoNet::CKorvoNetException);
    // This failed attempt is part of the case: the client has to connect later even though its
    // last try ended in an error.
    EXPECT_THROW(client->ConnectLocal({}, socket, 32), KorvoNet::CKorvoNetException);

    daemon = std::make_unique<DaemonProcess>(DaemonProcess::DR_UserService);
    daemon->SetSocketPath(socket);
    StartDaemon(*daemon);
    // The clock starts once the daemon answers. Staying below a second shows that the earlier
    // failures do not delay the new connection.
    QElapsedTimer timer;
    timer.start();
    client->ConnectLocal({}, socket, 32);
    tasks->GetTasks(list);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_LT(timer.elapsed(), 1000);
}

TEST_F(RemotingDaemon, ClosedIsToldBeforeTheCallThatFailsBecauseOfIt)
{
    // The read waits for the service until its deadline; by then the watch
    // has given the service up.
    EnvGuard deadline("RAVELIN_REMOTING_CALL_TIMEOUT_MS", "1000");
    DaemonProcess daemon(DaemonProcess::DR_UserService);
    StartDaemon(daemon);
    auto tasks = NewTasksClient();
    As<Quellar::IRemotingClient>(tasks)->ConnectLocal({}, daemon.GetAddress(), 32);
    CountingSink sink;
    As<Quellar::INotifySource>(tasks)->Subscribe(&sink, 0);
    daemon.Kill();
    // No event loop in between: the failing call itself tells the sink first.
    CArray<CPtr<Quellar::IBackgroundTask>> list;
    // A try block is used instead of EXPECT_THROW because the count has to be read inside the
    // handler, before an event loop could deliver anything.
    try {
        tasks->GetTasks(list);
        ADD_FAILURE() << "the call succeeded on a killed service";
    } catch (const KorvoNet::CKorvoNetException& e) {
        EXPECT_EQ(sink.calls, 1) << e.GetText().toStdString();
    }
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(sink.calls, 1); // the queued delivery does not repeat it
    EXPECT_TRUE(sink.onGuiThread);
}

// The sink disconnects while the client is still inside the failing call that notifies it. The
// call must survive this and still report its error properly.
TEST_F(RemotingDaemon, ASinkMayDisconnectFromItsHandler)
{
    EnvGuard deadline("RAVELIN_REMOTING_CALL_TIMEOUT_MS", "1000");
    DaemonProcess daemon(DaemonProcess::DR_UserService);
    StartDaemon(daemon);
    auto tasks = NewTasksClient();
    auto client = As<Quellar::IRemotingClient>(tasks);
    client->ConnectLocal({}, daemon.GetAddress(), 32);
    struct DisconnectingSink : CountingSink {
        Quellar::IRemotingClient* client = nullptr;
        void OnClientClosed() override
        {
            // The base counts the call first, so it is recorded before the client is disconnected.
            CountingSink::OnClientClosed();
            client->Disconnect();
        }
    } sink;
    // The sink holds a plain pointer; the local variable client keeps the object alive while the
    // sink uses it.
    sink.client = client.get();
    As<Quellar::INotifySource>(tasks)->Subscribe(&sink, 0);
    daemon.Kill();
    CArray<CPtr<Quellar::IBackgroundTask>> list;
    const QString text = TextOf<KorvoNet::CKorvoNetException>([&] { tasks->GetTasks(list); });
    // The address must be in the text although the handler has already disconnected the client by
    // the time the error arrives.
    EXPECT_TRUE(text.contains(daemon.GetAddress())) << text.toStdString();
    EXPECT_EQ(sink.calls, 1);
    EXPECT_TRUE(As<Remoting::IRemotingDiagnostics>(tasks)->GetConnectedAddress().isEmpty());
}

TEST_F(RemotingDaemon, ListRefreshCarriesOnlyChangesAndAStartedAgainServiceSendsAll)
{
    DaemonProcess daemon(DaemonProcess::DR_Server);
    StartDaemon(daemon);
    const std::string target = daemon.GetAddress().toStdString();
    // No station: the tasks stay pending.
    Submit(target, Work("held", 5, 10), 3);
    auto tasks = NewTasksClient();
    tasks->Connect(daemon.GetAddress(), 1);
    CArray<CPtr<Quellar::IBackgroundTask>> first;
    tasks->GetTasks(first);
    ASSERT_EQ(first.size(), 3);
    // Nobody touches the third task, so its revision must be the same after the refresh.
    const KObj::uint64 untouched = first[2]->GetStateRevision();

    // One changed task and one new task are what the next refresh has to bring. The other two must
    // stay as they were.
    first[0]->SetPriority(0);
    Submit(target, Work("added", 5, 10));
    CArray<CPtr<Quellar::IBackgroundTask>> second;
    const auto before = RoundTrips(tasks);
    tasks->GetTasks(second);
    EXPECT_EQ(RoundTrips(tasks) - before, 1);
    ASSERT_EQ(second.size(), 4);
    // This compares pointers: tasks the client already knows keep their objects, including the
    // first one, whose state has changed.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(second[i], first[i]);
    CPtr<Quellar::IBackgroundTaskState> state;
    second[0]->GetState(state);
    EXPECT_EQ(state->GetPriority(), 0);
    EXPECT_EQ(second[2]->GetStateRevision(), untouched);
    EXPECT_EQ(second[3]->GetName(), QStringLiteral("added"));

    // The user service started again on its socket knows other tasks; its
    // revisions count anew, so the client must not take them as changes.
    QTemporaryDir socketDir;
    DaemonProcess user(DaemonProcess::DR_UserService);
    user.SetSocketPath(socketDir.path() + QStringLiteral("/user.sock"));
    StartDaemon(user);
    const std::string socket = "unix:" + user.GetAddress().toStdString();
    // The long page time keeps these tasks from finishing while the test runs.
    Submit(socket, Work("before", 5, 100000), 2);
    auto userTasks = NewTasksClient();
    As<Quellar::IRemotingClient>(userTasks)->ConnectLocal({}, user.GetAddress(), 32);
    userTasks->GetTasks(first);
    ASSERT_EQ(first.size(), 2);
    user.Stop();
    StartDaemon(user);
    // Four new tasks follow two old ones, so a merged list would have the wrong size and would
    // still contain the name "before".
    Submit(socket, Work("after", 5, 100000), 4);
    // The first reads may fail while the client finds the restarted service, so an exception only
    // means trying again, for up to five seconds.
    ASSERT_TRUE(WaitFor(
        [&] {
            try {
                userTasks->GetTasks(second);
                return true;
            } catch (const KObj::CException&) {
                return false;
            }
        },
        5000));
    ASSERT_EQ(second.size(), 4);
    for (const auto& task : second)
        EXPECT_EQ(task->GetName(), QStringLiteral("after"));
}
