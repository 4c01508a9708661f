// The task table's revisions: every change a client can see moves a task to
// a new revision, and the changes since a revision carry only those tasks.

#include "MemoryTaskStore.h"
#include "ServerTestSupport.h"
#include "TaskTable.h"

#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

using namespace Daemon;

namespace {

pb::SubmitTaskRequest Request(const char* name)
{
    pb::SubmitTaskRequest request;
    request.set_name(name);
    request.set_priority(pb::TASK_PRIORITY_NORMAL);
    request.mutable_synthetic()->set_pages(10);
    return request;
}

class TaskChangesTest : public ::testing::Test {
protected:
    // The names of the tasks the changes carry, by their ids: a task the
    // client holds comes without its name.
    std::vector<std::string> Names(const pb::TaskChanges& changes)
    {
        std::vector<std::string> names;
        for (const pb::Task& task : changes.tasks()) {
            pb::Task whole;
            EXPECT_TRUE(table.Get(task.id(), &whole).ok());
            names.push_back(whole.name());
        }
        return names;
    }

    // The same for the changes of held tasks, which carry their ids as numbers.
    std::vector<std::string> HeldNames(const pb::TaskChanges& changes)
    {
        std::vector<std::string> names;
        for (const pb::HeldTaskChange& change : changes.held()) {
            std::string id(16, '\0');
            qToBigEndian(change.id_high(), id.data());
            qToBigEndian(change.id_low(), id.data() + 8);
            pb::Task whole;
            EXPECT_TRUE(table.Get(id, &whole).ok());
            names.push_back(whole.name());
        }
        return names;
    }

    pb::TaskChanges Since(quint64 revision, std::string instance = {}, bool heldAsStates = false)
    {
        pb::TaskChangesRequest request;
        request.set_instance(instance.empty() ? table.Instance() : instance);
        request.set_revision(revision);
        request.set_held_as_states(heldAsStates);
        pb::TaskChanges reply;
        table.Changes(request, &reply);
        return reply;
    }

    TaskTable table{std::make_unique<MemoryTaskStore>()};
};

} // namespace

TEST_F(TaskChangesTest, EveryVisibleChangeMovesTheTaskToANewRevision)
{
    TaskRecord& a = *table.Submit(Request("a"));
    table.Submit(Request("b"));
    TaskRecord& c = *table.Submit(Request("c"));
    table.StartRunning(c, "scan-01");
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
        const pb::TaskChanges changes = Since(before);
        EXPECT_FALSE(changes.full());
        EXPECT_EQ(changes.total(), 3);
        EXPECT_EQ(changes.tasks_size(), c_.visible ? 1 : 0);
        EXPECT_EQ(table.Revision() > before, c_.visible);
    }
    // What a client holding the first revision lacks: a and c with their
    // latest state, in submission order, not b.
    const pb::TaskChanges changes = Since(3);
    EXPECT_EQ(Names(changes), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(changes.tasks(1).state().status(), pb::TASK_STATUS_SUCCEEDED);
    EXPECT_EQ(changes.tasks(1).state().station_name(), "scan-02");
    EXPECT_TRUE(changes.tasks(1).state().has_info());
    EXPECT_EQ(changes.revision(), table.Revision());
}

TEST_F(TaskChangesTest, NewTasksFollowInSubmissionOrderAfterOlderChanges)
{
    TaskRecord& a = *table.Submit(Request("a"));
    const quint64 held = table.Revision();
    table.Submit(Request("b"));
    table.Submit(Request("c"));
    // a changes last but stands first, where the client has it.
    table.SetProgress(a, 10, 1, 9);
    const pb::TaskChanges changes = Since(held);
    EXPECT_EQ(Names(changes), (std::vector<std::string>{"a", "b", "c"}));
    // a was listed at the revision held: its state alone; b and c are new.
    EXPECT_TRUE(changes.tasks(0).name().empty());
    EXPECT_FALSE(changes.tasks(0).has_creator());
    EXPECT_EQ(changes.tasks(0).state().progress(), 10);
    EXPECT_EQ(changes.tasks(1).name(), "b");
    EXPECT_TRUE(changes.tasks(1).has_creator());
    EXPECT_TRUE(Since(table.Revision()).tasks().empty());
}

// A few changes of a long list are found by revision and sorted; many are
// picked in one pass over the list. Either way they come in submission
// order, a held task with its state alone.
TEST_F(TaskChangesTest, FewOrManyChangesComeInSubmissionOrder)
{
    std::vector<TaskRecord*> records;
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
        names.push_back("t" + std::to_string(i));
        records.push_back(table.Submit(Request(names.back().c_str())));
    }
    const struct {
        const char* what;
        std::vector<int> changed; // in the order they change
    } cases[] = {
        {"few", {17, 3, 11}},
        {"many", {19, 0, 18, 2, 16, 4, 14, 6, 12, 8, 10}},
        {"every one", {5, 4, 3, 2, 1, 0, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6}},
    };
    int progress = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const quint64 before = table.Revision();
        for (int i : c.changed)
            table.SetProgress(*records[static_cast<size_t>(i)], ++progress, 1, 1);
        std::vector<int> order = c.changed;
        std::sort(order.begin(), order.end());
        std::vector<std::string> expected;
        for (int i : order)
            expected.push_back(names[static_cast<size_t>(i)]);
        const pb::TaskChanges changes = Since(before);
        EXPECT_FALSE(changes.full());
        EXPECT_EQ(changes.total(), 20);
        EXPECT_EQ(Names(changes), expected);
        EXPECT_TRUE(changes.held().empty());
        for (const pb::Task& task : changes.tasks()) {
            EXPECT_TRUE(task.name().empty());
            EXPECT_FALSE(task.has_creator());
            EXPECT_GT(task.state().progress(), 0);
        }
        // A client that takes held tasks apart gets the same tasks there.
        const pb::TaskChanges apart = Since(before, {}, true);
        EXPECT_TRUE(apart.tasks().empty());
        EXPECT_EQ(HeldNames(apart), expected);
        for (int i = 0; i < apart.held_size(); ++i)
            EXPECT_EQ(apart.held(i).state().SerializeAsString(), changes.tasks(i).state().SerializeAsString());
    }
}

// Asked for, the changes of held tasks come apart with their ids as numbers;
// a new task still comes whole in `tasks`, and so does every task of a full
// reply.
TEST_F(TaskChangesTest, HeldTasksComeApartWhenAskedAndNewOnesWhole)
{
    pb::SubmitTaskRequest batched = Request("a");
    batched.set_batch_name("batch 7");
    batched.set_task_type(3);
    TaskRecord& a = *table.Submit(batched);
    const quint64 held = table.Revision();
    table.Submit(Request("b"));
    table.SetProgress(a, 30, 3, 7);
    const pb::TaskChanges changes = Since(held, {}, true);
    EXPECT_FALSE(changes.full());
    ASSERT_EQ(changes.held_size(), 1);
    EXPECT_EQ(HeldNames(changes), (std::vector<std::string>{"a"}));
    // The batch came with the names, which the client holds.
    EXPECT_TRUE(changes.held(0).batch_name().empty());
    EXPECT_EQ(changes.held(0).task_type(), 3);
    EXPECT_EQ(changes.held(0).state().progress(), 30);
    EXPECT_EQ(changes.held(0).state().left_count(), 7);
    EXPECT_EQ(Names(changes), (std::vector<std::string>{"b"}));
    EXPECT_EQ(changes.tasks(0).name(), "b");

    const pb::TaskChanges full = Since(0, {}, true);
    EXPECT_TRUE(full.full());
    EXPECT_TRUE(full.held().empty());
    EXPECT_EQ(Names(full), (std::vector<std::string>{"a", "b"}));
}

TEST_F(TaskChangesTest, AnotherInstanceNoRevisionOrAFutureOneGetsEveryTask)
{
    table.Submit(Request("a"));
    table.Submit(Request("b"));
    // Another table (the daemon started again) is another instance.
    TaskTable other(std::make_unique<MemoryTaskStore>());
    EXPECT_NE(other.Instance(), table.Instance());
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
        EXPECT_EQ(reply.instance(), table.Instance());
        EXPECT_EQ(reply.revision(), table.Revision());
        EXPECT_EQ(Names(reply), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(reply.total(), 2);
    }
}

// A client that follows a busy server by its changes alone ends with exactly
// the server's whole list: no change of a running task slips past a revision.
TEST(TaskChangesServerTest, ChangesFollowedWhileTasksRunAddUpToTheWholeList)
{
    InProcessDaemon server(ServerOptions());
    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    Client client(server.Target());
    InProcessDaemon station(StationOptions(QStringLiteral("scan-01"), 2));
    ASSERT_TRUE(station.Start()) << station.Error().toStdString();
    const std::string stationId = client.AddStation(station.Location());
    ASSERT_TRUE(client.StartStation(stationId).ok());

    std::vector<std::string> ids;
    for (int i = 0; i < 6; ++i) {
        pb::SubmitTaskRequest request = WorkRequest(QStringLiteral("task %1").arg(i), 20, 5);
        request.mutable_synthetic()->set_errors_per_100_pages(i == 1 ? 20 : 0);
        request.mutable_synthetic()->set_warnings_per_100_pages(i == 2 ? 20 : 0);
        request.mutable_synthetic()->set_infos_per_100_pages(i == 3 ? 20 : 0);
        ids.push_back(client.Submit(request));
    }

    std::vector<std::string> order;
    std::map<std::string, std::string> held; // id -> serialised task
    pb::TaskChangesRequest request;
    auto follow = [&] {
        pb::TaskChanges changes;
        ASSERT_TRUE(client.tasks->GetTaskChanges(Client::Context().get(), request, &changes).ok());
        if (changes.full()) {
            order.clear();
            held.clear();
        }
        for (const pb::Task& task : changes.tasks()) {
            pb::Task merged = task;
            if (!held.count(task.id())) {
                order.push_back(task.id());
            } else if (!task.has_creator()) {
                // Held already: the names stay as the client has them.
                pb::Task old;
                ASSERT_TRUE(old.ParseFromString(held[task.id()]));
                merged.set_name(old.name());
                merged.set_project_path(old.project_path());
                *merged.mutable_creator() = old.creator();
            }
            held[task.id()] = merged.SerializeAsString();
        }
        EXPECT_EQ(changes.total(), static_cast<int>(order.size()));
        request.set_instance(changes.instance());
        request.set_revision(changes.revision());
    };
    bool changed = false;
    for (int round = 0; round < 500; ++round) {
        follow();
        if (round == 2) {
            // A priority, a suspension and a cancellation between the refreshes.
            client.Submit(QStringLiteral("late"), 10, 5, 0, pb::TASK_PRIORITY_LOW);
            pb::SetTaskPriorityRequest priority;
            priority.set_id(ids[5]);
            priority.set_priority(pb::TASK_PRIORITY_HIGH);
            pb::Empty empty;
            // Refused when that task has finished already: the rest still counts.
            (void)client.tasks->SetTaskPriority(Client::Context().get(), priority, &empty);
            client.Cancel(ids[4]);
            changed = true;
        }
        // What the changes bring afterwards is at least as far as the list
        // read before them.
        const std::vector<pb::Task> before = client.Tasks();
        follow();
        bool finished = true;
        for (const pb::Task& task : before) {
            pb::Task followed;
            ASSERT_TRUE(followed.ParseFromString(held[task.id()]));
            EXPECT_GE(followed.state().done_count(), task.state().done_count()) << task.name();
            finished = finished && task.state().status() >= pb::TASK_STATUS_SUCCEEDED;
        }
        if (changed && finished)
            break;
        QThread::msleep(10);
    }
    follow();
    const std::vector<pb::Task> whole = client.Tasks();
    ASSERT_EQ(whole.size(), order.size());
    for (size_t i = 0; i < whole.size(); ++i) {
        EXPECT_EQ(order[i], whole[i].id());
        EXPECT_EQ(held[whole[i].id()], whole[i].SerializeAsString()) << whole[i].name();
    }
}
