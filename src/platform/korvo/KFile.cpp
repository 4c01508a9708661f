/*
 * Writes whole text files and splits and joins paths. Each write first leaves a note with the
 * target's absolute path, named after this process, in a pending-writes folder; then QSaveFile
 * fills a temporary file beside the target, and commit puts it in the target's place. The note
 * goes when the write ends, also by an exception, so a note whose process no longer runs marks a
 * killed write, and RemoveLeftoversOfKilledWrites follows it to that write's temporary files. The
 * path functions work on the strings alone and never look at the disk.
 */
#include "KFile.h"
#include "KException.h"
#include "KSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>

#if !defined(Q_OS_WIN)
#include <csignal>
#endif

namespace KObj {

namespace {

QString PendingWritesFolder()
{
#if defined(Q_OS_WIN)
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/pending-writes");
#else
    return QFileInfo(GetSetupLocation(ST_User)).absolutePath() + QStringLiteral("/pending-writes");
#endif
}

// The target of a write in progress, noted as "<pid>-<n>" until it ends.
class PendingWrite {
public:
    explicit PendingWrite(const QString& target)
    {
        static std::atomic<int> counter{0};
        const QString folder = PendingWritesFolder();
        if (!QDir().mkpath(folder))
            return;
        // The second write of process 4711 gets the note "4711-2"; the counter keeps simultaneous
        // writes of one process apart. If the folder cannot be made, note stays empty and the
        // write goes on without one.
        note = QStringLiteral("%1/%2-%3").arg(folder).arg(QCoreApplication::applicationPid()).arg(++counter);
        QFile file(note);
        if (!file.open(QIODevice::WriteOnly) || file.write(QFileInfo(target).absoluteFilePath().toUtf8()) < 0)
            note.clear();
    }
    ~PendingWrite()
    {
        if (!note.isEmpty())
            QFile::remove(note);
    }
    PendingWrite(const PendingWrite&) = delete;
    PendingWrite& operator=(const PendingWrite&) = delete;

private:
    QString note;
};

bool ProcessRuns(qint64 pid)
{
#if defined(Q_OS_WIN)
    Q_UNUSED(pid);
    return false;
#else
    // Signal 0 only probes, and EPERM means the process exists but belongs to another user. Zero
    // and negative numbers would address process groups, so they are ruled out first.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
#endif
}

} // namespace

void CFile::RemoveLeftoversOfKilledWrites()
{
    const QDir notes(PendingWritesFolder());
    for (const QString& name : notes.entryList(QDir::Files)) {
        bool isNumber = false;
        const qint64 pid = name.section(u'-', 0, 0).toLongLong(&isNumber);
        if (!isNumber || ProcessRuns(pid))
            continue;
        QFile note(notes.filePath(name));
        if (!note.open(QIODevice::ReadOnly))
            continue;
        const QFileInfo target(QString::fromUtf8(note.readAll()));
        note.close();
        // QSaveFile's own pattern: the target's name and six letters or digits.
        const QRegularExpression temporary(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(target.fileName()) + QStringLiteral("\\.[A-Za-z0-9]{6}")));
        const QDir folder = target.dir();
        if (!target.fileName().isEmpty()) {
            // The wildcard only narrows the listing, as it takes any six characters: for "a.txt"
            // the expression then accepts "a.txt.Xy12Zq" but leaves "a.txt.ab-cd1" alone.
            for (const QString& file : folder.entryList({target.fileName() + QStringLiteral(".??????")},
                                                        QDir::Files | QDir::Hidden | QDir::NoSymLinks))
                if (temporary.match(file).hasMatch())
                    QFile::remove(folder.filePath(file));
        }
        QFile::remove(note.fileName());
    }
}

void CFile::WriteText(const CUnicodeString& path, const CUnicodeString& text)
{
    auto fail = [&path](const QString& reason) {
        throw CException(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason));
    };
    if (path.isEmpty())
        fail(QStringLiteral("no file name"));
    // Must be declared before the QSaveFile: destruction runs in reverse, so the temporary file is
    // gone before the note that leads to it.
    const PendingWrite pending(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString());
    const QByteArray data = text.toUtf8();
    if (file.write(data) != data.size()) {
        // Read before cancelWriting, which sets an error text of its own.
        const QString reason = file.errorString();
        file.cancelWriting();
        fail(reason);
    }
    if (!file.commit())
        fail(file.errorString());
}

// The last line gets a line end too; an empty array writes an empty file.
void CFile::WriteText(const CUnicodeString& path, const CArray<CUnicodeString>& lines)
{
#if defined(Q_OS_WIN)
    const QString lineEnd = QStringLiteral("\r\n");
#else
    const QString lineEnd = QStringLiteral("\n");
#endif
    qsizetype size = 0;
    for (const CUnicodeString& line : lines)
        size += line.size() + lineEnd.size();
    CUnicodeString text;
    text.reserve(size);
    for (const CUnicodeString& line : lines) {
        text += line;
        text += lineEnd;
    }
    WriteText(path, text);
}

static qsizetype LastSeparator(const CUnicodeString& path)
{
    qsizetype pos = path.lastIndexOf(u'/');
#if defined(Q_OS_WIN)
    pos = std::max(pos, path.lastIndexOf(u'\\'));
    if (pos < 0 && path.size() >= 2 && path[1] == u':')
        pos = 1; // "C:name"
#endif
    return pos;
}

CUnicodeString GetDriveAndFolder(const CUnicodeString& path)
{
    const qsizetype pos = LastSeparator(path);
    return pos < 0 ? CUnicodeString() : path.left(pos + 1);
}

CUnicodeString GetFileNamePart(const CUnicodeString& path)
{
    // Without a separator the position is -1, so mid(0) gives the whole path.
    return path.mid(LastSeparator(path) + 1);
}

CUnicodeString MergePath(const CUnicodeString& folder, const CUnicodeString& name)
{
    if (folder.isEmpty())
        return name;
    auto isSeparator = [](QChar c) {
#if defined(Q_OS_WIN)
        return c == u'/' || c == u'\\';
#else
        return c == u'/';
#endif
    };
    CUnicodeString result = folder;
    if (!isSeparator(result.back()))
        result += QDir::separator();
    // A name is always placed below the folder, even one with leading separators: "/a/" and "//b"
    // give "/a/b".
    qsizetype skip = 0;
    while (skip < name.size() && isSeparator(name[skip]))
        ++skip;
    return result + name.mid(skip);
}

} // namespace KObj
