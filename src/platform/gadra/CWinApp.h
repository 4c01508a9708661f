#pragma once
// The application: one instance per process, a command target (the end of
// every command route) and the message loop. GadraMain runs it:
// OnAppStart (false ends the program), Run, OnAppExit.

#include "CCmdTarget.h"
#include "CMessageLoop.h"

namespace KObj {
class CException;
}

class QApplication;
class QPoint;

namespace Gadra {

class CWnd;
class CBlockingRunner;

class CWinApp : public CCmdTarget, public CMessageLoop {
public:
    CWinApp();
    ~CWinApp() override;

    virtual bool OnAppStart();
    virtual void OnAppExit();
    // An exception escaped a window procedure (a command, a timer, an event,
    // a notification). The default reports its text in an error box over the
    // window.
    virtual void WindowProcExceptionHandler(const KObj::CException& exception, CWnd* wnd, unsigned message,
                                            std::uintptr_t wParam, std::intptr_t lParam);
    bool OnIdle(int idleCount) override;
    // The GUI thread has waited long for work it handed over (true; the busy
    // cursor shows) or that wait is over (false). Runs inside the wait: it may
    // touch windows only. The default does nothing.
    virtual void OnLongWait(bool waiting);

    CWnd* GetMainWnd() const { return mainWnd; }
    void SetMainWnd(CWnd* wnd) { mainWnd = wnd; }

    // The registry roots GadraMain was given.
    const CUnicodeString& GetRegistryRoot() const { return registryRoot; }

    // Installs the library's hooks on the running QApplication: key
    // pre-translation, idle processing, wait cursor, the runner of long work
    // on the GUI thread (CBlockingRunner). GadraMain calls it; a
    // test that builds its own QApplication calls it too (the constructor
    // does it when a QApplication already exists).
    void InstallHooks();

private:
    friend int GadraMain(int& argc, char** argv, const CUnicodeString&, const CUnicodeString&);
    CWnd* mainWnd = nullptr;
    CUnicodeString registryRoot;
    class CAppEventFilter* eventFilter = nullptr;
    CBlockingRunner* blockingRunner = nullptr;
};

// The application object, or null before it is constructed.
CWinApp* GetApp();
// Ends the message loop (and every modal loop in it) with the exit code.
void GadraQuitApp(int exitCode);
// True from GadraQuitApp until the main loop has ended: no box can be shown
// any more (its loop would end at once).
bool GadraIsQuitRequested();
// The application title: the caption of message boxes without their own.
void GadraSetAppTitle(const CUnicodeString& title);
CUnicodeString GadraGetAppTitle();
// The global screen position of the last mouse or key message.
QPoint GadraGetMessagePos();

// Runs the application object constructed before: creates the QApplication
// when there is none, installs the GUI prompt service and the warning
// handler (unless others are installed already), then OnAppStart, Run and
// OnAppExit (only after a successful start). Exceptions escaping them are
// reported with Warning. Returns the exit code.
int GadraMain(int& argc, char** argv, const CUnicodeString& registryRoot, const CUnicodeString& registryRoot2);
int GadraMain(const CUnicodeString& registryRoot, const CUnicodeString& registryRoot2);

} // namespace Gadra
