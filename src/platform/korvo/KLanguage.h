#pragma once
// The interface language, named by Windows-style language codes (1033
// English, 1031 German, ...). Code 0 means the system's language: the first
// of the user's preferred languages (LANGUAGE, LC_ALL, LC_MESSAGES, LANG)
// that has a catalogue, else English. A language is available when its catalogue is in a
// registered resource module (English always is: it is the fallback).
// Installing the catalogues needs a QCoreApplication; register the resource
// modules first, selecting a language installs the catalogues they hold then.

#include "KTypes.h"
#include "KorvoExport.h"

namespace KObj {

inline constexpr int32 LANG_English = 1033;
inline constexpr int32 LANG_German = 1031;

// The position of the code among the available languages, or -1. Code 0
// finds the language that the system's language resolves to.
KORVO_EXPORT int FindLanguageIndex(int32 languageCode);
KORVO_EXPORT int GetLanguageCount();
KORVO_EXPORT int32 GetLanguageCode(int index);

// Selects the language and installs its catalogues (English under it, so a
// text missing from a partial catalogue shows in English). 0, or a code that
// is not available, selects the system's language or English.
KORVO_EXPORT void SetCurrentLanguageCode(int32 languageCode);
// The code actually in use (never 0); 1033 before any selection.
KORVO_EXPORT int32 GetCurrentLanguageCode();

} // namespace KObj
