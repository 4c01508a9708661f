/*
 * Registers external .rcc files with Qt's resource system and remembers their prefixes behind a
 * mutex. GetResourceRoot and GetResourcePath only join text: they do not check that the prefix is
 * registered or that the resource exists.
 */
#include "KResource.h"
#include "KException.h"
#include "KFile.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QResource>

namespace KObj {

namespace {

struct Prefixes {
    QMutex mutex;
    CArray<CUnicodeString> registered;
};

Prefixes& GetPrefixes()
{
    static Prefixes prefixes;
    return prefixes;
}

} // namespace

void AddResourcePrefix(const CUnicodeString& prefix, const CUnicodeString& folder)
{
    if (prefix.isEmpty() || prefix.contains(u'/') || prefix.contains(u'\\'))
        KORVO_INTERNAL_ERROR("KResource", QStringLiteral("bad resource prefix: ") + prefix);
    Prefixes& prefixes = GetPrefixes();
    // Held from the check to the append, so two threads asking for the same prefix register its
    // file once.
    QMutexLocker lock(&prefixes.mutex);
    if (prefixes.registered.contains(prefix))
        return;
    const QString path = MergePath(folder, prefix + QStringLiteral(".rcc"));
    const QFileInfo info(path);
    if (!info.isFile())
        throw CException(QStringLiteral("The resource module %1 is missing.").arg(QDir::toNativeSeparators(path)));
    // The root is given without the colon: "Abc" is registered under "/Abc" and read back as
    // ":/Abc/".
    if (!QResource::registerResource(info.absoluteFilePath(), QLatin1Char('/') + prefix))
        throw CException(QStringLiteral("The resource module %1 cannot be read.").arg(QDir::toNativeSeparators(path)));
    // Reached only after a successful registration, so a prefix that failed can be tried again.
    prefixes.registered.append(prefix);
}

bool IsResourcePrefixRegistered(const CUnicodeString& prefix)
{
    Prefixes& prefixes = GetPrefixes();
    QMutexLocker lock(&prefixes.mutex);
    return prefixes.registered.contains(prefix);
}

CArray<CUnicodeString> GetResourcePrefixes()
{
    Prefixes& prefixes = GetPrefixes();
    QMutexLocker lock(&prefixes.mutex);
    // Returns a copy made under the lock, which callers can walk without holding it.
    return prefixes.registered;
}

CUnicodeString GetResourceRoot(const CUnicodeString& prefix)
{
    return QStringLiteral(":/") + prefix + QLatin1Char('/');
}

CUnicodeString GetResourcePath(const CUnicodeString& prefix, const CUnicodeString& relativePath)
{
    return GetResourceRoot(prefix) + relativePath;
}

} // namespace KObj
