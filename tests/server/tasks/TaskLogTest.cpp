// A task's log as the station writes it and the server relays it: kinds,
// totals per kind and paging.

#include "ServerTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(TaskLogTest, RelayedLogIsCountedAndPagedByKind)
{
    InProcessDaemon station(StationOptions(QStringLiteral("station"), 1));
    ASSERT_TRUE(station.Start());
    Daemon::ServerConfig config;
    config.AddStation(station.Location());
    InProcessDaemon server(ServerOptions(config));
    ASSERT_TRUE(server.Start());
    Client client(server.Target());

    // 20 pages: one information entry per page, 2 errors, 4 warnings, plus
    // the information entries at the start and the end.
    pb::SubmitTaskRequest request = WorkRequest(QStringLiteral("logged"), 20, 0);
    request.mutable_synthetic()->set_errors_per_100_pages(10);
    request.mutable_synthetic()->set_warnings_per_100_pages(20);
    const std::string id = client.Submit(request);
    ASSERT_TRUE(client.WaitForStatus(id, pb::TASK_STATUS_SUCCEEDED));

    struct Case {
        std::vector<int> kinds;
        bool all;
        int first;
        int maxCount;
        int total;
        int returned;
    };
    // clang-format off
    const Case cases[] = {
        {{}, true, 0, 100, 28, 28},
        {{0}, false, 0, 100, 2, 2},
        {{1}, false, 1, 2, 4, 2},
        {{2}, false, 20, 5, 22, 2},
        {{0, 1}, false, 0, 3, 6, 3},
        {{1, 0}, false, 5, 3, 6, 1},
        {{0, 2}, false, 0, 0, 24, 0},              // counting only
        {{2}, false, 50, 10, 22, 0},               // beyond the end
        {{}, true, 2147483647, 10000, 28, 0},      // far beyond it
        {{}, false, 0, 10, 0, 0},                  // no kinds asked
    };
    // clang-format on
    for (const Case& c : cases) {
        const pb::LogEntries log = client.Log(id, c.kinds, c.first, c.maxCount, c.all);
        EXPECT_EQ(log.total(), c.total) << c.kinds.size() << " kinds from " << c.first;
        EXPECT_EQ(log.entries_size(), c.returned) << c.kinds.size() << " kinds from " << c.first;
        for (const pb::LogEntry& entry : log.entries()) {
            EXPECT_GT(entry.time(), 0);
            if (!c.all) {
                EXPECT_NE(std::find(c.kinds.begin(), c.kinds.end(), entry.kind()), c.kinds.end());
            }
        }
    }

    // Entries keep the log's order: the errors fall on pages 10 and 20.
    const pb::LogEntries errors = client.Log(id, {0}, 0, 10);
    ASSERT_EQ(errors.entries_size(), 2);
    EXPECT_NE(errors.entries(0).text().find("Page 10"), std::string::npos);
    EXPECT_NE(errors.entries(1).text().find("Page 20"), std::string::npos);
    EXPECT_LE(errors.entries(0).time(), errors.entries(1).time());

    // The station keeps the same log for its own tasks manager.
    Client stationClient(station.Target());
    const std::vector<pb::Task> stationTasks = stationClient.Tasks();
    ASSERT_EQ(stationTasks.size(), 1u);
    EXPECT_EQ(stationClient.Log(stationTasks[0].id(), {}, 0, 100, true).total(), 28);

    pb::Id refresh;
    refresh.set_value(id);
    pb::Empty reply;
    EXPECT_TRUE(client.tasks->RefreshLog(Client::Context().get(), refresh, &reply).ok());
}

} // namespace
