// The pieces under every tasks manager: dispatch order, log indexes by kind,
// and how synthetic work spreads its log entries.

#include "MemoryTaskStore.h"
#include "PendingQueue.h"
#include "SyntheticJob.h"

#include <gtest/gtest.h>

using namespace Daemon;

TEST(PendingQueueTest, HigherPriorityFirstThenSubmissionOrderWithinTheAllowedTypes)
{
    PendingQueue queue;
    // The third argument is the submission number. The low task has the earliest one, so an order
    // by submission alone would put it first and fail the checks below.
    queue.Insert(3, pb::TASK_PRIORITY_LOW, 0, "low-3");
    queue.Insert(5, pb::TASK_PRIORITY_NORMAL, 1, "normal-5");
    queue.Insert(3, pb::TASK_PRIORITY_HIGH, 2, "high-3");
    queue.Insert(5, pb::TASK_PRIORITY_HIGH, 3, "high-5");

    std::string id;
    int type = -1;
    ASSERT_TRUE(queue.Next(PendingQueue::AllTypes, id, type));
    EXPECT_EQ(id, "high-3");
    EXPECT_EQ(type, 3);
    // The mask holds one bit per task type, so 1u << 5 admits type 5 alone and passes over high-3,
    // which leads the whole queue.
    ASSERT_TRUE(queue.Next(1u << 5, id, type));
    EXPECT_EQ(id, "high-5");
    EXPECT_FALSE(queue.Next(1u << 4, id, type));
    // Next only looks: both tasks it returned still count here, and a task leaves the queue only
    // through Erase.
    EXPECT_EQ(queue.PendingTypes(), (1u << 3) | (1u << 5));

    // Erase takes the same type, priority and submission number that Insert got. With both high
    // tasks gone, normal-5 comes before low-3 although it was submitted later.
    queue.Erase(3, pb::TASK_PRIORITY_HIGH, 2);
    queue.Erase(5, pb::TASK_PRIORITY_HIGH, 3);
    ASSERT_TRUE(queue.Next(PendingQueue::AllTypes, id, type));
    EXPECT_EQ(id, "normal-5");
    EXPECT_EQ(queue.Size(), 2);
}

TEST(MemoryTaskStoreTest, CountsAndPagesEveryCombinationOfKinds)
{
    MemoryTaskStore store;
    // Kinds in log order: E I W I E I W I I E
    const int kinds[] = {0, 2, 1, 2, 0, 2, 1, 2, 2, 0};
    for (int i = 0; i < 10; ++i) {
        pb::LogEntry entry;
        entry.set_kind(static_cast<pb::LogKind>(kinds[i]));
        entry.set_text(std::to_string(i));
        store.AppendLog("t", entry);
    }
    struct Case {
        int mask;
        // A position among the entries the mask lets through, not in the whole log. Errors and
        // warnings are entries 0, 2, 4, 6 and 9, so first 1 with maxCount 3 gives 2, 4 and 6,
        // while total stays 5.
        int first;
        int maxCount;
        int total;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {LKM_All, 8, 5, 10, {"8", "9"}},
        {LKM_Errors, 0, 10, 3, {"0", "4", "9"}},
        {LKM_Warnings, 1, 10, 2, {"6"}},
        {LKM_Info, 2, 2, 5, {"5", "7"}},
        {LKM_Errors | LKM_Warnings, 1, 3, 5, {"2", "4", "6"}},
        {LKM_Errors | LKM_Info, 6, 10, 8, {"8", "9"}},
        {LKM_Warnings | LKM_Info, 0, 0, 7, {}},
        {LKM_Info, 5, 10, 5, {}},
        {0, 0, 10, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(store.CountLog("t", c.mask), c.total);
        google::protobuf::RepeatedPtrField<pb::LogEntry> entries;
        store.ReadLog("t", c.mask, c.first, c.maxCount, &entries);
        std::vector<std::string> texts;
        for (const pb::LogEntry& entry : entries)
            texts.push_back(entry.text());
        EXPECT_EQ(texts, c.texts);
    }
    EXPECT_EQ(store.CountLog("unknown", LKM_All), 0);
}

TEST(SyntheticJobTest, SpreadsEntriesEvenlyAndKeepsTheRatePer100Pages)
{
    struct Case {
        int rate;
        int pages;
        int expectedTotal;
    };
    // A rate above 100 puts several entries on a page: 250 over 4 pages must add up to exactly 10.
    for (const Case& c : {Case{50, 10, 5}, Case{100, 7, 7}, Case{250, 4, 10}, Case{3, 100, 3}, Case{0, 50, 0}}) {
        int total = 0;
        for (int page = 0; page < c.pages; ++page)
            total += SyntheticJob::EntriesOnPage(c.rate, page);
        EXPECT_EQ(total, c.expectedTotal) << c.rate << " per 100 over " << c.pages;
    }
}

TEST(SyntheticJobTest, EndsAsItsOutcomeSaysAndStopsAtOnceWhenCancelled)
{
    pb::SyntheticWork work;
    work.set_pages(4);
    work.set_warnings_per_100_pages(50);
    int warnings = 0;
    int lastDone = -1;
    SyntheticJob::Sink sink;
    sink.progress = [&](int, int done, int) { lastDone = done; };
    sink.log = [&](pb::LogKind kind, const QString&) { warnings += kind == pb::LOG_KIND_WARNING; };

    CancelToken token;
    work.set_outcome(pb::SyntheticWork::OUTCOME_FAIL);
    EXPECT_EQ(SyntheticJob::Run(work, token, sink), pb::TASK_STATUS_FAILED);
    // A run set to fail still goes through all 4 pages, and its 50 warnings per 100 pages make 2.
    EXPECT_EQ(lastDone, 4);
    EXPECT_EQ(warnings, 2);

    work.set_outcome(pb::SyntheticWork::OUTCOME_SUCCEED_WITH_WARNINGS);
    // The sink adds to the same counter in every run. From zero, this outcome gives the 2 warnings
    // of the rate and one more.
    warnings = 0;
    EXPECT_EQ(SyntheticJob::Run(work, token, sink), pb::TASK_STATUS_SUCCEEDED);
    EXPECT_EQ(warnings, 3);

    // With pages this long, a run that waited for even one before looking at the token would stall
    // the test. The token is cancelled before Run starts, and that overrides the outcome still set
    // in the work.
    work.set_page_millis(60000);
    CancelToken cancelled;
    cancelled.Cancel();
    EXPECT_EQ(SyntheticJob::Run(work, cancelled, sink), pb::TASK_STATUS_CANCELED);
}
