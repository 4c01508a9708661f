#pragma once
// Whole files and paths.

#include "KTypes.h"
#include "KorvoExport.h"

namespace KObj {

class KORVO_EXPORT CFile {
public:
    // Writes the whole file as UTF-8 (no byte-order mark), atomically: the
    // file is complete or, on failure, left as it was. A failure raises a
    // CException naming the path and the reason.
    static void WriteText(const CUnicodeString& path, const CUnicodeString& text);
    // One element per line, each ended by the platform's line end.
    static void WriteText(const CUnicodeString& path, const CArray<CUnicodeString>& lines);
    // A write killed before it ended leaves its temporary file
    // ("<name>.XXXXXX") beside the target; each write notes its target in the
    // user's settings folder while it runs. Called at the start: removes the
    // temporaries of the noted writes whose process is gone (only that
    // pattern, only in the target's folder) and their notes.
    static void RemoveLeftoversOfKilledWrites();
};

// The drive and folder part of a path, with its trailing separator
// ("C:\Program Files\x.exe" -> "C:\Program Files\", "/opt/a/b" -> "/opt/a/");
// empty when the path has no folder part.
KORVO_EXPORT CUnicodeString GetDriveAndFolder(const CUnicodeString& path);
// The part after the last separator.
KORVO_EXPORT CUnicodeString GetFileNamePart(const CUnicodeString& path);
// folder + name with exactly one separator between them (an empty folder
// gives the name).
KORVO_EXPORT CUnicodeString MergePath(const CUnicodeString& folder, const CUnicodeString& name);

} // namespace KObj
