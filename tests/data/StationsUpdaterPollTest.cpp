// The stations poll and the per-station command rules over hand-made station
// lists: orders, disappearing stations, odd detail texts and failures on a
// chosen station are set up exactly here; the daemons cover the real paths.

#include "DataFakes.h"
#include "DataTestSupport.h"
#include "KMessage.h"
#include "MonitorStationsUpdater.h"

#include <gtest/gtest.h>

using namespace fakes;

namespace {

// Drives the stations updater over an in-memory server list whose content and failures the tests
// choose. Refresh matches the list with the updater's records by id: it appends new stations,
// drops missing ones and updates the rest, and it returns whether any were added or removed. The
// commands take ids, look at the records and call the fake server, which logs what it received.
// The prompt and the clock record boxes and waits, so tests can check them without a user or a
// real delay.
class StationsUpdaterPollTest : public ::testing::Test {
protected:
    FakeClock clock;
    ScriptedPrompt prompt;
    FakeMonitorApp app;
    CPtr<FakeServerClient> server = std::make_shared<FakeServerClient>();
    // Built from the server above, which therefore has to be declared first.
    MonitorStationsUpdater updater{server};

    // The returned object is the one the server lists; a later change to it shows up in the
    // records with the next Refresh.
    CPtr<FakeStationInfo> Add(const QString& name, int32 status = SS_Stopped)
    {
        auto info = std::make_shared<FakeStationInfo>();
        info->settings->name = name;
        info->settings->location = name + QStringLiteral(".lan");
        info->status = status;
        server->stations.push_back(info);
        return info;
    }
    // Lists the records in the updater's order, which need not be the server's.
    QStringList Names() const
    {
        QStringList names;
        for (const StationRecord& r : updater.stations)
            names << r.name;
        return names;
    }
};

TEST_F(StationsUpdaterPollTest, NewStationsAreAppendedAndComplete)
{
    auto a = Add(QStringLiteral("a"), SS_Started);
    a->allowedExecutors = 3;
    a->settings->maxExecutors = 3;
    a->settings->autoStart = true;
    a->settings->priority = PriorityAboveNormal;
    EXPECT_TRUE(updater.Refresh());
    // A poll that finds the same stations returns false, which tells the caller that the set of
    // records is unchanged.
    EXPECT_FALSE(updater.Refresh()) << "nothing added or removed";

    Add(QStringLiteral("b"));
    EXPECT_TRUE(updater.Refresh());
    ASSERT_EQ(Names(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    const StationRecord& first = updater.stations[0];
    EXPECT_EQ(first.status, SS_Started);
    EXPECT_EQ(first.allowedExecutors, 3);
    EXPECT_EQ(first.maxExecutors, 3);
    EXPECT_TRUE(first.autoStart);
    EXPECT_EQ(first.priority, PriorityAboveNormal);
    EXPECT_EQ(first.location, QStringLiteral("a.lan"));
    // The position is the station's index in the server's list, counted from 0.
    EXPECT_EQ(updater.stations[1].position, 1);
}

TEST_F(StationsUpdaterPollTest, AReorderMovesNoRecordButUpdatesPositions)
{
    Add(QStringLiteral("a"));
    Add(QStringLiteral("b"));
    Add(QStringLiteral("c"));
    updater.Refresh();
    // The first station moves from place 0 to 2 and the third from 2 to 0. Only the position
    // fields follow; the records stay where they are, so indexes into them remain good.
    std::reverse(server->stations.begin(), server->stations.end());
    EXPECT_FALSE(updater.Refresh());
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(updater.stations[0].position, 2);
    EXPECT_EQ(updater.stations[2].position, 0);
}

TEST_F(StationsUpdaterPollTest, StationsThatDisappearTogetherAreAllRemoved)
{
    auto a = Add(QStringLiteral("a"));
    auto b = Add(QStringLiteral("b"));
    auto c = Add(QStringLiteral("c"));
    auto d = Add(QStringLiteral("d"));
    updater.Refresh();
    // The two missing stations are neighbours. Removing the first shifts the second into its
    // place, so a loop that stepped on after a removal would leave it behind. The last record must
    // move from index 3 to 1.
    server->stations = {a, d};
    EXPECT_TRUE(updater.Refresh());
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("a"), QStringLiteral("d")}));
    EXPECT_EQ(updater.stations[1].id, d->id);
    EXPECT_EQ(updater.FindStation(d->id), 1);
    EXPECT_EQ(updater.FindStation(b->id), -1);
    EXPECT_EQ(updater.FindStation(c->id), -1);
    // The removal is reported once; the next poll has nothing left to drop.
    EXPECT_FALSE(updater.Refresh());
}

TEST_F(StationsUpdaterPollTest, ChangedMarksAndDetailTexts)
{
    auto a = Add(QStringLiteral("a"));
    updater.Refresh();
    EXPECT_FALSE(updater.Refresh());
    EXPECT_FALSE(updater.stations[0].changed);

    // A carriage return with its line feed becomes one space, not two, and a text of nothing but
    // line ends becomes empty.
    struct Case {
        QString details, shown;
    } cases[] = {
        {QStringLiteral("disk\r\nfull"), QStringLiteral("disk full")},
        {QStringLiteral("a\nb"), QStringLiteral("a b")},
        {QStringLiteral("\r\r"), QString()},
    };
    for (const Case& c : cases) {
        a->details = c.details;
        updater.Refresh();
        EXPECT_EQ(updater.stations[0].statusDetails, c.shown);
    }
    a->details = QStringLiteral("disk full");
    updater.Refresh();
    // The last row above left the shown text empty, so this poll sees a real difference and sets
    // the mark. The mark speaks for the latest poll only, so the same text polled again clears it.
    EXPECT_TRUE(updater.stations[0].changed);
    EXPECT_EQ(updater.stations[0].GetStatusText(), KObj::CMessage("MSG_ZOL_STOPPED").GetText() + " [disk full]");
    updater.Refresh();
    EXPECT_FALSE(updater.stations[0].changed);

    // A transport failure is said in words first, its technical text kept after it.
    a->details = QStringLiteral("The station daemon at 127.0.0.1:1 does not answer: Connection refused");
    updater.Refresh();
    EXPECT_EQ(updater.stations[0].GetStatusText(), KObj::CMessage("MSG_ZOL_STOPPED").GetText() + " [" +
                                                       KObj::CMessage("MSG_ZOL_CAUSE_REFUSED").GetText() + ": " +
                                                       a->details + "]");

    a->settings->name = QStringLiteral("A");
    updater.Refresh();
    EXPECT_TRUE(updater.stations[0].changed) << "names compare case-sensitively";
}

TEST_F(StationsUpdaterPollTest, ColumnTexts)
{
    auto a = Add(QStringLiteral("a"), SS_Stopped);
    a->allowedExecutors = 5;
    updater.Refresh();
    // The record is edited in place below to reach values directly. There must be no Refresh after
    // this, as it would write the polled values back.
    StationRecord& r = updater.stations[0];
    const QString undefined = KObj::CMessage("MSG_ZOL_UNDEFINED_EXEC_NUMBER");
    EXPECT_EQ(r.GetAllowedExecutorsText(), undefined) << "a stopped station has no allowed executors";
    EXPECT_EQ(r.GetMaxExecutorsText(), undefined);
    r.status = SS_Started;
    // The status decides whether a number is shown, so a started station with zero executors shows
    // "0" and not the undefined text.
    r.maxExecutors = 0;
    EXPECT_EQ(r.GetAllowedExecutorsText(), QStringLiteral("5"));
    EXPECT_EQ(r.GetMaxExecutorsText(), QStringLiteral("0"));

    // Two values have texts of their own; the other three here all read as normal.
    struct Priority {
        int32 value;
        const char* message;
    } priorities[] = {{0x4000, "MSG_ZOL_PRIORITY5_BELOW_NORMAL"},
                      {0x8000, "MSG_ZOL_PRIORITY5_ABOVE_NORMAL"},
                      {0x20, "MSG_ZOL_PRIORITY5_NORMAL"},
                      {0x40, "MSG_ZOL_PRIORITY5_NORMAL"},
                      {0x80, "MSG_ZOL_PRIORITY5_NORMAL"}};
    for (const Priority& p : priorities) {
        r.priority = p.value;
        EXPECT_EQ(r.GetPriorityText(), KObj::CMessage(p.message).GetText()) << p.value;
    }

    // The comparison is exact: even a trailing space makes the location an ordinary address.
    struct Location {
        QString location;
        bool localhost;
    } locations[] = {{QStringLiteral("127.0.0.1"), true},
                     {QStringLiteral("127.0.0.1 "), false},
                     {QStringLiteral("localhost"), false}};
    for (const Location& l : locations) {
        r.location = l.location;
        EXPECT_EQ(r.GetLocationText(), l.localhost ? KObj::CMessage("MSG_ZOL_LOCALHOST").GetText() : l.location);
    }

    r.autoStart = true;
    EXPECT_EQ(r.GetAutoStartText(), KObj::CMessage("MSG_ZOL_YES").GetText());
    // A status outside the known ones has no text and is treated as a program error.
    r.status = 5;
    EXPECT_THROW(r.GetStatusText(), KObj::CInternalError);
}

TEST_F(StationsUpdaterPollTest, AFailingStartIsReportedAndTheOthersStillStart)
{
    auto a = Add(QStringLiteral("a"));
    auto b = Add(QStringLiteral("b"));
    auto c = Add(QStringLiteral("c"));
    updater.Refresh();
    server->failStartOf = b->id;
    updater.StartStations({a->id, b->id, c->id});
    // The ids are taken from the back: the third starts, the second fails, and the first still
    // starts. The failing one leaves no entry.
    EXPECT_EQ(server->started, (std::vector<CGuid>{c->id, a->id})) << "from the last id to the first";
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].text, KObj::CMessage("MSG_ZOL_CANNOT_START_STATION", QStringLiteral("b"),
                                                       QStringLiteral("station refuses to start"))
                                            .GetText());
    EXPECT_EQ(prompt.questions[0].flags, 0u);
    // The wait of 100 happens once for the whole command, not per station.
    EXPECT_EQ(clock.sleeps, (std::vector<uint32>{100}));
}

TEST_F(StationsUpdaterPollTest, AFailingStopIsReportedAndAutoStartIsStillSwitchedOff)
{
    auto a = Add(QStringLiteral("a"), SS_Started);
    auto b = Add(QStringLiteral("b"), SS_Started);
    // Set before the poll so that the records have automatic start on and there is something to
    // switch off.
    a->settings->autoStart = b->settings->autoStart = true;
    updater.Refresh();
    server->failStopOf = b->id;
    // One answer carries both the "yes" and the check mark that asks for automatic start to be
    // switched off.
    prompt.Script({{Gadra::IDYES, true}});
    updater.StopStations({a->id, b->id}, false);
    // The first is the confirmation, the second the report about the station that refused.
    ASSERT_EQ(prompt.questions.size(), 2u);
    EXPECT_TRUE(prompt.questions[0].withCheck);
    EXPECT_EQ(prompt.questions[1].text, KObj::CMessage("MSG_ZOL_STOP_STATION_ERROR", QStringLiteral("b"),
                                                       QStringLiteral("station refuses to stop"))
                                            .GetText());
    // An ordinary stop passes -1. The refusing station is missing here but still gets its settings
    // below.
    EXPECT_EQ(server->stopped, (std::vector<std::pair<CGuid, int32>>{{a->id, -1}}));
    ASSERT_EQ(server->sentSettings.size(), 2u);
    // Stations are handled from the last id to the first, so the refusing one is written first.
    EXPECT_EQ(server->sentSettings[0].first, b->id);
    EXPECT_FALSE(server->sentSettings[0].second->GetAutoStart());
    EXPECT_TRUE(b->settings->autoStart) << "a copy was edited";
    // After sending, the record holds the sent copy itself, while the server's old object is
    // untouched.
    EXPECT_EQ(updater.GetStation(b->id).settings, server->sentSettings[0].second);
}

TEST_F(StationsUpdaterPollTest, UnknownIdsAreProgramDefects)
{
    Add(QStringLiteral("a"));
    updater.Refresh();
    // A freshly generated id, which no record has.
    const CArray<CGuid> unknown{CGuid::Generate()};
    EXPECT_THROW(updater.GetStation(unknown[0]), KObj::CInternalError);
    EXPECT_THROW(updater.StartStations(unknown), KObj::CInternalError);
    EXPECT_THROW(updater.HasStationNotStopped(unknown), KObj::CInternalError);
    EXPECT_THROW(updater.RemoveStations(unknown), KObj::CInternalError);
    // The exception to the rule: settings for an unknown station are dropped without an error and
    // without a call to the server.
    updater.ApplyStationSettings(unknown[0], std::make_shared<FakeStationSettings>()); // ignored
    EXPECT_TRUE(server->sentSettings.empty());
    EXPECT_THROW(MonitorStationsUpdater(nullptr), KObj::CInternalError);
}

} // namespace
