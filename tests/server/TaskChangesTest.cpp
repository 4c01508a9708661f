// The task table's revisions: every change a client can see moves a task to
// a new revision, and the changes since a revision carry only those tasks.

#include "MemoryTaskStore.h"
#include "TaskTable.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Daemon;

namespace {

// Drives tasks in a table over an in-memory store and asks it what changed since a given revision,
// checking which tasks come back, in what order, and whether the reply is a full one. The fixture
// builds a fresh table for each test, and its helper sends a request as a client of that table
// would. One test walks two tasks through a chain of changes, one checks the order of old and new
// tasks, and one asks with an instance or revision the table cannot continue from.
pb::SubmitTaskRequest Request(const char* name)
{
    pb::SubmitTaskRequest request;
    request.set_name(name);
    request.set_priority(pb::TASK_PRIORITY_NORMAL);
    request.mutable_synthetic()->set_pages(10);
    return request;
}

std::vector<std::string> Names(const pb::TaskChanges& changes)
{
    std::vector<std::string> names;
    for (const pb::Task& task : changes.tasks())
        names.push_back(task.name());
    return names;
}

class TaskChangesTest : public ::testing::Test {
protected:
    // An empty instance is replaced by the table's own, so this helper cannot send an empty one;
    // the test that needs that builds its request by hand.
    pb::TaskChanges Since(quint64 revision, std::string instance = {})
    {
        pb::TaskChangesRequest request;
        request.set_instance(instance.empty() ? table.Instance() : instance);
        request.set_revision(revision);
        pb::TaskChanges reply;
        table.Changes(request, &reply);
        return reply;
    }

    TaskTable table{std::make_unique<MemoryTaskStore>()};
};

} // namespace

TEST_F(TaskChangesTest, EveryVisibleChangeMovesTheTaskToANewRevision)
{
    // The references to a and c stay in use after later Submit calls, so the test relies on the
    // table not moving its records when it grows.
    TaskRecord& a = table.Submit(Request("a"));
    table.Submit(Request("b"));
    TaskRecord& c = table.Submit(Request("c"));
    table.StartRunning(c, "scan-01");
    // The rows run in order on the same tasks, and each starts from what the rows before it left.
    // "same priority" changes nothing only because the row above already set HIGH, and "second
    // warning" is invisible only because c already has one.
    const struct {
        const char* what;
        std::function<void()> change;
        bool visible;
    } cases[] = {
        {"priority", [&] { ASSERT_TRUE(table.SetPriority(a.Id(), pb::TASK_PRIORITY_HIGH).ok()); }, true},
        {"same priority", [&] { ASSERT_TRUE(table.SetPriority(a.Id(), pb::TASK_PRIORITY_HIGH).ok()); }, false},
        {"suspended", [&] { ASSERT_TRUE(table.ToggleSuspended(a.Id()).ok()); }, true},
        {"pending again", [&] { ASSERT_TRUE(table.ToggleSuspended(a.Id()).ok()); }, true},
        {"progress", [&] { table.SetProgress(c, 50, 5, 5); }, true},
        {"first warning", [&] { table.AppendLog(c, pb::LOG_KIND_WARNING, QStringLiteral("w")); }, true},
        {"second warning", [&] { table.AppendLog(c, pb::LOG_KIND_WARNING, QStringLiteral("w")); }, false},
        {"first error", [&] { table.AppendLog(c, pb::LOG_KIND_ERROR, QStringLiteral("e")); }, true},
        {"first information", [&] { table.AppendLog(c, pb::LOG_KIND_INFO, QStringLiteral("i")); }, true},
        {"requeued", [&] { table.Requeue(c); }, true},
        {"running", [&] { table.StartRunning(c, "scan-02"); }, true},
        {"finished", [&] { table.Finish(c, pb::TASK_STATUS_SUCCEEDED); }, true},
        {"finished again", [&] { table.Finish(c, pb::TASK_STATUS_FAILED); }, false},
    };
    for (const auto& c_ : cases) {
        SCOPED_TRACE(c_.what);
        const quint64 before = table.Revision();
        c_.change();
        // This asks as a client that was up to date just before the change, so the reply holds one
        // task for a visible change and none otherwise.
        const pb::TaskChanges changes = Since(before);
        EXPECT_FALSE(changes.full());
        // The total counts the whole table, not the reply: 3 even when no task is sent.
        EXPECT_EQ(changes.total(), 3);
        EXPECT_EQ(changes.tasks_size(), c_.visible ? 1 : 0);
        // An invisible change must also leave the revision where it was.
        EXPECT_EQ(table.Revision() > before, c_.visible);
    }
    // What a client holding the first revision lacks: a and c with their
    // latest state, in submission order, not b.
    const pb::TaskChanges changes = Since(3);
    // Revision 3 already covers the submission of b, and no row touches b afterwards. That puts c
    // at index 1 in the checks below.
    EXPECT_EQ(Names(changes), (std::vector<std::string>{"a", "c"}));
    // The first Finish decides: the later call with FAILED left the status alone.
    EXPECT_EQ(changes.tasks(1).state().status(), pb::TASK_STATUS_SUCCEEDED);
    EXPECT_EQ(changes.tasks(1).state().station_name(), "scan-02");
    // The information entry was logged before the requeue, so the mark has to outlive both the
    // requeue and the second run.
    EXPECT_TRUE(changes.tasks(1).state().has_info());
    EXPECT_EQ(changes.revision(), table.Revision());
}

TEST_F(TaskChangesTest, NewTasksFollowInSubmissionOrderAfterOlderChanges)
{
    TaskRecord& a = table.Submit(Request("a"));
    // At this revision a client knows a and nothing else.
    const quint64 held = table.Revision();
    table.Submit(Request("b"));
    table.Submit(Request("c"));
    // a changes last but stands first, where the client has it.
    table.SetProgress(a, 10, 1, 9);
    EXPECT_EQ(Names(Since(held)), (std::vector<std::string>{"a", "b", "c"}));
    // A client that holds the current revision gets an empty list.
    EXPECT_TRUE(Since(table.Revision()).tasks().empty());
}

TEST_F(TaskChangesTest, AnotherInstanceNoRevisionOrAFutureOneGetsEveryTask)
{
    table.Submit(Request("a"));
    table.Submit(Request("b"));
    // Another table (the daemon started again) is another instance.
    TaskTable other(std::make_unique<MemoryTaskStore>());
    // Revision numbers of two tables can coincide, so the instance is what tells them apart.
    EXPECT_NE(other.Instance(), table.Instance());
    // Each row has one reason for a full reply. Revision 1 would be acceptable from a client of
    // this table, so in the second row only the foreign instance can cause it.
    const struct {
        const char* what;
        std::string instance;
        quint64 revision;
    } cases[] = {
        {"nothing held", "", 0},
        {"another instance", other.Instance(), 1},
        {"no revision", table.Instance(), 0},
        {"a revision not reached", table.Instance(), table.Revision() + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pb::TaskChangesRequest request;
        request.set_instance(c.instance);
        request.set_revision(c.revision);
        pb::TaskChanges reply;
        table.Changes(request, &reply);
        EXPECT_TRUE(reply.full());
        // The reply names this table's instance and revision, whatever the request claimed, so the
        // client can ask for changes from there.
        EXPECT_EQ(reply.instance(), table.Instance());
        EXPECT_EQ(reply.revision(), table.Revision());
        EXPECT_EQ(Names(reply), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(reply.total(), 2);
    }
}
