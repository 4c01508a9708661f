#pragma once
// The workload generator: submits synthetic tasks to a processing server or to
// the user service, for demos and benchmarks.

#include "docuvane_remoting_v1.pb.h"

#include <QString>
#include <QTextStream>

namespace Daemon {

namespace pb = docuvane::remoting::v1;

struct WorkloadOptions {
    QString serverAddress; // host[:port] of a processing server
    QString userSocket;    // or the user service's socket
    int count = 0;
    pb::SubmitTaskRequest request; // the template of every task
    QString namePrefix = QStringLiteral("Workload task");
    bool printIds = false;
};

class WorkloadCommand {
public:
    // Returns the process exit code; progress and errors go to the log.
    static int Run(const WorkloadOptions& options, QTextStream& out);
};

} // namespace Daemon
