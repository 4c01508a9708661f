/*
 * Writes whole text files, and splits or joins paths. Both WriteText overloads end in the one that
 * takes a single text; it writes through a QSaveFile, whose data replaces the target only on
 * commit, and turns a failure into a CException. GetDriveAndFolder and GetFileNamePart cut at the
 * same place, found by LastSeparator, so their results put together give the path back. The path
 * functions work on the text alone and never look at the disk.
 */
#include "KFile.h"
#include "KException.h"

#include <QDir>
#include <QSaveFile>

namespace KObj {

void CFile::WriteText(const CUnicodeString& path, const CUnicodeString& text)
{
    auto fail = [&path](const QString& reason) {
        throw CException(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason));
    };
    if (path.isEmpty())
        fail(QStringLiteral("no file name"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString());
    const QByteArray data = text.toUtf8();
    if (file.write(data) != data.size()) {
        // Read before the cancel, so that the text reported is that of the failed write.
        const QString reason = file.errorString();
        file.cancelWriting();
        fail(reason);
    }
    if (!file.commit())
        fail(file.errorString());
}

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
    // A drive without a separator splits after the colon, into "C:" and "name".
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
    // Leading separators of the name are dropped, so "/opt/" with "//a" gives "/opt/a" and an
    // absolute name still lands under the folder.
    qsizetype skip = 0;
    while (skip < name.size() && isSeparator(name[skip]))
        ++skip;
    return result + name.mid(skip);
}

} // namespace KObj
