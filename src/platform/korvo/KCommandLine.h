#pragma once
// Command lines: splitting with Windows quoting rules, and switches.

#include "KTypes.h"
#include "KorvoExport.h"

namespace KObj {

// Splits a command line into its arguments; element 0 is the program.
// Blanks separate arguments; double quotes group; 2n backslashes before a
// quote give n backslashes, 2n+1 give n and a literal quote; "" inside quotes
// is a literal quote; other backslashes are literal.
KORVO_EXPORT CArray<CUnicodeString> ParseCommandLine(const CUnicodeString& commandLine);
// The arguments of the running process, program first.
KORVO_EXPORT CArray<CUnicodeString> ParseCommandLine();

// Whether arg is the switch name: "/name", "-name", "--name", optionally
// followed by ":value" or "=value". The name is compared in lower case.
// minLength is how many leading characters of name an abbreviation needs;
// -1 means the whole name. value (may be null) receives the text after the
// separator, empty without one.
KORVO_EXPORT bool IsSwitch(const CUnicodeString& arg, const CUnicodeString& name, CUnicodeString* value,
                           int minLength = -1);

} // namespace KObj
