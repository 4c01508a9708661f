/*
 * Routes prompts to whichever service is installed and falls back to one that writes to stderr and
 * answers by itself. Callers use the free MessageBox function or GetPromptService, so they need
 * not know whether a GUI exists. The wait cursor works in the same way through a replaceable hook
 * and does nothing while none is set.
 */
#include "GadraPrompt.h"

#include <atomic>
#include <cstdio>

namespace Gadra {

namespace {

// Without a GUI nobody can answer: the question goes to stderr and the safe
// button is taken (OK for a plain notice, No or Cancel for a choice).
class StderrPromptService : public IPromptService {
public:
    int MessageBox(CWnd*, const CUnicodeString& text, const CUnicodeString& caption, unsigned flags) override
    {
        Print(text, caption);
        return DefaultAnswer(flags);
    }
    int MessageBoxWithCheck(CWnd*, const CUnicodeString& text, const CUnicodeString& caption, unsigned flags,
                            const CUnicodeString& checkText, bool& checked) override
    {
        Print(text, caption);
        std::fprintf(stderr, "[%c] %s\n", checked ? 'x' : ' ', checkText.toLocal8Bit().constData());
        return DefaultAnswer(CheckBoxFlagsToMessageFlags(flags));
    }
    // Nobody can pick a file here, so this reports the same result as a cancelled dialog and
    // leaves the path alone.
    bool GetSaveFileName(CWnd*, const TSaveFileRequest&, CUnicodeString&) override { return false; }

private:
    static void Print(const CUnicodeString& text, const CUnicodeString& caption)
    {
        if (!caption.isEmpty())
            std::fprintf(stderr, "%s: ", caption.toLocal8Bit().constData());
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
    }
    static int DefaultAnswer(unsigned flags)
    {
        switch (flags & MB_BUTTONMASK) {
        case MB_YESNO:
            return IDNO;
        case MB_OKCANCEL:
        case 0x3: // Yes/No/Cancel
        case 0x5: // Retry/Cancel
            return IDCANCEL;
        case 0x2:     // Abort/Retry/Ignore
            return 3; // Abort
        default:
            return IDOK;
        }
    }
};

StderrPromptService stderrService;
std::atomic<IPromptService*> currentService{nullptr};
std::atomic<TWaitCursorHook> waitCursorHook{nullptr};

} // namespace

IPromptService::~IPromptService() = default;

IPromptService& GetPromptService()
{
    // Loaded once, so the null test and the returned reference concern the same pointer even if
    // another thread swaps the service in between.
    IPromptService* service = currentService.load();
    return service ? *service : stderrService;
}

IPromptService* SetPromptService(IPromptService* service)
{
    // Returns the previous service, or null if the stderr one was in use, so a caller can restore
    // it later. Ownership is not taken: the service must outlive its installation.
    return currentService.exchange(service);
}

unsigned CheckBoxFlagsToMessageFlags(unsigned checkBoxFlags)
{
    // The MBC_* values are translated bit by bit; only the Yes/No choice and the question icon
    // carry over, and without MBC_YESNO the box has a single OK button.
    unsigned flags = (checkBoxFlags & MBC_YESNO) ? MB_YESNO : MB_OK;
    if (checkBoxFlags & MBC_ICONQUESTION)
        flags |= MB_ICONQUESTION;
    return flags;
}

int MessageBox(CWnd* owner, const CUnicodeString& text, const CUnicodeString& caption, unsigned flags)
{
    return GetPromptService().MessageBox(owner, text, caption, flags);
}

CWaitCursor::CWaitCursor()
{
    // Nested cursors each call the hook, true on entry and false on exit.
    if (TWaitCursorHook hook = waitCursorHook.load())
        hook(true);
}

CWaitCursor::~CWaitCursor()
{
    if (TWaitCursorHook hook = waitCursorHook.load())
        hook(false);
}

void SetWaitCursorHook(TWaitCursorHook hook)
{
    waitCursorHook.store(hook);
}

} // namespace Gadra
