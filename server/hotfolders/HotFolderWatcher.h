#pragma once
// Watches the hot folders: which entries (files, or sub-folders as one batch)
// have stopped growing and may be claimed (see ClaimLayout).

#include "ProjectConfig.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace Daemon {

class HotFolderWatcher {
public:
    // Entries of the project's hot folder whose size, count and times have not
    // changed for settleMillis (now in ms of a steady clock).
    QStringList StableEntries(const ProjectConfig& project, qint64 nowMillis, int settleMillis);
    // Forgets what it saw of a project (its hot folder was switched off).
    void Forget(const QString& projectName);

private:
    struct Seen {
        QString signature;
        qint64 since = 0;
    };
    static QString Signature(const QString& path);

    QHash<QString, Seen> seen; // "project/name"
};

} // namespace Daemon
