#pragma once
// Object creation by class name, and loading of the modules that register
// classes.

#include "KObject.h"

#include <functional>

namespace KObj {

using TObjectCreator = std::function<CPtr<CObject>()>;

// Registers (or replaces) a class name. Modules call it when they load.
KORVO_EXPORT void RegisterObjectClass(const CUnicodeString& className, TObjectCreator creator);
KORVO_EXPORT void UnregisterObjectClass(const CUnicodeString& className);
KORVO_EXPORT bool IsObjectClassRegistered(const CUnicodeString& className);

// Creates an object of a registered class. An unknown class name is an
// internal error naming the class.
KORVO_EXPORT CPtr<CObject> DoCreateObject(const CUnicodeString& className);

// Creates and casts to the interface I; a failed creation or cast is an
// internal error.
template <class I> CPtr<I> CreateObjectAs(const CUnicodeString& className)
{
    CPtr<I> typed = std::dynamic_pointer_cast<I>(DoCreateObject(className));
    if (!typed)
        RaiseInternalError("KFactory", __LINE__, className);
    return typed;
}

// Loads a module from the first of GetModuleFolders() that holds it. "X.dll" is mapped to the
// platform's library file name ("libX.so" here). After loading, the module's
// exported C function "KorvoModuleInit" (if any) is called; it registers the
// module's classes. Returns false when the module cannot be loaded.
KORVO_EXPORT bool LoadModule(const CUnicodeString& moduleName);
// Why the last LoadModule that failed did (the loader's text).
KORVO_EXPORT CUnicodeString GetModuleLoadError();

// The folder of the running executable, with a trailing separator.
KORVO_EXPORT CUnicodeString GetEXEDir();
// Where the program's modules and resource module are: the executable's
// folder, then the program's folder under the installation's lib folder
// (an installed program keeps them there, its executable in bin). Each ends
// with a separator.
KORVO_EXPORT CArray<CUnicodeString> GetModuleFolders();
// The first of GetModuleFolders() that holds the file, or the executable's
// folder when none does (so that a report names the usual place).
KORVO_EXPORT CUnicodeString FindModuleFolder(const CUnicodeString& fileName);
// The full path of the running executable.
KORVO_EXPORT CUnicodeString GetEXEFileName();

} // namespace KObj

// A module's entry point, called by LoadModule.
#define KORVO_MODULE_INIT extern "C" Q_DECL_EXPORT void KorvoModuleInit()
