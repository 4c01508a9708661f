// Editing several stations at once, over hand-made station infos so that
// every mix of values can be set up exactly.

#include "MultiStationSettings.h"
#include "DataFakes.h"
#include "DataTestSupport.h"
#include "MonitorStationsUpdater.h"

#include <gtest/gtest.h>

using namespace fakes;

namespace {

// Checks how settings of several stations are merged, edited and written back. A test fills the
// fake server with stations, polls them into records, and builds a MultiStationSettings over their
// ids, so AddStation and Poll must come before the constructor, which rejects ids without a
// record. Edits go to the merged object; ApplyAll then sends one settings object per station, and
// the server logs the pairs of id and settings in sending order. Assertions read that log, so they
// show what was written and not what the merged object holds.
class MultiStationSettingsTest : public ::testing::Test {
protected:
    CPtr<FakeServerClient> server = std::make_shared<FakeServerClient>();
    std::unique_ptr<MonitorStationsUpdater> updater;

    // Returns the very object the server lists, so a test may still change it before Poll. The
    // defaults are equal for all stations: only the name and the location made from it differ
    // unless a test asks for more. Empty taskTypes stands for every type, not for none.
    CPtr<FakeStationInfo> AddStation(const QString& name, CArray<int32> taskTypes = {}, int32 status = 0,
                                     int32 allowedExecutors = 4)
    {
        auto info = std::make_shared<FakeStationInfo>();
        info->status = status;
        info->allowedExecutors = allowedExecutors;
        info->settings->name = name;
        info->settings->location = name + QStringLiteral(".lan");
        info->settings->maxExecutors = 4;
        info->settings->priority = PriorityNormal;
        info->settings->autoStart = true;
        info->settings->numericOption = 7;
        info->settings->taskTypes = taskTypes;
        server->stations.push_back(info);
        return info;
    }
    // Creates the updater on first use. A test that resets it therefore gets one without old
    // records at the next call.
    void Poll()
    {
        if (!updater)
            updater = std::make_unique<MonitorStationsUpdater>(server);
        updater->Refresh();
    }
    // Follows the server's list at the time of the call, so a station erased later is missing from
    // a new result but not from one stored earlier.
    CArray<CGuid> Ids() const
    {
        CArray<CGuid> ids;
        for (const auto& s : server->stations)
            ids.append(s->id);
        return ids;
    }
    // The index counts writes, not stations. It matches the station order only while no station is
    // skipped and the log was cleared before a second apply. A missing entry throws from at(), and
    // another settings class throws from the reference cast.
    const FakeStationSettings& Sent(size_t i) const
    {
        return dynamic_cast<const FakeStationSettings&>(*server->sentSettings.at(i).second);
    }
};

TEST_F(MultiStationSettingsTest, MaskConversions)
{
    // Bit n stands for type n, with types 0 to 14. An empty array means all fifteen, hence 0x7fff
    // and not 0.
    EXPECT_EQ(MultiStationSettings::TaskTypesToMask({}), 0x7fffu);
    // Bits 0, 3 and 14 give 0x1 + 0x8 + 0x4000 = 0x4009.
    EXPECT_EQ(MultiStationSettings::TaskTypesToMask({0, 3, 14}), 0x4009u);
    EXPECT_EQ(MultiStationSettings::TaskTypesToMask({3, 99, -1}), 0x8u) << "unknown numbers name no type";
    // The full mask turns back into the empty array, so the two conversions agree on how "every
    // type" is written.
    EXPECT_TRUE(MultiStationSettings::MaskToTaskTypes(0x7fff).isEmpty());
    EXPECT_EQ(MultiStationSettings::MaskToTaskTypes(0x4009), (CArray<int32>{0, 3, 14}));
}

TEST_F(MultiStationSettingsTest, OneStationIsUniformAndItsNameIsWritten)
{
    AddStation(QStringLiteral("alpha"), {1, 2});
    Poll();
    MultiStationSettings multi(updater.get(), Ids());
    EXPECT_EQ(multi.sameFields, MultiStationSettings::AllFields);
    EXPECT_EQ(multi.mergedSettings->GetName(), QStringLiteral("alpha"));
    // This mask tells on which types the stations agree, not which types are allowed. A single
    // station agrees with itself on all fifteen, although it allows only 1 and 2.
    EXPECT_EQ(multi.uniformTaskTypes, 0x7fffu);
    // 0x6 covers types 1 and 2, both allowed, so the group is on (1). 0x18 covers types 3 and 4,
    // both absent, so it is off (0).
    EXPECT_EQ(multi.GetTaskGroupState(0x6), 1);
    EXPECT_EQ(multi.GetTaskGroupState(0x18), 0);

    multi.EditSettings(MSF_Name)->SetName(QStringLiteral("alpha-2"));
    multi.SetPriority(PriorityAboveNormal);
    multi.CheckAllowedTasks();
    multi.ApplyAll();
    ASSERT_EQ(server->sentSettings.size(), 1u);
    EXPECT_EQ(Sent(0).name, QStringLiteral("alpha-2"));
    EXPECT_EQ(Sent(0).priority, PriorityAboveNormal);
    EXPECT_EQ(Sent(0).taskTypes, (CArray<int32>{1, 2}));
    EXPECT_EQ(updater->GetStation(server->stations[0]->id).settings, server->sentSettings[0].second)
        << "the record caches what was sent";
    EXPECT_EQ(server->stations[0]->settings->name, QStringLiteral("alpha")) << "the cached object is not edited";
}

TEST_F(MultiStationSettingsTest, TwoStationsMergeNamesAndDifferingFields)
{
    AddStation(QStringLiteral("alpha"));
    auto beta = AddStation(QStringLiteral("beta"));
    beta->settings->maxExecutors = 2;
    beta->settings->numericOption = 9;
    Poll();
    MultiStationSettings multi(updater.get(), Ids());
    EXPECT_EQ(multi.mergedSettings->GetName(), QStringLiteral("alpha; beta"));
    // Executors (4 and 2) and the numeric option (7 and 9) differ, and so do the names. Their
    // flags drop out, which leaves priority and automatic start.
    EXPECT_EQ(multi.sameFields, uint32(MSF_Priority | MSF_AutoStart));

    // The flag passed here names the field about to change; the returned object is then edited.
    // Both stations end with the new value, while fields with differing values stay as they were.
    multi.EditSettings(MSF_AutoStart)->SetAutoStart(false);
    multi.CheckAllowedTasks();
    multi.ApplyAll();
    ASSERT_EQ(server->sentSettings.size(), 2u);
    EXPECT_EQ(Sent(0).name, QStringLiteral("alpha")) << "names are not written";
    EXPECT_EQ(Sent(1).name, QStringLiteral("beta"));
    EXPECT_EQ(Sent(0).maxExecutors, 4) << "mixed fields keep each station's value";
    EXPECT_EQ(Sent(1).maxExecutors, 2);
    EXPECT_EQ(Sent(1).numericOption, 9);
    EXPECT_FALSE(Sent(0).autoStart);
    EXPECT_FALSE(Sent(1).autoStart);
}

TEST_F(MultiStationSettingsTest, AMixedTaskTypeStaysMixed)
{
    AddStation(QStringLiteral("a"), {2, 3});
    AddStation(QStringLiteral("b"), {2});
    AddStation(QStringLiteral("c"), {2});
    Poll();
    MultiStationSettings multi(updater.get(), Ids());
    // Type 3 is allowed by the first station only, which gives the third state, 2. Type 2 is
    // allowed by all three and gives 1.
    EXPECT_EQ(multi.GetTaskGroupState(1u << 3), 2);
    EXPECT_EQ(multi.GetTaskGroupState(1u << 2), 1);
    // One mixed type is enough to make the whole group mixed, even if the other type in it is
    // uniform.
    EXPECT_EQ(multi.GetTaskGroupState((1u << 2) | (1u << 3)), 2);

    multi.SetTaskGroupState(1u << 3, 2); // left undetermined
    multi.SetTaskGroupState(1u << 5, 1); // type 5 for everyone
    multi.CheckAllowedTasks();
    multi.ApplyAll();
    ASSERT_EQ(server->sentSettings.size(), 3u);
    // The first station goes from 0xC to 0xC | 0x20 = 0x2C, which is {2, 3, 5}. The others go from
    // 0x4 to 0x24, so type 3 is neither spread to them nor taken from the first.
    EXPECT_EQ(Sent(0).taskTypes, (CArray<int32>{2, 3, 5}));
    EXPECT_EQ(Sent(1).taskTypes, (CArray<int32>{2, 5}));
    EXPECT_EQ(Sent(2).taskTypes, (CArray<int32>{2, 5}));
}

TEST_F(MultiStationSettingsTest, NoAllowedTaskTypeNamesTheStationsAndWritesNothing)
{
    AddStation(QStringLiteral("a"), {1, 4});
    AddStation(QStringLiteral("b"), {4});
    AddStation(QStringLiteral("c"), {4});
    Poll();
    MultiStationSettings multi(updater.get(), Ids());
    // Without type 4 the first station still has type 1 (0x12 becomes 0x2), but the other two go
    // from 0x10 to 0 and are the ones the error must name.
    multi.SetTaskGroupState(1u << 4, 0);
    try {
        multi.CheckAllowedTasks();
        // Without this line a check that raises nothing would pass the test unnoticed, as nothing
        // is sent either way.
        FAIL() << "no error raised";
    } catch (const KObj::CError& error) {
        EXPECT_EQ(error.GetId(), QStringLiteral("ERR_ZOL_STATION_HAS_NO_ALLOWED_TASKS"));
        // The parameters are the number of stations left without a type, their names joined with
        // "; ", and an empty third one.
        EXPECT_EQ(error.GetParams(), (CArray<QString>{QStringLiteral("2"), QStringLiteral("b; c"), QString()}));
    }
    EXPECT_TRUE(server->sentSettings.empty());
}

TEST_F(MultiStationSettingsTest, AllFifteenTypesAreWrittenAsTheEmptyArray)
{
    AddStation(QStringLiteral("a"));            // empty: every type
    AddStation(QStringLiteral("b"), {0, 1, 2}); // some types
    Poll();
    MultiStationSettings multi(updater.get(), Ids());
    // The masks 0x7fff and 0x7 differ in types 3 to 14 and agree in bits 0 to 2, hence 0x7.
    EXPECT_EQ(multi.uniformTaskTypes, 0x7u);
    multi.ApplyAll();
    ASSERT_EQ(server->sentSettings.size(), 2u);
    EXPECT_TRUE(Sent(0).taskTypes.isEmpty());
    EXPECT_EQ(Sent(1).taskTypes, (CArray<int32>{0, 1, 2}));

    // Sent counts from the start of the log, so the first apply must be removed before the second
    // is checked.
    server->sentSettings.clear();
    // Type bits 3 to 14 were mixed until now. Setting the full mask makes them uniform, and the
    // second station grows from 0x7 to 0x7fff.
    multi.SetTaskGroupState(0x7fff, 1);
    multi.ApplyAll();
    EXPECT_TRUE(Sent(0).taskTypes.isEmpty());
    EXPECT_TRUE(Sent(1).taskTypes.isEmpty());
}

TEST_F(MultiStationSettingsTest, AllowedExecutorsComeFromTheFirstAndStartedStations)
{
    // The merge starts from the first station's number whatever its status, then lowers it by
    // later stations with status 0 only. In the first row 6 is the start, the stopped 2 is passed
    // over and the started 4 wins.
    struct Case {
        const char* what;
        std::vector<std::pair<int32, int32>> stations; // status, allowed executors
        int32 merged;
    } cases[] = {
        {"stopped first station counts", {{1, 6}, {1, 2}, {0, 4}}, 4},
        {"lowest started station", {{0, 8}, {0, 3}, {0, 5}}, 3},
        {"later stopped stations do not", {{1, 6}, {1, 1}}, 6},
    };
    for (const Case& c : cases) {
        server->stations.clear();
        // A kept updater would still hold the previous row's records.
        updater.reset();
        for (const auto& [status, allowed] : c.stations)
            AddStation(QStringLiteral("s"), {}, status, allowed);
        Poll();
        MultiStationSettings multi(updater.get(), Ids());
        EXPECT_EQ(multi.mergedInfo->GetAllowedExecutors(), c.merged) << c.what;
        // In the first row the merged number is 4 while the first station must still say 6.
        EXPECT_EQ(server->stations[0]->allowedExecutors, c.stations[0].second) << "a copy is merged";
    }
}

TEST_F(MultiStationSettingsTest, StationsThatDisappearedAreSkippedAndFailuresStopTheApply)
{
    AddStation(QStringLiteral("a"));
    auto b = AddStation(QStringLiteral("b"));
    AddStation(QStringLiteral("c"));
    Poll();
    // Taken before a station is erased, so that ids[2] goes on meaning the third station.
    const CArray<CGuid> ids = Ids();
    MultiStationSettings multi(updater.get(), ids);

    server->failSettingsOf = b->id;
    EXPECT_THROW(multi.ApplyAll(), KObj::CException);
    // The first station is written, the second throws and the third is not tried. There is no
    // rollback.
    EXPECT_EQ(server->sentSettings.size(), 1u) << "stations before the failing one keep their new settings";

    server->failSettingsOf = {};
    server->sentSettings.clear();
    server->stations.erase(server->stations.begin() + 1);
    // The poll drops the record of the erased station, but its id is still in the multi object.
    // ApplyAll has to pass over it and reach the third station, whose write is then the second in
    // the log.
    Poll();
    multi.ApplyAll();
    ASSERT_EQ(server->sentSettings.size(), 2u);
    EXPECT_EQ(server->sentSettings[1].first, ids[2]);
}

TEST_F(MultiStationSettingsTest, ProgramDefectsAreInternalErrors)
{
    AddStation(QStringLiteral("a"));
    AddStation(QStringLiteral("b"));
    Poll();
    // A missing updater, an empty id list and an id without a record are all refused by the
    // constructor.
    EXPECT_THROW(MultiStationSettings(nullptr, Ids()), KObj::CInternalError);
    EXPECT_THROW(MultiStationSettings(updater.get(), {}), KObj::CInternalError);
    EXPECT_THROW(MultiStationSettings(updater.get(), {CGuid::Generate()}), KObj::CInternalError);

    MultiStationSettings multi(updater.get(), Ids());
    multi.EditSettings(MSF_Name)->SetName(QStringLiteral("both"));
    // One name cannot be given to two stations. The throw comes before the first write, so the log
    // stays empty.
    EXPECT_THROW(multi.ApplyAll(), KObj::CInternalError);
    EXPECT_TRUE(server->sentSettings.empty());
}

} // namespace
