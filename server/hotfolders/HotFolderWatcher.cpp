/*
 * Finds the hot-folder entries that have stopped changing and gives names that cannot be handled a
 * usable form. StableEntries compares a short signature of each entry with the one it stored
 * earlier, so it has to be called repeatedly with a clock that does not go back.
 * RenameUnhandledEntries works on raw file names and records the ones it could not rename;
 * StableEntries leaves those out. Both keep their state in the watcher between calls, under the
 * project's name.
 */
#include "HotFolderWatcher.h"

#include "ClaimLayout.h"
#include "OutsideText.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Daemon {

// A file of 2048 bytes gives "f2048:" and its time in ms. A folder gives its files' total size,
// the latest time and the number of entries at any depth: files of 100 and 250 bytes in one
// sub-folder start with "d350:" and end with ":3". The leading letter keeps a signature from ever
// being empty.
QString HotFolderWatcher::Signature(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isDir())
        return QStringLiteral("f%1:%2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
    qint64 total = 0;
    qint64 latest = info.lastModified().toMSecsSinceEpoch();
    int count = 0;
    // Hidden files count too, so a batch still being filled under dot names does not look settled.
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
        if (unrenamedListed.contains(key))
            continue;
        present.insert(key);
        const QString signature = Signature(folder.filePath(name));
        // A new entry starts with an empty signature, which never matches, so its first sighting
        // only starts the clock, even with settleMillis 0.
        Seen& entry = seen[key];
        if (entry.signature != signature) {
            entry.signature = signature;
            entry.since = nowMillis;
            continue;
        }
        // With settleMillis 5000 and the last change seen at 10000, a call at 12000 holds the
        // entry back and one at 15000 returns it. It is returned again on later calls while it
        // stays unchanged in the folder.
        if (nowMillis - entry.since >= settleMillis)
            stable << name;
    }
    const QString prefix = project.name + QLatin1Char('/');
    // An entry that left the hot folder loses its record, so a later one of the same name has to
    // settle anew.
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

QString HotFolderWatcher::HandledName(const QByteArray& raw)
{
    QString name = OutsideText::Replaced(raw, QLatin1Char('_'));
    if (name.toUtf8().size() <= MaxEntryNameBytes)
        return name;
    // The suffix tells what the file is: it stays, the rest is shortened.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A suffix is kept up to 16 characters with its dot; a longer one is shortened with the rest.
    // 250 letters and ".pdf" leave room for 196 bytes, so 196 letters and ".pdf" remain.
    const QString suffix = dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QString();
    QString base = name.left(name.size() - suffix.size());
    const qsizetype room = MaxEntryNameBytes - suffix.toUtf8().size();
    // The limit is in UTF-8 bytes but the cut is by character; a surrogate pair goes as a whole,
    // since half of one is not valid text.
    while (!base.isEmpty() && base.toUtf8().size() > room)
        base.chop(base.size() >= 2 && base.back().isLowSurrogate() ? 2 : 1);
    return base + suffix;
}

QStringList HotFolderWatcher::RenameUnhandledEntries(const ProjectConfig& project)
{
    QStringList log;
    const ClaimLayout::Fd hot(
        open(QFile::encodeName(project.hotFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!hot.Valid())
        return log;
    QSet<QByteArray> present;
    for (const QByteArray& raw : ClaimLayout::RawNames(hot.Get())) {
        if (raw.startsWith('.'))
            continue;
        const bool clean = OutsideText::IsClean(raw);
        if (clean && raw.size() <= MaxEntryNameBytes)
            continue;
        present.insert(raw);
        if (unrenamed.contains(raw))
            continue;
        const QString why = !clean ? QStringLiteral("its name is not UTF-8 or has control characters")
                                   : QStringLiteral("its name is longer than %1 bytes").arg(MaxEntryNameBytes);
        const QString handled = QFileInfo(ClaimLayout::FreeName(project.hotFolder, HandledName(raw))).fileName();
        const QString original = OutsideText::Escaped(raw);
        // The free name was looked up a moment earlier; should another writer have taken it since,
        // RENAME_NOREPLACE makes the call fail instead of overwriting that file.
        if (renameat2(hot.Get(), raw.constData(), hot.Get(), QFile::encodeName(handled).constData(),
                      RENAME_NOREPLACE) == 0) {
            log << QStringLiteral("Renamed \"%1\" in the hot folder %2 to \"%3\": %4")
                       .arg(original, project.hotFolder, handled, why);
            continue;
        }
        log << QStringLiteral("Cannot rename \"%1\" in the hot folder %2 to \"%3\" (%4): %5; it is left there")
                   .arg(original, project.hotFolder, handled, why, QString::fromLocal8Bit(std::strerror(errno)));
        unrenamed.insert(raw);
        unrenamedListed.insert(project.name + QLatin1Char('/') + QFile::decodeName(raw));
    }
    // A name that went may come again, and is tried again then.
    for (auto it = unrenamed.begin(); it != unrenamed.end();) {
        if (!present.contains(*it)) {
            unrenamedListed.remove(project.name + QLatin1Char('/') + QFile::decodeName(*it));
            it = unrenamed.erase(it);
        } else {
            ++it;
        }
    }
    return log;
}

} // namespace Daemon
