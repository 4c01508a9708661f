// What the client makes of the messages and what it sends back: every field
// in both directions, deep copies, and the task objects of the list calls.
// A fake service gives exact control of the messages.

#include "FakeRemotingServer.h"
#include "KTime.h"
#include "RemotingTestSupport.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace RemotingTest;
namespace pb = docuvane::remoting::v1;

namespace {

// Sixteen copies of one byte, the length of the task and station ids here. Different fill
// characters give different ids, and because both eight-byte halves are equal, AddHeld can read
// one half and use it for both.
std::string Bytes(char fill)
{
    return std::string(16, fill);
}

// Goes through GetState, so for a task that left the latest list it costs a round trip and may
// throw. Use it on listed tasks where round trips are counted. The numbers the tests expect are 1
// for pending, 2 for running, 3 for succeeded, 4 for failed and 0 where the message set no status.
int StatusOfTask(const KObj::CPtr<Quellar::IBackgroundTask>& task)
{
    KObj::CPtr<Quellar::IBackgroundTaskState> state;
    task->GetState(state);
    return state->GetStatus();
}

// One number per task in list order, so that a single comparison checks a whole list and shows
// every difference at once.
std::vector<int> Statuses(const KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>>& list)
{
    std::vector<int> statuses;
    for (const auto& task : list)
        statuses.push_back(StatusOfTask(task));
    return statuses;
}

} // namespace

// Googletest builds a new fixture for each test, so lists, scripted replies and recorded requests
// never carry over from one test to the next. Tests change the messages in `fake` directly and
// then look at what the two connected clients make of them.
class RemotingValue : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The module has to be there before the class-name factory is asked for the clients below.
        LoadRemotingModule();
        server = NewServerClient();
        tasks = NewTasksClient();
        auto* settings = &fake.serverSettings;
        settings->set_name("Main server");
        settings->set_description("Scans ünd more");
        settings->set_app_server("apps:8080");
        // In both folders the two flags are opposite, so a client that mixes up "enabled" and
        // "test project" fails on either one.
        for (auto [name, enabled, test] : {std::tuple{"Invoices", true, false}, std::tuple{"Trial", false, true}}) {
            auto* folder = settings->add_hot_folders();
            folder->set_project_name(name);
            folder->set_enabled(enabled);
            folder->set_test_project(test);
        }
        auto* station = fake.stations.add_stations();
        station->set_id(Bytes('\x11'));
        station->set_status(pb::STATION_STATUS_STOPPING);
        station->set_status_details("finishing 2 tasks");
        station->set_allowed_executors(3);
        auto* stationSettings = station->mutable_settings();
        stationSettings->set_name("scan-01");
        stationSettings->set_location("10.0.0.5");
        stationSettings->set_max_executors(4);
        // The station test expects this raw number back as PriorityAboveNormal, and
        // PriorityBelowNormal to go out as 0x4000.
        stationSettings->set_priority(0x8000);
        stationSettings->set_auto_start(true);
        stationSettings->set_numeric_option(77);
        stationSettings->add_allowed_task_types(3);
        stationSettings->add_allowed_task_types(14);
        server->Connect(QString::fromStdString(fake.Address()), 1);
        As<Quellar::IRemotingClient>(tasks)->Connect(QString::fromStdString(fake.Address()), 1);
    }

    // The task stays owned by fake.taskList; the pointer is for filling in further fields. The
    // client sees none of it until a later GetTasks call.
    pb::Task* AddTask(char idByte, const char* name, pb::TaskStatus status)
    {
        pb::Task* task = fake.taskList.add_tasks();
        task->set_id(Bytes(idByte));
        task->set_name(name);
        task->mutable_state()->set_status(status);
        return task;
    }

    // Pending tasks of these ids and names, as the client's first list holds them.
    KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>>
    HoldPending(std::initializer_list<std::pair<char, const char*>> named)
    {
        // The order of the names becomes the order of the service's list, and so of the held array
        // that the tests index.
        for (auto [id, name] : named)
            AddTask(id, name, pb::TASK_STATUS_PENDING);
        KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>> held;
        tasks->GetTasks(held);
        // A function that returns a value cannot use ASSERT, so a wrong size does not stop the
        // test here. Callers assert the size again before they index the result.
        EXPECT_EQ(held.size(), qsizetype(named.size()));
        return held;
    }

    // The next list, which keeps the held task objects in their order.
    KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>>
    NextKeeping(const KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>>& held)
    {
        KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>> list;
        tasks->GetTasks(list);
        // Compares pointers, not contents: the client must hand out the same objects again. Only
        // the common length is compared, so new tasks may follow the held ones and a short list is
        // not read past its end. The caller has to check the size itself.
        for (qsizetype i = 0; i < qMin(held.size(), list.size()); ++i)
            EXPECT_EQ(list[i], held[i]) << i;
        return list;
    }

    // Declared before the clients, so it is destroyed after them: the fixture lets go of both
    // clients while the service still exists.
    FakeRemotingServer fake;
    KObj::CPtr<Quellar::IDVProcessingServerClient> server;
    KObj::CPtr<Quellar::IBackgroundTasksManagerClient> tasks;
};

// Reads the settings, edits a deep copy and sends that copy. The original must not change on the
// way, and the message must hold both the edited fields and those left alone.
TEST_F(RemotingValue, ServerSettingsBothWaysAndDeepCopies)
{
    auto live = server->GetServerSettings();
    EXPECT_EQ(live->GetName(), QStringLiteral("Main server"));
    EXPECT_EQ(live->GetDescription(), QStringLiteral("Scans ünd more"));
    EXPECT_EQ(live->GetAppServer(), QStringLiteral("apps:8080"));
    KObj::CArray<KObj::CPtr<Quellar::IHotFolder>> folders;
    live->GetHotFolders(folders);
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[0]->GetProjectName(), QStringLiteral("Invoices"));
    EXPECT_TRUE(folders[0]->IsEnabled());
    EXPECT_FALSE(folders[0]->IsTestProject());
    EXPECT_FALSE(folders[1]->IsEnabled());
    EXPECT_TRUE(folders[1]->IsTestProject());

    // The copy has to reach down into the folder list. Were the folder objects shared, enabling
    // "Trial" in the copy would also enable it in `live`.
    auto copy = KObj::DuplicateAs(live);
    copy->SetName(QStringLiteral("Renamed"));
    KObj::CArray<KObj::CPtr<Quellar::IHotFolder>> copiedFolders;
    copy->GetHotFolders(copiedFolders);
    ASSERT_EQ(copiedFolders.size(), 2);
    EXPECT_NE(copiedFolders[0], folders[0]);
    // A folder handed out by the copy is part of it: switching it changes what is sent.
    copiedFolders[1]->SetEnabled(true);
    EXPECT_FALSE(folders[1]->IsEnabled());
    EXPECT_EQ(live->GetName(), QStringLiteral("Main server"));

    // Sending the settings with both folders must take one call, not one per folder or field.
    const auto before = RoundTrips(server);
    server->SetServerSettings(copy);
    EXPECT_EQ(RoundTrips(server) - before, 1);
    const pb::ServerSettings& sent = fake.receivedServerSettings;
    EXPECT_EQ(sent.name(), "Renamed");
    EXPECT_EQ(sent.description(), "Scans ünd more");
    EXPECT_EQ(sent.app_server(), "apps:8080");
    ASSERT_EQ(sent.hot_folders_size(), 2);
    // "Trial" started as disabled and a test project. Only the first flag was switched in the
    // copy, so both must arrive true.
    EXPECT_EQ(sent.hot_folders(1).project_name(), "Trial");
    EXPECT_TRUE(sent.hot_folders(1).enabled());
    EXPECT_TRUE(sent.hot_folders(1).test_project());
}

// Follows one station through reading, copying and sending back. The settings are an object inside
// the station info, so the copy is checked at both levels.
TEST_F(RemotingValue, StationsBothWaysAndDeepCopies)
{
    KObj::CArray<KObj::CPtr<Quellar::IStationInfo>> stations;
    server->GetStations(stations);
    ASSERT_EQ(stations.size(), 1);
    const auto& info = stations[0];
    EXPECT_EQ(info->GetId().ToByteArray(), QByteArray(16, '\x11'));
    // STATION_STATUS_STOPPING from SetUp reads as 2 in the client's interface.
    EXPECT_EQ(info->GetStatus(), 2);
    EXPECT_EQ(info->GetStatusDetails(), QStringLiteral("finishing 2 tasks"));
    EXPECT_EQ(info->GetAllowedExecutors(), 3);
    auto settings = info->GetSettings();
    ASSERT_TRUE(settings);
    EXPECT_EQ(info->GetSettings(), settings); // the live object, not a copy
    EXPECT_EQ(settings->GetName(), QStringLiteral("scan-01"));
    EXPECT_EQ(settings->GetLocation(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(settings->GetMaxExecutors(), 4);
    EXPECT_EQ(settings->GetPriority(), Quellar::PriorityAboveNormal);
    EXPECT_TRUE(settings->GetAutoStart());
    EXPECT_EQ(settings->GetNumericOption(), 77);
    KObj::CArray<KObj::int32> types;
    settings->GetAllowedTaskTypes(types);
    EXPECT_EQ(types, (KObj::CArray<KObj::int32>{3, 14}));

    auto infoCopy = KObj::DuplicateAs(info);
    infoCopy->SetAllowedExecutors(1);
    // GetSettings gives the live inner object, so this renames the settings of the copy. The name
    // of the original stays "scan-01" only if DuplicateAs copied the inner object too.
    infoCopy->GetSettings()->SetName(QStringLiteral("other"));
    EXPECT_EQ(info->GetAllowedExecutors(), 3);
    EXPECT_EQ(settings->GetName(), QStringLiteral("scan-01"));
    EXPECT_EQ(infoCopy->GetId(), info->GetId());

    // This time the settings are copied on their own, without the station info; the id therefore
    // goes as a separate argument of SetStationSettings.
    auto edited = KObj::DuplicateAs(settings);
    // A negative count must travel as it is, neither clamped nor turned into a large unsigned
    // number.
    edited->SetMaxExecutors(-1);
    edited->SetPriority(Quellar::PriorityBelowNormal);
    edited->SetAutoStart(false);
    edited->SetNumericOption(5);
    // The station came with types 3 and 14. An empty list must replace them, so the message is
    // expected to hold no types at all.
    edited->SetAllowedTaskTypes({});
    server->SetStationSettings(info->GetId(), edited);
    const auto& sent = fake.receivedStationSettings;
    EXPECT_EQ(sent.id(), Bytes('\x11'));
    EXPECT_EQ(sent.settings().name(), "scan-01");
    EXPECT_EQ(sent.settings().location(), "10.0.0.5");
    EXPECT_EQ(sent.settings().max_executors(), -1);
    EXPECT_EQ(sent.settings().priority(), 0x4000);
    EXPECT_FALSE(sent.settings().auto_start());
    EXPECT_EQ(sent.settings().numeric_option(), 5);
    EXPECT_EQ(sent.settings().allowed_task_types_size(), 0);
}

// Fills the fields of one task with values that differ from each other, so a getter that reads its
// neighbour's field is noticed, and then reads them back through the client's object.
TEST_F(RemotingValue, TaskFieldsComeFromTheList)
{
    pb::Task* task = AddTask('\x21', "Batch 7", pb::TASK_STATUS_RUNNING);
    task->set_project_path("/projects/invoices");
    task->set_batch_name("B-7");
    task->mutable_creator()->set_user_name("anna");
    task->mutable_creator()->set_domain("OFFICE");
    pb::TaskState* state = task->mutable_state();
    state->set_priority(pb::TASK_PRIORITY_LOW);
    // The two times differ by 10000000 and must come back exactly; a conversion that loses low
    // digits or swaps start and finish fails.
    state->set_start_time(132000000000000000LL);
    state->set_finish_time(132000000010000000LL);
    state->set_station_name("scan-01");
    state->set_progress(40);
    state->set_done_count(4);
    state->set_left_count(6);
    // Errors and info are set while warnings stay unset, so the three flags cannot be confused
    // without failing one of the checks on them.
    state->set_has_errors(true);
    state->set_has_info(true);

    KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>> list;
    // Taken before GetTasks and compared after the last getter, so the expected difference of 1
    // also proves that no getter made a call of its own.
    const auto before = RoundTrips(tasks);
    tasks->GetTasks(list);
    ASSERT_EQ(list.size(), 1);
    auto& t = list[0];
    EXPECT_EQ(t->GetId().ToByteArray(), QByteArray(16, '\x21'));
    EXPECT_EQ(t->GetName(), QStringLiteral("Batch 7"));
    EXPECT_EQ(t->GetProjectPath(), QStringLiteral("/projects/invoices"));
    EXPECT_EQ(t->GetBatchName(), QStringLiteral("B-7"));
    EXPECT_EQ(t->GetCreator()->GetUserName(), QStringLiteral("anna"));
    EXPECT_EQ(t->GetCreator()->GetDomain(), QStringLiteral("OFFICE"));
    KObj::CPtr<Quellar::IBackgroundTaskState> s;
    t->GetState(s);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetStatus(), 2);
    EXPECT_EQ(s->GetPriority(), 2);
    EXPECT_EQ(s->GetStartTime().GetValue(), 132000000000000000LL);
    EXPECT_EQ(s->GetFinishTime().GetValue(), 132000000010000000LL);
    EXPECT_EQ(s->GetStationName(), QStringLiteral("scan-01"));
    EXPECT_EQ(s->GetProgress(), 40);
    EXPECT_EQ(s->GetDoneCount(), 4);
    EXPECT_EQ(s->GetLeftCount(), 6);
    EXPECT_TRUE(s->HasErrors());
    EXPECT_FALSE(s->HasWarnings());
    EXPECT_TRUE(s->HasInfo());
    // All of it from the one list call.
    EXPECT_EQ(RoundTrips(tasks) - before, 1);
}

TEST_F(RemotingValue, TextsManyTasksShareStayEachTasksOwn)
{
    // Each task differs from the one before in one text only; the first two
    // are alike.
    struct TTexts {
        const char* user;
        const char* domain;
        const char* project;
        const char* batch;
        const char* station;
    };
    // The rows aim at sharing that goes wrong: the fourth has the first one's user and domain
    // swapped, some texts are empty beside filled ones, and the last row comes back to "/p" and
    // "B-1" after other values were in use.
    std::vector<TTexts> cases = {
        {"anna", "OFFICE", "/p", "B-1", "scan-01"}, {"anna", "OFFICE", "/p", "B-1", "scan-01"},
        {"anna", "", "/p", "B-1", "scan-01"},       {"OFFICE", "anna", "/p", "B-1", "scan-01"},
        {"OFFICE", "anna", "/q", "B-1", "scan-01"}, {"OFFICE", "anna", "/q", "", "scan-01"},
        {"OFFICE", "anna", "/q", "", ""},           {"bob", "OFFICE", "/p", "B-1", "scan-02"},
    };
    // Counts up from 0x31, which gives each row an id of its own.
    char id = '\x31';
    for (const auto& c : cases) {
        pb::Task* task = AddTask(id++, "t", pb::TASK_STATUS_RUNNING);
        task->mutable_creator()->set_user_name(c.user);
        task->mutable_creator()->set_domain(c.domain);
        task->set_project_path(c.project);
        task->set_batch_name(c.batch);
        task->mutable_state()->set_station_name(c.station);
    }
    // Reads `cases` by reference, so edits made to the table later count in the second check. A
    // failed ASSERT leaves only this lambda, not the test.
    const auto check = [&](const KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>>& list) {
        ASSERT_EQ(list.size(), qsizetype(cases.size()));
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(i);
            const auto& task = list[qsizetype(i)];
            const KObj::CPtr<Quellar::IAccountInfo> creator = task->GetCreator();
            EXPECT_EQ(creator->GetUserName(), QString::fromUtf8(cases[i].user));
            EXPECT_EQ(creator->GetDomain(), QString::fromUtf8(cases[i].domain));
            EXPECT_EQ(task->GetProjectPath(), QString::fromUtf8(cases[i].project));
            EXPECT_EQ(task->GetBatchName(), QString::fromUtf8(cases[i].batch));
            KObj::CPtr<Quellar::IBackgroundTaskState> state;
            task->GetState(state);
            EXPECT_EQ(state->GetStationName(), QString::fromUtf8(cases[i].station));
        }
    };
    KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>> list;
    tasks->GetTasks(list);
    check(list);

    // A task that moves to another station, one whose batch comes later: the
    // rest of their texts stay, and so do those of the tasks they shared with.
    KObj::CPtr<Quellar::IBackgroundTaskState> before;
    // Snapshot from before the change, compared again at the end of the test.
    list[0]->GetState(before);
    // Tasks 0 and 1 had the same texts. After this, task 0 must say "scan-09" and task 1 still
    // "scan-01"; a shared text changed in place would move both.
    fake.taskList.mutable_tasks(0)->mutable_state()->set_station_name("scan-09");
    cases[0].station = "scan-09";
    // Tasks 5 and 6 both had an empty batch. Only task 5 gets one, and task 6 must stay empty. The
    // table is changed along with the message so that `check` expects it.
    fake.taskList.mutable_tasks(5)->set_batch_name("B-5");
    cases[5].batch = "B-5";
    tasks->GetTasks(list);
    check(list);
    EXPECT_EQ(before->GetStationName(), QStringLiteral("scan-01")); // a snapshot stays one
}

// A task object is tied to its id, not to its place or to one list: it lives on across refreshes
// and answers from the newest list that names it.
TEST_F(RemotingValue, TaskObjectsAreReusedAndAnswerFromTheLatestList)
{
    AddTask('\x01', "one", pb::TASK_STATUS_PENDING);
    AddTask('\x02', "two", pb::TASK_STATUS_PENDING);
    KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>> first;
    tasks->GetTasks(first);
    ASSERT_EQ(first.size(), 2);

    fake.taskList.mutable_tasks(0)->mutable_state()->set_status(pb::TASK_STATUS_RUNNING);
    fake.taskList.mutable_tasks()->RemoveLast(); // "two" is gone
    AddTask('\x03', "three", pb::TASK_STATUS_PENDING);
    KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>> second;
    const auto before = RoundTrips(tasks);
    tasks->GetTasks(second);
    ASSERT_EQ(second.size(), 2);
    EXPECT_EQ(second[0], first[0]); // same id, same object
    KObj::CPtr<Quellar::IBackgroundTaskState> state;
    // Asked through the array of the first call on purpose: the old pointer has to show the
    // running status that came with the second list.
    first[0]->GetState(state);
    EXPECT_EQ(state->GetStatus(), 2); // the object kept by the caller sees the new list
    second[1]->GetState(state);
    EXPECT_EQ(state->GetStatus(), 1);
    // Still one round trip after two GetState calls, so the states of listed tasks come out of the
    // list itself.
    EXPECT_EQ(RoundTrips(tasks) - before, 1);

    // "two" was not in the latest list: it asks the service for itself, which
    // no longer knows it.
    EXPECT_THROW(first[1]->GetState(state), KObj::CException);
    // The failed question counts as well: one trip for the list and one for the state of "two".
    EXPECT_EQ(RoundTrips(tasks) - before, 2);
    // Its name still answers from the list it came with.
    EXPECT_EQ(first[1]->GetName(), QStringLiteral("two"));
}

namespace {

// `total` is the length the list must have once the changes are applied: three held tasks with one
// new and one gone make 3. The client checks it and reads the whole list when it does not match.
// `instance` has to be "fake", which the client holds from its first list, and `revision` is what
// it names in its next request.
pb::TaskChanges Changes(const char* instance, KObj::uint64 revision, int total)
{
    pb::TaskChanges changes;
    changes.set_instance(instance);
    changes.set_revision(revision);
    changes.set_total(total);
    return changes;
}

} // namespace

// Covers the three kinds of change in one reply: a held task with a new state, a new task and a
// gone one. The task that the reply does not mention must keep even its state revision.
TEST_F(RemotingValue, ChangesApplyToTheHeldListAndKeepTheOtherTasksUntouched)
{
    AddTask('\x01', "one", pb::TASK_STATUS_PENDING);
    AddTask('\x02', "two", pb::TASK_STATUS_PENDING);
    AddTask('\x03', "three", pb::TASK_STATUS_PENDING);
    KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>> first;
    tasks->GetTasks(first);
    ASSERT_EQ(first.size(), 3);
    // The revision marks one snapshot of a task's state. Zero is kept for tasks without a
    // snapshot, so a listed task must have another value.
    const KObj::uint64 threeRevision = first[2]->GetStateRevision();
    EXPECT_NE(threeRevision, 0u);

    // "two" runs, "four" is new, "one" is gone.
    pb::TaskChanges changes = Changes("fake", 5, 3);
    *changes.add_tasks() = fake.taskList.tasks(1);
    // Changes the copy inside the reply only; fake.taskList still has "two" as pending.
    changes.mutable_tasks(0)->mutable_state()->set_status(pb::TASK_STATUS_RUNNING);
    pb::Task* four = changes.add_tasks();
    four->set_id(Bytes('\x04'));
    four->set_name("four");
    changes.add_gone_ids(Bytes('\x01'));
    // Scripted replies are used up one per request, in order. Once they run out the fake answers
    // from its own task list.
    fake.scriptedChanges.push_back(changes);
    KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>> second;
    const auto before = RoundTrips(tasks);
    tasks->GetTasks(second);
    EXPECT_EQ(RoundTrips(tasks) - before, 1);
    ASSERT_EQ(second.size(), 3);
    // "two" and "three" move up but keep their order, and the new task comes after them.
    EXPECT_EQ(second[0], first[1]);
    EXPECT_EQ(second[1], first[2]);
    EXPECT_EQ(second[2]->GetName(), QStringLiteral("four"));
    EXPECT_EQ(StatusOfTask(second[0]), 2);
    EXPECT_NE(second[0]->GetStateRevision(), 0u);
    EXPECT_EQ(second[1]->GetStateRevision(), threeRevision);
    EXPECT_EQ(StatusOfTask(second[1]), 1);
    // "one" is no longer listed: it has no snapshot to offer.
    EXPECT_EQ(first[0]->GetStateRevision(), 0u);

    // Each call names what the client holds.
    tasks->GetTasks(second);
    // The first request holds nothing and so has an empty instance and revision 0. The next two
    // name revision 1, from the first list, and 5, from the scripted reply.
    ASSERT_EQ(fake.receivedChangeRequests.size(), 3u);
    EXPECT_EQ(fake.receivedChangeRequests[0].instance(), "");
    EXPECT_EQ(fake.receivedChangeRequests[0].revision(), 0u);
    EXPECT_EQ(fake.receivedChangeRequests[1].instance(), "fake");
    EXPECT_EQ(fake.receivedChangeRequests[1].revision(), 1u);
    EXPECT_EQ(fake.receivedChangeRequests[2].revision(), 5u);
    // Everything came as changes; the separate whole-list call was never needed.
    EXPECT_EQ(fake.listCalls, 0);
}

// A manager sends changes in its list's order, and the client looks first at
// the place after the previous task; changes in any other order, a new task
// among them, still reach their own tasks.
TEST_F(RemotingValue, ChangesOutOfTheListsOrderReachTheirOwnTasks)
{
    const auto held = HoldPending({{'\x01', "one"}, {'\x02', "two"}, {'\x03', "three"}, {'\x04', "four"}});
    ASSERT_EQ(held.size(), 4);
    const KObj::uint64 twoRevision = held[1]->GetStateRevision();

    // Five is the four held tasks and one new one. "two" is left out of the reply on purpose, to
    // show that it stays untouched.
    pb::TaskChanges changes = Changes("fake", 2, 5);
    for (auto [id, status] :
         {std::pair{'\x04', pb::TASK_STATUS_RUNNING}, std::pair{'\x01', pb::TASK_STATUS_FAILED},
          std::pair{'\x05', pb::TASK_STATUS_PENDING}, std::pair{'\x03', pb::TASK_STATUS_SUCCEEDED}}) {
        pb::Task* task = changes.add_tasks();
        task->set_id(Bytes(id));
        // All four messages carry this name, yet list[0] must still be called "one": for a held
        // task the name in a change is not taken over. Only the new task is named by it.
        task->set_name("five");
        task->mutable_state()->set_status(status);
    }
    fake.scriptedChanges.push_back(changes);
    const auto list = NextKeeping(held);
    ASSERT_EQ(list.size(), 5);
    EXPECT_EQ(list[0]->GetName(), QStringLiteral("one"));
    EXPECT_EQ(list[4]->GetName(), QStringLiteral("five"));
    // By place in the list: "one" failed (4), "two" untouched (1), "three" succeeded (3), "four"
    // running (2), "five" pending (1). A change put at the place where it arrived would give
    // another order.
    EXPECT_EQ(Statuses(list), (std::vector<int>{4, 1, 3, 2, 1}));
    EXPECT_EQ(list[1]->GetStateRevision(), twoRevision);
    Quellar::TTaskListChanges last;
    tasks->GetLastListChanges(last);
    EXPECT_FALSE(last.whole);
    EXPECT_EQ(last.appended, 1);
    ASSERT_EQ(last.changed.size(), 4);
    // In the order they came, each with a snapshot revision of its own.
    EXPECT_EQ(last.changed[0], held[3]);
    EXPECT_EQ(last.changed[1], held[0]);
    EXPECT_EQ(last.changed[2], list[4]);
    EXPECT_EQ(last.changed[3], held[2]);
    // A set drops duplicates, so five entries mean that no two tasks share a revision, whether
    // they changed now or not.
    std::set<KObj::uint64> revisions;
    for (const auto& task : list)
        revisions.insert(task->GetStateRevision());
    EXPECT_EQ(revisions.size(), 5u);
    EXPECT_EQ(revisions.count(0), 0u);
}

namespace {

// Adds a change for a task the client should already hold. Such a change has the id as two numbers
// and no name; callers may set more fields through the pointer, which stays owned by `changes`.
pb::HeldTaskChange* AddHeld(pb::TaskChanges& changes, char idByte, pb::TaskStatus status)
{
    pb::HeldTaskChange* change = changes.add_held();
    // Reads the first eight bytes as a big-endian number: '\x01' gives 0x0101010101010101. The
    // second half is the same only because Bytes repeats one byte.
    const quint64 half = qFromBigEndian<quint64>(Bytes(idByte).data());
    change->set_id_high(half);
    change->set_id_low(half);
    change->mutable_state()->set_status(status);
    return change;
}

} // namespace

// Changes of held tasks that come apart (ids as numbers) reach their tasks,
// beside a new task in `tasks`; the client asks for them so. A held change of
// a task the client does not hold makes it read every task instead.
TEST_F(RemotingValue, HeldTasksChangesApartReachTheirTasksAndAStrangerAsksForAll)
{
    const auto held = HoldPending({{'\x01', "one"}, {'\x02', "two"}, {'\x03', "three"}});
    ASSERT_EQ(held.size(), 3);
    const KObj::uint64 twoRevision = held[1]->GetStateRevision();

    pb::TaskChanges changes = Changes("fake", 2, 4);
    AddHeld(changes, '\x01', pb::TASK_STATUS_RUNNING)->set_batch_name("late batch");
    AddHeld(changes, '\x03', pb::TASK_STATUS_FAILED)->mutable_state()->set_station_name("scan-01");
    pb::Task* four = changes.add_tasks();
    four->set_id(Bytes('\x04'));
    four->set_name("four");
    four->mutable_state()->set_status(pb::TASK_STATUS_PENDING);
    pb::TaskChanges stranger = Changes("fake", 3, 4);
    // Placed before the unknown id, so a client that applies changes as it reads them would
    // already have marked "two" as succeeded when it meets the stranger.
    AddHeld(stranger, '\x02', pb::TASK_STATUS_SUCCEEDED);
    AddHeld(stranger, '\x09', pb::TASK_STATUS_RUNNING);
    fake.scriptedChanges = {changes, stranger};

    auto list = NextKeeping(held);
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[3]->GetName(), QStringLiteral("four"));
    EXPECT_EQ(list[0]->GetName(), QStringLiteral("one"));
    EXPECT_EQ(list[0]->GetBatchName(), QStringLiteral("late batch"));
    // "one" runs (2), "two" is untouched (1), "three" failed (4) and the new "four" is pending
    // (1).
    EXPECT_EQ(Statuses(list), (std::vector<int>{2, 1, 4, 1}));
    Quellar::TTaskListChanges last;
    tasks->GetLastListChanges(last);
    EXPECT_EQ(last.changed.size(), 3);
    EXPECT_EQ(last.appended, 1);
    EXPECT_FALSE(last.whole);
    EXPECT_EQ(list[1]->GetStateRevision(), twoRevision);
    KObj::CPtr<Quellar::IBackgroundTaskState> state;
    list[2]->GetState(state);
    EXPECT_EQ(state->GetStationName(), QStringLiteral("scan-01"));
    ASSERT_GE(fake.receivedChangeRequests.size(), 2u);
    EXPECT_TRUE(fake.receivedChangeRequests[1].held_as_states());

    // "two" would change with the stranger's reply: nothing of it is taken;
    // every task comes anew, as the fake service lists them.
    tasks->GetTasks(list);
    tasks->GetLastListChanges(last);
    EXPECT_TRUE(last.whole);
    // "four" existed only in the scripted reply, so the fake's own list is back to three tasks.
    // "two" is the same object as before and still pending.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[1], held[1]);
    EXPECT_EQ(StatusOfTask(list[1]), 1);
    // First list, first changes, the stranger's reply, and then the request for everything, which
    // has an empty instance like the very first one.
    ASSERT_EQ(fake.receivedChangeRequests.size(), 4u);
    EXPECT_EQ(fake.receivedChangeRequests[3].instance(), "");
}

// When every task changed in the list's order the changed tasks are the
// list itself; the next changes name only theirs again.
// Enough tasks that the client's index grows several times: changes out of
// the list's order, gone tasks and new ones reach their own tasks, and so
// do the changes of the next call, after the list moved up.
TEST_F(RemotingValue, ChangesOfAManyTaskListReachTheirTasksInAnyOrder)
{
    // Twelve bytes of 0x7f and then the number, big-endian: 258 ends in 00 00 01 02. The first
    // half of the id is the same for every task, so only the second half tells them apart.
    const auto idOf = [](int n) {
        std::string id(16, '\x7f');
        qToBigEndian(quint32(n), id.data() + 12);
        return id;
    };
    constexpr int Count = 1000;
    for (int n = 0; n < Count; ++n) {
        pb::Task* task = fake.taskList.add_tasks();
        task->set_id(idOf(n));
        task->set_name(std::to_string(n));
    }
    KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>> held;
    tasks->GetTasks(held);
    ASSERT_EQ(held.size(), Count);

    // Every third runs, in reverse; every seventh is gone; fifty are new.
    std::map<int, int> expected; // name -> status
    // 143 of the 1000 numbers divide by 7, zero among them, which leaves 857 tasks. Those that
    // divide by 3 run; the others have 0, as their messages never set a status.
    for (int n = 0; n < Count; ++n)
        if (n % 7 != 0)
            expected[n] = n % 3 == 0 ? 2 : 0;
    // 857 tasks that stay and 50 new ones: the reply announces 907.
    pb::TaskChanges changes = Changes("fake", 2, int(expected.size()) + 50);
    for (int n = Count - 1; n >= 0; --n) {
        if (n % 3 == 0 && n % 7 != 0) {
            pb::Task* task = changes.add_tasks();
            // No name is sent for a held task. The check below finds each task by its name, so it
            // also proves that the old names were kept.
            task->set_id(idOf(n));
            task->mutable_state()->set_status(pb::TASK_STATUS_RUNNING);
        }
        if (n % 7 == 0)
            changes.add_gone_ids(idOf(n));
    }
    for (int n = Count; n < Count + 50; ++n) {
        pb::Task* task = changes.add_tasks();
        task->set_id(idOf(n));
        task->set_name(std::to_string(n));
        task->mutable_state()->set_status(pb::TASK_STATUS_FAILED);
        expected[n] = 4;
    }
    // The next call: every fifth still listed succeeds, held and in reverse.
    pb::TaskChanges next = Changes("fake", 3, int(expected.size()));
    // The map is sorted by number, so walking it backwards gives the reverse of the list's order.
    // Nothing comes or goes in this reply, so the total is still 907.
    for (auto it = expected.rbegin(); it != expected.rend(); ++it) {
        if (it->first % 5 != 0)
            continue;
        const std::string id = idOf(it->first);
        pb::HeldTaskChange* change = next.add_held();
        // Here the halves differ, unlike in AddHeld, so each is read from its own eight bytes.
        change->set_id_high(qFromBigEndian<quint64>(id.data()));
        change->set_id_low(qFromBigEndian<quint64>(id.data() + 8));
        change->mutable_state()->set_status(pb::TASK_STATUS_SUCCEEDED);
    }
    fake.scriptedChanges = {changes, next};

    // Makes one GetTasks call and so uses one scripted reply. The map is a copy from which every
    // task found is erased: a task listed twice fails the count, and with equal sizes none can be
    // missing.
    const auto check = [&](std::map<int, int> statuses) {
        KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>> list;
        tasks->GetTasks(list);
        ASSERT_EQ(list.size(), qsizetype(statuses.size()));
        for (qsizetype i = 0; i < list.size(); ++i) {
            const int n = list[i]->GetName().toInt();
            SCOPED_TRACE(n);
            ASSERT_EQ(list[i]->GetId().ToByteArray(), QByteArray::fromStdString(idOf(n)));
            ASSERT_EQ(statuses.count(n), 1u);
            EXPECT_EQ(StatusOfTask(list[i]), statuses[n]);
            if (n < Count) {
                // Tasks from the first list must still be the same objects, although many have
                // moved up past the gone ones.
                EXPECT_EQ(list[i], held[n]);
            }
            statuses.erase(n);
        }
    };
    check(expected);
    // Brings the expectation up to the second reply. It has to come after the first check, which
    // still expects the state between the two replies.
    for (auto& [n, status] : expected)
        if (n % 5 == 0)
            status = 3;
    check(expected);
    EXPECT_EQ(fake.listCalls, 0);
}

// The first reply changes every held task in list order and adds one; the second touches a single
// task. The record of changed tasks must then shrink to that one, not keep the earlier entries.
TEST_F(RemotingValue, EveryTaskChangedInOrderAndThenOneOfThem)
{
    const auto held = HoldPending({{'\x01', "one"}, {'\x02', "two"}});
    ASSERT_EQ(held.size(), 2);
    pb::TaskChanges every = Changes("fake", 2, 3);
    AddHeld(every, '\x01', pb::TASK_STATUS_RUNNING);
    AddHeld(every, '\x02', pb::TASK_STATUS_RUNNING);
    pb::Task* three = every.add_tasks();
    three->set_id(Bytes('\x03'));
    three->set_name("three");
    pb::TaskChanges one = Changes("fake", 3, 3);
    AddHeld(one, '\x02', pb::TASK_STATUS_SUCCEEDED);
    fake.scriptedChanges = {every, one};

    const auto list = NextKeeping(held);
    ASSERT_EQ(list.size(), 3);
    Quellar::TTaskListChanges last;
    tasks->GetLastListChanges(last);
    EXPECT_FALSE(last.whole);
    EXPECT_EQ(last.appended, 1);
    // Same objects in the same order, the new task included.
    EXPECT_EQ(last.changed, list);

    const auto next = NextKeeping(list);
    tasks->GetLastListChanges(last);
    EXPECT_FALSE(last.whole);
    EXPECT_EQ(last.appended, 0);
    ASSERT_EQ(last.changed.size(), 1);
    EXPECT_EQ(last.changed[0], held[1]);
    // "one" still runs from the reply before, "two" has now succeeded, and "three" never had a
    // status in its message.
    EXPECT_EQ(Statuses(next), (std::vector<int>{2, 3, 0}));
}

// A repeated id must neither add a second entry nor overwrite the first: "two" ends as running,
// not failed, and the new task is called "three", not "three again".
TEST_F(RemotingValue, ChangesNamingATaskTwiceKeepItsFirstMessageAndOneEntry)
{
    AddTask('\x01', "one", pb::TASK_STATUS_PENDING);
    AddTask('\x02', "two", pb::TASK_STATUS_PENDING);
    KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>> held;
    tasks->GetTasks(held);
    ASSERT_EQ(held.size(), 2);
    KObj::CPtr<Quellar::IBackgroundTaskState> before;
    // Read before the refresh, for the check at the end that a snapshot does not change under its
    // reader.
    held[1]->GetState(before);

    // A known task and a new one, each twice with different values.
    pb::TaskChanges changes = Changes("fake", 2, 3);
    for (auto [id, name, status] :
         {std::tuple{'\x02', "two", pb::TASK_STATUS_RUNNING}, std::tuple{'\x02', "two", pb::TASK_STATUS_FAILED},
          std::tuple{'\x03', "three", pb::TASK_STATUS_RUNNING},
          std::tuple{'\x03', "three again", pb::TASK_STATUS_FAILED}}) {
        pb::Task* task = changes.add_tasks();
        task->set_id(Bytes(id));
        task->set_name(name);
        task->mutable_state()->set_status(status);
    }
    fake.scriptedChanges.push_back(changes);
    KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>> list;
    tasks->GetTasks(list);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0], held[0]);
    EXPECT_EQ(list[1], held[1]);
    EXPECT_EQ(list[2]->GetName(), QStringLiteral("three"));
    EXPECT_EQ(StatusOfTask(list[1]), 2);
    EXPECT_EQ(StatusOfTask(list[2]), 2);
    Quellar::TTaskListChanges last;
    tasks->GetLastListChanges(last);
    EXPECT_FALSE(last.whole);
    EXPECT_EQ(last.appended, 1);
    // Four messages but two tasks, so two entries: "two" and the new "three".
    EXPECT_EQ(last.changed.size(), 2);
    // A snapshot read before is the reader's own: the new list leaves it alone.
    EXPECT_EQ(before->GetStatus(), 1);
}

// Once "one" is gone, "two" and "three" each move up a place. A client that still looked tasks up
// by their old places would put the later changes on the wrong task.
TEST_F(RemotingValue, ChangesAfterAGoneTaskReachTheRightTasks)
{
    AddTask('\x01', "one", pb::TASK_STATUS_PENDING);
    AddTask('\x02', "two", pb::TASK_STATUS_PENDING);
    AddTask('\x03', "three", pb::TASK_STATUS_PENDING);
    KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>> held;
    tasks->GetTasks(held);
    ASSERT_EQ(held.size(), 3);

    pb::TaskChanges oneGone = Changes("fake", 2, 2);
    oneGone.add_gone_ids(Bytes('\x01'));
    pb::TaskChanges threeRuns = Changes("fake", 3, 2);
    *threeRuns.add_tasks() = fake.taskList.tasks(2);
    threeRuns.mutable_tasks(0)->mutable_state()->set_status(pb::TASK_STATUS_RUNNING);
    pb::TaskChanges twoGone = Changes("fake", 4, 1);
    // One reply both removes "two" and changes "three", which stands behind it; the change must
    // reach "three" whichever of the two is applied first.
    twoGone.add_gone_ids(Bytes('\x02'));
    *twoGone.add_tasks() = fake.taskList.tasks(2);
    twoGone.mutable_tasks(0)->mutable_state()->set_status(pb::TASK_STATUS_SUCCEEDED);
    // Each of the three GetTasks calls below takes one of these, so the revisions rise 2, 3, 4 in
    // the order of the calls.
    fake.scriptedChanges = {oneGone, threeRuns, twoGone};

    KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>> list;
    tasks->GetTasks(list);
    ASSERT_EQ(list.size(), 2);
    tasks->GetTasks(list);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0], held[1]);
    EXPECT_EQ(list[1], held[2]);
    EXPECT_EQ(StatusOfTask(list[0]), 1);
    EXPECT_EQ(StatusOfTask(list[1]), 2);
    tasks->GetTasks(list);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0], held[2]);
    EXPECT_EQ(StatusOfTask(list[0]), 3);
    EXPECT_EQ(held[1]->GetStateRevision(), 0u);
    // Nothing asked for the whole list: every step was applied as changes.
    EXPECT_EQ(fake.listCalls, 0);
}

// Each reply breaks one rule of the change messages. A call may throw, but the call after it must
// give the correct list again.
TEST_F(RemotingValue, FaultyChangesNeverLeaveAWrongList)
{
    AddTask('\x01', "one", pb::TASK_STATUS_PENDING);
    AddTask('\x02', "two", pb::TASK_STATUS_PENDING);
    KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>> held;
    tasks->GetTasks(held);
    ASSERT_EQ(held.size(), 2);

    // Names no change at all but claims seven tasks, while the client holds two.
    pb::TaskChanges miscounted = Changes("fake", 2, 7);
    // The client holds a list of "fake", so changes to the list of "other" cannot be applied to
    // it.
    pb::TaskChanges otherInstance = Changes("other", 2, 2);
    pb::TaskChanges badId = Changes("fake", 2, 2);
    // Five bytes instead of the sixteen of an id.
    badId.add_tasks()->set_id("short");
    const struct {
        const char* what;
        pb::TaskChanges reply;
        bool throws;
        int roundTrips;
    } cases[] = {
        // The count does not match: the whole list is asked for at once.
        {"miscounted", miscounted, false, 2},
        {"another instance", otherInstance, true, 1},
        {"malformed id", badId, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only one reply is scripted, so any further request in this round, the second one after
        // the miscount included, is answered from the fake's own list.
        fake.scriptedChanges = {c.reply};
        KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>> list;
        const auto before = RoundTrips(tasks);
        if (c.throws)
            EXPECT_THROW(tasks->GetTasks(list), KObj::CException);
        else
            EXPECT_NO_THROW(tasks->GetTasks(list));
        // The miscount costs the reply and the new reading at once, so 2. The other two faults end
        // the call with an exception after a single trip.
        EXPECT_EQ(RoundTrips(tasks) - before, c.roundTrips);
        // Whatever came, the next list is the service's, with the same objects.
        tasks->GetTasks(list);
        // Compares the object pointers, so the same two tasks must be back in the same order, even
        // after a failed call.
        EXPECT_EQ(list, held);
    }
}

// With a service that lacks the changes call, the client falls back on whole lists, remembers
// that, and still reuses its task objects by id.
TEST_F(RemotingValue, AServiceWithoutChangesSendsWholeLists)
{
    FakeRemotingServer::Behaviour behaviour;
    behaviour.role = pb::SERVICE_ROLE_PROCESSING_SERVER;
    behaviour.withoutTaskChanges = true;
    behaviour.tasks = 3;
    // A second service of its own, beside the one of the fixture. It is declared before its client
    // and so outlives this test's pointer to it.
    FakeRemotingServer older(behaviour);
    auto client = NewTasksClient();
    client->Connect(QString::fromStdString(older.Address()), 1);
    KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>> first;
    KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>> second;
    auto before = RoundTrips(client);
    client->GetTasks(first);
    // Only the first refresh learns that the call is missing.
    EXPECT_EQ(RoundTrips(client) - before, 2);
    before = RoundTrips(client);
    client->GetTasks(second);
    // The client does not try the missing call again: one trip for the list, where the first
    // refresh needed two.
    EXPECT_EQ(RoundTrips(client) - before, 1);
    EXPECT_EQ(older.listCalls, 2);
    ASSERT_EQ(second.size(), 3);
    EXPECT_EQ(second, first);
}

// Checks how the arguments of GetLogEntries end up in the request, first with a choice of kinds
// and a range, then without kinds.
TEST_F(RemotingValue, LogRequestCarriesKindsRangeAndAllKinds)
{
    AddTask('\x05', "logged", pb::TASK_STATUS_SUCCEEDED);
    KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>> list;
    tasks->GetTasks(list);
    ASSERT_EQ(list.size(), 1);
    KObj::CArray<KObj::CPtr<Quellar::ITaskLogEntry>> entries;
    // The client's numbers 0 and 2 must go out as the error and info kinds.
    const KObj::CArray<KObj::int32> kinds{0, 2};
    const auto before = RoundTrips(tasks);
    EXPECT_EQ(list[0]->GetLogEntries(entries, &kinds, 500, 20), 20);
    EXPECT_EQ(RoundTrips(tasks) - before, 1);
    // A reference to the fake's record of the last request, so these checks have to come before
    // the next GetLogEntries call.
    const auto& asked = fake.receivedLogRequest;
    EXPECT_EQ(asked.id(), Bytes('\x05'));
    EXPECT_FALSE(asked.all_kinds());
    ASSERT_EQ(asked.kinds_size(), 2);
    EXPECT_EQ(asked.kinds(0), pb::LOG_KIND_ERROR);
    EXPECT_EQ(asked.kinds(1), pb::LOG_KIND_INFO);
    EXPECT_EQ(asked.first(), 500);
    EXPECT_EQ(asked.max_count(), 20);
    EXPECT_EQ(entries.size(), 20);
    // A null list of kinds asks for all of them. The array still holds the 20 entries of the first
    // call, and a count of zero must leave it empty.
    list[0]->GetLogEntries(entries, nullptr, 0, 0);
    EXPECT_TRUE(fake.receivedLogRequest.all_kinds());
    EXPECT_TRUE(entries.isEmpty());
}

namespace {

// A clock that moves only when told to.
class ManualClock : public KObj::IClock {
public:
    // A fixed, default time: this test drives the cache through the tick count alone.
    KObj::CTime Now() override { return KObj::CTime(); }
    KObj::uint32 GetTickCount() override { return tick; }
    // Moves the tick instead of waiting, so code that sleeps by this clock goes on at once.
    void Sleep(KObj::uint32 milliseconds) override { tick += milliseconds; }
    // 256 ticks before zero, so the first step of the test crosses the wrap-around.
    KObj::uint32 tick = 0xFFFFFF00u; // close to the wrap-around
};

} // namespace

// Every check here is a count of round trips: a state from the cache adds none, a fresh one adds
// 1.
TEST_F(RemotingValue, ServerStateIsCachedForAtMostASecond)
{
    ManualClock clock;
    // Puts the previous clock back when the test ends, also when it ends early. It is declared
    // after `clock` and so destroyed before it, which keeps the library from holding a pointer to
    // a dead clock.
    struct Restore {
        KObj::IClock* previous;
        ~Restore() { KObj::SetClock(previous); }
    } restore{KObj::SetClock(&clock)};
    const auto start = RoundTrips(server);
    EXPECT_EQ(server->GetServerState(), 0);
    EXPECT_EQ(server->GetServerState(), 0);
    EXPECT_EQ(RoundTrips(server) - start, 1);
    // 0xFFFFFF00 + 999 wraps to 743. The age is still 999 in unsigned arithmetic, so the cached
    // state holds; comparing the ticks directly would go wrong here.
    clock.tick += 999; // wraps past zero
    server->GetServerState();
    EXPECT_EQ(RoundTrips(server) - start, 1);
    // Now the age is exactly 1000, which is already too old: the next call asks the service.
    clock.tick += 1;
    server->GetServerState();
    EXPECT_EQ(RoundTrips(server) - start, 2);
    // A call that changes the state drops the cache, even when it fails.
    EXPECT_THROW(server->StartServer(), KObj::CException);
    server->GetServerState();
    // The failed StartServer is one trip and the fresh state another, so 2 becomes 4. The clock
    // has not moved, so only the dropped cache explains the second one. StopServer below adds 2 in
    // the same way.
    EXPECT_EQ(RoundTrips(server) - start, 4);
    EXPECT_THROW(server->StopServer(-1), KObj::CException);
    server->GetServerState();
    EXPECT_EQ(RoundTrips(server) - start, 6);
    server->SetServerSettings(server->GetServerSettings());
    server->GetServerState();
    // Three more: reading the settings, sending them and asking for the state again.
    EXPECT_EQ(RoundTrips(server) - start, 9);
}
