// A station's tasks manager when its server sends a task it has run before (a
// restarted server sends its running tasks again): the task's id names the
// run in progress, so the server, which asks by that id once a stream breaks,
// learns how that run goes and ends, not how the earlier one ended.

#include "LocalTasksManager.h"
#include "ServerTestSupport.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <thread>

using namespace Daemon;

namespace {

struct ReturnCase {
    const char* what;
    pb::TaskStatus first;  // how the earlier run ended
    pb::TaskStatus second; // how the run of the task sent again ends
};

void PrintTo(const ReturnCase& test, std::ostream* out)
{
    *out << test.what;
}

// Work that ends when the gate opens.
LocalTasksManager::Job HeldJob(Gate& gate, pb::TaskStatus result)
{
    return [&gate, result](CancelToken&, const SyntheticJob::Sink& sink) {
        sink.progress(50, 1, 1);
        gate.Hold();
        sink.log(pb::LOG_KIND_INFO, QStringLiteral("second run done"));
        return result;
    };
}

std::vector<std::string> LogTexts(LocalTasksManager& tasks, const std::string& id)
{
    pb::GetLogEntriesRequest request;
    request.set_id(id);
    request.set_all_kinds(true);
    request.set_max_count(100);
    pb::LogEntries entries;
    EXPECT_TRUE(tasks.GetLogEntries(request, &entries).ok());
    std::vector<std::string> texts;
    for (const pb::LogEntry& entry : entries.entries())
        texts.push_back(entry.text());
    return texts;
}

class ReturningTaskTest : public ::testing::TestWithParam<ReturnCase> {};

TEST_P(ReturningTaskTest, ItsIdNamesTheLatestRun)
{
    const ReturnCase& test = GetParam();
    LocalTasksManager tasks(QStringLiteral("Station"), 0);
    pb::Task task;
    task.set_id(QUuid::createUuid().toRfc4122().toStdString());
    task.set_name("Sent twice");
    pb::SyntheticWork work;
    work.set_pages(2);
    const SyntheticJob::Sink forward{[](int, int, int) {}, [](pb::LogKind, const QString&) {}};
    const auto noAbort = [] { return false; };

    const pb::TaskStatus first =
        tasks.RunExternal(task, work, forward, noAbort, [&test](CancelToken&, const SyntheticJob::Sink& sink) {
            sink.progress(100, 2, 0);
            sink.log(pb::LOG_KIND_WARNING, QStringLiteral("first run done"));
            return test.first;
        });
    ASSERT_EQ(first, test.first);

    Gate held;
    pb::TaskStatus second = pb::TASK_STATUS_PENDING;
    std::thread again([&] { second = tasks.RunExternal(task, work, forward, noAbort, HeldJob(held, test.second)); });
    pb::Task midway;
    const bool runsAgain = WaitFor([&] {
        return tasks.GetTask(task.id(), &midway).ok() && midway.state().status() == pb::TASK_STATUS_RUNNING &&
               midway.state().progress() == 50;
    });
    const bool seenRunning = tasks.IsRunning(task.id());
    // The same task a third time while it runs is refused, its work not done.
    bool thirdRan = false;
    const pb::TaskStatus third = runsAgain ? tasks.RunExternal(task, work, forward, noAbort,
                                                               [&](CancelToken&, const SyntheticJob::Sink&) {
                                                                   thirdRan = true;
                                                                   return pb::TASK_STATUS_SUCCEEDED;
                                                               })
                                           : pb::TASK_STATUS_PENDING;
    held.Open();
    again.join();

    // The run in progress, not the earlier run's end.
    ASSERT_TRUE(runsAgain) << "status " << midway.state().status() << ", progress " << midway.state().progress();
    EXPECT_TRUE(seenRunning);
    EXPECT_EQ(midway.state().finish_time(), 0);
    EXPECT_EQ(midway.state().left_count(), 1);
    EXPECT_TRUE(midway.state().has_warnings()); // the earlier run's entry is still in its log
    EXPECT_EQ(third, pb::TASK_STATUS_FAILED);
    EXPECT_FALSE(thirdRan);

    EXPECT_EQ(second, test.second);
    pb::Task ended;
    ASSERT_TRUE(tasks.GetTask(task.id(), &ended).ok());
    EXPECT_EQ(ended.state().status(), test.second);
    EXPECT_NE(ended.state().finish_time(), 0);
    EXPECT_FALSE(tasks.IsRunning(task.id()));
    EXPECT_EQ(tasks.RunningCount(), 0);
    pb::TaskList list;
    ASSERT_TRUE(tasks.GetTasks(&list).ok());
    ASSERT_EQ(list.tasks_size(), 1);
    EXPECT_EQ(list.tasks(0).id(), task.id());

    const std::vector<std::string> log = LogTexts(tasks, task.id());
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log.front(), "first run done");
    EXPECT_EQ(log.back(), "second run done");
}

INSTANTIATE_TEST_SUITE_P(Runs, ReturningTaskTest,
                         ::testing::Values(
                             // The earlier stream broke when the server went down: the work was
                             // cancelled, the run sent after the server's restart succeeds.
                             ReturnCase{"CancelledThenSucceeded", pb::TASK_STATUS_CANCELED, pb::TASK_STATUS_SUCCEEDED},
                             // The earlier run's result never reached its server; this run fails.
                             ReturnCase{"SucceededThenFailed", pb::TASK_STATUS_SUCCEEDED, pb::TASK_STATUS_FAILED},
                             ReturnCase{"FailedThenCancelled", pb::TASK_STATUS_FAILED, pb::TASK_STATUS_CANCELED}),
                         [](const ::testing::TestParamInfo<ReturnCase>& test) { return std::string(test.param.what); });

} // namespace
