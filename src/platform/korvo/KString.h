#pragma once
// The library's operations on strings, as free functions over CUnicodeString.

#include "KTypes.h"
#include "KorvoExport.h"

namespace KObj {

// Radix-10, 32-bit signed: an optional sign and digits, nothing else (no
// blanks, no trailing text). On failure returns false and leaves value as it
// was.
KORVO_EXPORT bool Value(const CUnicodeString& text, int32& value);
// The text form of a boolean ("true"/"false", any letter case; "1"/"0" too).
KORVO_EXPORT bool Value(const CUnicodeString& text, bool& value);

KORVO_EXPORT CUnicodeString UnicodeStr(bool value);  // "true" or "false"
KORVO_EXPORT CUnicodeString UnicodeStr(int32 value); // decimal
KORVO_EXPORT CUnicodeString UnicodeStr(int64 value); // decimal

// The number of leading code units the two texts share.
KORVO_EXPORT qsizetype CommonPref(const CUnicodeString& a, const CUnicodeString& b,
                                  Qt::CaseSensitivity cs = Qt::CaseSensitive);

// Lower case, locale-independent.
KORVO_EXPORT CUnicodeString ToLower(const CUnicodeString& text);

} // namespace KObj
