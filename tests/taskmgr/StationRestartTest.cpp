// The background task manager in proc mode over a station that is killed and
// started again on the same port: between two refreshes and in the middle of
// one the window stays open and goes on refreshing without a word; a station
// that stays away still ends the window, once the call deadline has passed.

#include "TaskManagerFixture.h"

#include "GadraGuard.h"
#include "KBlocking.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <csignal>

using namespace taskmgrtest;
using D = CBackgroundTaskDialog;

namespace {

class StationRestartTest : public TaskManagerFixture {
protected:
    static constexpr int DeadlineMs = 3000;

    void SetUp() override
    {
        TaskManagerFixture::SetUp();
        for (const auto& [name, value] : settings)
            qputenv(name, value);
        StartStation();
    }
    void TearDown() override
    {
        TaskManagerFixture::TearDown();
        for (const auto& [name, value] : settings)
            qunsetenv(name);
    }
    // Handles events for that long, or until done holds.
    static bool Wait(
        int ms, const std::function<bool()>& done = [] { return false; })
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            if (done())
                return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return done();
    }
    // Open, not closing, refreshing by itself, nothing said; and so after
    // the deadline has passed too (the watch is back on the new station).
    void ExpectStillWatching(D& d)
    {
        EXPECT_TRUE(warnings.isEmpty()) << (warnings.isEmpty() ? "" : warnings.first().toStdString());
        EXPECT_TRUE(d.HasTimer(D::REFRESH_TIMER_ID));
        Wait(DeadlineMs + 500);
        EXPECT_FALSE(d.IsClosing());
        EXPECT_TRUE(d.IsWindow());
        d.Refresh();
        EXPECT_TRUE(warnings.isEmpty());
    }

    const std::pair<const char*, const char*> settings[3] = {{"RAVELIN_REMOTING_CALL_TIMEOUT_MS", "3000"},
                                                             {"RAVELIN_REMOTING_HEARTBEAT_MS", "100"},
                                                             {"RAVELIN_REMOTING_WATCH_SILENCE_MS", "500"}};
};

TEST_F(StationRestartTest, ARestartBetweenTwoRefreshesIsNotNoticed)
{
    D& d = Open(RM_Proc, station->GetAddress());
    ASSERT_TRUE(station->Restart()) << station->GetError().toStdString();
    Wait(500);
    d.Refresh();
    ExpectStillWatching(d);
}

TEST_F(StationRestartTest, ARefreshCutOffByTheRestartIsAskedAgain)
{
    D& d = Open(RM_Proc, station->GetAddress());
    StopAndWaitUntilStopped(station->GetPid());
    bool restarted = false;
    QTimer::singleShot(300, [&] {
        restarted = KObj::IsBlockingWorkPending();
        ASSERT_TRUE(station->Restart()) << station->GetError().toStdString();
    });
    d.Refresh();
    EXPECT_TRUE(restarted) << "while the refresh waited";
    ExpectStillWatching(d);
}

TEST_F(StationRestartTest, APriorityChangeCutOffByTheRestartIsReportedOnceAndNotSentAgain)
{
    Workload(QStringLiteral("long"), 1,
             {QStringLiteral("--pages"), QStringLiteral("2000"), QStringLiteral("--page-millis"), QStringLiteral("50")},
             true);
    D& d = Open(RM_Proc, station->GetAddress());
    ASSERT_TRUE(RefreshUntil([&] { return List().GetItemCount() == 1; }));
    d.SelectAllRows();
    StopAndWaitUntilStopped(station->GetPid());
    bool restarted = false;
    QTimer::singleShot(300, [&] {
        restarted = KObj::IsBlockingWorkPending();
        ASSERT_TRUE(station->Restart()) << station->GetError().toStdString();
    });
    // As the menu runs it: inside the library's guard.
    Gadra::GadraGuard(&d, Gadra::WM_COMMAND, [&] { d.ApplyPriority(TP_High); });
    EXPECT_TRUE(restarted) << "while the command waited";
    ASSERT_EQ(prompts.GetCount(), 1);
    EXPECT_TRUE(prompts.Last().text.contains(QStringLiteral("the connection was reset")))
        << prompts.Last().text.toStdString();
    // The reference station keeps its tasks in memory only: what its next
    // refresh finds is the station's business. The window stays open.
    Wait(DeadlineMs + 500);
    EXPECT_FALSE(d.IsClosing());
    EXPECT_TRUE(d.IsWindow());
    EXPECT_EQ(prompts.GetCount(), 1);
}

TEST_F(StationRestartTest, AStationThatStaysAwayEndsTheWindowWithinTheDeadline)
{
    D& d = Open(RM_Proc, station->GetAddress());
    QElapsedTimer timer;
    timer.start();
    station->Kill();
    d.Refresh();
    // The refresh's failure, shown as the mode shows it.
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_TRUE(Wait(DeadlineMs * 2, [&] { return d.IsClosing(); }));
    EXPECT_LE(timer.elapsed(), DeadlineMs * 11 / 10);
}

} // namespace
