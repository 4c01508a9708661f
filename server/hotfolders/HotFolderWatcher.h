#pragma once
// Watches the hot folders: which entries (files, or sub-folders as one batch)
// have stopped growing and may be claimed (see ClaimLayout).

#include "ProjectConfig.h"

#include <QHash>
#include <QSet>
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

    // Entry names are kept to this many bytes: claims, results and free names
    // (" (2)", ".part") add to them within the file system's 255.
    static constexpr int MaxEntryNameBytes = 200;
    // Entries whose names are not UTF-8, have control characters or are too
    // long get a name that can be handled, in the hot folder itself; one line
    // for the log each (the original escaped), and one for each that cannot
    // be renamed, the first time it is seen.
    QStringList RenameUnhandledEntries(const ProjectConfig& project);
    // A name that can be handled for the raw name: cleaned, and shortened
    // before its suffix when too long.
    static QString HandledName(const QByteArray& raw);

private:
    struct Seen {
        QString signature;
        qint64 since = 0;
    };
    static QString Signature(const QString& path);

    QHash<QString, Seen> seen; // "project/name"
    // Names that could not be renamed, reported once: raw, and as listed.
    QSet<QByteArray> unrenamed;
    QSet<QString> unrenamedListed;
};

} // namespace Daemon
