// The tasks updater's bookkeeping over a hand-made tasks manager: arrival
// numbers, the selection that keeps due records, hidden tasks and their
// return, and the renumbering of sequences. Every case runs with a manager
// that names what each list changed (the updater then looks at the changed
// records only) and with one that does not (it looks at all), each with the
// refresh's work run right there and on a worker thread.

#include "DataFakes.h"
#include "DataTestSupport.h"
#include "MonitorTasksUpdater.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <tuple>

using namespace fakes;

namespace {

// Whether the manager names the list's changes; whether a worker runs the work.
using TRulesParam = std::tuple<bool, bool>;

// Drives a MonitorTasksUpdater over a FakeTasksManager that each case edits by hand: it changes a
// task's state or the manager's list, calls Refresh, and then reads the updater's lists, counts
// and records. The removal delay follows clock.tick, which the cases move themselves, so no case
// has to wait. The same expectations have to hold in all four variants, so what a refresh does
// must depend neither on whether the manager names its changes nor on the thread that runs the
// work.
class TasksUpdaterRulesTest : public ::testing::TestWithParam<TRulesParam> {
protected:
    TasksUpdaterRulesTest()
    {
        // Set before any refresh, so the manager treats every list call of a case in the same way.
        manager->reportChanges = std::get<0>(GetParam());
        if (std::get<1>(GetParam()))
            runner.emplace();
    }

    // Empty in the inline variants. As the first member it is built before the updater and
    // destroyed after it and the fakes.
    std::optional<WorkerBlockingRunner> runner;
    TempSettingsHome home;
    FakeClock clock;
    FakeMonitorApp app;
    CPtr<FakeTasksManager> manager = std::make_shared<FakeTasksManager>();
    // Built from manager, so it has to be declared after it. It is also destroyed before the fakes
    // it works with.
    MonitorTasksUpdater updater{manager};

    // GetTask throws for an id without a record, so this works only while the task is in the list.
    int32 SequenceOf(const CPtr<FakeTask>& t) { return updater.GetTask(t->id).sequence; }
    // Finishes the task and lets its removal delay run out over two refreshes.
    void FinishAndExpire(const std::vector<CPtr<FakeTask>>& finished, const CArray<int32>& selected = {})
    {
        for (const auto& t : finished)
            t->state.status = TS_Succeeded;
        // This refresh sees the new status and starts the removal delay at the current tick.
        // Without it the delay would start only in the second refresh, and nothing would be
        // dropped.
        updater.Refresh(selected);
        // One tick more than ten seconds, because a record still stays when exactly 10000 have
        // passed.
        clock.tick += 10001;
        // The delay has now run out: due records are dropped and their ids hidden, except those
        // whose sequence is in selected.
        updater.Refresh(selected);
    }
};

TEST_P(TasksUpdaterRulesTest, TasksAreNumberedFromTheEndOfTheList)
{
    auto a = manager->Add(QStringLiteral("A"));
    auto b = manager->Add(QStringLiteral("B"));
    auto c = manager->Add(QStringLiteral("C"));
    updater.Refresh({});
    // The manager lists A, B, C, and numbering starts at the last one: C gets 0, B gets 1 and A
    // gets 2.
    EXPECT_EQ(SequenceOf(c), 0);
    EXPECT_EQ(SequenceOf(b), 1);
    EXPECT_EQ(SequenceOf(a), 2);
    EXPECT_EQ(updater.addedIds, (CArray<CGuid>{c->id, b->id, a->id}));
    // The position in taskIds is the sequence number: taskIds[0] is c, whose sequence is 0.
    EXPECT_EQ(updater.taskIds, (CArray<CGuid>{c->id, b->id, a->id}));
    EXPECT_TRUE(updater.anyChange);

    updater.Refresh({});
    EXPECT_FALSE(updater.anyChange);
    EXPECT_TRUE(updater.addedIds.isEmpty());

    auto d = manager->Add(QStringLiteral("D"));
    updater.Refresh({});
    // addedIds holds the arrivals of the latest refresh alone, while d's number goes on from the
    // earlier three, which do not shift.
    EXPECT_EQ(updater.addedIds, CArray<CGuid>{d->id});
    EXPECT_EQ(SequenceOf(d), 3);
    EXPECT_EQ(manager->calls, 3) << "one list call per refresh";
}

// The status bar shows these counts after every refresh; they follow the
// records' updates, dropped records included.
TEST_P(TasksUpdaterRulesTest, RunningAndFailedCountsFollowTheRecords)
{
    auto a = manager->Add(QStringLiteral("A"));
    auto b = manager->Add(QStringLiteral("B"));
    auto c = manager->Add(QStringLiteral("C"));
    a->state.status = TS_Running;
    b->state.status = TS_Running;
    updater.Refresh({});
    EXPECT_EQ(updater.GetRunningCount(), 2);
    EXPECT_EQ(updater.GetFailedCount(), 0);
    // The flags summarise all records: two running and none failed give TCH_Running alone.
    EXPECT_EQ(updater.GetStatusChanges(), uint32(TCH_Running));

    b->state.status = TS_Failed;
    updater.Refresh({});
    EXPECT_EQ(updater.GetRunningCount(), 1);
    EXPECT_EQ(updater.GetFailedCount(), 1);
    // With nothing changed, the counts and the flags must come out as before instead of being
    // added up again or reset.
    updater.Refresh({});
    EXPECT_EQ(updater.GetRunningCount(), 1) << "nothing changed";
    EXPECT_EQ(updater.GetStatusChanges(), uint32(TCH_Running | TCH_Failed));

    // Dropping a takes the running count from 1 to 0. c never ran, and b failed and is not
    // dropped, so the failed count stays 1.
    FinishAndExpire({a, c});
    EXPECT_FALSE(updater.tasks.contains(a->id));
    EXPECT_EQ(updater.GetRunningCount(), 0);
    EXPECT_EQ(updater.GetFailedCount(), 1);

    // A refresh that fails half way leaves the next one to count again.
    auto d = manager->Add(QStringLiteral("D"));
    d->state.status = TS_Running;
    // Makes reading d's state throw, so the refresh breaks off before its counts are complete.
    d->failGetState = true;
    EXPECT_ANY_THROW(updater.Refresh({}));
    d->failGetState = false;
    updater.Refresh({});
    // A second refresh without changes shows that the recounted numbers are kept, not just right
    // once.
    updater.Refresh({});
    EXPECT_EQ(updater.GetRunningCount(), 1);
    EXPECT_EQ(updater.GetFailedCount(), 1);

    // A failed record the user removes takes its count with it.
    updater.StartTaskRemoval(b->id);
    // b failed and would otherwise stay. The user's request started its delay, and this step takes
    // it one tick past the end.
    clock.tick += TaskData::RemovalDelayMs + 1;
    updater.Refresh({});
    EXPECT_FALSE(updater.tasks.contains(b->id));
    EXPECT_EQ(updater.GetFailedCount(), 0);
    EXPECT_EQ(updater.GetRunningCount(), 1);
}

TEST_P(TasksUpdaterRulesTest, OptionsComeFromTheSettingsOnEveryRefresh)
{
    updater.Refresh({});
    // With untouched settings completed tasks are removed, but those with errors or warnings are
    // kept.
    EXPECT_EQ(updater.options, uint32(TLF_RemoveCompleted | TLF_KeepIfErrors | TLF_KeepIfWarnings));
    // The settings change without a call to the updater, so the next refresh has to read them
    // again: one flag goes and TLF_KeepIfInfo comes.
    app.settings->removeCompletedTasksFromList.Set(false);
    app.settings->leaveTaskIfLogContainsInfo.Set(true);
    updater.Refresh({});
    EXPECT_EQ(updater.options, uint32(TLF_KeepIfErrors | TLF_KeepIfWarnings | TLF_KeepIfInfo));
}

TEST_P(TasksUpdaterRulesTest, ADueRecordStaysWhileItsRowIsSelected)
{
    auto a = manager->Add(QStringLiteral("A"));
    auto b = manager->Add(QStringLiteral("B"));
    updater.Refresh({});
    // A selection is passed as sequence numbers, not ids, so it is read while the record exists.
    const int32 selected = SequenceOf(a);
    FinishAndExpire({a, b}, {selected});
    EXPECT_TRUE(updater.tasks.contains(a->id));
    EXPECT_FALSE(updater.tasks.contains(b->id));
    EXPECT_TRUE(updater.anyChange);
    // Only b was dropped, so only b is hidden; the selected a is due as well but still has its
    // record.
    EXPECT_EQ(updater.hiddenIds, CArray<CGuid>{b->id});

    updater.Refresh({selected});
    EXPECT_TRUE(updater.tasks.contains(a->id));
    // The clock has not moved since a came due, so leaving it out of the selection is enough to
    // drop it.
    updater.Refresh({});
    EXPECT_FALSE(updater.tasks.contains(a->id));
    EXPECT_EQ(updater.hiddenIds, (CArray<CGuid>{b->id, a->id}));
    EXPECT_EQ(updater.taskIds.size(), 2) << "entries of dropped records stay";
}

TEST_P(TasksUpdaterRulesTest, HiddenTasksComeBackOnlyAfterTheManagerForgotThem)
{
    auto a = manager->Add(QStringLiteral("A"));
    updater.Refresh({});
    // Kept for the comparison at the end, since the record it comes from is about to be dropped.
    const int32 first = SequenceOf(a);
    FinishAndExpire({a});
    ASSERT_FALSE(updater.tasks.contains(a->id));

    updater.Refresh({});
    EXPECT_FALSE(updater.tasks.contains(a->id)) << "still reported, still hidden";
    EXPECT_TRUE(updater.addedIds.isEmpty());

    // A hidden id is forgotten once a list arrives without it. Only after that can the same id
    // appear as a record again.
    manager->tasks.clear();
    updater.Refresh({});
    EXPECT_TRUE(updater.hiddenIds.isEmpty());

    // The same task object with the same id, but no longer finished, so the new record is not due
    // at once.
    a->state.status = TS_Pending;
    manager->tasks.push_back(a);
    updater.Refresh({});
    ASSERT_TRUE(updater.tasks.contains(a->id));
    EXPECT_NE(SequenceOf(a), first) << "it is a new task now";
    EXPECT_EQ(updater.addedIds, CArray<CGuid>{a->id});
}

TEST_P(TasksUpdaterRulesTest, WithoutTheRemovalSettingOnlyTheUsersRemovalRunsOut)
{
    app.settings->removeCompletedTasksFromList.Set(false);
    auto a = manager->Add(QStringLiteral("A"));
    auto b = manager->Add(QStringLiteral("B"));
    updater.Refresh({});
    // Starts b's delay at the present tick, so the single clock step inside FinishAndExpire covers
    // a and b alike. Only b's runs out, because with the setting off a's success starts none.
    updater.StartTaskRemoval(b->id);
    FinishAndExpire({a});
    EXPECT_TRUE(updater.tasks.contains(a->id));
    EXPECT_FALSE(updater.tasks.contains(b->id)) << "removed by the user while still pending";
}

TEST_P(TasksUpdaterRulesTest, SequencesAreRenumberedWhenMostNumbersAreStale)
{
    auto a = manager->Add(QStringLiteral("A"));
    auto b = manager->Add(QStringLiteral("B"));
    auto c = manager->Add(QStringLiteral("C"));
    updater.Refresh({});
    // The numbers were c 0, b 1, a 2. Dropping b leaves a stale entry at 1 and puts b among the
    // hidden ids.
    FinishAndExpire({b});
    a->state.status = TS_Succeeded;
    updater.Refresh({});
    // Remembered to show that renumbering changes a record's number but does not restart its
    // running delay.
    const uint32 aRemoval = updater.GetTask(a->id).removalTick;
    ASSERT_NE(aRemoval, 0u);

    // Reaches the limit without creating that many tasks. Only two of the numbers handed out
    // belong to records, so renumbering pays off.
    updater.nextSequence = MonitorTasksUpdater::SequenceLimit;
    auto d = manager->Add(QStringLiteral("D"));
    updater.Refresh({});
    EXPECT_TRUE(updater.sequencesRestarted);
    // The remaining records close the gap in their old order: c keeps 0 and a moves from 2 to 1.
    // The new d follows with 2, which leaves 3 as the next number.
    EXPECT_EQ(SequenceOf(c), 0);
    EXPECT_EQ(SequenceOf(a), 1);
    EXPECT_EQ(SequenceOf(d), 2);
    EXPECT_EQ(updater.taskIds, (CArray<CGuid>{c->id, a->id, d->id}));
    EXPECT_EQ(updater.addedIds, updater.taskIds) << "every row is built again";
    EXPECT_TRUE(updater.anyChange);
    EXPECT_EQ(updater.nextSequence, 3);
    EXPECT_EQ(updater.hiddenIds, CArray<CGuid>{b->id}) << "hidden tasks stay hidden";
    EXPECT_FALSE(updater.tasks.contains(b->id));
    EXPECT_EQ(updater.GetTask(a->id).removalTick, aRemoval) << "the records keep their state";

    updater.Refresh({});
    EXPECT_FALSE(updater.sequencesRestarted);
    EXPECT_TRUE(updater.addedIds.isEmpty());
}

TEST_P(TasksUpdaterRulesTest, AFullListIsNotRenumberedOnEveryRefresh)
{
    // More live tasks than half the limit: renumbering would change nothing
    // worth a full rebuild, and finished tasks must still run out.
    for (int i = 0; i < 30000; ++i)
        manager->Add(QString());
    updater.Refresh({});
    updater.nextSequence = MonitorTasksUpdater::SequenceLimit;
    // The first task in the manager's list has the highest number, 29999, as numbering runs from
    // the end.
    manager->tasks.front()->state.status = TS_Succeeded;
    updater.Refresh({});
    // The limit is reached, but with 30000 records too few numbers are stale for a restart.
    EXPECT_FALSE(updater.sequencesRestarted);
    clock.tick += 10001;
    updater.Refresh({});
    EXPECT_FALSE(updater.tasks.contains(manager->tasks.front()->id));
}

TEST_P(TasksUpdaterRulesTest, CommandsAndTheirDefects)
{
    auto a = manager->Add(QStringLiteral("A"), TS_Running);
    updater.Refresh({});
    updater.SetTaskPriority(a->id, TP_High);
    updater.ExecuteTaskCommand(a->id);
    updater.CancelTask(a->id);
    EXPECT_EQ(a->priorities, std::vector<int32>{TP_High});
    EXPECT_EQ(a->commands, 1);
    EXPECT_EQ(a->cancels, 1);

    // Commands to a detached record do nothing and do not throw, unlike those for an unknown id
    // below.
    updater.GetTask(a->id).Detach();
    updater.SetTaskPriority(a->id, TP_Low);
    updater.ExecuteTaskCommand(a->id);
    EXPECT_EQ(a->priorities.size(), 1u) << "a detached record sends nothing";
    EXPECT_EQ(a->commands, 1);

    const CGuid unknown = CGuid::Generate();
    EXPECT_THROW(updater.GetTask(unknown), KObj::CInternalError);
    EXPECT_THROW(updater.CancelTask(unknown), KObj::CInternalError);
    EXPECT_THROW(updater.StartTaskRemoval(unknown), KObj::CInternalError);
    EXPECT_THROW(MonitorTasksUpdater(nullptr), KObj::CInternalError);
}

TEST_P(TasksUpdaterRulesTest, AFailingRefreshAppliesNoRemovals)
{
    auto a = manager->Add(QStringLiteral("A"));
    auto b = manager->Add(QStringLiteral("B"));
    updater.Refresh({});
    // Both delays start in the next refresh and run out with the clock step, so a refresh that
    // succeeded would drop both records.
    a->state.status = b->state.status = TS_Succeeded;
    updater.Refresh({});
    clock.tick += 10001;
    a->failGetState = b->failGetState = true;
    a->state.progress = b->state.progress = 1; // a new snapshot to read
    EXPECT_THROW(updater.Refresh({}), KorvoNet::CKorvoNetException);
    EXPECT_EQ(updater.tasks.size(), 2);
    EXPECT_TRUE(updater.hiddenIds.isEmpty());

    // The manager itself now fails too, and the records of the last good refresh must still be
    // there.
    manager->fail = true;
    EXPECT_THROW(updater.Refresh({}), KorvoNet::CKorvoNetException);
    EXPECT_EQ(updater.tasks.size(), 2);
}

TEST_P(TasksUpdaterRulesTest, ASelectedDueRecordSurvivesARenumbering)
{
    auto a = manager->Add(QStringLiteral("A"));
    auto b = manager->Add(QStringLiteral("B"));
    auto c = manager->Add(QStringLiteral("C"));
    updater.Refresh({});
    FinishAndExpire({c}); // c (sequence 0) is dropped, so a and b get new numbers
    b->state.status = TS_Succeeded;
    updater.Refresh({});
    clock.tick += 10001;
    // b holds 1 here and gets 0 in the renumbering, while a moves from 2 to 1. Read against the
    // new numbers, the selection would keep a and let b go.
    const int32 selected = SequenceOf(b);
    updater.nextSequence = MonitorTasksUpdater::SequenceLimit;
    // 777 lies past the last entry and -3 is negative: selected numbers without a record have to
    // be ignored.
    updater.Refresh({selected, 777, -3});
    ASSERT_TRUE(updater.sequencesRestarted);
    EXPECT_TRUE(updater.tasks.contains(b->id)) << "selected before the renumbering";
    EXPECT_NE(SequenceOf(b), selected);
    updater.Refresh({});
    EXPECT_FALSE(updater.tasks.contains(b->id));
}

// Only the work goes to the worker: the settings are read by the caller, the
// list and the states by the worker, and the caller's own work after the
// records comes with it, before Refresh returns; a failing refresh skips it.
TEST_P(TasksUpdaterRulesTest, TheWorkRunsThroughTheRunnerAndTheSettingsStayWithTheCaller)
{
    auto a = manager->Add(QStringLiteral("A"));
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id thenThread;
    CArray<CGuid> addedSeenByThen;
    // Forgets the reads made while the fixture was set up, so the loop below judges this refresh
    // alone.
    app.settingsThreads.clear();
    updater.Refresh({}, [&] {
        thenThread = std::this_thread::get_id();
        addedSeenByThen = updater.addedIds;
    });
    const bool onWorker = runner.has_value();
    // Inline there is no runner to ask, so the comparison then passes by itself.
    EXPECT_EQ(runner ? runner->runs : 1, 1) << "one run per refresh";
    // Checks both variants at once: the thread must differ from the caller with a worker and be
    // the same without one.
    EXPECT_EQ(manager->listThread != caller, onWorker);
    EXPECT_EQ(a->stateThread != caller, onWorker);
    EXPECT_EQ(thenThread, manager->listThread);
    EXPECT_EQ(addedSeenByThen, CArray<CGuid>{a->id}) << "then comes after the records";
    // Without a recorded read the loop below would check nothing and still pass.
    ASSERT_FALSE(app.settingsThreads.empty());
    for (const std::thread::id& reader : app.settingsThreads)
        EXPECT_EQ(reader, caller);

    manager->fail = true;
    bool thenRan = false;
    EXPECT_THROW(updater.Refresh({}, [&] { thenRan = true; }), KorvoNet::CKorvoNetException);
    EXPECT_FALSE(thenRan);
}

// Combine yields four variants of each case.
INSTANTIATE_TEST_SUITE_P(ListChanges, TasksUpdaterRulesTest, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<TRulesParam>& param) {
                             // The pair (true, false) becomes NamedInline and (false, true)
                             // becomes UnknownOnWorker. Names have to be unique within the suite.
                             return std::string(std::get<0>(param.param) ? "Named" : "Unknown") +
                                    (std::get<1>(param.param) ? "OnWorker" : "Inline");
                         });

} // namespace
