// Connecting to a processing server, checking the connection and tearing it
// down, against the reference server daemon.

#include "MonitorServerData.h"
#include "DaemonProcess.h"
#include "DaemonTestSupport.h"
#include "DataTestSupport.h"
#include "KMessage.h"
#include "MonitorSettingsUpdater.h"
#include "MonitorStationsUpdater.h"
#include "MonitorTasksUpdater.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>

#include <csignal>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

using namespace daemontest;

namespace {

// Port 0 makes the system choose a free port. The probe is local, so its socket closes when the
// function returns, after the text has been built from the port, and a connection to the address
// is then refused.
QString NobodyListens()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
}

// Members are built in the order declared and destroyed in reverse, so the settings home outlives
// both the prompt and the app. Each test gets its own set, which is why tests can count
// prompt.questions from zero.
class MonitorServerDataTest : public ::testing::Test {
protected:
    TempSettingsHome home;
    ScriptedPrompt prompt;
    FakeMonitorApp app;

    void SetUp() override { app.serverCount = 0; } // as while the console connects

    // Uses EXPECT rather than ASSERT, so one run reports every field left behind. An empty record
    // has no address, no clients and no updaters, and Connect must leave it that way on failure
    // just as Disconnect does.
    static void ExpectEmpty(const MonitorServerData& record)
    {
        EXPECT_TRUE(record.address.isEmpty());
        EXPECT_EQ(record.serverClient, nullptr);
        EXPECT_EQ(record.tasksManagerClient, nullptr);
        EXPECT_EQ(record.settingsUpdater, nullptr);
        EXPECT_EQ(record.tasksUpdater, nullptr);
        EXPECT_EQ(record.stationsUpdater, nullptr);
    }
};

TEST_F(MonitorServerDataTest, NothingListeningShowsOneBoxAndLeavesTheRecordEmpty)
{
    // The counter is static and outlives a single test, so it is set back before use.
    UnreachableTasksClient::connects = 0;
    // The override lasts as long as this local, so it has to be in place before Connect creates
    // its clients.
    ClassOverride tasks(Quellar::TasksManagerClientClass, [] { return std::make_shared<UnreachableTasksClient>(); });
    const QString address = NobodyListens();
    MonitorServerData record;
    EXPECT_FALSE(record.Connect(address));
    ExpectEmpty(record);
    // Zero shows the order inside Connect: the server client goes first, and its failure ends the
    // attempt.
    EXPECT_EQ(UnreachableTasksClient::connects, 0) << "the tasks manager is not tried";
    // ASSERT, because the next line indexes the first question.
    ASSERT_EQ(prompt.questions.size(), 1u);
    const PromptQuestion& box = prompt.questions[0];
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.flags, 0x10u);
    EXPECT_EQ(box.caption, KObj::CMessage("MSG_EN_BP_LORIMAR").GetText());
    // Only the start of the text is fixed here. The rest comes from the failed connection, so the
    // test asks for the prefix and for something after it.
    const QString prefix = KObj::CMessage("MSG_ZOL_CANT_CONNECT_TO_SERVER", address).GetText();
    EXPECT_TRUE(box.text.startsWith(prefix)) << box.text.toStdString();
    EXPECT_GT(box.text.size(), prefix.size()) << "the failure's own text follows";
}

TEST_F(MonitorServerDataTest, AnUnreachableTasksManagerDisconnectsTheServerClient)
{
    DaemonProcess server(DaemonProcess::DR_Server);
    ASSERT_TRUE(server.Start()) << server.GetError().toStdString();
    // The real client is created before the override below is installed. Afterwards the same class
    // id would give the spy, which needs a real client to wrap.
    auto real = KObj::CreateObjectAs<Quellar::IDVProcessingServerClient>(Quellar::ServerClientClass);
    auto spy = std::make_shared<SpyServerClient>(real);
    // The lambda returns this one spy, so the calls Connect makes can be read from it afterwards.
    ClassOverride serverClass(Quellar::ServerClientClass, [spy] { return spy; });
    ClassOverride tasksClass(Quellar::TasksManagerClientClass,
                             [] { return std::make_shared<UnreachableTasksClient>(); });

    MonitorServerData record;
    EXPECT_FALSE(record.Connect(server.GetAddress()));
    ExpectEmpty(record);
    // Comparing the whole list checks the order and rules out further recorded calls. The server
    // client is already connected when the tasks manager fails, so Connect has to undo that itself
    // before it returns false.
    EXPECT_EQ(spy->calls, (std::vector<QString>{"Connect " + server.GetAddress(), "Disconnect"}));
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].text,
              KObj::CMessage("MSG_ZOL_CANT_CONNECT_TO_SERVER", server.GetAddress()).GetText() +
                  QStringLiteral("tasks manager at %1 does not answer").arg(server.GetAddress()));
}

TEST_F(MonitorServerDataTest, ConnectCopyCheckAndDisconnect)
{
    DaemonProcess server(DaemonProcess::DR_Server);
    ASSERT_TRUE(server.Start()) << server.GetError().toStdString();
    MonitorServerData record;
    ASSERT_TRUE(record.Connect(server.GetAddress()));
    EXPECT_TRUE(prompt.questions.empty());
    EXPECT_EQ(record.address, server.GetAddress());
    // These are ASSERTs because the updaters are dereferenced below.
    ASSERT_NE(record.settingsUpdater, nullptr);
    ASSERT_NE(record.tasksUpdater, nullptr);
    ASSERT_NE(record.stationsUpdater, nullptr);
    // The updaters work through the record's own clients, so a read by an updater and a check by
    // the record use the same connection.
    EXPECT_EQ(record.settingsUpdater->serverClient, record.serverClient);
    EXPECT_EQ(record.stationsUpdater->serverClient, record.serverClient);
    EXPECT_EQ(record.tasksUpdater->tasksManagerClient, record.tasksManagerClient);
    EXPECT_TRUE(record.settingsUpdater->GetDisplayName().isEmpty()) << "nothing is read while connecting";

    // The baseline already includes the references held by the updaters. A copy may add exactly
    // one, its own; a copy that made new updaters on the same client would add more.
    const long uses = record.serverClient.use_count();
    {
        MonitorServerData copy = record;
        EXPECT_EQ(copy.serverClient, record.serverClient);
        // The updaters are plain pointers, so the copy refers to the same objects. If the copy
        // deleted them at the end of its scope, the Refresh calls below would use freed memory.
        EXPECT_EQ(copy.settingsUpdater, record.settingsUpdater);
        EXPECT_EQ(record.serverClient.use_count(), uses + 1);
    }
    EXPECT_EQ(record.serverClient.use_count(), uses);
    // SetUp left the count at 0 for the connecting phase; the updaters are refreshed as in a
    // console that has its server.
    app.serverCount = 1;
    record.settingsUpdater->Refresh();
    EXPECT_FALSE(record.settingsUpdater->GetDisplayName().isEmpty()) << "the copy left the updaters alone";
    record.stationsUpdater->Refresh();
    record.tasksUpdater->Refresh({});

    // Starts with old text to show that a successful check clears the string and does not merely
    // leave it alone.
    QString error = QStringLiteral("stale");
    EXPECT_TRUE(record.CheckConnection(error));
    EXPECT_TRUE(error.isEmpty());

    // Kept for comparison after the failed check, which must report the failure without dropping
    // or replacing anything in the record. Tearing down is left to an explicit Disconnect.
    const auto serverClient = record.serverClient;
    const auto tasksClient = record.tasksManagerClient;
    const auto* settingsUpdater = record.settingsUpdater;
    server.Kill();
    EXPECT_FALSE(record.CheckConnection(error));
    EXPECT_FALSE(error.isEmpty());
    // The check returns the bare cause. The "can't connect" prefix belongs to the box that Connect
    // shows.
    EXPECT_FALSE(error.startsWith(KObj::CMessage("MSG_ZOL_CANT_CONNECT_TO_SERVER", record.address).GetText()));
    EXPECT_TRUE(prompt.questions.empty()) << "the check shows nothing";
    EXPECT_EQ(record.address, server.GetAddress());
    EXPECT_EQ(record.serverClient, serverClient);
    EXPECT_EQ(record.tasksManagerClient, tasksClient);
    EXPECT_EQ(record.settingsUpdater, settingsUpdater);

    // Disconnecting from a server that is gone may fail in the remote call;
    // the updaters are gone either way.
    try {
        record.Disconnect();
        ExpectEmpty(record);
    } catch (const KObj::CException&) {
        EXPECT_EQ(record.settingsUpdater, nullptr);
        EXPECT_EQ(record.stationsUpdater, nullptr);
    }
}

TEST_F(MonitorServerDataTest, ABrokenExistingConnectionFailsTheCheck)
{
    DaemonProcess server(DaemonProcess::DR_Server);
    ASSERT_TRUE(server.Start()) << server.GetError().toStdString();
    MonitorServerData record;
    ASSERT_TRUE(record.Connect(server.GetAddress()));
    // The server answers a new client, but the record's own one is closed.
    dynamic_cast<Quellar::IRemotingClient&>(*record.serverClient).Disconnect();
    QString error;
    EXPECT_FALSE(record.CheckConnection(error));
    EXPECT_FALSE(error.isEmpty());
    // The client has already been closed behind the record's back, and Disconnect still has to get
    // through and empty the record.
    record.Disconnect();
    ExpectEmpty(record);
}

TEST_F(MonitorServerDataTest, OnlyTheCallThatSawTheServerSilentSkipsTheProbe)
{
    // A short deadline and a watch that notices silence before it runs out.
    const std::pair<const char*, const char*> settings[] = {{"RAVELIN_REMOTING_CALL_TIMEOUT_MS", "1500"},
                                                            {"RAVELIN_REMOTING_HEARTBEAT_MS", "100"},
                                                            {"RAVELIN_REMOTING_WATCH_SILENCE_MS", "500"}};
    // The variables are set before the server starts and the record connects. They belong to the
    // whole process, so they are removed again at the end of the test.
    for (const auto& [name, value] : settings)
        qputenv(name, value);
    DaemonProcess server(DaemonProcess::DR_Server);
    ASSERT_TRUE(server.Start()) << server.GetError().toStdString();
    MonitorServerData record;
    ASSERT_TRUE(record.Connect(server.GetAddress()));
    // A read that works first, so that the later failure can only come from stopping the server.
    record.tasksUpdater->Refresh({});
    QString error;
    EXPECT_TRUE(record.CheckConnection(error));

    // A stopped process keeps its sockets open, so a call meets silence. Killing the server would
    // give a refused connection instead and never reach the silent case.
    StopAndWaitUntilStopped(server.GetPid());
    // Holds a copy because the exception ends with its catch block, while CheckConnection needs a
    // pointer to it later.
    std::optional<KorvoNet::CKorvoNetException> failure;
    try {
        record.tasksUpdater->Refresh({});
    } catch (const KorvoNet::CKorvoNetException& e) {
        failure = e;
    }
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->WasServiceSilent());
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(record.CheckConnection(error, &*failure));
    // The limit lies far below the 1500 ms call timeout, so a probe waiting for the stopped server
    // could not fit in.
    EXPECT_LT(timer.elapsed(), 200) << "no probe waited for the hung server";
    EXPECT_EQ(error, failure->GetText()) << "the failed call's own cause";
    // Without that failure the check asks, and the hung server does not answer.
    EXPECT_FALSE(record.CheckConnection(error));
    // The timer was not restarted. The first check took under 200 ms of this, so more than 800 ms
    // belong to the second one, which really waited.
    EXPECT_GE(timer.elapsed(), 1000);

    ::kill(pid_t(server.GetPid()), SIGCONT);
    for (const auto& [name, value] : settings)
        qunsetenv(name);
    // The server has been resumed above, so the disconnect talks to a running process again.
    record.Disconnect();
    ExpectEmpty(record);
}

// The box and the status bar name what ended the failed call: a call ended by
// the keepalive or its deadline is not explained by what a later probe met.
TEST_F(MonitorServerDataTest, AFailedCheckNamesTheCauseThatEndedTheCall)
{
    DaemonProcess server(DaemonProcess::DR_Server);
    ASSERT_TRUE(server.Start()) << server.GetError().toStdString();
    MonitorServerData record;
    ASSERT_TRUE(record.Connect(server.GetAddress()));
    server.Kill(); // the probe meets a refused connection
    using Net = KorvoNet::CKorvoNetException;
    const Net failures[] = {
        Net(QStringLiteral("The tasks manager: the connection stopped answering its keepalive pings."),
            Net::NC_Keepalive),
        Net(QStringLiteral("The tasks manager: no answer within 10 seconds."), Net::NC_Deadline)};
    for (const Net& failure : failures) {
        SCOPED_TRACE(failure.GetText().toStdString());
        QString error;
        // The probe would report a refused connection here, so equal texts show that the failure
        // passed in takes precedence over it.
        EXPECT_FALSE(record.CheckConnection(error, &failure));
        EXPECT_EQ(error.toStdString(), failure.GetText().toStdString());
    }
    // Without a call's failure the probe's own cause.
    QString error;
    EXPECT_FALSE(record.CheckConnection(error));
    EXPECT_TRUE(error.contains(QLatin1String("connection refused"))) << error.toStdString();
    record.Disconnect();
}

// A server killed and started again on the same port between two calls: the
// reads and the check reach the process that is there now.
TEST_F(MonitorServerDataTest, ARestartedServerAnswersTheCheckAndTheReads)
{
    qputenv("RAVELIN_REMOTING_CALL_TIMEOUT_MS", "3000");
    DaemonProcess server(DaemonProcess::DR_Server);
    ASSERT_TRUE(server.Start()) << server.GetError().toStdString();
    MonitorServerData record;
    ASSERT_TRUE(record.Connect(server.GetAddress()));
    // The variable covers only the start and the connect; the reads below run without it.
    qunsetenv("RAVELIN_REMOTING_CALL_TIMEOUT_MS");
    record.tasksUpdater->Refresh({});
    record.stationsUpdater->Refresh();

    ASSERT_TRUE(server.Restart()) << server.GetError().toStdString();
    // The test never calls Connect again, so the record's existing clients have to reach the new
    // process by themselves.
    EXPECT_NO_THROW(record.tasksUpdater->Refresh({}));
    EXPECT_NO_THROW(record.stationsUpdater->Refresh());
    QString error;
    EXPECT_TRUE(record.CheckConnection(error)) << error.toStdString();
    EXPECT_TRUE(prompt.questions.empty());
    record.Disconnect();
    ExpectEmpty(record);
}

TEST_F(MonitorServerDataTest, EmptyRecordAndProgramDefects)
{
    MonitorServerData record;
    // An address without clients: Disconnect has to cope with null clients and still clear the
    // address.
    record.address = QStringLiteral("left over");
    record.Disconnect();
    ExpectEmpty(record);

    QString error;
    // Checking an unconnected record and connecting to an empty address are caller mistakes, so
    // they throw and do not return false as an unreachable server does.
    EXPECT_THROW(record.CheckConnection(error), KObj::CInternalError);
    EXPECT_THROW(record.Connect(QString()), KObj::CInternalError);

    DaemonProcess server(DaemonProcess::DR_Server);
    ASSERT_TRUE(server.Start()) << server.GetError().toStdString();
    MonitorServerData connected;
    ASSERT_TRUE(connected.Connect(server.GetAddress()));
    // Connecting twice is refused before anything changes, so the address and updaters of the
    // first connection survive.
    EXPECT_THROW(connected.Connect(QStringLiteral("elsewhere:1")), KObj::CInternalError);
    EXPECT_EQ(connected.address, server.GetAddress());
    EXPECT_NE(connected.settingsUpdater, nullptr);
    connected.Disconnect();
}

TEST_F(MonitorServerDataTest, AMissingProtocolClassIsADefectNotAnErrorBox)
{
    // An object of this class can be created but is not of the protocol settings type, so Connect
    // gets something it cannot use.
    struct NotProtocolSettings : KObj::CObject {};
    ClassOverride protocol(Quellar::ProtocolSettingsClass, [] { return std::make_shared<NotProtocolSettings>(); });
    MonitorServerData record;
    // Nobody listens at this address, so a usable class would lead to false and one box. The
    // exception and the empty prompt show that the defect is not turned into a connection error.
    EXPECT_THROW(record.Connect(NobodyListens()), KObj::CInternalError);
    EXPECT_TRUE(prompt.questions.empty());
}

} // namespace
