// The task record against hand-made remote tasks: change bits, images,
// balloons, the removal delay across the tick wrap, detaching and the log
// cache; the record map that keeps them.

#include "TaskData.h"
#include "DataFakes.h"
#include "DataTestSupport.h"
#include "KMessage.h"
#include "TaskRecordMap.h"

#include <QLocale>

#include <set>

#include <gtest/gtest.h>

using namespace fakes;

namespace {

// Info entries are left out on purpose of this set: the keep rules below add TLF_KeepIfInfo where
// a test wants them to hold a task back.
constexpr uint32 RemoveOptions = TLF_RemoveCompleted | TLF_KeepIfErrors | TLF_KeepIfWarnings;
// Contains no removal bit, so updates with these options never start a removal delay by
// themselves.
constexpr uint32 BalloonOptions = TLF_BalloonOnStart | TLF_BalloonOnFinish | TLF_BalloonOnError;

class TaskDataTest : public ::testing::Test {
protected:
    FakeClock clock;
    CPtr<FakeTask> task = std::make_shared<FakeTask>();

    // Records made here all look at the one fixture task, so a test changes task->state and sees
    // the effect through Update. Tests that need independent tasks create their own.
    TaskData Make(int32 sequence = 7) { return TaskData(task, sequence); }
};

TEST_F(TaskDataTest, ConstructionReadsIdentityAndCreator)
{
    task->batchName = QStringLiteral("B-17");
    TaskData record = Make();
    EXPECT_EQ(record.id, task->id);
    EXPECT_EQ(record.sequence, 7);
    EXPECT_EQ(record.name, task->name);
    EXPECT_EQ(record.ProjectPath(), task->projectPath);
    EXPECT_EQ(record.BatchName(), QStringLiteral("B-17"));
    EXPECT_EQ(record.Creator(), QStringLiteral("ACME\\anna"));
    EXPECT_EQ(record.status, TS_Suspended);
    EXPECT_EQ(record.priority, TP_Normal);
    // No image is chosen until the first Update.
    EXPECT_EQ(record.imageIndex, -1);
    // The number of finished updates a record still goes through before it lets go of its task.
    EXPECT_EQ(record.detachCountdown, 5);

    // The creator is read at construction, so a second record is needed to see the change. Without
    // a domain the backslash goes too: "ACME\anna" becomes "anna".
    task->domain.clear();
    EXPECT_EQ(Make().Creator(), QStringLiteral("anna"));
}

TEST_F(TaskDataTest, ChangeBitsFollowStatusPriorityDoneAndProgressOnly)
{
    TaskData record = Make();
    task->state.status = TS_Pending;
    // The record starts as suspended, so pending is a change of status.
    EXPECT_EQ(record.Update(0), uint32(TCH_Changed));
    EXPECT_EQ(record.imageIndex, 0);
    EXPECT_EQ(record.Update(0), 0u) << "nothing changed";

    // Values that are read but never mark a change.
    task->state.leftCount = 9;
    task->state.stationName = QStringLiteral("st-1");
    task->state.startTime = CTime(133000000000000000);
    task->state.errors = true;
    EXPECT_EQ(record.Update(0), 0u);
    // The values must have arrived although Update returned 0; a caller that redraws only on
    // TCH_Changed will not show them until something else changes.
    EXPECT_EQ(record.leftCount, 9);
    EXPECT_EQ(record.StationName(), QStringLiteral("st-1"));
    EXPECT_TRUE(record.hasErrors);

    // The steps build on each other and each alters one field, so every Update below sees exactly
    // one difference.
    struct Step {
        const char* what;
        void (*apply)(FakeTaskState&);
    };
    const Step steps[] = {
        {"priority", [](FakeTaskState& s) { s.priority = TP_High; }},
        {"done count", [](FakeTaskState& s) { s.doneCount = 3; }},
        {"progress", [](FakeTaskState& s) { s.progress = 30; }},
    };
    for (const Step& step : steps) {
        step.apply(task->state);
        EXPECT_EQ(record.Update(0), uint32(TCH_Changed)) << step.what;
    }

    task->state.status = TS_Running;
    // TCH_Changed compares with the previous update, while TCH_Running reflects the current status
    // alone. That is why the next call returns the running bit by itself.
    EXPECT_EQ(record.Update(0), uint32(TCH_Changed | TCH_Running));
    EXPECT_EQ(record.Update(0), uint32(TCH_Running)) << "running is reported on every update";
    task->state.status = TS_Failed;
    EXPECT_EQ(record.Update(0), uint32(TCH_Changed | TCH_Failed));
}

TEST_F(TaskDataTest, BatchNameIsReadUntilKnown)
{
    TaskData record = Make();
    // The constructor reads the batch name too, so the later counts are taken relative to this
    // value.
    const int atConstruction = task->batchNameReads;
    record.Update(0);
    EXPECT_EQ(task->batchNameReads, atConstruction + 1);
    task->batchName = QStringLiteral("B-2");
    EXPECT_EQ(record.Update(0), 0u) << "a batch name is no change of its own";
    EXPECT_EQ(record.BatchName(), QStringLiteral("B-2"));
    record.Update(0);
    // Two reads since construction: the first update still found the name empty, the second found
    // "B-2", and the third had no reason to ask.
    EXPECT_EQ(task->batchNameReads, atConstruction + 2);
}

TEST_F(TaskDataTest, RecordsOfOneBatchKeepTheirOwnStationAndBatch)
{
    // Records whose texts start alike share them until one of them changes.
    auto other = std::make_shared<FakeTask>();
    // Both records start with equal creator and project texts and then get different stations.
    // Writing into a shared text in place would show up in the other record.
    TaskData first = Make();
    TaskData second(other, 8);
    task->state.stationName = QStringLiteral("st-1");
    other->state.stationName = QStringLiteral("st-2");
    other->batchName = QStringLiteral("B-9");
    first.Update(0);
    second.Update(0);
    for (const TaskData* record : {&first, &second}) {
        EXPECT_EQ(record->Creator(), QStringLiteral("ACME\\anna"));
        EXPECT_EQ(record->ProjectPath(), task->projectPath);
    }
    EXPECT_EQ(first.StationName(), QStringLiteral("st-1"));
    EXPECT_EQ(second.StationName(), QStringLiteral("st-2"));
    EXPECT_TRUE(first.BatchName().isEmpty());
    EXPECT_EQ(second.BatchName(), QStringLiteral("B-9"));

    // Going back to an empty station must also leave the neighbouring texts and the other record
    // alone.
    task->state.stationName.clear();
    first.Update(0);
    EXPECT_TRUE(first.StationName().isEmpty());
    EXPECT_EQ(first.Creator(), QStringLiteral("ACME\\anna")) << "a station that goes keeps the rest";
    EXPECT_EQ(second.StationName(), QStringLiteral("st-2"));
}

TEST_F(TaskDataTest, ImageIndexByStatusAndLog)
{
    // Errors outrank warnings: a succeeded task gives 2 when clean, 3 with warnings and 4 with
    // errors, even if it has both. For a pending task the log does not count, so both flags still
    // give 0.
    struct Case {
        int32 status;
        bool errors, warnings;
        int32 image;
    } cases[] = {
        {TS_Pending, true, true, 0},    {TS_Running, false, false, 1}, {TS_Succeeded, false, false, 2},
        {TS_Succeeded, false, true, 3}, {TS_Succeeded, true, true, 4}, {TS_Failed, true, false, 5},
        {TS_Canceled, false, true, 6},
    };
    for (const Case& c : cases) {
        auto t = std::make_shared<FakeTask>();
        t->state = {};
        t->state.status = c.status;
        t->state.errors = c.errors;
        t->state.warnings = c.warnings;
        // The constructor does not read the state; the record begins as suspended. The first
        // Update therefore sees a change of status and picks the image.
        TaskData record(t, 0);
        record.Update(0);
        EXPECT_EQ(record.imageIndex, c.image) << "status " << c.status << " errors " << c.errors;
    }
}

TEST_F(TaskDataTest, ImageIsOnlyRecomputedOnAStatusChange)
{
    task->state.status = TS_Succeeded;
    TaskData record = Make();
    record.Update(0);
    EXPECT_EQ(record.imageIndex, 2);
    // A fresh choice would give 3 for warnings, but the status stays the same, so 2 remains.
    task->state.warnings = true;
    record.Update(0);
    EXPECT_EQ(record.imageIndex, 2);
}

TEST_F(TaskDataTest, BalloonRules)
{
    // A balloon needs a change of status and the option bit for the new status: start for running,
    // finish for succeeded, error for failed. Failed ignores the finish bit, and canceled has no
    // balloon even with all bits set.
    struct Case {
        int32 from, to;
        uint32 options;
        bool balloon;
    } cases[] = {
        {TS_Pending, TS_Running, BalloonOptions, true},
        {TS_Pending, TS_Running, TLF_BalloonOnFinish | TLF_BalloonOnError, false},
        {TS_Running, TS_Running, BalloonOptions, false},
        {TS_Pending, TS_Succeeded, BalloonOptions, true},
        {TS_Running, TS_Succeeded, TLF_BalloonOnStart, false},
        {TS_Running, TS_Failed, BalloonOptions, true},
        {TS_Running, TS_Failed, TLF_BalloonOnStart | TLF_BalloonOnFinish, false},
        {TS_Running, TS_Canceled, BalloonOptions, false},
        {TS_Suspended, TS_Pending, BalloonOptions, false},
    };
    for (const Case& c : cases) {
        auto t = std::make_shared<FakeTask>();
        TaskData record(t, 0);
        t->state.status = c.from;
        // Brings the record to the starting status with no options, so the next Update sees just
        // the step from c.from to c.to.
        record.Update(0);
        t->state.status = c.to;
        EXPECT_EQ((record.Update(c.options) & TCH_Balloon) != 0, c.balloon) << c.from << " -> " << c.to;
    }

    // A task first seen running gets the start balloon on its first update.
    task->state.status = TS_Running;
    TaskData fresh = Make();
    EXPECT_TRUE(fresh.Update(BalloonOptions) & TCH_Balloon);
}

TEST_F(TaskDataTest, BalloonTextNamesTheOutcome)
{
    struct Case {
        int32 status;
        bool errors, warnings;
        const char* message;
    } cases[] = {
        {TS_Running, false, false, "MSG_ZOL_BALLOON_TASK_STARTED"},
        {TS_Succeeded, true, true, "MSG_ZOL_BALLOON_TASK_STOPPED_WITH_ERRORS"},
        {TS_Succeeded, false, true, "MSG_ZOL_BALLOON_TASK_STOPPED_WITH_WARNINGS"},
        {TS_Succeeded, false, false, "MSG_ZOL_BALLOON_TASK_STOPPED"},
        {TS_Failed, true, false, "MSG_ZOL_BALLOON_TASK_FAILED"},
    };
    // One record serves all cases, with its fields set directly. The text depends on what the
    // record holds at that moment, not on an Update having run.
    TaskData record = Make();
    for (const Case& c : cases) {
        record.status = c.status;
        record.hasErrors = c.errors;
        record.hasWarnings = c.warnings;
        // Each text ends with a line break, which the message itself does not supply.
        EXPECT_EQ(record.GetBalloonText(), KObj::CMessage(c.message, task->name).GetText() + QLatin1Char('\n'))
            << c.message;
    }
    // A status without an outcome to announce gives an empty text and not a bare line break.
    record.status = TS_Canceled;
    EXPECT_TRUE(record.GetBalloonText().isEmpty());
    record.status = TS_Pending;
    EXPECT_TRUE(record.GetBalloonText().isEmpty());
}

TEST_F(TaskDataTest, AnUnchangedSnapshotIsNotReadAgainButTheRulesStillRun)
{
    TaskData record = Make();
    task->state.status = TS_Running;
    // A revision other than 0 names a snapshot of the state. As long as it stays the same Update
    // skips the read, so a test that changes the state here has to change the revision as well.
    task->stateRevision = 41;
    EXPECT_EQ(record.Update(BalloonOptions), uint32(TCH_Changed | TCH_Running | TCH_Balloon));
    // One read in total, which also shows that construction made none.
    EXPECT_EQ(task->stateReads, 1);
    // The same snapshot: no read, the running bit still, no second balloon.
    EXPECT_EQ(record.Update(BalloonOptions), uint32(TCH_Running));
    EXPECT_EQ(task->stateReads, 1);

    // A new snapshot is read; the finished one then counts down to detaching
    // and starts the removal delay without being read again.
    task->state.status = TS_Succeeded;
    // Two finished updates follow, at ticks 1000 and 12000, and the loop adds three more. That
    // makes five, so the countdown runs from 5 to 0 and the record detaches, although only the
    // first of them read the state.
    task->stateRevision = 42;
    clock.tick = 1000;
    EXPECT_EQ(record.Update(RemoveOptions), uint32(TCH_Changed));
    EXPECT_EQ(record.removalTick, 1000u);
    clock.tick = 12000;
    // 12000 - 1000 is 11000, more than the 10000 allowed. The removal rule runs on the status the
    // record already has.
    EXPECT_EQ(record.Update(RemoveOptions), uint32(TCH_RemoveDue));
    EXPECT_EQ(task->stateReads, 2);
    for (int i = 0; i < 3; ++i)
        record.Update(RemoveOptions);
    EXPECT_TRUE(record.detached);

    // No revision (a task that is not listed) is read every time.
    TaskData unlisted = Make();
    task->stateRevision = 0;
    // Revision 0 never counts as a known snapshot, so these two updates bring the reads from 2 to
    // 4.
    unlisted.Update(0);
    unlisted.Update(0);
    EXPECT_EQ(task->stateReads, 4);
}

TEST_F(TaskDataTest, RemovalIsDueMoreThanTenSecondsAfterTheFinishWasSeen)
{
    TaskData record = Make();
    record.detachAllowed = false; // keep reading the task
    task->state.status = TS_Succeeded;
    clock.tick = 50000;
    EXPECT_FALSE(record.Update(RemoveOptions) & TCH_RemoveDue);
    // The delay counts from the update that first saw the task finished, not from the task's own
    // finish time.
    EXPECT_EQ(record.removalTick, 50000u);
    clock.tick = 60000;
    EXPECT_FALSE(record.Update(RemoveOptions) & TCH_RemoveDue) << "exactly ten seconds is not yet due";
    // 60001 - 50000 is 10001, the first value above the limit.
    clock.tick = 60001;
    EXPECT_TRUE(record.Update(RemoveOptions) & TCH_RemoveDue);
    clock.tick = 70000;
    // Update does not clear the tick once it is due, so an owner that misses one report gets it
    // again.
    EXPECT_TRUE(record.Update(RemoveOptions) & TCH_RemoveDue) << "due again until the owner drops it";
}

TEST_F(TaskDataTest, RemovalDelaySpansTheTickWrap)
{
    // The expected results are those of a 32-bit unsigned difference. From 0xFFFFFFFF to 10000 is
    // 10001 ticks and due; to 9998 it is 9999 and not due. Comparing against start + 10000, or
    // using signed values, would go wrong around the wrap.
    struct Case {
        uint32 start, later;
        bool due;
    } cases[] = {
        {0xFFFFF000u, 0xFFFFF000u + 10000u, false}, // wraps to 0x1710: exactly ten seconds
        {0xFFFFF000u, 0xFFFFF000u + 10001u, true},
        {0xFFFFFFFFu, 10000u, true},
        {0xFFFFFFFFu, 9998u, false},
    };
    for (const Case& c : cases) {
        auto t = std::make_shared<FakeTask>();
        // Canceled counts as finished for the removal just as succeeded does.
        t->state.status = TS_Canceled;
        TaskData record(t, 0);
        record.detachAllowed = false;
        clock.tick = c.start;
        record.Update(RemoveOptions);
        ASSERT_EQ(record.removalTick, c.start);
        clock.tick = c.later;
        EXPECT_EQ((record.Update(RemoveOptions) & TCH_RemoveDue) != 0, c.due) << std::hex << c.start << " " << c.later;
    }
}

TEST_F(TaskDataTest, ARemovalStartingOnTickZeroIsNotLost)
{
    task->state.status = TS_Succeeded;
    TaskData record = Make();
    record.detachAllowed = false;
    clock.tick = 0;
    record.Update(RemoveOptions);
    // 0 in removalTick means that no delay is running, so a start at tick 0 has to be stored as
    // another value or it would be forgotten.
    EXPECT_NE(record.removalTick, 0u);
    // Two ticks over the limit leave room for the shifted start: from a stored 1, 10002 is 10001
    // ticks away and due.
    clock.tick = 10002;
    EXPECT_TRUE(record.Update(RemoveOptions) & TCH_RemoveDue);
}

TEST_F(TaskDataTest, KeepRulesAndFailedTasks)
{
    // Each row runs one update and looks only at whether the delay started. A keep option matters
    // only if the log has that kind of entry, and TLF_RemoveCompleted must be set as well. A
    // failed task does not start the delay even with a clean log.
    struct Case {
        const char* what;
        int32 status;
        bool errors, warnings, info;
        uint32 options;
        bool starts;
    } cases[] = {
        {"succeeded, clean log", TS_Succeeded, false, false, false, RemoveOptions, true},
        {"warnings kept", TS_Succeeded, false, true, false, RemoveOptions, false},
        {"errors kept", TS_Canceled, true, false, false, RemoveOptions, false},
        {"info not kept by default", TS_Succeeded, false, false, true, RemoveOptions, true},
        {"info kept when asked", TS_Succeeded, false, false, true, RemoveOptions | TLF_KeepIfInfo, false},
        {"warnings without the keep rule", TS_Succeeded, false, true, false, TLF_RemoveCompleted, true},
        {"removal switched off", TS_Succeeded, false, false, false, TLF_KeepIfErrors, false},
        {"failed never starts by itself", TS_Failed, false, false, false, RemoveOptions, false},
        {"running", TS_Running, false, false, false, RemoveOptions, false},
    };
    for (const Case& c : cases) {
        auto t = std::make_shared<FakeTask>();
        t->state.status = c.status;
        t->state.errors = c.errors;
        t->state.warnings = c.warnings;
        t->state.info = c.info;
        TaskData record(t, 0);
        record.Update(c.options);
        EXPECT_EQ(record.removalTick != 0, c.starts) << c.what;
    }
}

TEST_F(TaskDataTest, WarningsAppearingLaterResetTheDelay)
{
    TaskData record = Make();
    // A detached record would no longer read the task and so would miss the warnings set below.
    record.detachAllowed = false;
    task->state.status = TS_Succeeded;
    record.Update(RemoveOptions);
    ASSERT_NE(record.removalTick, 0u);
    task->state.warnings = true;
    // 20000 ticks would be well past the delay. The keep rule is applied to the new state first
    // and cancels the delay before it can be reported as due.
    clock.tick += 20000;
    EXPECT_FALSE(record.Update(RemoveOptions) & TCH_RemoveDue);
    EXPECT_EQ(record.removalTick, 0u);
}

TEST_F(TaskDataTest, AnOwnerStartedDelayRemovesAFailedTask)
{
    task->state.status = TS_Failed;
    TaskData record = Make();
    record.detachAllowed = false;
    record.Update(RemoveOptions);
    // The owner starts the delay by writing the current tick, which must not be 0. The update
    // before this one leaves a failed task without a delay.
    record.removalTick = clock.tick;
    clock.tick += 10001;
    // With options 0 a running delay is neither cancelled nor ignored; the options decide only
    // whether Update starts one by itself.
    EXPECT_TRUE(record.Update(0) & TCH_RemoveDue) << "removal option off still lets the user's removal run out";
}

TEST_F(TaskDataTest, DetachesOnTheFifthFinishedUpdateAndServesTheLogFromItsCache)
{
    task->logSize = 1200;
    TaskData record = Make();
    task->state.status = TS_Running;
    // A running update does not count down, so the five finished ones start after it.
    record.Update(0);
    task->state.status = TS_Succeeded;
    for (int i = 0; i < 4; ++i) {
        record.Update(0);
        ASSERT_FALSE(record.detached) << i;
    }
    EXPECT_EQ(record.detachCountdown, 1);
    // The fifth finished update takes the count from 1 to 0. The log is copied before the task
    // pointer is released, since nothing could be fetched afterwards.
    record.Update(0);
    EXPECT_TRUE(record.detached);
    EXPECT_EQ(record.task, nullptr);
    EXPECT_EQ(record.logCache.size(), 1200);
    ASSERT_EQ(task->logReads.size(), 3u) << "blocks of 500, 500 and 200";
    // The cache is filled without a filter on entry kinds, because it must answer for the whole
    // log once the task is gone.
    EXPECT_TRUE(task->logReads[0].allKinds);
    EXPECT_EQ(task->logReads[2].first, 1000);

    // Nothing is read any more; the log answers from the cache.
    task->failGetState = true;
    const size_t reads = task->logReads.size();
    EXPECT_EQ(record.Update(0), 0u);
    EXPECT_EQ(record.GetLogEntryCount(nullptr), 1200);
    CArray<CPtr<ITaskLogEntry>> entries;
    // Page 3 would lie far beyond 1200 entries. After detaching the page number is not used: the
    // cache is the log, and entries 1100 to 1199 make 100.
    record.GetLogEntries(3, nullptr, entries, 1100);
    ASSERT_EQ(entries.size(), 100);
    EXPECT_EQ(entries.front()->GetText(), QStringLiteral("1100"));
    EXPECT_EQ(task->logReads.size(), reads);
    EXPECT_EQ(record.GetStatusText(), KObj::CMessage("MSG_ZOL_STATUS_SUCCEEDED").GetText());

    // A copy of the record has a cache of its own.
    TaskData copy = record;
    copy.logCache.clear();
    EXPECT_EQ(copy.GetLogEntryCount(nullptr), 0);
    EXPECT_EQ(record.GetLogEntryCount(nullptr), 1200);
    copy = record;
    record.logCache.clear();
    EXPECT_EQ(copy.GetLogEntryCount(nullptr), 1200);
    EXPECT_EQ(copy.logCache.at(1199)->GetText(), QStringLiteral("1199"));
}

TEST_F(TaskDataTest, AnOpenLogWindowHoldsTheCountdownWhichThenResumes)
{
    task->state.status = TS_Failed;
    TaskData record = Make();
    record.Update(0);
    record.Update(0);
    record.detachAllowed = false;
    for (int i = 0; i < 10; ++i)
        record.Update(0);
    EXPECT_FALSE(record.detached);
    // Two updates took the count from 5 to 3, and the ten held ones left it there. Three more are
    // needed once detaching is allowed again.
    EXPECT_EQ(record.detachCountdown, 3);
    record.detachAllowed = true;
    record.Update(0);
    record.Update(0);
    EXPECT_FALSE(record.detached);
    record.Update(0);
    EXPECT_TRUE(record.detached);
}

TEST_F(TaskDataTest, ALogOfTwoAndAHalfPages)
{
    task->logSize = 25000;
    TaskData record = Make();
    EXPECT_EQ(record.GetLogEntryCount(nullptr), 25000);
    // Drops whatever the count may have read, so that only the page reads are counted below.
    task->logReads.clear();

    CArray<CPtr<ITaskLogEntry>> entries;
    record.GetLogEntries(0, nullptr, entries, 0);
    ASSERT_EQ(entries.size(), 10000);
    EXPECT_EQ(entries.front()->GetText(), QStringLiteral("0"));
    EXPECT_EQ(entries.back()->GetText(), QStringLiteral("9999"));
    // A page holds 10000 entries and a block asks for 500, which makes 20 reads.
    ASSERT_EQ(task->logReads.size(), 20u);
    for (size_t i = 0; i < task->logReads.size(); ++i) {
        EXPECT_EQ(task->logReads[i].first, int32(i * 500));
        EXPECT_EQ(task->logReads[i].maxCount, 500);
    }

    // The same page again costs nothing; a later first index is a slice.
    task->logReads.clear();
    // The cached page holds entries 0 to 9999, so starting at 9990 leaves 10.
    record.GetLogEntries(0, nullptr, entries, 9990);
    EXPECT_EQ(entries.size(), 10);
    EXPECT_TRUE(task->logReads.empty());

    // The last half page.
    record.GetLogEntries(2, nullptr, entries, 1234);
    EXPECT_EQ(record.logPage, 2);
    ASSERT_EQ(record.logCache.size(), 5000);
    EXPECT_EQ(record.logCache.front().get()->GetText(), QStringLiteral("20000"));
    EXPECT_EQ(entries.size(), 5000) << "a page change reads from the start of the page";
    EXPECT_EQ(task->logReads.front().first, 20000);
    // Ten full blocks cover 20000 to 24999. The tenth gives no hint that the log has ended, so one
    // more read at 25000 comes back empty and stops the loop.
    EXPECT_EQ(task->logReads.back().first, 25000) << "the page ends after a short block";

    // The first index counts within the page: 6000 is past the 5000 cached entries even though the
    // log has 25000.
    record.GetLogEntries(2, nullptr, entries, 6000);
    EXPECT_TRUE(entries.isEmpty()) << "a first index past the cache gives nothing";
    record.GetLogEntries(2, nullptr, entries, -5);
    EXPECT_EQ(entries.size(), 5000) << "a negative first index is taken as 0";
    EXPECT_THROW(record.GetLogEntries(-1, nullptr, entries, 0), KObj::CInternalError);
    // 300000 pages of 10000 entries start at 3000000000, above the int32 maximum of 2147483647, so
    // the call is refused before the product can overflow.
    EXPECT_THROW(record.GetLogEntries(300000, nullptr, entries, 0), KObj::CInternalError) << "beyond 32-bit indexes";
}

TEST_F(TaskDataTest, ABlockLargerThanAskedDoesNotOverfillTheCache)
{
    struct Greedy : FakeTask {
        // Ignores the requested count: each call delivers 700 entries where a block asks for
        // fewer, and returns a number that has nothing to do with what it delivered.
        int32 GetLogEntries(CArray<CPtr<ITaskLogEntry>>& entries, const CArray<int32>*, int32 first, int32) override
        {
            entries.clear();
            for (int32 i = 0; i < 700; ++i)
                entries.append(std::make_shared<FakeLogEntry>(first + i));
            return 1000000;
        }
    };
    auto greedy = std::make_shared<Greedy>();
    TaskData record(greedy, 0);
    record.FetchLogPage(0, nullptr);
    // Fourteen blocks of 700 make 9800 and a fifteenth 10500, so whole blocks cannot land on
    // 10000. The surplus has to be cut, or the cache would run over into the next page.
    EXPECT_EQ(record.logCache.size(), 10000);
}

TEST_F(TaskDataTest, AFailingStateReadLeavesTheStatusUnchanged)
{
    TaskData record = Make();
    task->state.status = TS_Running;
    record.Update(0);
    task->state.status = TS_Succeeded;
    task->failGetState = true;
    EXPECT_THROW(record.Update(RemoveOptions), KorvoNet::CKorvoNetException);
    // As the old status stays, the next update that succeeds still sees the step from running to
    // succeeded and can report it.
    EXPECT_EQ(record.status, TS_Running);
}

TEST_F(TaskDataTest, CancelOnlyWhileActive)
{
    struct Case {
        int32 status;
        int cancels;
    } cases[] = {{TS_Suspended, 1}, {TS_Pending, 1}, {TS_Running, 1},
                 {TS_Succeeded, 0}, {TS_Failed, 0},  {TS_Canceled, 0}};
    for (const Case& c : cases) {
        auto t = std::make_shared<FakeTask>();
        TaskData record(t, 0);
        // Only the record's status is set. The task itself stays suspended, so the zero counts
        // show that CancelIfActive decides by what the record holds.
        record.status = c.status;
        record.CancelIfActive();
        EXPECT_EQ(t->cancels, c.cancels) << c.status;
    }
}

// Times of one second share a text; any other time, locale or language gets
// its own, as formatting it would give.
TEST_F(TaskDataTest, TimeTextsAreThoseOfTheTimeWhateverWasShownBefore)
{
    TaskData record = Make();
    // A time counts in steps of 100 nanoseconds, so ten million of them make a second.
    const KObj::int64 second = 10000000;
    // Minutes and days apart show in every locale's short format.
    const KObj::int64 base = 133000000000000000;
    // base falls on a full second. The first three times therefore lie in the same second and may
    // share a text, while base - 1 belongs to the second before, so a cache that rounded instead
    // of cutting off would mix them up.
    const KObj::int64 times[] = {base,     base + second / 2,     base + second - 1,     base + 61 * second,
                                 base - 1, base + 86400 * second, base + 61 * second + 1};
    // The default locale belongs to the whole process and has to be put back for later tests.
    const QLocale before;
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German)}) {
        QLocale::setDefault(locale);
        // In the second round each time is asked for again after all the others were shown, so
        // both a remembered text and a replaced one are met.
        for (int round = 0; round < 2; ++round)
            for (KObj::int64 ticks : times) {
                SCOPED_TRACE(ticks);
                record.startTime = CTime(ticks);
                record.finishTime = CTime(ticks);
                // Formatted directly, without going through the record, so it cannot come from a
                // text remembered there.
                const CUnicodeString expected = CTime(ticks).UnicodeFormat(QStringLiteral("%c"));
                EXPECT_EQ(record.GetStartTimeText(), expected);
                EXPECT_EQ(record.GetFinishTimeText(), expected);
                // As the lists' rows ask, the place taken once for many.
                EXPECT_EQ(TaskData::TimeText(CTime(ticks), TaskData::TTimeTextPlace::Now()), expected);
            }
    }
    QLocale::setDefault(before);
    // This time was last shown in German. After the switch back that text no longer applies and
    // has to be formatted anew.
    record.startTime = CTime(times[3]);
    EXPECT_EQ(record.GetStartTimeText(), CTime(times[3]).UnicodeFormat(QStringLiteral("%c")));
}

TEST_F(TaskDataTest, CellTexts)
{
    TaskData record = Make();
    // A time that was never set shows as an empty cell and not as the earliest date.
    EXPECT_TRUE(record.GetStartTimeText().isEmpty());
    EXPECT_TRUE(record.GetFinishTimeText().isEmpty());
    record.startTime = CTime(133000000000000000);
    EXPECT_EQ(record.GetStartTimeText(), record.startTime.UnicodeFormat(QStringLiteral("%c")));
    EXPECT_FALSE(record.GetStartTimeText().isEmpty());

    record.status = TS_Running;
    record.progress = 40;
    record.doneCount = 4;
    record.leftCount = 6;
    // The third value is the total, done plus left: 4 + 6 = 10.
    EXPECT_EQ(
        record.GetProgressText(),
        KObj::FormatMessage("MSG_ZOL_PERCENTAGE", {QStringLiteral("40"), QStringLiteral("4"), QStringLiteral("10")}));
    // The counts set above are still there, so it is the status alone that empties the cell.
    for (int32 status : {int32(TS_Failed), int32(TS_Canceled)}) {
        record.status = status;
        EXPECT_TRUE(record.GetProgressText().isEmpty());
    }

    // The position in this array is the priority's number, so the order ties 0 to high, 1 to
    // normal and 2 to low.
    const char* priorities[] = {"MSG_ZOL_PRIORITY_HIGH", "MSG_ZOL_PRIORITY_NORMAL", "MSG_ZOL_PRIORITY_LOW"};
    for (int32 p = 0; p < 3; ++p) {
        record.priority = p;
        EXPECT_EQ(record.GetPriorityText(), KObj::CMessage(priorities[p]).GetText());
    }
    // Values outside the tables (a newer server) show as empty cells.
    record.priority = 9;
    EXPECT_TRUE(record.GetPriorityText().isEmpty());
    record.status = 42;
    EXPECT_TRUE(record.GetStatusText().isEmpty());
}

} // namespace

// The record map keeps records in blocks: a record shared by a window
// outlives its removal and the map itself, and no later record takes its
// place; records stay where they are however many follow.
TEST(TaskRecordMapTest, ASharedRecordOutlivesItsRemovalAndTheMap)
{
    // Held by pointer so that the map can be destroyed in the middle of the test while a record is
    // still shared.
    auto map = std::make_unique<TaskRecordMap>();
    auto task = std::make_shared<FakeTask>();
    task->name = QStringLiteral("shown");
    TaskData& first = map->insert(task->id, TaskData(task, 0));
    // Changed through the reference that insert returned. The shared pointer leads to the same
    // object, so the entry must still be there at the end.
    first.logCache.append({std::make_shared<FakeLogEntry>(41)});
    std::shared_ptr<TaskData> shown = map->Share(task->id);
    std::shared_ptr<TaskData> again = map->Share(task->id);
    ASSERT_EQ(shown.get(), &first);
    EXPECT_EQ(map->Share(CGuid::Generate()), nullptr);

    ASSERT_TRUE(map->remove(task->id));
    EXPECT_FALSE(map->contains(task->id));
    // One of two shares goes. The place may not be given back yet, since the other one still uses
    // the record.
    again.reset();
    std::vector<CPtr<FakeTask>> others;
    std::vector<const TaskData*> places;
    // Enough insertions to take up any place freed too early. Each address is noted so that a
    // record moved by later growth is noticed.
    for (int i = 0; i < 600; ++i) {
        others.push_back(std::make_shared<FakeTask>());
        places.push_back(&map->insert(others.back()->id, TaskData(others.back(), i + 1)));
    }
    EXPECT_EQ(shown->name, QStringLiteral("shown")) << "no new record took the shared one's place";
    EXPECT_EQ(shown->id, task->id);
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(map->Get(others[size_t(i)]->id), places[size_t(i)]) << i;

    // Taken in again under the same id while still shown: a record of its own.
    map->insert(task->id, TaskData(task, 700));
    // The id is in the map again, but the window keeps the old record with sequence 0 while the
    // map holds the new one with 700.
    EXPECT_NE(map->Get(task->id), shown.get());
    EXPECT_EQ(shown->sequence, 0);

    // The shared pointer must keep the record's memory alive by itself, because the map and its
    // hold on the blocks are gone.
    map.reset();
    EXPECT_EQ(shown->name, QStringLiteral("shown"));
    ASSERT_EQ(shown->logCache.size(), 1);
    EXPECT_EQ(shown->logCache.at(0)->GetText(), QStringLiteral("41"));
}

// Ids taken in and dropped in any order are found as long as they are in the
// map and never after; iteration sees each record once.
TEST(TaskRecordMapTest, LookupsFollowInsertionsAndRemovalsInAnyOrder)
{
    TaskRecordMap map;
    std::vector<CPtr<FakeTask>> tasks;
    for (int i = 0; i < 3000; ++i)
        tasks.push_back(std::make_shared<FakeTask>());
    // The set is the model: it changes together with the map, and every answer of the map is
    // compared with it.
    std::set<CGuid> in;
    // A fixed start and wrapping unsigned arithmetic give the same sequence on every run, so a
    // failure can be repeated.
    uint32 random = 7;
    auto next = [&random] { return random = random * 1103515245u + 12345u; };
    for (int round = 0; round < 20000; ++round) {
        const CPtr<FakeTask>& task = tasks[next() % tasks.size()];
        // The second number is drawn only for an id that is in the map. If it is a multiple of 3
        // nothing happens in this round, because the other branch needs an absent id; insert is
        // thus never called with a duplicate.
        if (in.count(task->id) && next() % 3 != 0) {
            ASSERT_TRUE(map.remove(task->id));
            in.erase(task->id);
        } else if (!in.count(task->id)) {
            map.insert(task->id, TaskData(task, round));
            in.insert(task->id);
        }
    }
    ASSERT_EQ(map.size(), qsizetype(in.size()));
    std::set<CGuid> seen;
    for (const TaskData& record : std::as_const(map))
        EXPECT_TRUE(seen.insert(record.id).second);
    EXPECT_EQ(seen, in);
    for (const CPtr<FakeTask>& task : tasks) {
        const bool kept = in.count(task->id) == 1;
        // Earlier passes have already removed other records, so each lookup also checks that those
        // removals did not break the way to the remaining ones.
        const TaskData* record = map.Get(task->id);
        ASSERT_EQ(record != nullptr, kept);
        EXPECT_TRUE(!record || record->id == task->id);
        // Removing an id that is not there returns false and changes nothing; for one that is, the
        // next lookup must give null.
        EXPECT_EQ(map.remove(task->id), kept);
        EXPECT_EQ(map.Get(task->id), nullptr);
    }
    EXPECT_TRUE(map.isEmpty());
    // After thousands of insertions and removals an empty map must have nothing to iterate over,
    // whatever storage it still holds.
    EXPECT_EQ(map.begin(), map.end());
}
