/*
 * Holds the process-wide state of the application object, the pending quit request, the open modal
 * loops and the last message position, and runs the program from start to exit. GadraMain creates
 * the Qt application if needed, installs the hooks, prompts and warning handler, then calls
 * OnAppStart, Run and OnAppExit on the application object, which must already exist. The event
 * filter shows key events to the target window and its parents before Qt handles them.
 * GadraQuitApp leaves a flag and an exit code behind, and ends either the running main loop or the
 * registered modal loops and dialogs. Exceptions go through GadraHandleException, which reports
 * one at a time.
 */
#include "CWinApp.h"

#include "BlockingRunner.h"
#include "CGadraApplication.h"
#include "CWnd.h"
#include "GadraGuard.h"
#include "GadraGuiPrompt.h"
#include "GadraPrompt.h"
#include "KException.h"
#include "KMessage.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <vector>

namespace Gadra {

namespace {

CWinApp* theApp = nullptr;
CUnicodeString appTitle;
QPoint messagePos;
// Above 0 while GadraHandleException is reporting; a further exception arriving then is not shown
// in a box.
int handlingException = 0;
bool quitRequested = false;
// Meaningful while quitRequested is set; taking the request clears the flag but leaves this value.
int quitExitCode = 0;
bool mainLoopRunning = false;

// QPointer entries turn null when their loop is destroyed, so GadraQuitApp can skip them.
KObj::CArray<QPointer<QEventLoop>>& ModalLoops()
{
    static KObj::CArray<QPointer<QEventLoop>> loops;
    return loops;
}

KObj::CArray<QPointer<QDialog>>& ModalDialogs()
{
    static KObj::CArray<QPointer<QDialog>> dialogs;
    return dialogs;
}

// Maps a Qt key to the Windows-style code handlers test in TMsg::wParam. Keys without a mapping,
// such as F13, give 0, and handlers have to look at qtKey for them.
unsigned VirtualKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Menu:
        return VK_APPS;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    default:
        break;
    }
    // The function keys are consecutive in both numberings: F5 is 4 past F1, so it becomes 0x70 +
    // 4 = 0x74.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return VK_F1 + static_cast<unsigned>(qtKey - Qt::Key_F1);
    // Qt's codes for digits and capital letters are the ASCII ones, which virtual keys use as
    // well: A is 0x41 in both.
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return static_cast<unsigned>(qtKey);
    return 0;
}

void GuiWarning(const KObj::CException& exception)
{
    MessageBox(nullptr, exception.GetText(), {}, MB_OK | MB_ICONERROR);
}

// Rethrows to find the type and passes the text to the current warning handler. The pointer must
// not be null; the callers here take it from std::current_exception() inside a catch.
void ReportEscaped(std::exception_ptr escaped) noexcept
{
    try {
        std::rethrow_exception(escaped);
    } catch (const KObj::CException& exception) {
        KObj::Warning(exception);
    } catch (const std::exception& exception) {
        KObj::Warning(KObj::CException(QString::fromLocal8Bit(exception.what())));
    } catch (...) {
        KObj::Warning(KObj::CException(KObj::CMessage("MSG_GADRA_UNKNOWN_EXCEPTION")));
    }
}

} // namespace

bool GadraIsHandlingException()
{
    return handlingException > 0;
}

// Leaves the request pending and writes exitCode even when it returns false, so test the result
// before using the code.
bool GadraPeekQuitRequest(int& exitCode)
{
    exitCode = quitExitCode;
    return quitRequested;
}

bool GadraIsQuitRequested()
{
    return quitRequested;
}

// Consumes the request: a second call returns false and leaves exitCode untouched.
bool GadraTakeQuitRequest(int& exitCode)
{
    if (!quitRequested)
        return false;
    quitRequested = false;
    exitCode = quitExitCode;
    return true;
}

// Key messages go to PreTranslateMessage of the target window and its
// ancestors before Qt dispatches them (and before shortcuts); mouse
// messages leave their position for GadraGetMessagePos.
class CAppEventFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            messagePos = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            return false;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Qt hands an unaccepted key event to each parent in turn; the
            // windows were asked at the first receiver already.
            auto* target = qobject_cast<QWidget*>(watched);
            // The first receiver stays in lastReceiver while the same event climbs: for an edit
            // inside a panel inside a dialog, the panel and the dialog are both recognised as its
            // ancestors and are not asked again.
            if (event == lastEvent && target && lastReceiver && target->isAncestorOf(lastReceiver))
                return false;
            lastEvent = event;
            lastReceiver = target;
            // Asked once per key: at the shortcut pass, before the shortcut
            // map sees it, or at the key press when no such pass came first.
            if (event->type() == QEvent::KeyPress && askedKey != 0 && askedKey == key->key()) {
                // The stored answer serves one press; a later press without a shortcut pass of its
                // own is asked afresh.
                askedKey = 0;
                return askedConsumed;
            }
            const bool consumed = PreTranslate(watched, key);
            if (event->type() == QEvent::ShortcutOverride) {
                askedKey = key->key();
                // Accepting a ShortcutOverride tells Qt not to treat the key as a shortcut, so it
                // comes back as a KeyPress. The answer kept here then swallows that press too: an
                // Escape consumed at this pass triggers no shortcut and is stopped again as a key
                // press.
                askedConsumed = consumed;
                if (consumed)
                    key->accept();
            } else {
                askedKey = 0;
            }
            return consumed;
        }
        default:
            return false;
        }
    }

private:
    // Builds one TMsg and offers it to the nearest CWnd at or above the target, then outwards
    // through the parents, until one consumes it. Both event types arrive as WM_KEYDOWN.
    static bool PreTranslate(QObject* watched, QKeyEvent* key)
    {
        auto* target = qobject_cast<QWidget*>(watched);
        if (!target)
            return false;
        // A key has no position of its own, so the centre of the top-level window stands in. For
        // an 800 by 600 window whose client area starts at 100, 50 that is 499, 349.
        if (QWidget* window = target->window())
            messagePos = window->mapToGlobal(window->rect().center());
        TMsg msg;
        msg.message = WM_KEYDOWN;
        msg.qtKey = key->key();
        msg.wParam = VirtualKey(key->key());
        msg.modifiers = static_cast<unsigned>(key->modifiers());
        msg.target = target;
        for (CWnd* wnd = CWnd::FromWidgetOrAncestor(target); wnd; wnd = wnd->GetParentWnd()) {
            bool consumed = false;
            GadraGuard(wnd, WM_KEYDOWN, [&] { consumed = wnd->PreTranslateMessage(msg); });
            if (consumed)
                return true;
        }
        return false;
    }

    // 0 means no stored answer.
    int askedKey = 0;
    bool askedConsumed = false;
    // Compared by address and not dereferenced, because the event may be gone by the next call.
    const QEvent* lastEvent = nullptr;
    QPointer<QWidget> lastReceiver;
};

// Reports an exception through the application's WindowProcExceptionHandler, or as a warning when
// there is no application object. An error box runs its own event loop, so a timer handler failing
// behind it can lead back here; that second call takes the short path.
void GadraHandleException(std::exception_ptr escaped, CWnd* wnd, unsigned message, std::uintptr_t wParam,
                          std::intptr_t lParam) noexcept
{
    if (handlingException > 0) {
        // A second failure while the first one is still being reported:
        // no stack of boxes, only a note.
        try {
            // A CException has text to print; other types end in the empty catch, since nothing
            // may leave this noexcept function.
            std::rethrow_exception(escaped);
        } catch (const KObj::CException& exception) {
            std::fprintf(stderr, "%s\n", exception.GetText().toLocal8Bit().constData());
        } catch (...) {
        }
        return;
    }
    ++handlingException;
    // The outer try catches what the inner handlers don't: types not derived from either class,
    // and whatever an overridden WindowProcExceptionHandler throws. The counter is lowered in
    // those cases too.
    try {
        try {
            std::rethrow_exception(escaped);
        } catch (const KObj::CException& exception) {
            if (theApp)
                theApp->WindowProcExceptionHandler(exception, wnd, message, wParam, lParam);
            else
                KObj::Warning(exception);
        } catch (const std::exception& exception) {
            const KObj::CException wrapped(QString::fromLocal8Bit(exception.what()));
            if (theApp)
                theApp->WindowProcExceptionHandler(wrapped, wnd, message, wParam, lParam);
            else
                KObj::Warning(wrapped);
        }
    } catch (...) {
        ReportEscaped(std::current_exception());
    }
    --handlingException;
}

CWinApp::CWinApp()
{
    if (theApp)
        KORVO_INTERNAL_ERROR("CWinApp", "a second application object");
    theApp = this;
    // Without a Qt application there is nothing to hook yet; GadraMain installs the hooks later.
    if (QCoreApplication::instance())
        InstallHooks();
}

CWinApp::~CWinApp()
{
    // The runner's notice captures this object, so the runner must not outlive it.
    delete blockingRunner;
    delete eventFilter;
    if (theApp == this)
        theApp = nullptr;
}

void CWinApp::InstallHooks()
{
    // The filter pointer doubles as the installed mark, so repeated calls do nothing.
    if (eventFilter || !QCoreApplication::instance())
        return;
    eventFilter = new CAppEventFilter;
    QCoreApplication::instance()->installEventFilter(eventFilter);
    // Qt stacks override cursors, so each call with true needs one with false to bring the old
    // cursor back.
    SetWaitCursorHook([](bool on) {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
    StartIdleProcessing();
    blockingRunner = new CBlockingRunner;
    blockingRunner->SetLongWaitNotice([this](bool waiting) { OnLongWait(waiting); });
}

bool CWinApp::OnAppStart()
{
    return true;
}

void CWinApp::OnAppExit()
{
}

void CWinApp::WindowProcExceptionHandler(const KObj::CException& exception, CWnd* wnd, unsigned, std::uintptr_t,
                                         std::intptr_t)
{
    MessageBox(wnd, exception.GetText(), {}, MB_OK | MB_ICONERROR);
}

void CWinApp::OnLongWait(bool)
{
}

bool CWinApp::OnIdle(int idleCount)
{
    return CMessageLoop::OnIdle(idleCount);
}

CWinApp* GetApp()
{
    return theApp;
}

void GadraQuitApp(int exitCode)
{
    quitRequested = true;
    quitExitCode = exitCode;
    // Qt's exit ends every loop but, outside the application's own exec,
    // would also end the next loop at once (a later message box's). So only
    // the running main loop gets it; otherwise the library's own modal loops
    // end, and the next Run sees the flag.
    if (mainLoopRunning) {
        QCoreApplication::exit(exitCode);
        return;
    }
    // Works on copies, since ending a dialog emits signals whose handlers may register or
    // unregister entries meanwhile.
    const KObj::CArray<QPointer<QEventLoop>> loops = ModalLoops();
    for (const QPointer<QEventLoop>& loop : loops)
        if (loop)
            loop->exit(exitCode);
    const KObj::CArray<QPointer<QDialog>> dialogs = ModalDialogs();
    // The qualified call bypasses any override of done in the dialog's class, so such an override
    // cannot keep the dialog open. The dialog ends as Rejected; the exit code travels in
    // quitExitCode.
    for (const QPointer<QDialog>& dialog : dialogs)
        if (dialog)
            dialog->QDialog::done(QDialog::Rejected);
}

// Pair each registration with a removal, made while the dialog still exists.
void GadraRegisterModalDialog(QDialog* dialog, bool running)
{
    if (running)
        ModalDialogs().append(QPointer<QDialog>(dialog));
    else
        ModalDialogs().removeAll(QPointer<QDialog>(dialog));
}

void GadraSetMainLoopRunning(bool running)
{
    mainLoopRunning = running;
}

void GadraRegisterModalLoop(QEventLoop* loop, bool running)
{
    if (running)
        ModalLoops().append(QPointer<QEventLoop>(loop));
    else
        ModalLoops().removeAll(QPointer<QEventLoop>(loop));
}

void GadraSetAppTitle(const CUnicodeString& title)
{
    // Not Qt's display name: the window system would append it to every
    // window title, which already says what the window is.
    appTitle = title;
}

CUnicodeString GadraGetAppTitle()
{
    return appTitle;
}

QPoint GadraGetMessagePos()
{
    return messagePos;
}

int GadraMain(int& argc, char** argv, const CUnicodeString& registryRoot, const CUnicodeString& registryRoot2)
{
    CWinApp* app = GetApp();
    KORVO_CHECK(app, "GadraMain");
    // Kept to the end of the process: the application object and its
    // windows outlive this function.
    if (!QCoreApplication::instance())
        new CGadraApplication(argc, argv);
    // The second root counts only when the first is empty.
    app->registryRoot = registryRoot.isEmpty() ? registryRoot2 : registryRoot;
    app->InstallHooks();
    // Drops a request left from before this run; one made during OnAppStart stays for Run to see.
    quitRequested = false;

    // The on-screen prompts and warnings, unless the caller installed its own.
    CGuiPromptService guiPrompts;
    // The setter returns the former service, so this installs first and puts the caller's back if
    // there was one.
    IPromptService* previousPrompts = SetPromptService(&guiPrompts);
    if (previousPrompts)
        SetPromptService(previousPrompts);
    KObj::TWarningHandler previousWarning = KObj::SetWarningHandler(&GuiWarning);
    if (previousWarning)
        KObj::SetWarningHandler(previousWarning);

    int exitCode = 0;
    bool started = false;
    try {
        started = app->OnAppStart();
    } catch (...) {
        ReportEscaped(std::current_exception());
        started = false;
    }
    // When the start fails or throws, the exit code stays 0. Run and OnAppExit have separate try
    // blocks, so OnAppExit still runs after Run has thrown.
    if (started) {
        try {
            exitCode = app->Run();
        } catch (...) {
            ReportEscaped(std::current_exception());
        }
        try {
            app->OnAppExit();
        } catch (...) {
            ReportEscaped(std::current_exception());
        }
    }
    KObj::SetWarningHandler(previousWarning);
    // guiPrompts is a local object, so its pointer must be withdrawn before the function returns.
    SetPromptService(previousPrompts);
    return exitCode;
}

int GadraMain(const CUnicodeString& registryRoot, const CUnicodeString& registryRoot2)
{
    // The process's own arguments, so that QCoreApplication::arguments()
    // shows the real command line.
    static QList<QByteArray> arguments;
    static std::vector<char*> argv;
    static int argc = 0;
    if (argv.empty()) {
        QFile file(QStringLiteral("/proc/self/cmdline"));
        if (file.open(QIODevice::ReadOnly))
            arguments = file.readAll().split('\0');
        // Each argument in the file ends with a zero byte, so splitting "a\0b\0" gives a, b and an
        // empty piece, which goes here.
        while (!arguments.isEmpty() && arguments.constLast().isEmpty())
            arguments.removeLast();
        if (arguments.isEmpty())
            arguments.append(QByteArrayLiteral("ravelin"));
        // argv points into the byte arrays' own buffers, so the list must not change after this.
        for (QByteArray& argument : arguments)
            argv.push_back(argument.data());
        // The closing null follows the C convention and is not counted: two arguments give argc 2
        // and three entries in argv.
        argv.push_back(nullptr);
        argc = static_cast<int>(arguments.size());
    }
    return GadraMain(argc, argv.data(), registryRoot, registryRoot2);
}

} // namespace Gadra
