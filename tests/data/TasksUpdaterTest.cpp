// The tasks updater and its records against the reference server's tasks
// manager: arrival numbers, one round trip per refresh, the removal delay on
// the fake clock across the tick wrap, hidden tasks, detaching, and a task
// that really runs on a station.

#include "DaemonProcess.h"
#include "DaemonTestSupport.h"
#include "DataTestSupport.h"
#include "KMessage.h"
#include "MonitorParser.h"
#include "MonitorStationsUpdater.h"
#include "MonitorTasksUpdater.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

using namespace daemontest;
using KObj::CArray;
using KObj::CGuid;
using KObj::CPtr;

namespace {

class TasksUpdaterTest : public ServerDaemonTest {
protected:
    CPtr<Quellar::IBackgroundTasksManagerClient> client;
    std::unique_ptr<MonitorTasksUpdater> updater;

    void SetUp() override
    {
        // The client needs the address of a running server. If the start fails, the assertion
        // leaves SetUp and gtest skips the case's body.
        ASSERT_TRUE(server.Start()) << server.GetError().toStdString();
        client = KObj::CreateObjectAs<Quellar::IBackgroundTasksManagerClient>(Quellar::TasksManagerClientClass);
        client->Connect(server.GetAddress(), GetRemotingProtocol(0));
        updater = std::make_unique<MonitorTasksUpdater>(client);
    }
    // Bypasses the updater, so the task has no record until the next refresh.
    CGuid Submit(const QString& name) { return SubmitTask(server.GetAddress(), name); }
    // Refreshes until the record reaches the status.
    bool WaitForStatus(const CGuid& id, KObj::int32 status, int timeoutMs = 10000)
    {
        // Measures real time, since the server does not follow the fake clock. Moving clock.tick
        // here instead would let removal delays run out.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            // Passes no selection, so waiting can also drop records that are due. A dropped record
            // no longer matches, and the wait then ends with false.
            updater->Refresh({});
            if (updater->tasks.contains(id) && updater->tasks.Get(id)->status == status)
                return true;
            QThread::msleep(20);
        }
        return false;
    }
};

TEST_F(TasksUpdaterTest, ArrivalNumbersAndOneRoundTripPerRefresh)
{
    const CGuid a = Submit(QStringLiteral("A"));
    const CGuid b = Submit(QStringLiteral("B"));
    const CGuid c = Submit(QStringLiteral("C"));
    // Only differences are compared, because connecting may already have cost round trips.
    KObj::int64 before = RoundTrips(client);
    updater->Refresh({});
    EXPECT_EQ(RoundTrips(client) - before, 1);
    EXPECT_EQ(updater->taskIds, (CArray<CGuid>{c, b, a}));
    EXPECT_EQ(updater->addedIds, (CArray<CGuid>{c, b, a}));
    // c was submitted last and stands at the end of the server's list, so it gets 0 and a gets 2.
    EXPECT_EQ(updater->GetTask(c).sequence, 0);
    EXPECT_EQ(updater->GetTask(a).sequence, 2);
    EXPECT_EQ(updater->GetTask(a).name, QStringLiteral("A"));
    EXPECT_EQ(updater->GetTask(a).Creator(), QStringLiteral("tester"));
    EXPECT_EQ(updater->GetTask(a).status, TS_Pending);

    for (int i = 0; i < 50; ++i)
        Submit(QStringLiteral("more %1").arg(i));
    before = RoundTrips(client);
    updater->Refresh({});
    EXPECT_EQ(RoundTrips(client) - before, 1) << "fifty new tasks cost no more";
    // Only the fifty new arrivals count here, not the three tasks already known.
    EXPECT_EQ(updater->addedIds.size(), 50);
    before = RoundTrips(client);
    updater->Refresh({});
    EXPECT_EQ(RoundTrips(client) - before, 1);
    EXPECT_FALSE(updater->anyChange);
    EXPECT_TRUE(updater->addedIds.isEmpty());
}

TEST_F(TasksUpdaterTest, ACancelledTaskLeavesTenSecondsLaterAcrossTheTickWrap)
{
    const CGuid a = Submit(QStringLiteral("A"));
    const CGuid b = Submit(QStringLiteral("B"));
    updater->Refresh({});
    // 4096 ticks before the 32-bit counter wraps. It is set before the cancellations, so both
    // delays start here.
    clock.tick = 0xFFFFF000u;
    updater->CancelTask(a);
    updater->CancelTask(b);
    ASSERT_TRUE(WaitForStatus(a, TS_Canceled));
    ASSERT_TRUE(WaitForStatus(b, TS_Canceled));
    EXPECT_EQ(updater->GetTask(a).removalTick, 0xFFFFF000u);
    // Read now, while b has a record; the refreshes below pass it to keep b's row.
    const KObj::int32 selected = updater->GetTask(b).sequence;

    // 0xFFFFF000 + 10000 wraps to 5904, and the unsigned difference to the start is still 10000.
    // The delay has to be exceeded, so a stays for one more tick.
    clock.tick += 10000; // wrapped past zero: exactly ten seconds
    updater->Refresh({selected});
    EXPECT_TRUE(updater->tasks.contains(a));
    clock.tick += 1;
    updater->Refresh({selected});
    EXPECT_FALSE(updater->tasks.contains(a));
    EXPECT_TRUE(updater->tasks.contains(b)) << "a selected row stays";
    EXPECT_TRUE(updater->anyChange);
    EXPECT_EQ(updater->hiddenIds, CArray<CGuid>{a});

    // b's delay ran out together with a's and only the selection held it, so no further clock step
    // is needed.
    updater->Refresh({});
    EXPECT_FALSE(updater->tasks.contains(b));
    updater->Refresh({});
    EXPECT_FALSE(updater->tasks.contains(a)) << "still reported by the manager, still hidden";
    EXPECT_TRUE(updater->addedIds.isEmpty());
    EXPECT_EQ(updater->hiddenIds.size(), 2);
    EXPECT_EQ(updater->taskIds.size(), 2);
}

TEST_F(TasksUpdaterTest, AFinishedRecordDetachesAndAnswersFromItsCache)
{
    // With the setting on, the finished record could be removed; here it has to stay until it
    // detaches.
    app.settings->removeCompletedTasksFromList.Set(false);
    const CGuid a = Submit(QStringLiteral("A"));
    updater->Refresh({});
    updater->CancelTask(a);
    ASSERT_TRUE(WaitForStatus(a, TS_Canceled));
    TaskData& record = updater->GetTask(a);
    // The refreshes in WaitForStatus may already have used up part of the countdown. If one update
    // was counted, seen is 1 and the loop makes one refresh fewer.
    const int seen = TaskData::DetachAfterFinishedUpdates - record.detachCountdown;
    for (int i = seen; i < TaskData::DetachAfterFinishedUpdates; ++i) {
        // Checked before each remaining refresh, so detaching even one update early fails the
        // case.
        EXPECT_FALSE(record.detached);
        updater->Refresh({});
    }
    EXPECT_TRUE(updater->GetTask(a).detached);
    EXPECT_EQ(updater->GetTask(a).task, nullptr);

    const KObj::int64 before = RoundTrips(client);
    TaskData& detached = updater->GetTask(a);
    // From here on the answers come from logCache, as the record has let go of its task object.
    const KObj::int32 count = detached.GetLogEntryCount(nullptr);
    EXPECT_EQ(count, detached.logCache.size());
    CArray<CPtr<Quellar::ITaskLogEntry>> entries;
    detached.GetLogEntries(0, nullptr, entries, 0);
    EXPECT_EQ(entries.size(), count);
    EXPECT_EQ(RoundTrips(client), before) << "a detached record asks the server nothing";
    updater->Refresh({});
    // The one round trip is the list call; the detached record adds none.
    EXPECT_EQ(RoundTrips(client) - before, 1);
}

TEST_F(TasksUpdaterTest, PriorityAndCommandReachTheServer)
{
    const CGuid a = Submit(QStringLiteral("A"));
    updater->Refresh({});
    updater->SetTaskPriority(a, TP_Low);
    // The command goes to the server, and the record shows the new priority after a refresh.
    updater->Refresh({});
    EXPECT_EQ(updater->GetTask(a).priority, TP_Low);
    EXPECT_TRUE(updater->anyChange);
    EXPECT_EQ(updater->GetTask(a).GetPriorityText(), KObj::CMessage("MSG_ZOL_PRIORITY_LOW").GetText());

    updater->ExecuteTaskCommand(a); // pending -> suspended
    EXPECT_TRUE(WaitForStatus(a, TS_Suspended));
    // The same command works in both directions: it suspends a pending task and resumes a
    // suspended one.
    updater->ExecuteTaskCommand(a);
    EXPECT_TRUE(WaitForStatus(a, TS_Pending));
}

TEST_F(TasksUpdaterTest, ATaskRunsOnAStationToTheEnd)
{
    // Without a station the task would stay pending, so this case starts one as a second process.
    DaemonProcess station{DaemonProcess::DR_Station, {QStringLiteral("--name"), QStringLiteral("scan-a")}};
    ASSERT_TRUE(station.Start()) << station.GetError().toStdString();
    auto serverClient = KObj::CreateObjectAs<Quellar::IDVProcessingServerClient>(Quellar::ServerClientClass);
    serverClient->Connect(server.GetAddress(), GetRemotingProtocol(0));
    MonitorStationsUpdater stations(serverClient);
    // The server has to know the station and the updater has to refresh before it can be started
    // by its id.
    const CGuid stationId = stations.AddStation(station.GetAddress());
    stations.Refresh();
    stations.StartStations({stationId});

    const CGuid a = SubmitTask(server.GetAddress(), QStringLiteral("Scan"), 5, 40);
    // Twenty seconds instead of ten, since the task has to reach the station and run to its end.
    ASSERT_TRUE(WaitForStatus(a, TS_Succeeded, 20000));
    TaskData& record = updater->GetTask(a);
    EXPECT_FALSE(record.StationName().isEmpty());
    EXPECT_FALSE(record.GetStartTimeText().isEmpty());
    EXPECT_FALSE(record.GetFinishTimeText().isEmpty());
    // Errors win over warnings: a success with both shows 4, with warnings alone 3, and with
    // neither 2.
    EXPECT_EQ(record.imageIndex, record.hasErrors ? 4 : record.hasWarnings ? 3 : 2);
    EXPECT_GT(record.GetLogEntryCount(nullptr), 0);
    // A removalTick of 0 means that no removal is under way.
    EXPECT_NE(record.removalTick, 0u) << "a clean success starts the removal delay";
}

TEST_F(TasksUpdaterTest, AFailingListCallPropagates)
{
    Submit(QStringLiteral("A"));
    updater->Refresh({});
    // With the server gone the list call fails. The exception has to reach the caller, and the
    // last known record stays.
    server.Kill();
    EXPECT_THROW(updater->Refresh({}), KObj::CException);
    EXPECT_EQ(updater->tasks.size(), 1);
}

} // namespace
