#pragma once
// Synthetic work: the task works through its pages and writes log entries at
// the given rates per 100 pages, then ends as its outcome says. Entries are
// spread evenly and deterministically over the pages.

#include "CancelToken.h"

#include "docuvane_remoting_v1.pb.h"

#include <QString>

#include <functional>

namespace Daemon {

namespace pb = docuvane::remoting::v1;

class SyntheticJob {
public:
    struct Sink {
        std::function<void(int progress, int done, int left)> progress;
        std::function<void(pb::LogKind kind, const QString& text)> log;
    };

    // Runs on the calling thread; returns succeeded, failed or cancelled.
    static pb::TaskStatus Run(const pb::SyntheticWork& work, CancelToken& token, const Sink& sink);
    // How many entries of a rate fall on page index (0-based).
    static int EntriesOnPage(int ratePer100, int page);
};

} // namespace Daemon
