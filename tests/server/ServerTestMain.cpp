#include "DaemonLog.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <csignal>

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    Daemon::DaemonLog::SetLevel(qEnvironmentVariableIsSet("DOCUVANED_TEST_LOG") ? Daemon::LL_Debug : Daemon::LL_Error);
    return RUN_ALL_TESTS();
}
