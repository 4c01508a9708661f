// The text recognition tests draw their scans with fonts: a GUI application
// on the offscreen platform.

#include "DaemonLog.h"
#include "TestMain.h"

#include <QGuiApplication>

#include <csignal>

const TTestMainSetup TestMainSetup = {
    .prepare =
        [] {
            std::signal(SIGPIPE, SIG_IGN);
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
        },
    .privateSettings = true,
    .application = [](int& argc, char** argv) -> std::unique_ptr<QCoreApplication> {
        return std::make_unique<QGuiApplication>(argc, argv);
    },
    .start = [] { Daemon::DaemonLog::SetLevel(Daemon::LL_Error); },
};
