#pragma once
// The prompt service: every question the program asks the user goes through
// it, so units below the window layer (the data layer) never touch widgets and
// tests can answer from a script. Flags and results are Windows-style:
// icons 0x10 error, 0x20 question, 0x30 warning, 0x40 information; buttons
// 0 OK, 4 Yes/No; results 1 OK, 2 Cancel, 6 Yes, 7 No.

#include "GadraCoreExport.h"
#include "KTypes.h"

namespace Gadra {

class CWnd;
using KObj::CUnicodeString;

enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_ICONMASK = 0xf0,
    MB_BUTTONMASK = 0x0f,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Flags of the question with a check mark: the low bits choose the buttons
// and icon, the 0x3000 bits keep it modal to the owner (always so here).
enum : unsigned {
    MBC_YESNO = 0x4,
    MBC_ICONQUESTION = 0x8,
    MBC_OWNERMODAL = 0x3000,
};
// The message-box flags (MB_*) that show a check-box question's flags.
GADRA_CORE_EXPORT unsigned CheckBoxFlagsToMessageFlags(unsigned checkBoxFlags);

struct TSaveFileRequest {
    CUnicodeString title;
    CUnicodeString defaultName;
    CUnicodeString initialFolder;    // where the dialog opens; empty: the dialog's own choice
    CUnicodeString filter;           // Qt filter text, e.g. "Text files (*.txt)"
    CUnicodeString defaultExtension; // added to a chosen name without one, e.g. "txt"
};

class GADRA_CORE_EXPORT IPromptService {
public:
    virtual ~IPromptService();

    // owner may be null (no owner window); an empty caption means the
    // application title.
    virtual int MessageBox(CWnd* owner, const CUnicodeString& text, const CUnicodeString& caption, unsigned flags) = 0;
    // A message box with a check mark under the text; checked is in/out.
    // Its flags are the library's own check-box flags (MBC_* below), not the
    // message box's.
    virtual int MessageBoxWithCheck(CWnd* owner, const CUnicodeString& text, const CUnicodeString& caption,
                                    unsigned flags, const CUnicodeString& checkText, bool& checked) = 0;
    // Returns false when the user cancels; path receives the chosen file.
    virtual bool GetSaveFileName(CWnd* owner, const TSaveFileRequest& request, CUnicodeString& path) = 0;
};

// The installed service. Without one, questions go to stderr and are
// answered with the default button (OK, or No for Yes/No questions).
GADRA_CORE_EXPORT IPromptService& GetPromptService();
// Returns the previous service; nullptr restores the default.
GADRA_CORE_EXPORT IPromptService* SetPromptService(IPromptService* service);

// Shorthands.
GADRA_CORE_EXPORT int MessageBox(CWnd* owner, const CUnicodeString& text, const CUnicodeString& caption = {},
                                 unsigned flags = MB_OK);

// The wait cursor while a long operation runs; does nothing without a GUI.
class GADRA_CORE_EXPORT CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// The GUI layer installs the wait-cursor hooks.
using TWaitCursorHook = void (*)(bool on);
GADRA_CORE_EXPORT void SetWaitCursorHook(TWaitCursorHook hook);

} // namespace Gadra
