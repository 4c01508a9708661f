#pragma once
// What the installation benchmarks share: a server on a loopback port that
// watches one project's hot folder closely (every 20 ms, no settle time).

#include "DaemonHost.h"

inline Daemon::DaemonOptions HotFolderServerOptions(const Daemon::ProjectConfig& project)
{
    Daemon::DaemonOptions options;
    options.role = Daemon::DR_Server;
    options.listen = QStringLiteral("127.0.0.1:0");
    options.server.name = QStringLiteral("Bench");
    options.server.scanIntervalMillis = 20;
    options.server.settleMillis = 0;
    options.server.projects << project;
    docuvane::remoting::v1::HotFolder hotFolder;
    hotFolder.set_project_name(project.name.toStdString());
    hotFolder.set_enabled(true);
    options.server.hotFolders << hotFolder;
    return options;
}
