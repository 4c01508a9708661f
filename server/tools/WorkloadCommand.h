#pragma once
// The workload generator: submits synthetic tasks to a processing server or to
// the user service, for demos and benchmarks.

#include "DaemonCommandLine.h"

#include <QTextStream>

namespace Daemon {

class WorkloadCommand {
public:
    // Returns the process exit code; progress and errors go to the log.
    static int Run(const WorkloadOptions& options, QTextStream& out);
};

} // namespace Daemon
