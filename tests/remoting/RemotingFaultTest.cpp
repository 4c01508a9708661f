// Failures of the transport and of the service, against nothing, a silent
// TCP listener, and a misbehaving in-process gRPC server.

#include "FakeRemotingServer.h"
#include "RemotingTestSupport.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace RemotingTest;
namespace pb = docuvane::remoting::v1;

namespace {

QString Address(const FakeRemotingServer& server)
{
    return QString::fromStdString(server.Address());
}

} // namespace

class RemotingFault : public ::testing::Test {
protected:
    void SetUp() override { LoadRemotingModule(); }
};

// All three clients must report a refused connection the same way: quickly, with the address, and
// with the cause in words.
TEST_F(RemotingFault, NothingListeningFailsFastWithTheAddressAndCause)
{
    const QString address = QStringLiteral("127.0.0.1:%1").arg(FreePort());
    struct Case {
        const char* what;
        KObj::CPtr<KObj::CObject> client;
    };
    // The clients are kept by their common base, so one loop can drive them through
    // IRemotingClient.
    const Case cases[] = {{"server", NewServerClient()}, {"station", NewStationClient()}, {"tasks", NewTasksClient()}};
    for (const Case& c : cases) {
        QElapsedTimer timer;
        timer.start();
        try {
            As<Quellar::IRemotingClient>(c.client)->Connect(address, 1);
            ADD_FAILURE() << c.what << " connected to nothing";
        } catch (const KorvoNet::CKorvoNetException& e) {
            const QString text = e.GetText();
            EXPECT_TRUE(text.contains(address)) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("connection refused"))) << text.toStdString();
            // The pattern is tied to the end of the text, so something in parentheses must follow
            // the words and nothing may come after it.
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("connection refused \\(.+\\)$"))))
                << "the transport's own text follows the words: " << text.toStdString();
        }
        EXPECT_LT(timer.elapsed(), 3000) << c.what;
        // A failed connect must not leave an address behind that looks like a connection.
        EXPECT_TRUE(As<Remoting::IRemotingDiagnostics>(c.client)->GetConnectedAddress().isEmpty());
    }
}

TEST_F(RemotingFault, UnknownHostIsANetworkErrorNamingIt)
{
    // ".invalid" never resolves.
    QElapsedTimer timer;
    timer.start();
    try {
        // The address names no port, so the expected text also checks that the client fills in
        // 47100 and drops the scheme and the slash.
        NewServerClient()->Connect(QStringLiteral("http://no-such-host.invalid/"), 1);
        ADD_FAILURE() << "connected to a host that does not exist";
    } catch (const KorvoNet::CKorvoNetException& e) {
        EXPECT_TRUE(e.GetText().contains(QStringLiteral("no-such-host.invalid:47100"))) << e.GetText().toStdString();
        EXPECT_TRUE(e.GetText().contains(QStringLiteral("could not be resolved"))) << e.GetText().toStdString();
    }
    EXPECT_LT(timer.elapsed(), 6000);
}

// Input that can be rejected before anything is sent must give a plain error. The network
// exception is caught first because the general handler would accept it as well.
TEST_F(RemotingFault, BadInputIsAnOrdinaryError)
{
    auto server = As<Quellar::IRemotingClient>(NewServerClient());
    const struct {
        const char* address;
        int protocol;
        const char* textPart;
    } cases[] = {
        {"server:99999", 1, "not a valid address"},
        {"", 1, "not a valid address"},
        {"ftp://server", 1, "not a valid address"},
        {"127.0.0.1:1", 7, "protocol value 7"},
    };
    for (const auto& c : cases) {
        try {
            server->Connect(QString::fromLatin1(c.address), c.protocol);
            ADD_FAILURE() << "accepted " << c.address;
        } catch (const KorvoNet::CKorvoNetException& e) {
            ADD_FAILURE() << c.address << ": a network error: " << e.GetText().toStdString();
        } catch (const KObj::CException& e) {
            EXPECT_TRUE(e.GetText().contains(QString::fromLatin1(c.textPart))) << e.GetText().toStdString();
        }
    }
    // A local connection to a named other host is refused outright.
    EXPECT_THROW(As<Quellar::IRemotingClient>(NewTasksClient())->ConnectLocal(QStringLiteral("otherhost"), {}, 32),
                 KObj::CException);
    try {
        // The path has 5 + 120 = 125 characters, more than the 108 bytes a Unix socket address
        // holds on Linux. The client must say so itself and not report a failed connection.
        As<Quellar::IRemotingClient>(NewTasksClient())
            ->ConnectLocal({}, QStringLiteral("/tmp/") + QString(120, u'x'), 32);
        ADD_FAILURE() << "a socket path beyond the limit was tried";
    } catch (const KObj::CException& e) {
        EXPECT_FALSE(dynamic_cast<const KorvoNet::CKorvoNetException*>(&e));
        EXPECT_TRUE(e.GetText().contains(QStringLiteral("longer than"))) << e.GetText().toStdString();
    }
}

TEST_F(RemotingFault, LocalSocketWithoutServiceIsANetworkError)
{
    // The port number only makes the folder name distinct; the folder does not exist, so there is
    // no socket to find.
    const QString endpoint = QStringLiteral("/tmp/ravelin-remoting-test-%1/none.sock").arg(FreePort());
    try {
        As<Quellar::IRemotingClient>(NewTasksClient())->ConnectLocal({}, endpoint, 32);
        ADD_FAILURE() << "connected to a missing socket";
    } catch (const KorvoNet::CKorvoNetException& e) {
        EXPECT_TRUE(e.GetText().contains(endpoint)) << e.GetText().toStdString();
    }
}

TEST_F(RemotingFault, SilentListenerHitsTheDeadline)
{
    // Accepts TCP (the kernel completes the handshake) but never speaks HTTP/2.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // The short timeout is set before the client is created.
    EnvGuard timeout("RAVELIN_REMOTING_CALL_TIMEOUT_MS", "700");
    const QString address = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
    QElapsedTimer timer;
    timer.start();
    try {
        As<Quellar::IRemotingClient>(NewServerClient())->Connect(address, 1);
        ADD_FAILURE() << "connected to a silent listener";
    } catch (const KorvoNet::CKorvoNetException& e) {
        EXPECT_TRUE(e.GetText().contains(address)) << e.GetText().toStdString();
        EXPECT_TRUE(e.GetText().contains(QStringLiteral("no answer"))) << e.GetText().toStdString();
    }
    // The lower bound shows that the client really waited for about its 700 ms and was not simply
    // refused. The upper bound shows that it did not keep trying.
    EXPECT_GE(timer.elapsed(), 600);
    EXPECT_LT(timer.elapsed(), 3000);
}

TEST_F(RemotingFault, HangingCallHitsTheDeadline)
{
    FakeRemotingServer::Behaviour behaviour;
    // Hello is still answered in this mode, so Connect succeeds and the first call to hang is
    // GetServerState.
    behaviour.hangCalls = true;
    FakeRemotingServer fake(behaviour);
    EnvGuard timeout("RAVELIN_REMOTING_CALL_TIMEOUT_MS", "500");
    auto server = NewServerClient();
    server->Connect(Address(fake), 1);
    // This confirms that the 500 ms took effect, so the time measured below belongs to this
    // deadline.
    EXPECT_EQ(As<Remoting::IRemotingDiagnostics>(server)->GetCallTimeout(), 500);
    QElapsedTimer timer;
    timer.start();
    EXPECT_THROW(server->GetServerState(), KorvoNet::CKorvoNetException);
    EXPECT_LT(timer.elapsed(), 2500);
    // The held call is let go before the fake server is destroyed at the end of the scope.
    fake.Release();
}

TEST_F(RemotingFault, WrongServiceRoleIsRefusedWithAClearText)
{
    // The tasks client accepts each of the three real roles, the server client only the processing
    // server. An unspecified role is refused by both.
    const struct {
        pb::ServiceRole role;
        bool serverClientAccepts;
        bool tasksClientAccepts;
    } cases[] = {
        {pb::SERVICE_ROLE_PROCESSING_SERVER, true, true},
        {pb::SERVICE_ROLE_PROCESSING_STATION, false, true},
        {pb::SERVICE_ROLE_USER_SERVICE, false, true},
        {pb::SERVICE_ROLE_UNSPECIFIED, false, false},
    };
    for (const auto& c : cases) {
        FakeRemotingServer::Behaviour behaviour;
        behaviour.role = c.role;
        FakeRemotingServer fake(behaviour);
        // Returns whether the connection was accepted. A refusal must name the address and say
        // what the service is not; a network error fails the test at once.
        auto tryConnect = [&](const KObj::CPtr<KObj::CObject>& client) {
            try {
                As<Quellar::IRemotingClient>(client)->Connect(Address(fake), 1);
                return true;
            } catch (const KorvoNet::CKorvoNetException& e) {
                ADD_FAILURE() << "a network error: " << e.GetText().toStdString();
            } catch (const KObj::CException& e) {
                EXPECT_TRUE(e.GetText().contains(Address(fake))) << e.GetText().toStdString();
                EXPECT_TRUE(e.GetText().contains(QStringLiteral(", not a"))) << e.GetText().toStdString();
            }
            return false;
        };
        EXPECT_EQ(tryConnect(NewServerClient()), c.serverClientAccepts) << c.role;
        EXPECT_EQ(tryConnect(NewTasksClient()), c.tasksClientAccepts) << c.role;
    }
    // A service without the station interface at all.
    FakeRemotingServer fake;
    // The fake reports the processing server role by default, so the station client has to refuse
    // it by name.
    try {
        NewStationClient()->Connect(Address(fake), 1);
        ADD_FAILURE() << "a server accepted as a station";
    } catch (const KObj::CException& e) {
        EXPECT_FALSE(dynamic_cast<const KorvoNet::CKorvoNetException*>(&e)) << e.GetText().toStdString();
        EXPECT_TRUE(e.GetText().contains(QStringLiteral("not a processing station"))) << e.GetText().toStdString();
    }
}

TEST_F(RemotingFault, ServiceRefusalCarriesItsOwnText)
{
    FakeRemotingServer fake;
    auto server = NewServerClient();
    server->Connect(Address(fake), 1);
    try {
        // The reason comes from the service, and the client has to pass it on word for word
        // together with the address.
        server->AddStation({}, 0);
        ADD_FAILURE() << "an empty name was accepted";
    } catch (const KorvoNet::CKorvoNetException& e) {
        ADD_FAILURE() << "a network error: " << e.GetText().toStdString();
    } catch (const KObj::CException& e) {
        EXPECT_TRUE(e.GetText().contains(QStringLiteral("A station needs a name."))) << e.GetText().toStdString();
        EXPECT_TRUE(e.GetText().contains(Address(fake))) << e.GetText().toStdString();
    }
    // Not implemented by the fake: an ordinary error, not a number.
    try {
        // The text must end with the words about the missing operation, so no status number may
        // follow them.
        server->StartServer();
        ADD_FAILURE() << "StartServer succeeded on the fake";
    } catch (const KObj::CException& e) {
        EXPECT_FALSE(dynamic_cast<const KorvoNet::CKorvoNetException*>(&e));
        EXPECT_TRUE(e.GetText().endsWith(QStringLiteral("does not offer this operation"))) << e.GetText().toStdString();
    }
}

TEST_F(RemotingFault, MalformedIdsAreErrorsNotCrashes)
{
    FakeRemotingServer::Behaviour behaviour;
    // Ids in replies are now 3 bytes long where a GUID has 16. The client must notice this in
    // lists as well as in the single id that AddStation returns.
    behaviour.badIds = true;
    behaviour.tasks = 3;
    FakeRemotingServer fake(behaviour);
    auto server = NewServerClient();
    server->Connect(Address(fake), 1);
    KObj::CArray<KObj::CPtr<Quellar::IStationInfo>> stations;
    EXPECT_THROW(server->GetStations(stations), KObj::CException);
    EXPECT_THROW(server->AddStation(QStringLiteral("x"), 0), KObj::CException);
    auto tasks = NewTasksClient();
    tasks->Connect(Address(fake), 1);
    KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>> list;
    EXPECT_THROW(tasks->GetTasks(list), KObj::CException);
    // The bad reply must not leave a partly filled list behind.
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(RemotingFault, NoMoreLogEntriesThanAskedFor)
{
    FakeRemotingServer::Behaviour behaviour;
    behaviour.tasks = 1;
    // The service sends 50 entries although 10 are asked for. The client has to cut the surplus,
    // so a caller can rely on its own limit.
    behaviour.logEntriesSent = 50;
    FakeRemotingServer fake(behaviour);
    auto tasks = NewTasksClient();
    tasks->Connect(Address(fake), 1);
    KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>> list;
    tasks->GetTasks(list);
    ASSERT_EQ(list.size(), 1);
    KObj::CArray<KObj::CPtr<Quellar::ITaskLogEntry>> entries;
    list[0]->GetLogEntries(entries, nullptr, 0, 10);
    EXPECT_EQ(entries.size(), 10);
}

TEST_F(RemotingFault, WatchNoticesSilenceAndCleanStop)
{
    EnvGuard silence("RAVELIN_REMOTING_WATCH_SILENCE_MS", "800");
    // The service is given up once it has not answered for the call deadline.
    EnvGuard deadline("RAVELIN_REMOTING_CALL_TIMEOUT_MS", "1000");
    for (bool cleanStop : {false, true}) {
        FakeRemotingServer fake;
        auto tasks = NewTasksClient();
        tasks->Connect(Address(fake), 1);
        CountingSink sink;
        As<Quellar::INotifySource>(tasks)->Subscribe(&sink, 0);
        // Heartbeats keep it open.
        WaitFor([] { return false; }, 1200);
        // The 1200 ms that have passed exceed both the silence limit of 800 and the deadline of
        // 1000, so only heartbeats can have kept the watch open.
        EXPECT_EQ(sink.calls, 0);
        QElapsedTimer timer;
        timer.start();
        if (cleanStop)
            fake.Shutdown();
        else
            fake.StopHeartbeats();
        EXPECT_TRUE(WaitFor([&] { return sink.calls > 0; }, 2000)) << "clean stop " << cleanStop;
        // The lower bound leaves 200 ms of slack below the deadline of 1000 ms, and the upper one
        // allows 500 ms above it.
        EXPECT_GE(timer.elapsed(), 800) << "not before the deadline has passed";
        EXPECT_LT(timer.elapsed(), 1500);
        EXPECT_TRUE(sink.onGuiThread);
        // Once per connection.
        WaitFor([] { return false; }, 300);
        EXPECT_EQ(sink.calls, 1);
        // The client is disconnected while the sink and the fake server still exist.
        As<Quellar::IRemotingClient>(tasks)->Disconnect();
    }
}

TEST_F(RemotingFault, NoDeliveryAfterUnsubscribeOrDisconnect)
{
    EnvGuard silence("RAVELIN_REMOTING_WATCH_SILENCE_MS", "600");
    EnvGuard deadline("RAVELIN_REMOTING_CALL_TIMEOUT_MS", "700");
    // Way 0 unsubscribes before the closing is noticed, way 1 after it but before delivery, and
    // way 2 disconnects the client instead.
    for (int way = 0; way < 3; ++way) {
        FakeRemotingServer fake;
        auto tasks = NewTasksClient();
        tasks->Connect(Address(fake), 1);
        CountingSink kept;
        CountingSink dropped;
        auto source = As<Quellar::INotifySource>(tasks);
        source->Subscribe(&kept, 0);
        source->Subscribe(&dropped, 0);
        fake.StopHeartbeats();
        if (way == 0)
            source->Unsubscribe(&dropped);
        // Closed by the service, but the posted call has not been delivered yet.
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        // The sleep ran no event loop, so the closing still waits in the queue. Removing the sink
        // now must be enough to keep that pending call from reaching it.
        if (way == 1)
            source->Unsubscribe(&dropped);
        if (way == 2)
            As<Quellar::IRemotingClient>(tasks)->Disconnect();
        // Only now does the event loop run and deliver what was queued.
        WaitFor([] { return false; }, 500);
        EXPECT_EQ(dropped.calls, 0) << way;
        // The sink that stays subscribed shows that the delivery does happen in ways 0 and 1.
        // After a disconnect even that one hears nothing.
        EXPECT_EQ(kept.calls, way == 2 ? 0 : 1) << way;
    }
}

TEST_F(RemotingFault, DestroyingAConnectedClientStopsItsWatch)
{
    FakeRemotingServer fake;
    CountingSink sink;
    {
        // The inner scope destroys the client while the service is still running and the sink is
        // still subscribed.
        auto tasks = NewTasksClient();
        tasks->Connect(Address(fake), 1);
        As<Quellar::INotifySource>(tasks)->Subscribe(&sink, 0);
    }
    // The service stops only after the client is gone. A watch that had survived would see its
    // stream end and call the sink.
    fake.Shutdown();
    WaitFor([] { return false; }, 500);
    EXPECT_EQ(sink.calls, 0);
}
