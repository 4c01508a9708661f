// The daemons' tests: a broken pipe is an error to handle, not a signal; the
// daemons log errors only unless DOCUVANED_TEST_LOG is set.

#include "DaemonLog.h"
#include "TestMain.h"

#include <csignal>

const TTestMainSetup TestMainSetup = {
    .prepare = [] { std::signal(SIGPIPE, SIG_IGN); },
    .privateSettings = true,
    .start =
        [] {
            Daemon::DaemonLog::SetLevel(qEnvironmentVariableIsSet("DOCUVANED_TEST_LOG") ? Daemon::LL_Debug
                                                                                        : Daemon::LL_Error);
        },
};
