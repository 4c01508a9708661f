/*
 * Simulates a task by sleeping once per page and reporting log entries and progress through the
 * sink, then maps the requested outcome to a status.
 */
#include "SyntheticJob.h"

namespace Daemon {

// Takes the difference of two rounded-down running totals, so rounding never accumulates. At rate
// 30, page 3 gives 120/100 - 90/100 = 1 and page 4 gives 150/100 - 120/100 = 0; ten pages give 3
// entries.
int SyntheticJob::EntriesOnPage(int ratePer100, int page)
{
    const qint64 rate = ratePer100;
    return static_cast<int>((page + 1) * rate / 100 - page * rate / 100);
}

pb::TaskStatus SyntheticJob::Run(const pb::SyntheticWork& work, CancelToken& token, const Sink& sink)
{
    const int pages = work.pages();
    sink.log(pb::LOG_KIND_INFO, QStringLiteral("Processing started: %1 pages").arg(pages));
    for (int page = 0; page < pages; ++page) {
        if (!token.SleepFor(work.page_millis())) {
            sink.log(pb::LOG_KIND_WARNING,
                     QStringLiteral("Processing cancelled at page %1 of %2").arg(page + 1).arg(pages));
            return pb::TASK_STATUS_CANCELED;
        }
        for (int i = EntriesOnPage(work.errors_per_100_pages(), page); i > 0; --i)
            sink.log(pb::LOG_KIND_ERROR, QStringLiteral("Page %1: the image could not be read").arg(page + 1));
        for (int i = EntriesOnPage(work.warnings_per_100_pages(), page); i > 0; --i)
            sink.log(pb::LOG_KIND_WARNING, QStringLiteral("Page %1: unknown page size, A4 assumed").arg(page + 1));
        for (int i = EntriesOnPage(work.infos_per_100_pages(), page); i > 0; --i)
            sink.log(pb::LOG_KIND_INFO, QStringLiteral("Page %1 of %2 processed").arg(page + 1).arg(pages));
        // For 3 pages this reports 33, 66 and 100. With no pages the loop is skipped, so the
        // division never sees zero.
        sink.progress((page + 1) * 100 / pages, page + 1, pages - page - 1);
    }
    // Catches a cancel that came after the last sleep, or one for a task without pages; no log
    // entry is written for it here.
    if (token.IsCancelled())
        return pb::TASK_STATUS_CANCELED;
    switch (work.outcome()) {
    case pb::SyntheticWork::OUTCOME_FAIL:
        sink.log(pb::LOG_KIND_ERROR, QStringLiteral("Processing failed"));
        return pb::TASK_STATUS_FAILED;
    case pb::SyntheticWork::OUTCOME_SUCCEED_WITH_WARNINGS:
        sink.log(pb::LOG_KIND_WARNING, QStringLiteral("Processing finished with warnings"));
        return pb::TASK_STATUS_SUCCEEDED;
    default:
        sink.log(pb::LOG_KIND_INFO, QStringLiteral("Processing finished"));
        return pb::TASK_STATUS_SUCCEEDED;
    }
}

} // namespace Daemon
