// A server that restarts is not a server that is lost: the console over a
// reference server that is killed and started again on the same port at the
// moments an administrator's restart may hit (between two refreshes, in the
// middle of a refresh, in the middle of a command), and over one that stays
// away, which still goes through the connection-lost procedure.

#include "GadraGuard.h"
#include "KBlocking.h"
#include "KMessage.h"
#include "MonitorStationsUpdater.h"
#include "RavelinCommands.h"
#include "ViewsFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>

using namespace viewstest;
using KObj::CMessage;

namespace {

class ServerRestartTest : public ViewsFixture {
protected:
    static constexpr int DeadlineMs = 3000;

    void SetUp() override
    {
        ViewsFixture::SetUp();
        // A short deadline, and a watch that notices a silent server within it.
        for (const auto& [name, value] : settings)
            qputenv(name, value);
        // The server keeps its stations across restarts; one of them runs.
        StartServer({QStringLiteral("--data"), data.path()});
        ASSERT_TRUE(station.Start()) << station.GetError().toStdString();
        StartConsole();
        MonitorStationsUpdater& updater = *app->GetServerStations(0);
        const KObj::CGuid id = updater.AddStation(station.GetAddress());
        updater.Refresh();
        updater.StartStations({id});
        SelectKind(MOK_Stations);
        ASSERT_EQ(Stations().GetItemCount(), 1);
        QElapsedTimer timer;
        timer.start();
        while (updater.GetStation(id).status != SS_Started && timer.elapsed() < 10000) {
            Wait(50);
            updater.Refresh();
        }
        ASSERT_EQ(updater.GetStation(id).status, SS_Started) << "started";
    }
    void TearDown() override
    {
        ViewsFixture::TearDown();
        for (const auto& [name, value] : settings)
            qunsetenv(name);
    }
    // The frame's refresh tick, as the timer runs it.
    void Tick()
    {
        Gadra::GadraGuard(&Frame(), Gadra::WM_TIMER, [this] { Frame().OnTimer(REFRESH_TIMER_ID); });
    }
    // The server stops answering now and is killed and started again once the
    // console's call has waited for it a while: the call's connection is reset.
    void RestartDuringTheNextCall()
    {
        StopAndWaitUntilStopped(server->GetPid());
        QTimer::singleShot(300, [this] {
            restarted = KObj::IsBlockingWorkPending();
            ASSERT_TRUE(server->Restart()) << server->GetError().toStdString();
        });
    }
    bool restarted = false; // while the console waited for the call
    void Wait(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    void ExpectServerKept()
    {
        EXPECT_EQ(app->GetServerCount(), 1);
        EXPECT_EQ(Tree().GetItems().size(), 5);
        EXPECT_TRUE(app->IsRefreshEnabled());
        Tick();
        EXPECT_EQ(Stations().GetItemCount(), 1) << "nothing lost";
    }

    const std::pair<const char*, const char*> settings[3] = {{"RAVELIN_REMOTING_CALL_TIMEOUT_MS", "3000"},
                                                             {"RAVELIN_REMOTING_HEARTBEAT_MS", "100"},
                                                             {"RAVELIN_REMOTING_WATCH_SILENCE_MS", "500"}};
    QTemporaryDir data;
    DaemonProcess station{DaemonProcess::DR_Station, {QStringLiteral("--name"), QStringLiteral("scan-a")}};
};

TEST_F(ServerRestartTest, ARestartBetweenTwoTicksIsNotNoticed)
{
    ASSERT_TRUE(server->Restart()) << server->GetError().toStdString();
    // The watch has seen the old process go; idle passes run meanwhile.
    Wait(500);
    app->RunIdle();
    Tick();
    EXPECT_EQ(prompts.GetCount(), 0);
    // A failure that is no network's: the check asks the server that is there
    // now, which answers, so the failure gets the standard report.
    Gadra::GadraGuard(&Frame(), Gadra::WM_COMMAND, [] { throw KObj::CException(QStringLiteral("not a network")); });
    ASSERT_EQ(prompts.GetCount(), 1);
    EXPECT_EQ(prompts.Last().text, QStringLiteral("not a network"));
    ExpectServerKept();
    EXPECT_EQ(prompts.GetCount(), 1);
}

TEST_F(ServerRestartTest, ARefreshCutOffByTheRestartIsAskedAgainOnAFreshConnection)
{
    RestartDuringTheNextCall();
    Tick();
    EXPECT_TRUE(restarted);
    EXPECT_EQ(prompts.GetCount(), 0);
    ExpectServerKept();
    EXPECT_EQ(prompts.GetCount(), 0);
}

TEST_F(ServerRestartTest, AStopCutOffByTheRestartIsReportedOnceAndNotSentAgain)
{
    SelectRows(Stations(), {0});
    prompts.AnswerWithCheck(Gadra::IDYES, false);
    RestartDuringTheNextCall();
    Gadra::GadraGuard(&Frame(), Gadra::WM_COMMAND, [this] { Frame().ExecuteCommand(ID_ZOL_STOP_STATIONS); });
    EXPECT_TRUE(restarted);
    // The question, then the one box of the failed stop, with its cause.
    ASSERT_EQ(prompts.GetCount(), 2);
    EXPECT_TRUE(prompts.Last().text.contains(QStringLiteral("the connection was reset")))
        << prompts.Last().text.toStdString();
    ExpectServerKept();
    EXPECT_EQ(prompts.GetCount(), 2);
}

TEST_F(ServerRestartTest, ACheckAfterAResetGivesTheServerUntilTheDeadlineToComeBack)
{
    server->Kill();
    QTimer::singleShot(300, [this] { ASSERT_TRUE(server->Restart()) << server->GetError().toStdString(); });
    // A command whose connection was reset while the server went down.
    Gadra::GadraGuard(&Frame(), Gadra::WM_COMMAND, [] {
        KorvoNet::CKorvoNetException reset(QStringLiteral("the connection was reset"),
                                           KorvoNet::CKorvoNetException::NC_Reset);
        reset.SetDeadlineMs(KorvoNet::SteadyNowMs() + DeadlineMs);
        throw reset;
    });
    // The server answered the check: the standard report, no lost connection.
    ASSERT_EQ(prompts.GetCount(), 1);
    EXPECT_EQ(prompts.Last().text, QStringLiteral("the connection was reset"));
    ExpectServerKept();
}

// A server that stays away, killed or hung: the connection-lost procedure
// within the deadline and a tenth, with the cause the last failure had.
TEST_F(ServerRestartTest, AServerThatStaysAwayIsLostWithinTheDeadline)
{
    const struct {
        bool hung;
        const char* cause;
    } cases[] = {{false, "connection refused"}, {true, "no answer within 3 seconds"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hung ? "hung" : "killed");
        if (app->GetServerCount() == 0) {
            ASSERT_TRUE(server->Restart()) << server->GetError().toStdString();
            app->connectAnswer = server->GetAddress();
            Frame().ExecuteCommand(ID_ZOL_ADD_SERVER);
            ASSERT_EQ(app->GetServerCount(), 1);
            SelectKind(MOK_Stations);
        }
        prompts.Clear();
        if (c.hung)
            StopAndWaitUntilStopped(server->GetPid());
        else
            server->Kill();
        QElapsedTimer timer;
        timer.start();
        Tick();
        const qint64 elapsed = timer.elapsed();
        if (c.hung)
            ::kill(pid_t(server->GetPid()), SIGCONT);
        ASSERT_EQ(prompts.GetCount(), 1);
        const QString lost = CMessage("MSG_ZOL_CONNECTION_LOST", QStringLiteral("Demo Office")).GetText();
        EXPECT_TRUE(prompts.Last().text.startsWith(lost)) << prompts.Last().text.toStdString();
        EXPECT_TRUE(prompts.Last().text.contains(QLatin1String(c.cause))) << prompts.Last().text.toStdString();
        EXPECT_EQ(app->GetServerCount(), 0);
        EXPECT_LE(elapsed, DeadlineMs * 11 / 10);
    }
}

} // namespace
