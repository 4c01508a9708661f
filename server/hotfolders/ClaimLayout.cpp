/*
 * Takes entries out of a project's hot folder for processing and later puts them back or files
 * them away. Claim moves an entry into a folder of its own in the work area, under a random name
 * of 32 hex digits; Unclaim moves it back, Dispose moves it to the processed or failed folder, and
 * both then remove the claim folder. The disk holds the state: Claims finds the open claims by
 * reading the work area. Moves go through opened folder descriptors, so replacing a folder by a
 * link between two steps does not redirect them.
 */
#include "ClaimLayout.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Daemon {

namespace {

// Must run before any other call that can set errno, so callers build their message right after
// the failure.
QString ErrnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

QByteArray Encoded(const QString& name)
{
    return QFile::encodeName(name);
}

QString LinkLeftAlone(const QString& path)
{
    return QStringLiteral("%1 is a symbolic link; it is left alone").arg(path);
}

// Why a folder could not be opened: a link or anything else in its place is
// named as such.
QString OpenFailure(const char* what, const QString& path)
{
    // Taken first, because the lstat below may overwrite errno.
    const QString cause = ErrnoText();
    struct stat info {};
    if (lstat(Encoded(path).constData(), &info) == 0) {
        if (S_ISLNK(info.st_mode))
            return LinkLeftAlone(path);
        if (!S_ISDIR(info.st_mode))
            return QStringLiteral("The %1 %2 is a %3, not a folder; it is left alone")
                .arg(QLatin1String(what), path,
                     S_ISREG(info.st_mode)    ? QStringLiteral("file")
                     : S_ISFIFO(info.st_mode) ? QStringLiteral("named pipe")
                     : S_ISSOCK(info.st_mode) ? QStringLiteral("socket")
                                              : QStringLiteral("device"));
    }
    return QStringLiteral("Cannot open the %1 %2: %3").arg(QLatin1String(what), path, cause);
}

// A folder opened without following a link at its last step: what is done
// under it cannot be redirected by a link planted there afterwards.
ClaimLayout::Fd OpenFolderAt(int at, const QString& name)
{
    return ClaimLayout::Fd(openat(at, Encoded(name).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The entry's type without following it; -1 when there is none.
int TypeAt(int at, const QString& name)
{
    struct stat info {};
    if (fstatat(at, Encoded(name).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    return static_cast<int>(info.st_mode & S_IFMT);
}

// Sorted because readdir promises no order; OpenClaim relies on this to pick the same first entry
// each time.
QStringList NamesAt(int folder)
{
    QStringList names;
    for (const QByteArray& name : ClaimLayout::RawNames(folder))
        names << QFile::decodeName(name);
    names.sort();
    return names;
}

// A free name in the folder: name, or with " (2)", " (3)"... before the
// suffix. A link counts as taken even when it points nowhere.
QString FreeNameAt(int folder, const QString& name)
{
    QString candidate = name;
    const QFileInfo info(name);
    // The suffix is what follows the last dot: "scan.pdf" becomes "scan (2).pdf" and "a.tar.gz"
    // becomes "a.tar (2).gz". A name like ".profile" has an empty base, so it counts as all base
    // and becomes ".profile (2)".
    const QString base = info.completeBaseName().isEmpty() ? name : info.completeBaseName();
    const QString suffix =
        info.suffix().isEmpty() || info.completeBaseName().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    // The result is free only at the moment of the check. Another process may take it before the
    // move, which is why MoveAt refuses an existing target by itself.
    for (int n = 2; TypeAt(folder, candidate) != -1 && n < 100000; ++n)
        candidate = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
    return candidate;
}

// Moves from/fromName to to/toName; an entry that exists there is never replaced.
bool MoveAt(int from, const QString& fromName, int to, const QString& toName, const QString& fromText,
            const QString& toText, QString& error)
{
    const QByteArray source = Encoded(fromName);
    const QByteArray target = Encoded(toName);
    // The kernel checks and renames in one step, so nothing can appear at the target in between.
    int result = renameat2(from, source.constData(), to, target.constData(), RENAME_NOREPLACE);
    if (result != 0 && errno == EINVAL) {
        // A file system without RENAME_NOREPLACE: the free name is checked right before.
        if (TypeAt(to, toName) != -1) {
            error = QStringLiteral("%1 exists already").arg(toText);
            return false;
        }
        result = renameat(from, source.constData(), to, target.constData());
    }
    if (result != 0) {
        error = QStringLiteral("Cannot move %1 to %2: %3").arg(fromText, toText, ErrnoText());
        return false;
    }
    return true;
}

void SortPages(QStringList& files)
{
    // Pages in name order, with numbers compared as numbers (page2 before page10).
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        static const QRegularExpression digits(QStringLiteral("(\\d+)"));
        // Cuts a name into text and digit runs by turns, beginning and ending with text that may
        // be empty: "page10.tif" gives "page", "10", ".tif". Digit runs therefore sit at the same
        // odd indexes in both names.
        auto split = [](const QString& text) {
            QStringList parts;
            qsizetype at = 0;
            auto match = digits.globalMatch(text);
            while (match.hasNext()) {
                const auto m = match.next();
                parts << text.mid(at, m.capturedStart() - at) << m.captured();
                at = m.capturedEnd();
            }
            parts << text.mid(at);
            return parts;
        };
        const QStringList pa = split(a);
        const QStringList pb = split(b);
        for (qsizetype i = 0; i < qMin(pa.size(), pb.size()); ++i) {
            if (pa[i] == pb[i])
                continue;
            bool na = false, nb = false;
            const qulonglong va = pa[i].toULongLong(&na);
            const qulonglong vb = pb[i].toULongLong(&nb);
            // For "page2" and "page10" the first parts are equal, then 2 < 10 decides. Runs of
            // equal value but different spelling, such as "01" and "1", fall through to the text
            // comparison, so different names still get a fixed order.
            if (na && nb && va != vb)
                return va < vb;
            return pa[i] < pb[i];
        }
        return pa.size() < pb.size();
    });
}

// The files of an entry (a file or a folder), links left out.
QStringList FilesOf(const QString& entry)
{
    const QFileInfo info(entry);
    if (info.isSymLink())
        return {};
    if (!info.isDir())
        return info.isFile() ? QStringList{entry} : QStringList{};
    QStringList files;
    // Subdirectories are walked too, but links to folders are not followed, since FollowSymlinks
    // is not set.
    QDirIterator it(entry, QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    SortPages(files);
    return files;
}

} // namespace

ClaimLayout::Fd::~Fd()
{
    if (fd >= 0)
        close(fd);
}

// Closes the descriptor held so far and takes over the other's, leaving -1 there so that only one
// of the two closes it. Without the self check, assigning an Fd to itself would close the
// descriptor it keeps.
ClaimLayout::Fd& ClaimLayout::Fd::operator=(Fd&& other) noexcept
{
    if (this != &other) {
        if (fd >= 0)
            close(fd);
        fd = std::exchange(other.fd, -1);
    }
    return *this;
}

// Both descriptors close again on return; what remains is the created folder and the knowledge
// that it can be opened.
bool ClaimLayout::PrepareWorkArea(const ProjectConfig& project, QString& error)
{
    Fd hot;
    Fd work;
    return OpenWorkArea(project, true, hot, work, error);
}

// Opens the hot folder, then the work folder inside it. When only the second step fails, hot stays
// open, and Claims uses it to look at what is in the work folder's place.
bool ClaimLayout::OpenWorkArea(const ProjectConfig& project, bool create, Fd& hot, Fd& work, QString& error)
{
    // The hot folder itself is the configuration's and may be a link; what
    // lies in it is the writers'.
    hot = Fd(open(Encoded(project.hotFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!hot.Valid()) {
        error = QStringLiteral("Cannot open the hot folder %1: %2").arg(project.hotFolder, ErrnoText());
        return false;
    }
    const QString workName = QFileInfo(project.WorkFolder()).fileName();
    // An existing entry is fine here, whatever it is: the open below accepts only a real folder.
    if (create && mkdirat(hot.Get(), Encoded(workName).constData(), 0755) != 0 && errno != EEXIST) {
        error = QStringLiteral("Cannot create the work folder %1: %2").arg(project.WorkFolder(), ErrnoText());
        return false;
    }
    work = OpenFolderAt(hot.Get(), workName);
    if (!work.Valid()) {
        error = OpenFailure("work folder", project.WorkFolder());
        return false;
    }
    return true;
}

// The common start of everything that works on an existing claim. Success with an empty entry
// means that the claim folder is there but holds nothing; each caller has to decide what that
// means for it.
bool ClaimLayout::OpenClaim(const ProjectConfig& project, const QString& claim, Fd& hot, Fd& work, Fd& folder,
                            QString& entry, QString& error)
{
    // Checked before the name becomes part of a path, so text such as "../x" never reaches the
    // file system.
    if (!IsClaimName(claim)) {
        error = QStringLiteral("\"%1\" is not a claim").arg(claim);
        return false;
    }
    if (!OpenWorkArea(project, false, hot, work, error))
        return false;
    folder = OpenFolderAt(work.Get(), claim);
    if (!folder.Valid()) {
        error = OpenFailure("claim", ClaimFolder(project, claim));
        return false;
    }
    const QStringList names = NamesAt(folder.Get());
    // A claim holds one entry, the one Claim moved in. Should there be more, the first in name
    // order counts; value(0) gives an empty string for an empty folder.
    entry = names.value(0);
    if (!entry.isEmpty() && TypeAt(folder.Get(), entry) == S_IFLNK) {
        error = LinkLeftAlone(ClaimFolder(project, claim) + QLatin1Char('/') + entry);
        return false;
    }
    return true;
}

// Matches what Claim generates: QUuid's Id128 form, 32 lower-case hex digits without braces or
// dashes. Changing one of the two without the other would make new claims invisible to Claims and
// refused by OpenClaim.
bool ClaimLayout::IsClaimName(const QString& claim)
{
    // Anchored: a "$" would also match before a trailing newline.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{32}")));
    return pattern.match(claim).hasMatch();
}

QString ClaimLayout::ClaimFolder(const ProjectConfig& project, const QString& claim)
{
    return project.WorkFolder() + QLatin1Char('/') + claim;
}

// On success the entry has left the hot folder and claim names its new place. The name must be a
// single path step; a slash could lead out of the hot folder, and the leading dot rule also
// excludes "." and "..".
bool ClaimLayout::Claim(const ProjectConfig& project, const QString& name, QString& claim, QString& error)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))) {
        error = QStringLiteral("\"%1\" is not an entry of the hot folder").arg(name);
        return false;
    }
    Fd hot;
    Fd work;
    if (!OpenWorkArea(project, true, hot, work, error))
        return false;
    // Links are never taken: they could make a task read what the hot
    // folder's writers may not.
    const int type = TypeAt(hot.Get(), name);
    if (type == S_IFLNK || (type != S_IFREG && type != S_IFDIR)) {
        error = type == S_IFLNK ? LinkLeftAlone(project.hotFolder + QLatin1Char('/') + name)
                                : QStringLiteral("\"%1\" is not a file or folder of the hot folder").arg(name);
        return false;
    }
    // A fresh folder for each claim lets entries of the same name be claimed side by side, each
    // keeping its own name.
    claim = QUuid::createUuid().toString(QUuid::Id128);
    const QString folderPath = ClaimFolder(project, claim);
    if (mkdirat(work.Get(), Encoded(claim).constData(), 0755) != 0) {
        error = QStringLiteral("Cannot create the work folder %1: %2").arg(folderPath, ErrnoText());
        return false;
    }
    const Fd folder = OpenFolderAt(work.Get(), claim);
    if (!folder.Valid() || !MoveAt(hot.Get(), name, folder.Get(), name, project.hotFolder + QLatin1Char('/') + name,
                                   folderPath + QLatin1Char('/') + name, error)) {
        // MoveAt has already set its own message; only a failed open still needs one.
        if (!folder.Valid())
            error = QStringLiteral("Cannot open the work folder %1: %2").arg(folderPath, ErrnoText());
        // Takes back the folder made above, so that a failed claim leaves no empty one behind.
        // AT_REMOVEDIR removes only an empty folder, so files are not lost here.
        unlinkat(work.Get(), Encoded(claim).constData(), AT_REMOVEDIR);
        return false;
    }
    return true;
}

// Gives an ordinary path, resolved anew by whoever uses it, as the descriptors close on return. An
// empty string stands for an invalid claim, a failed open and an empty claim alike; use
// ClaimAccess where the reason matters or the folder must stay pinned.
QString ClaimLayout::ClaimedEntry(const ProjectConfig& project, const QString& claim)
{
    Fd hot;
    Fd work;
    Fd folder;
    QString entry;
    QString error;
    if (!OpenClaim(project, claim, hot, work, folder, entry, error) || entry.isEmpty())
        return QString();
    return ClaimFolder(project, claim) + QLatin1Char('/') + entry;
}

QStringList ClaimLayout::ClaimedFiles(const ProjectConfig& project, const QString& claim)
{
    const QString entry = ClaimedEntry(project, claim);
    return entry.isEmpty() ? QStringList() : FilesOf(entry);
}

// Keeps the claim folder's descriptor in the object, while those of the hot and work folders close
// on return. Unlike OpenClaim, it treats an empty claim as a failure.
bool ClaimLayout::ClaimAccess::Open(const ProjectConfig& project, const QString& claim, QString& error)
{
    Fd hot;
    Fd work;
    if (!OpenClaim(project, claim, hot, work, folder, entryName, error))
        return false;
    if (entryName.isEmpty()) {
        error =
            QStringLiteral("The task's files are not in the work area %1 any more").arg(ClaimFolder(project, claim));
        return false;
    }
    return true;
}

// The path works only in this process and only while this object keeps the folder open; after that
// the descriptor number may belong to something else.
QString ClaimLayout::ClaimAccess::Entry() const
{
    // Through the opened folder: a link planted in its place later is not followed.
    return QStringLiteral("/proc/self/fd/%1/%2").arg(folder.Get()).arg(entryName);
}

QStringList ClaimLayout::ClaimAccess::Files() const
{
    return FilesOf(Entry());
}

// Lists the claim folders in name order. Links found in place of the work folder or of a claim go
// to links, if given, and are not listed as claims; a work area that cannot be opened gives an
// empty list.
QStringList ClaimLayout::Claims(const ProjectConfig& project, QStringList* links)
{
    QStringList claims;
    if (project.hotFolder.isEmpty())
        return claims;
    Fd hot;
    Fd work;
    QString error;
    if (!OpenWorkArea(project, false, hot, work, error)) {
        if (links && hot.Valid() && TypeAt(hot.Get(), QFileInfo(project.WorkFolder()).fileName()) == S_IFLNK)
            links->append(project.WorkFolder());
        return claims;
    }
    for (const QString& name : NamesAt(work.Get())) {
        if (!IsClaimName(name))
            continue;
        const int type = TypeAt(work.Get(), name);
        if (type == S_IFDIR)
            claims << name;
        else if (type == S_IFLNK && links)
            links->append(ClaimFolder(project, name));
    }
    return claims;
}

// Names as the bytes on disk, in no particular order, without "." and "..". An empty list can also
// mean that the folder could not be read.
QList<QByteArray> ClaimLayout::RawNames(int folder)
{
    QList<QByteArray> names;
    // closedir closes the descriptor it was given, so it gets a duplicate and the caller's stays
    // open. Both share one read position: pass a freshly opened folder, as a second listing would
    // not start at the beginning.
    const int copy = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR* dir = copy >= 0 ? fdopendir(copy) : nullptr;
    if (!dir) {
        if (copy >= 0)
            close(copy);
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    closedir(dir);
    return names;
}

QString ClaimLayout::FreeName(const QString& folder, const QString& name)
{
    // If the folder cannot be opened, for example because it does not exist yet, the name is
    // returned unchanged.
    const Fd opened(open(Encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened.Valid())
        return folder + QLatin1Char('/') + name;
    return folder + QLatin1Char('/') + FreeNameAt(opened.Get(), name);
}

// Puts the entry back under its own name or, if a new entry has taken that name meanwhile, under a
// numbered one. If the move fails, the entry stays in the claim and the call can be repeated.
bool ClaimLayout::Unclaim(const ProjectConfig& project, const QString& claim, QString& error)
{
    Fd hot;
    Fd work;
    Fd folder;
    QString entry;
    if (!OpenClaim(project, claim, hot, work, folder, entry, error))
        return false;
    if (!entry.isEmpty()) {
        const QString free = FreeNameAt(hot.Get(), entry);
        if (!MoveAt(folder.Get(), entry, hot.Get(), free, ClaimFolder(project, claim) + QLatin1Char('/') + entry,
                    project.hotFolder + QLatin1Char('/') + free, error))
            return false;
    }
    // The entry is back already, so a claim folder that cannot be removed does not turn this into
    // a failure.
    unlinkat(work.Get(), Encoded(claim).constData(), AT_REMOVEDIR);
    return true;
}

// An empty claim skips the move and is just removed. On failure the original stays in its claim
// folder, so no result is reported as filed away that is not.
bool ClaimLayout::Dispose(const ProjectConfig& project, const QString& claim, bool succeeded, QString& error)
{
    const QString target = succeeded ? project.processedFolder : project.failedFolder;
    Fd hot;
    Fd work;
    Fd folder;
    QString entry;
    if (!OpenClaim(project, claim, hot, work, folder, entry, error))
        return false;
    if (!entry.isEmpty()) {
        if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
            error = QStringLiteral("Cannot create the folder %1").arg(target);
            return false;
        }
        // The result is not checked, since the folder usually exists; the open below decides. Its
        // last step must not be a link, while the parents made by mkpath may be.
        mkdir(Encoded(target).constData(), 0755);
        const Fd destination(open(Encoded(target).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!destination.Valid()) {
            error = OpenFailure("folder", target);
            return false;
        }
        const QString free = FreeNameAt(destination.Get(), entry);
        const QString entryText = ClaimFolder(project, claim) + QLatin1Char('/') + entry;
        if (!MoveAt(folder.Get(), entry, destination.Get(), free, entryText, target + QLatin1Char('/') + free, error)) {
            // A rename cannot cross file systems and fails with EXDEV; any other cause is final.
            if (errno != EXDEV)
                return false;
            // Another file system: copy, then remove the original, both through
            // the opened folders; links inside are left out.
            const QString from = QStringLiteral("/proc/self/fd/%1/%2").arg(folder.Get()).arg(entry);
            const QString to = QStringLiteral("/proc/self/fd/%1/%2").arg(destination.Get()).arg(free);
            bool copied = false;
            if (TypeAt(folder.Get(), entry) == S_IFDIR) {
                copied = mkdirat(destination.Get(), Encoded(free).constData(), 0755) == 0;
                for (const QString& file : FilesOf(from)) {
                    // The part after the entry's own path is kept: with from ending in "/7/scan",
                    // the file "/7/scan/a/1.tif" gives "/a/1.tif", which is appended to the
                    // target.
                    const QString copy = to + file.mid(from.size());
                    // Once a step has failed, copied stays false and the remaining files are
                    // skipped.
                    copied = copied && QDir().mkpath(QFileInfo(copy).absolutePath()) && QFile::copy(file, copy);
                }
            } else {
                copied = QFile::copy(from, to);
            }
            // The original is removed only after everything was copied. A failure returns before
            // that, so the claim keeps its files.
            if (!copied) {
                error = QStringLiteral("Cannot move %1 to %2").arg(entryText, target);
                return false;
            }
            if (TypeAt(folder.Get(), entry) == S_IFDIR)
                QDir(from).removeRecursively();
            else
                unlinkat(folder.Get(), Encoded(entry).constData(), 0);
        }
    }
    unlinkat(work.Get(), Encoded(claim).constData(), AT_REMOVEDIR);
    return true;
}

// The account name that owns the path itself, not a link's target. Without a matching account it
// is the numeric user id as text, and an empty string if the path cannot be examined.
QString ClaimLayout::Owner(const QString& path)
{
    struct stat info {};
    if (lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QString();
    char buffer[4096];
    passwd entry{};
    passwd* result = nullptr;
    // getpwuid_r can return 0 and still find no account, hence the test of result. The name lies
    // in buffer, so it is converted before the function returns.
    if (getpwuid_r(info.st_uid, &entry, buffer, sizeof buffer, &result) == 0 && result)
        return QString::fromLocal8Bit(result->pw_name);
    return QString::number(info.st_uid);
}

} // namespace Daemon
