/*
 * Small file helpers for jobs that turn document files into results: progress and display names,
 * opening files without following a link, and writing a result under a temporary name before it
 * gets its own. Failures come back as false, and WriteNew adds the reason as text.
 */
#include "DocumentFiles.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Daemon::DocumentFiles {

// 3 of 8 reports 37 percent, 3 done and 5 left; an empty job counts as 100 percent.
void Progress(const SyntheticJob::Sink& sink, int done, int total)
{
    sink.progress(total > 0 ? done * 100 / total : 100, done, total - done);
}

// Expects file to be entry itself or a path below it. For entry /in/scans, the file
// /in/scans/a/1.png becomes scans/a/1.png.
QString Relative(const QString& entry, const QString& file)
{
    return file == entry ? QFileInfo(file).fileName() : QFileInfo(entry).fileName() + file.mid(entry.size());
}

// O_NOFOLLOW refuses a link only as the last part of the path; links among its folders are still
// followed. The QFile owns the descriptor and closes it.
bool OpenToRead(QFile& file, const QString& path)
{
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    return fd >= 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
}

// O_EXCL makes this fail if the name already exists, so existing content is never truncated.
bool CreateNew(QFile& file, const QString& path)
{
    const int fd =
        open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    return fd >= 0 && file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
}

// Fails when target exists instead of replacing it. Both paths must be on the same file system.
bool Publish(const QString& partial, const QString& target)
{
    return renameat2(AT_FDCWD, QFile::encodeName(partial).constData(), AT_FDCWD, QFile::encodeName(target).constData(),
                     RENAME_NOREPLACE) == 0;
}

bool WriteNew(const QString& target, const QByteArray& bytes, QString& error)
{
    // The partial file sits in the target's own folder so that the rename stays within one file
    // system.
    const QString partial = QFileInfo(target).absolutePath() + QStringLiteral("/.") + QFileInfo(target).fileName() +
                            QStringLiteral(".part");
    QFile file;
    if (!CreateNew(file, partial)) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // The bytes are synced before the rename, so the target name appears only after they were
    // written out in full.
    const bool written = file.write(bytes) == bytes.size() && file.flush() && fsync(file.handle()) == 0;
    file.close();
    if (!written || !Publish(partial, target)) {
        error = written ? QString::fromLocal8Bit(std::strerror(errno)) : file.errorString();
        QFile::remove(partial);
        return false;
    }
    return true;
}

bool IsImage(const QString& path)
{
    static const QStringList suffixes{QStringLiteral("png"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                      QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("bmp")};
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

// Keeps the order of files and judges them by suffix alone, without opening them.
QStringList PageImages(const QString& entry, const QStringList& files, const SyntheticJob::Sink& sink)
{
    QStringList pages;
    for (const QString& file : files) {
        if (IsImage(file))
            pages << file;
        else
            sink.log(pb::LOG_KIND_WARNING,
                     QStringLiteral("%1 is not an image (PNG, JPEG, TIFF, BMP); skipped").arg(Relative(entry, file)));
    }
    return pages;
}

} // namespace Daemon::DocumentFiles
