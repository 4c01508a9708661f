/*
 * Splits a pass into parts, running part 0 on the calling thread and the others on a private pool.
 * The caller blocks until every part has finished, even when one throws. Each exception is kept in
 * its part's own slot, so the lowest-numbered failure is rethrown whatever the timing.
 */
#include "KSideBySide.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace KObj {

namespace {

constexpr int MaxParts = 4;

// Never shared with Qt's own pool, whose jobs could hold ours back.
QThreadPool& Pool()
{
    static QThreadPool pool;
    static const bool set = [] {
        // One thread fewer than MaxParts, since the caller runs part 0 itself.
        pool.setMaxThreadCount(MaxParts - 1);
        pool.setExpiryTimeout(-1);
        return true;
    }();
    Q_UNUSED(set);
    return pool;
}

// A part that split itself again would wait for threads that wait for it.
thread_local bool insidePart = false;

} // namespace

int SideBySideParts(size_t count, size_t minPart)
{
    const size_t threads = size_t(std::clamp(QThread::idealThreadCount(), 1, MaxParts));
    // With four threads, 250,000 entries and a minPart of 100,000 give 2 parts; an empty list
    // gives 1.
    return int(std::clamp<size_t>(count / std::max<size_t>(minPart, 1), 1, threads));
}

void RunSideBySide(int parts, const std::function<void(int part)>& part)
{
    if (parts <= 1 || insidePart) {
        for (int p = 0; p < std::max(parts, 1); ++p)
            part(p);
        return;
    }
    std::vector<std::exception_ptr> errors(static_cast<size_t>(parts));
    QSemaphore ended;
    auto run = [&](int p) {
        const bool was = std::exchange(insidePart, true);
        try {
            part(p);
        } catch (...) {
            errors[size_t(p)] = std::current_exception();
        }
        insidePart = was;
    };
    for (int p = 1; p < parts; ++p)
        Pool().start([&run, &ended, p] {
            run(p);
            ended.release();
        });
    run(0);
    // The queued jobs hold references to locals of this call, so it must not return or rethrow
    // before they end.
    ended.acquire(parts - 1);
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
}

} // namespace KObj
