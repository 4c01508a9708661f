#pragma once
// The projects a station knows (from its configuration file): a hot-folder
// task names its project, and the station takes the folders and the command
// from here, never from the request. One set per process.

#include "ProjectConfig.h"

#include <QList>

namespace Daemon {

class StationProjects {
public:
    static void Set(const QList<ProjectConfig>& projects);
    static bool Find(const QString& name, ProjectConfig& project);
    // At start: every text recognition project has its languages' data
    // (a missing one is a configuration error, not a failed task later).
    static bool CheckRecognition(QString& error);
};

} // namespace Daemon
