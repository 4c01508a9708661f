// The user's background task service runs its own tasks: executors, priority
// order, suspension and cancellation, in this process on a temporary socket.

#include "ServerTestSupport.h"

#include <QThread>

#include <gtest/gtest.h>

namespace {

// The single executor makes the start order observable: the blocker holds it while three more
// tasks queue, and its cancellation lets the queue run by priority.
TEST(UserServiceTest, RunsItsTasksByPriorityWithinItsExecutors)
{
    QTemporaryDir folder;
    Daemon::DaemonOptions options;
    options.role = Daemon::DR_UserService;
    options.socketPath = folder.filePath(QStringLiteral("user.sock"));
    options.executors = 1;
    InProcessDaemon service(options);
    ASSERT_TRUE(service.Start()) << service.Error().toStdString();
    Client client("unix:" + options.socketPath.toStdString());

    const std::string blocker = client.Submit(QStringLiteral("blocker"), 100, 30);
    // Wait for RUNNING first; otherwise a task submitted later could take the free executor and
    // the order below would prove nothing.
    ASSERT_TRUE(client.WaitForStatus(blocker, pb::TASK_STATUS_RUNNING));
    const std::string low = client.Submit(QStringLiteral("low"), 1, 10, 0, pb::TASK_PRIORITY_LOW);
    const std::string high = client.Submit(QStringLiteral("high"), 1, 10, 0, pb::TASK_PRIORITY_HIGH);
    // Same priority as the task before it, so only the suspension can keep it from running.
    const std::string held = client.Submit(QStringLiteral("held"), 1, 10, 0, pb::TASK_PRIORITY_HIGH);
    pb::Id heldId;
    heldId.set_value(held);
    pb::Empty reply;
    // The one command works as a switch: sent to the pending task it suspends it, and sent again
    // further down it lets the task run.
    ASSERT_TRUE(client.tasks->ExecuteTaskCommand(Client::Context().get(), heldId, &reply).ok());
    EXPECT_EQ(client.Status(high), pb::TASK_STATUS_PENDING); // one executor, and it is busy

    ASSERT_TRUE(client.Cancel(blocker).ok());
    ASSERT_TRUE(client.WaitForStatus(low, pb::TASK_STATUS_SUCCEEDED));
    EXPECT_EQ(client.Status(blocker), pb::TASK_STATUS_CANCELED);
    // The high task was submitted after the low one, so an earlier start can only come from its
    // priority.
    EXPECT_LT(client.Task(high).state().start_time(), client.Task(low).state().start_time());
    EXPECT_EQ(client.Task(low).state().station_name(), client.Task(high).state().station_name());
    // The executor is free now; the pause gives a task that was not really held the time to start.
    QThread::msleep(50);
    EXPECT_EQ(client.Status(held), pb::TASK_STATUS_SUSPENDED);

    ASSERT_TRUE(client.tasks->ExecuteTaskCommand(Client::Context().get(), heldId, &reply).ok());
    EXPECT_TRUE(client.WaitForStatus(held, pb::TASK_STATUS_SUCCEEDED));
    const pb::LogEntries log = client.Log(blocker, {pb::LOG_KIND_INFO}, 0, 100);
    ASSERT_GT(log.entries_size(), 0);
    EXPECT_NE(log.entries(log.entries_size() - 1).text().find("Cancelled by a user"), std::string::npos);
}

} // namespace
