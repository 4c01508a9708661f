// The stations updater against a reference server with real station
// daemons: polling what the server lists and the station commands, counted
// in remote calls where "nothing is sent" is the point.

#include "DaemonProcess.h"
#include "DaemonTestSupport.h"
#include "DataTestSupport.h"
#include "KMessage.h"
#include "MonitorParser.h"
#include "MonitorStationsUpdater.h"
#include "MultiStationSettings.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

using namespace daemontest;
using KObj::CArray;
using KObj::CGuid;
using KObj::CPtr;

namespace {

// Runs the stations updater against a real server and two real station processes. Stations are
// registered by address, appear as records with the next Refresh, and are then commanded by id.
// State changes arrive later than the command that caused them, so tests wait with WaitForStatus
// before relying on a status. Where the amount of traffic matters, Calls is read before and after
// a command and the difference is compared. The recorded prompt and clock show the questions and
// waits.
class StationsUpdaterTest : public ServerDaemonTest {
protected:
    DaemonProcess stationA{DaemonProcess::DR_Station, {QStringLiteral("--name"), QStringLiteral("scan-a")}};
    DaemonProcess stationB{DaemonProcess::DR_Station, {QStringLiteral("--name"), QStringLiteral("scan-b")}};
    CPtr<Quellar::IDVProcessingServerClient> client;
    std::unique_ptr<MonitorStationsUpdater> updater;

    // All three processes must be running before a test begins, but the stations are not
    // registered here: each test adds the ones it needs, so the updater starts with an empty list.
    void SetUp() override
    {
        ASSERT_TRUE(server.Start()) << server.GetError().toStdString();
        ASSERT_TRUE(stationA.Start()) << stationA.GetError().toStdString();
        ASSERT_TRUE(stationB.Start()) << stationB.GetError().toStdString();
        client = KObj::CreateObjectAs<Quellar::IDVProcessingServerClient>(Quellar::ServerClientClass);
        client->Connect(server.GetAddress(), GetRemotingProtocol(0));
        updater = std::make_unique<MonitorStationsUpdater>(client);
    }
    // Polls until the station reaches the status (the server changes states
    // asynchronously).
    bool WaitForStatus(const CGuid& id, KObj::int32 status)
    {
        QElapsedTimer timer;
        timer.start();
        // Gives up after ten seconds and returns false. On success the record has just been
        // refreshed, so its other fields are current too; a poll that throws ends the wait with
        // that exception.
        while (timer.elapsed() < 10000) {
            updater->Refresh();
            // The lookup comes first because GetStation throws for an id without a record.
            if (updater->FindStation(id) >= 0 && updater->GetStation(id).status == status)
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    // A running total, so only differences mean anything. A Refresh adds one, and so does every
    // turn of WaitForStatus; take the first reading after such waits, right before the command.
    KObj::int64 Calls() { return RoundTrips(client); }
};

TEST_F(StationsUpdaterTest, AddedStationsAppearWithTheNextPoll)
{
    EXPECT_FALSE(updater->Refresh());
    // The id comes back at once, but the record is created only by a poll.
    const CGuid a = updater->AddStation(stationA.GetAddress());
    EXPECT_FALSE(a.IsNull());
    EXPECT_EQ(updater->FindStation(a), -1) << "no record before the poll";
    EXPECT_TRUE(updater->Refresh());
    ASSERT_EQ(updater->stations.size(), 1);
    const StationRecord& record = updater->stations[0];
    EXPECT_EQ(record.id, a);
    EXPECT_EQ(record.location, stationA.GetAddress());
    EXPECT_FALSE(record.name.isEmpty());
    EXPECT_EQ(record.status, SS_Stopped);
    // The station is stopped, so the number is replaced by the undefined text.
    EXPECT_EQ(record.GetAllowedExecutorsText(), KObj::CMessage("MSG_ZOL_UNDEFINED_EXEC_NUMBER").GetText());
    EXPECT_FALSE(updater->Refresh());

    const KObj::int64 before = Calls();
    updater->Refresh();
    EXPECT_EQ(Calls() - before, 1) << "one round trip per poll";
}

TEST_F(StationsUpdaterTest, RemovedStationsGoTogether)
{
    const CGuid a = updater->AddStation(stationA.GetAddress());
    const CGuid b = updater->AddStation(stationB.GetAddress());
    // No station process of this test runs at this address, yet it is registered and listed like
    // the others. It is the one that must survive the removal.
    const CGuid c = updater->AddStation(QStringLiteral("127.0.0.1:1"));
    updater->Refresh();
    ASSERT_EQ(updater->stations.size(), 3);
    updater->RemoveStations({a, b});
    EXPECT_EQ(updater->stations.size(), 3) << "records go with the next poll";
    EXPECT_TRUE(updater->Refresh());
    ASSERT_EQ(updater->stations.size(), 1);
    EXPECT_EQ(updater->stations[0].id, c);
    // Its index drops from 2 to 0 once the two records before it are gone, so indexes must not be
    // kept across a poll; ids may be.
    EXPECT_EQ(updater->FindStation(c), 0);
}

TEST_F(StationsUpdaterTest, StartSendsOnlyForStationsNotStarted)
{
    const CGuid a = updater->AddStation(stationA.GetAddress());
    const CGuid b = updater->AddStation(stationB.GetAddress());
    updater->Refresh();
    updater->StartStations({a});
    ASSERT_TRUE(WaitForStatus(a, SS_Started));
    // One wait of 100 is recorded for the command.
    EXPECT_EQ(clock.sleeps, (std::vector<KObj::uint32>{100}));
    EXPECT_EQ(updater->GetStation(a).GetAllowedExecutorsText(),
              QString::number(updater->GetStation(a).allowedExecutors));

    // Read after the first station is known to be started, so the waiting polls are not counted.
    const KObj::int64 before = Calls();
    // The records tell which stations need a start, so nothing is asked of the server: the started
    // one is skipped and one request remains.
    updater->StartStations({a, b});
    EXPECT_EQ(Calls() - before, 1) << "one start request, for the stopped station";
    EXPECT_TRUE(WaitForStatus(b, SS_Started));
    EXPECT_TRUE(prompt.questions.empty());
    // One match in the list is enough for this question, so the false answer below means that
    // neither station is stopped.
    EXPECT_TRUE(updater->HasStationWithStatus({a, b}, SS_Started));
    EXPECT_FALSE(updater->HasStationWithStatus({a, b}, SS_Stopped));
    EXPECT_TRUE(updater->HasStationNotStopped({a}));
}

TEST_F(StationsUpdaterTest, StopQuestionCheckMarkAndWhatIsSent)
{
    const CGuid a = updater->AddStation(stationA.GetAddress());
    updater->Refresh();
    // A duplicate is edited, because the record holds the cached object itself.
    auto settings = KObj::DuplicateAs(updater->GetStation(a).settings);
    settings->SetAutoStart(true);
    // Automatic start has to be on, or the check mark further down would have nothing to switch
    // off.
    updater->ApplyStationSettings(a, settings);
    updater->StartStations({a});
    ASSERT_TRUE(WaitForStatus(a, SS_Started));

    // Declined with the check mark set: nothing changes.
    prompt.Script({{Gadra::IDNO, true}});
    KObj::int64 before = Calls();
    updater->StopStations({a}, false);
    // Neither a stop nor settings are sent, and StopStations makes no poll of its own either.
    EXPECT_EQ(Calls(), before);
    ASSERT_EQ(prompt.questions.size(), 1u);
    const PromptQuestion& q = prompt.questions[0];
    EXPECT_TRUE(q.withCheck);
    // The check mark is already set when the question appears, so the answer has to clear it to
    // keep automatic start.
    EXPECT_TRUE(q.checkedBefore);
    EXPECT_EQ(q.flags, 0x300cu);
    EXPECT_TRUE(q.caption.isEmpty());
    EXPECT_EQ(q.owner, app.mainWnd);
    EXPECT_EQ(q.text, KObj::CMessage("MSG_ZOL_STOP_STATIONS_CONFIRMATION").GetText());
    EXPECT_EQ(q.checkText, KObj::CMessage("MSG_ZOL_DISABLE_AUTO_START").GetText());
    // Fetches the server's view, so the two checks below do not merely read the old record.
    updater->Refresh();
    EXPECT_TRUE(updater->GetStation(a).autoStart);
    EXPECT_EQ(updater->GetStation(a).status, SS_Started);

    // An ordinary stop of a station that is already stopping sends nothing;
    // the record's status decides.
    updater->GetStation(a).status = SS_Stopping;
    prompt.Script({{Gadra::IDYES, false}});
    before = Calls();
    updater->StopStations({a}, false);
    EXPECT_EQ(Calls(), before);

    // The immediate stop is sent (with 0) and stops it; the check mark
    // switches automatic start off.
    prompt.Script({{Gadra::IDYES, true}});
    before = Calls();
    // The record still says stopping, which held back the ordinary stop above but does not hold
    // back this one.
    updater->StopStations({a}, true);
    EXPECT_EQ(Calls() - before, 2) << "the stop and the settings";
    EXPECT_TRUE(WaitForStatus(a, SS_Stopped));
    // The successful wait has just polled, so this value comes from the server.
    EXPECT_FALSE(updater->GetStation(a).autoStart);
}

TEST_F(StationsUpdaterTest, OrdinaryStopOfAStartedStation)
{
    const CGuid a = updater->AddStation(stationA.GetAddress());
    const CGuid b = updater->AddStation(stationB.GetAddress());
    updater->Refresh();
    updater->StartStations({a});
    ASSERT_TRUE(WaitForStatus(a, SS_Started));
    // The check mark is off, so no settings follow the stop and the count below covers stop
    // requests alone.
    prompt.Script({{Gadra::IDYES, false}});
    const KObj::int64 before = Calls();
    // The second station was never started; its record says stopped and it is passed over, leaving
    // one request.
    updater->StopStations({a, b}, false);
    EXPECT_EQ(Calls() - before, 1) << "the stopped station gets nothing";
    EXPECT_TRUE(WaitForStatus(a, SS_Stopped));
}

TEST_F(StationsUpdaterTest, ConnectionTest)
{
    const CGuid a = updater->AddStation(stationA.GetAddress());
    const CGuid dead = updater->AddStation(QStringLiteral("127.0.0.1:1"));
    updater->Refresh();
    // Filled beforehand to prove that a successful test clears the text and does not just leave it
    // alone.
    QString error = QStringLiteral("stale");
    EXPECT_TRUE(updater->CheckStationConnection(a, error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(updater->CheckStationConnection(dead, error));
    EXPECT_FALSE(error.isEmpty());
    // The failure is handed back in the text; showing it is left to the caller.
    EXPECT_TRUE(prompt.questions.empty());
}

TEST_F(StationsUpdaterTest, SettingsAreSentAndCached)
{
    const CGuid a = updater->AddStation(stationA.GetAddress());
    updater->Refresh();
    auto settings = KObj::DuplicateAs(updater->GetStation(a).settings);
    settings->SetMaxExecutors(3);
    settings->SetPriority(Quellar::PriorityAboveNormal);
    updater->ApplyStationSettings(a, settings);
    // Compares the pointers: the record now holds the very object that was sent, before any poll.
    EXPECT_EQ(updater->GetStation(a).settings, settings);
    updater->Refresh();
    EXPECT_EQ(updater->GetStation(a).maxExecutors, 3);
    EXPECT_EQ(updater->GetStation(a).GetPriorityText(), KObj::CMessage("MSG_ZOL_PRIORITY5_ABOVE_NORMAL").GetText());
    // Applying the settings does not use up the change: the poll after it still marks the record
    // as changed.
    EXPECT_TRUE(updater->GetStation(a).changed);
}

TEST_F(StationsUpdaterTest, AFailingPollKeepsTheRecords)
{
    updater->AddStation(stationA.GetAddress());
    updater->Refresh();
    server.Kill();
    // The exception reaches the caller, and the records from the last good poll stay, so there is
    // still something to show.
    EXPECT_THROW(updater->Refresh(), KObj::CException);
    EXPECT_EQ(updater->stations.size(), 1);
}

TEST_F(StationsUpdaterTest, EditingSeveralStationsReachesTheServer)
{
    // Neither address belongs to the station processes of this test, so the edits below only need
    // the server.
    const CGuid a = updater->AddStation(QStringLiteral("edit-a.example"));
    const CGuid b = updater->AddStation(QStringLiteral("edit-b.example"));
    updater->Refresh();
    // Gives one station its own set of types by editing a duplicate and sending it.
    auto types = [&](const CGuid& id, CArray<KObj::int32> allowed) {
        auto settings = KObj::DuplicateAs(updater->GetStation(id).settings);
        settings->SetAllowedTaskTypes(allowed);
        updater->ApplyStationSettings(id, settings);
    };
    types(a, {1, 2});
    types(b, {2});
    // MultiStationSettings works from the records, so they have to hold the new types first.
    updater->Refresh();

    {
        // Taking type 2 away would leave b without any type: nothing is written.
        MultiStationSettings multi(updater.get(), {a, b});
        // The first station would keep type 1 (0x6 becomes 0x2), but the second would go from 0x4
        // to 0. One such station is enough for the check to throw.
        multi.SetTaskGroupState(1u << 2, 0);
        multi.SetPriority(Quellar::PriorityAboveNormal);
        const KObj::int64 before = Calls();
        EXPECT_THROW(multi.CheckAllowedTasks(), KObj::CError);
        // The check works on what is already held locally, so even the failed attempt costs no
        // remote call.
        EXPECT_EQ(Calls(), before);
    }

    // A new object, so the rejected edits above are gone with the old one and cannot reach the
    // stations.
    MultiStationSettings multi(updater.get(), {a, b});
    EXPECT_EQ(multi.mergedSettings->GetName(), updater->GetStation(a).name + "; " + updater->GetStation(b).name);
    // Type 1 is allowed by the first station only, hence mixed. It is not touched below, so each
    // station keeps its own answer.
    EXPECT_EQ(multi.GetTaskGroupState(1u << 1), 2);
    // Adds bit 5 to both: 0x6 becomes 0x26, which is {1, 2, 5}, and 0x4 becomes 0x24, which is {2,
    // 5}.
    multi.SetTaskGroupState(1u << 5, 1);
    multi.SetPriority(Quellar::PriorityAboveNormal);
    multi.CheckAllowedTasks();
    multi.ApplyAll();
    // Replaces the cached settings with the server's, so the checks below prove what was stored.
    updater->Refresh();

    CArray<KObj::int32> allowed;
    updater->GetStation(a).settings->GetAllowedTaskTypes(allowed);
    EXPECT_EQ(allowed, (CArray<KObj::int32>{1, 2, 5}));
    // The array is used again without being cleared; the call replaces its content, or the first
    // station's types would still be in it.
    updater->GetStation(b).settings->GetAllowedTaskTypes(allowed);
    EXPECT_EQ(allowed, (CArray<KObj::int32>{2, 5}));
    EXPECT_EQ(updater->GetStation(a).priority, Quellar::PriorityAboveNormal);
    EXPECT_EQ(updater->GetStation(b).priority, Quellar::PriorityAboveNormal);
    EXPECT_NE(updater->GetStation(a).name, updater->GetStation(b).name) << "names are not merged into the stations";
}

} // namespace
