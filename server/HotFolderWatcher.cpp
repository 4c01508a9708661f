/*
 * Watches hot folders for entries that have stopped changing and moves each one through a claim, a
 * randomly named folder in the project's work area that holds the entry while it is processed. A
 * caller asks repeatedly for stable entries, claims one, reads its files, and ends the claim by
 * putting the entry back or moving it to the processed or failed folder. Claims live only on disk,
 * so they can be listed again after a restart. The `seen` map, in memory, only remembers since
 * when each entry has looked the same.
 */
#include "HotFolderWatcher.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Daemon {

namespace {

bool RenameNoReplace(const QString& from, const QString& to, QString& error)
{
    // rename() replaces a target that appeared meanwhile; link + unlink would
    // not work for folders, so the free name is checked right before.
    if (QFileInfo::exists(to)) {
        error = QStringLiteral("%1 exists already").arg(to);
        return false;
    }
    // A rename cannot cross file systems, so Claim and Unclaim need the work folder on the same
    // one as the hot folder. Dispose has a copy to fall back on.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        error = QStringLiteral("Cannot move %1 to %2: %3").arg(from, to, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

} // namespace

// Sums up an entry as text that changes when its content does. A file of 1200 bytes modified at
// 5000 gives "f1200:5000"; a folder with files of 10 and 20 bytes, last touched at 7000, gives
// "d30:7000:2". The contents are not read, so a change that keeps size and time goes unnoticed.
QString HotFolderWatcher::Signature(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isDir())
        return QStringLiteral("f%1:%2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
    qint64 total = 0;
    // Starts from the folder's own time, so an empty folder has one too.
    qint64 latest = info.lastModified().toMSecsSinceEpoch();
    int count = 0;
    // Hidden files count, so a folder stays unstable while a tool still writes a hidden part
    // inside it.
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
    // Works across calls. With settleMillis 5000, an entry first seen at 1000 is held back at 4000
    // (3000 unchanged) and reported at 6000 (5000 unchanged). It is reported on each later call as
    // well, until it is moved away.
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
        // Creates the record on first sight. Its signature cannot match yet, as a real one starts
        // with "f" or "d", so even a settle time of 0 needs a second look.
        Seen& entry = seen[key];
        if (entry.signature != signature) {
            entry.signature = signature;
            entry.since = nowMillis;
            continue;
        }
        if (nowMillis - entry.since >= settleMillis)
            stable << name;
    }
    // Drops entries of this project that are gone, so a name that comes back waits its full time
    // again. The slash keeps a project "scan" from touching the keys of "scan2".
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
    // Entries still in the folder start their waiting time over if the project is watched again.
    const QString prefix = projectName + QLatin1Char('/');
    for (auto it = seen.begin(); it != seen.end();) {
        if (it.key().startsWith(prefix))
            it = seen.erase(it);
        else
            ++it;
    }
}

bool HotFolderWatcher::IsClaimName(const QString& claim)
{
    // Anchored: a "$" would also match before a trailing newline.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{32}")));
    // Neither a slash nor a dot can match, so a claim that passes names a folder directly inside
    // the work folder.
    return pattern.match(claim).hasMatch();
}

// Only builds the path; it neither checks the claim nor creates the folder.
QString HotFolderWatcher::ClaimFolder(const ProjectConfig& project, const QString& claim)
{
    return project.WorkFolder() + QLatin1Char('/') + claim;
}

bool HotFolderWatcher::Claim(const ProjectConfig& project, const QString& name, QString& claim, QString& error)
{
    // The name must be one plain entry: a slash would reach into other folders, and dot names,
    // ".." among them, are never offered by StableEntries.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))) {
        error = QStringLiteral("\"%1\" is not an entry of the hot folder").arg(name);
        return false;
    }
    // Id128 writes 32 hex digits without braces or dashes, the form IsClaimName accepts.
    claim = QUuid::createUuid().toString(QUuid::Id128);
    const QString folder = ClaimFolder(project, claim);
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("Cannot create the work folder %1").arg(folder);
        return false;
    }
    if (!RenameNoReplace(project.hotFolder + QLatin1Char('/') + name, folder + QLatin1Char('/') + name, error)) {
        // The entry is still in the hot folder, so the empty claim folder goes again. `claim` is
        // already filled in; only the return value tells success.
        QDir().rmdir(folder);
        return false;
    }
    return true;
}

QString HotFolderWatcher::ClaimedEntry(const ProjectConfig& project, const QString& claim)
{
    // Empty for a malformed claim, a missing folder and an empty one alike; callers cannot tell
    // these apart.
    if (!IsClaimName(claim))
        return QString();
    const QDir folder(ClaimFolder(project, claim));
    const QStringList names =
        folder.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    return names.isEmpty() ? QString() : folder.filePath(names.first());
}

QStringList HotFolderWatcher::ClaimedFiles(const ProjectConfig& project, const QString& claim)
{
    const QString entry = ClaimedEntry(project, claim);
    if (entry.isEmpty())
        return {};
    const QFileInfo info(entry);
    // isFile() follows symbolic links, so links need a test of their own. A claimed link yields no
    // files.
    if (!info.isDir())
        return info.isFile() && !info.isSymLink() ? QStringList{entry} : QStringList{};
    QStringList files;
    // Hidden files are left out of the list, though they move along with the folder.
    QDirIterator it(entry, QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // Pages in name order, with numbers compared as numbers (page2 before page10).
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        static const QRegularExpression digits(QStringLiteral("(\\d+)"));
        QStringList pa, pb;
        auto split = [](const QString& text) {
            QStringList parts;
            qsizetype at = 0;
            auto match = digits.globalMatch(text);
            while (match.hasNext()) {
                const auto m = match.next();
                // Text and digits alternate: "page10.png" becomes "page", "10", ".png". A name
                // that starts with a digit gets an empty first part, so the same position holds
                // the same kind in both lists.
                parts << text.mid(at, m.capturedStart() - at) << m.captured();
                at = m.capturedEnd();
            }
            parts << text.mid(at);
            return parts;
        };
        pa = split(a);
        pb = split(b);
        // The first part that differs decides: for page2 and page10 that is 2 against 10.
        for (qsizetype i = 0; i < qMin(pa.size(), pb.size()); ++i) {
            if (pa[i] == pb[i])
                continue;
            bool na = false, nb = false;
            const qulonglong va = pa[i].toULongLong(&na);
            const qulonglong vb = pb[i].toULongLong(&nb);
            // Equal values written differently, such as "01" and "1", fall through to the text
            // comparison, and so do numbers too large for 64 bits. Two different paths thus never
            // compare as equal.
            if (na && nb && va != vb)
                return va < vb;
            return pa[i] < pb[i];
        }
        return pa.size() < pb.size();
    });
    return files;
}

QStringList HotFolderWatcher::Claims(const ProjectConfig& project)
{
    QStringList claims;
    if (project.hotFolder.isEmpty())
        return claims;
    // Other folders in the work area are passed over.
    for (const QString& name : QDir(project.WorkFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (IsClaimName(name))
            claims << name;
    }
    return claims;
}

QString HotFolderWatcher::FreeName(const QString& folder, const QString& name)
{
    QString candidate = folder + QLatin1Char('/') + name;
    const QFileInfo info(name);
    // The number goes before the last suffix: "scan.tar.gz" becomes "scan.tar (2).gz". For a name
    // like ".profile" the part before the suffix is empty, so the whole name is the base:
    // ".profile (2)".
    const QString base = info.completeBaseName().isEmpty() ? name : info.completeBaseName();
    const QString suffix =
        info.suffix().isEmpty() || info.completeBaseName().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    for (int n = 2; QFileInfo::exists(candidate) && n < 100000; ++n)
        candidate = folder + QStringLiteral("/%1 (%2)%3").arg(base).arg(n).arg(suffix);
    return candidate;
}

bool HotFolderWatcher::Unclaim(const ProjectConfig& project, const QString& claim, QString& error)
{
    const QString entry = ClaimedEntry(project, claim);
    // The hot folder may have received the same name meanwhile; the entry then returns as "a
    // (2).pdf". On failure it stays in its claim, and the call can be repeated.
    if (!entry.isEmpty() && !RenameNoReplace(entry, FreeName(project.hotFolder, QFileInfo(entry).fileName()), error))
        return false;
    // rmdir removes only an empty folder, so a claim that still holds something is kept.
    QDir().rmdir(ClaimFolder(project, claim));
    return true;
}

bool HotFolderWatcher::Dispose(const ProjectConfig& project, const QString& claim, bool succeeded, QString& error)
{
    const QString target = succeeded ? project.processedFolder : project.failedFolder;
    const QString entry = ClaimedEntry(project, claim);
    if (!entry.isEmpty()) {
        if (!QDir().mkpath(target)) {
            error = QStringLiteral("Cannot create the folder %1").arg(target);
            return false;
        }
        const QString destination = FreeName(target, QFileInfo(entry).fileName());
        // Any failed rename leads to the copy, not only one across file systems; if the copy fails
        // too, that is the error reported.
        if (std::rename(QFile::encodeName(entry).constData(), QFile::encodeName(destination).constData()) != 0) {
            // Another file system: copy, then remove the original.
            bool copied = QFileInfo(entry).isDir() ? false : QFile::copy(entry, destination);
            if (QFileInfo(entry).isDir()) {
                copied = QDir().mkpath(destination);
                QDirIterator it(entry, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
                while (copied && it.hasNext()) {
                    const QString file = it.next();
                    // Keeps the path below the entry: for the entry "/w/in", the file
                    // "/w/in/a/b.png" goes to the destination plus "/a/b.png".
                    const QString to = destination + file.mid(entry.size());
                    copied = QDir().mkpath(QFileInfo(to).absolutePath()) && QFile::copy(file, to);
                }
            }
            // The original is removed only after the copy is complete, so a failure halfway leaves
            // it whole in the claim.
            if (!copied) {
                error = QStringLiteral("Cannot move %1 to %2").arg(entry, target);
                return false;
            }
            if (QFileInfo(entry).isDir())
                QDir(entry).removeRecursively();
            else
                QFile::remove(entry);
        }
    }
    QDir().rmdir(ClaimFolder(project, claim));
    return true;
}

QString HotFolderWatcher::Owner(const QString& path)
{
    struct stat info {};
    // Looks at the entry itself: for a symbolic link this is the owner of the link, not of its
    // target.
    if (lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QString();
    char buffer[4096];
    passwd entry{};
    passwd* result = nullptr;
    // pw_name points into the local buffer and is copied before that goes. A user id without an
    // account entry is returned as a number, such as "1000".
    if (getpwuid_r(info.st_uid, &entry, buffer, sizeof buffer, &result) == 0 && result)
        return QString::fromLocal8Bit(result->pw_name);
    return QString::number(info.st_uid);
}

} // namespace Daemon
