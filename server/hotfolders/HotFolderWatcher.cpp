#include "HotFolderWatcher.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

namespace Daemon {

QString HotFolderWatcher::Signature(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isDir())
        return QStringLiteral("f%1:%2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
    qint64 total = 0;
    qint64 latest = info.lastModified().toMSecsSinceEpoch();
    int count = 0;
    QDirIterator it(path, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo entry = it.fileInfo();
        total += entry.isFile() ? entry.size() : 0;
        latest = qMax(latest, entry.lastModified().toMSecsSinceEpoch());
        ++count;
    }
    return QStringLiteral("d%1:%2:%3").arg(total).arg(latest).arg(count);
}

QStringList HotFolderWatcher::StableEntries(const ProjectConfig& project, qint64 nowMillis, int settleMillis)
{
    QStringList stable;
    if (project.hotFolder.isEmpty())
        return stable;
    const QDir folder(project.hotFolder);
    // Names starting with a dot are the work area and files still being written
    // by tools that rename them when done.
    // Symbolic links are never taken: they could make a task read what the
    // hot folder's writers may not.
    const QStringList names =
        folder.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    QSet<QString> present;
    for (const QString& name : names) {
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const QString key = project.name + QLatin1Char('/') + name;
        present.insert(key);
        const QString signature = Signature(folder.filePath(name));
        Seen& entry = seen[key];
        if (entry.signature != signature) {
            entry.signature = signature;
            entry.since = nowMillis;
            continue;
        }
        if (nowMillis - entry.since >= settleMillis)
            stable << name;
    }
    const QString prefix = project.name + QLatin1Char('/');
    for (auto it = seen.begin(); it != seen.end();) {
        if (it.key().startsWith(prefix) && !present.contains(it.key()))
            it = seen.erase(it);
        else
            ++it;
    }
    return stable;
}

void HotFolderWatcher::Forget(const QString& projectName)
{
    const QString prefix = projectName + QLatin1Char('/');
    for (auto it = seen.begin(); it != seen.end();) {
        if (it.key().startsWith(prefix))
            it = seen.erase(it);
        else
            ++it;
    }
}

} // namespace Daemon
