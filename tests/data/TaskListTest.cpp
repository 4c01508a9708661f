// What the task list does for the background task manager window beyond the
// tasks updater's rules: the restart that drops everything, the word on every
// record a refresh updated, and whether any record runs or failed. Each case
// runs with a manager that names what each list changed and with one that
// does not.

#include "TaskList.h"
#include "DataFakes.h"
#include "DataTestSupport.h"

#include <gtest/gtest.h>

using namespace fakes;

namespace {

class TaskListTest : public ::testing::TestWithParam<bool> {
protected:
    TaskListTest() { manager->reportChanges = GetParam(); }

    void Refresh(const TaskList::TUpdated& updated = {})
    {
        list.RefreshRecords(*manager, {}, TLF_RemoveCompleted | TLF_BalloonOnFinish | TLF_BalloonOnError, updated);
    }

    FakeClock clock;
    CPtr<FakeTasksManager> manager = std::make_shared<FakeTasksManager>();
    TaskList list{TaskList::TR_DropAll};
};

TEST_P(TaskListTest, AtTheLimitEveryRecordAndEveryHiddenTaskIsForgotten)
{
    auto a = manager->Add(QStringLiteral("A"));
    auto b = manager->Add(QStringLiteral("B"), TS_Succeeded);
    Refresh();
    clock.tick += TaskData::RemovalDelayMs + 1;
    Refresh();
    ASSERT_TRUE(list.IsHidden(b->id));
    list.StartTaskRemoval(a->id);

    list.nextSequence = TaskList::SequenceLimit;
    Refresh();
    EXPECT_TRUE(list.sequencesRestarted);
    EXPECT_TRUE(list.anyChange);
    EXPECT_FALSE(list.IsHidden(b->id)) << "a removed task comes back";
    EXPECT_EQ(list.addedIds, (CArray<CGuid>{b->id, a->id})) << "all new, from the end of the list";
    EXPECT_EQ(list.taskIds, list.addedIds);
    EXPECT_EQ(list.nextSequence, 2);
    EXPECT_EQ(list.GetTask(a->id).removalTick, 0u) << "a new record: its removal is forgotten";

    Refresh();
    EXPECT_FALSE(list.sequencesRestarted);
    EXPECT_TRUE(list.addedIds.isEmpty());
}

TEST_P(TaskListTest, TheOwnerHearsOfEveryUpdatedRecordEvenOneDroppedInTheSameRefresh)
{
    auto a = manager->Add(QStringLiteral("A"), TS_Running);
    auto b = manager->Add(QStringLiteral("B"), TS_Running);
    Refresh();
    EXPECT_EQ(list.GetStatusChanges(), uint32(TCH_Running));

    // b's delay runs out in the refresh that sees it succeed: its balloon
    // still reaches the owner, and the refresh still counts it.
    list.StartTaskRemoval(b->id);
    clock.tick += TaskData::RemovalDelayMs + 1;
    a->state.status = TS_Failed;
    b->state.status = TS_Succeeded;
    QHash<CGuid, uint32> heard;
    Refresh([&](const TaskData& record, uint32 changes) { heard.insert(record.id, changes); });
    EXPECT_FALSE(list.tasks.contains(b->id));
    EXPECT_EQ(list.droppedSequences, CArray<int32>{0});
    EXPECT_TRUE(heard.value(a->id) & TCH_Balloon);
    EXPECT_TRUE(heard.value(b->id) & TCH_Balloon);
    EXPECT_TRUE(heard.value(b->id) & TCH_RemoveDue);
    EXPECT_EQ(list.GetStatusChanges(), uint32(TCH_Failed));

    // Nothing changes: the summary stays without a look at the records.
    heard.clear();
    Refresh([&](const TaskData& record, uint32 changes) { heard.insert(record.id, changes); });
    EXPECT_EQ(list.GetStatusChanges(), uint32(TCH_Failed));
    EXPECT_FALSE(heard.value(a->id) & TCH_Balloon) << "one balloon per status";

    manager->tasks.clear();
    list.nextSequence = TaskList::SequenceLimit;
    Refresh();
    EXPECT_EQ(list.GetStatusChanges(), 0u) << "no record left";
}

INSTANTIATE_TEST_SUITE_P(ListChanges, TaskListTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& param) {
    return std::string(param.param ? "Named" : "Unknown");
});

} // namespace
