/*
 * Keeps one process-wide table of class names and their creators, and fills it by loading shared
 * libraries whose init function registers their classes. LoadModule turns a module name into a
 * platform file name, looks for it in the executable's folder and then in the library folder,
 * loads it and runs its KorvoModuleInit; DoCreateObject looks a class name up and calls the
 * creator it finds. The table, the loaded modules and the last load error share one mutex, which
 * is released before a creator or an init function runs, so that these can call back in here.
 */
#include "KFactory.h"
#include "KFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>

namespace KObj {

namespace {

struct Registry {
    QMutex mutex;
    QHash<QString, TObjectCreator> creators;
    QHash<QString, QLibrary*> modules; // loaded modules stay loaded until exit
    QString lastModuleError;
};

Registry& GetRegistry()
{
    // Constructed on first use, so a registration made from another unit's static initializer
    // already finds it ready.
    static Registry registry;
    return registry;
}

} // namespace

void RegisterObjectClass(const CUnicodeString& className, TObjectCreator creator)
{
    Registry& registry = GetRegistry();
    QMutexLocker lock(&registry.mutex);
    registry.creators.insert(className, std::move(creator));
}

void UnregisterObjectClass(const CUnicodeString& className)
{
    Registry& registry = GetRegistry();
    QMutexLocker lock(&registry.mutex);
    registry.creators.remove(className);
}

bool IsObjectClassRegistered(const CUnicodeString& className)
{
    Registry& registry = GetRegistry();
    QMutexLocker lock(&registry.mutex);
    return registry.creators.contains(className);
}

CPtr<CObject> DoCreateObject(const CUnicodeString& className)
{
    // Copied out of the table so that it runs without the lock: the mutex is not recursive, and a
    // creator that makes another object by name would otherwise block on it.
    TObjectCreator creator;
    {
        Registry& registry = GetRegistry();
        QMutexLocker lock(&registry.mutex);
        auto it = registry.creators.constFind(className);
        if (it != registry.creators.cend())
            creator = it.value();
    }
    // An empty function covers both an unknown name and a name registered with an empty creator.
    if (!creator)
        KORVO_INTERNAL_ERROR("KFactory", QStringLiteral("class not registered: ") + className);
    CPtr<CObject> object = creator();
    if (!object)
        KORVO_INTERNAL_ERROR("KFactory", QStringLiteral("creation failed: ") + className);
    return object;
}

// "X.dll" (or a bare "X") becomes the platform's file name of library X.
static QString PlatformModuleFileName(const QString& moduleName)
{
    // fileName() drops any folder given with the name, so only the module folders decide where the
    // library comes from: "sub/Foo.DLL" becomes "Foo", then "Foo.dll", "libFoo.dylib" or
    // "libFoo.so".
    QString base = QFileInfo(moduleName).fileName();
    if (base.endsWith(QStringLiteral(".dll"), Qt::CaseInsensitive))
        base.chop(4);
#if defined(Q_OS_WIN)
    return base + QStringLiteral(".dll");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("lib") + base + QStringLiteral(".dylib");
#else
    return QStringLiteral("lib") + base + QStringLiteral(".so");
#endif
}

bool LoadModule(const CUnicodeString& moduleName)
{
    if (moduleName.isEmpty()) {
        QMutexLocker lock(&GetRegistry().mutex);
        GetRegistry().lastModuleError = QStringLiteral("no module name");
        return false;
    }
    const QString fileName = PlatformModuleFileName(moduleName);
    const QString path = FindModuleFolder(fileName) + fileName;
    using TInit = void (*)();
    TInit init = nullptr;
    {
        Registry& registry = GetRegistry();
        QMutexLocker lock(&registry.mutex);
        // A module already loaded from this path counts as a success, and its init function is not
        // run a second time.
        if (registry.modules.contains(path))
            return true;
        auto* library = new QLibrary(path);
        if (!library->load()) {
            registry.lastModuleError = library->errorString();
            delete library;
            return false;
        }
        registry.modules.insert(path, library);
        init = reinterpret_cast<TInit>(library->resolve("KorvoModuleInit"));
    }
    // Outside the lock: the module registers its classes through it.
    if (init)
        init();
    return true;
}

CUnicodeString GetModuleLoadError()
{
    Registry& registry = GetRegistry();
    QMutexLocker lock(&registry.mutex);
    // A later successful load does not clear this text, so it is meaningful only right after
    // LoadModule returned false.
    return registry.lastModuleError;
}

CUnicodeString GetEXEFileName()
{
    // Without an application object only Linux finds the path; elsewhere it stays empty, and
    // GetEXEDir then falls back to the current folder.
    QString path;
    if (QCoreApplication::instance()) {
        path = QCoreApplication::applicationFilePath();
    } else {
#if defined(Q_OS_LINUX)
        path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
#endif
    }
    return QDir::toNativeSeparators(path);
}

CUnicodeString GetEXEDir()
{
    QString dir = GetDriveAndFolder(GetEXEFileName());
    if (dir.isEmpty())
        dir = QDir::toNativeSeparators(QDir::currentPath()) + QDir::separator();
    return dir;
}

CArray<CUnicodeString> GetModuleFolders()
{
#ifndef RAVELIN_MODULES_FROM_BIN
#define RAVELIN_MODULES_FROM_BIN "../lib/ravelin"
#endif
    const CUnicodeString exeDir = GetEXEDir();
    // cleanPath folds the "..": "/opt/x/bin/" with the default above gives "/opt/x/lib/ravelin".
    // It also leaves no trailing separator, so the next line adds the one that callers rely on
    // when they append a file name.
    const QString installed = QDir::cleanPath(exeDir + QStringLiteral(RAVELIN_MODULES_FROM_BIN));
    return {exeDir, QDir::toNativeSeparators(installed) + QDir::separator()};
}

CUnicodeString FindModuleFolder(const CUnicodeString& fileName)
{
    const CArray<CUnicodeString> folders = GetModuleFolders();
    for (const CUnicodeString& folder : folders)
        if (QFileInfo(folder + fileName).isFile())
            return folder;
    return folders.first();
}

} // namespace KObj
