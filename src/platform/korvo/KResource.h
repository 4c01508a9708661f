#pragma once
// Resource modules: an external Qt resource file <folder>/<prefix>.rcc whose
// contents appear under ":/<prefix>/" once registered.

#include "KTypes.h"
#include "KorvoExport.h"

namespace KObj {

// Registers <folder>/<prefix>.rcc. A missing or unreadable module raises a
// CException naming the file. Registering the same prefix again does nothing.
KORVO_EXPORT void AddResourcePrefix(const CUnicodeString& prefix, const CUnicodeString& folder);
KORVO_EXPORT bool IsResourcePrefixRegistered(const CUnicodeString& prefix);
// The registered prefixes, in registration order.
KORVO_EXPORT CArray<CUnicodeString> GetResourcePrefixes();
// ":/<prefix>/", the root other units find their resources under.
KORVO_EXPORT CUnicodeString GetResourceRoot(const CUnicodeString& prefix);
// ":/<prefix>/<relativePath>".
KORVO_EXPORT CUnicodeString GetResourcePath(const CUnicodeString& prefix, const CUnicodeString& relativePath);

} // namespace KObj
