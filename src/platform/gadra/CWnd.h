#pragma once
// A window: a command target bound to a QWidget. Timers by ID, key handling
// before dispatch (PreTranslateMessage), the help topic, saved layouts and
// the window messages the program overrides arrive as virtual calls, each
// inside the library's guard.

#include "CCmdTarget.h"
#include "GadraDefs.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

class QAction;
class QEventLoop;

namespace Gadra {

class CIcon;
class CWndHook;

// DoModalLoop flags.
enum : uint32 {
    MLF_ENDONQUIT = 0x1,    // GadraQuitApp ends the loop
    MLF_SHOWWINDOW = 0x2,   // the window is shown when the loop starts (else it keeps its state)
    MLF_ENDONDESTROY = 0x4, // the loop ends with 0 when the window goes
    MLF_DEFAULT = MLF_ENDONQUIT | MLF_SHOWWINDOW | MLF_ENDONDESTROY,
};

class CWnd : public CCmdTarget {
public:
    CWnd();
    // Deletes an owned window without calling OnDestroy (a window that must
    // save something is destroyed with DestroyWindow first).
    ~CWnd() override;

    // The window.
    QWidget* GetWidget() const { return widget.data(); }
    bool IsWindow() const { return !widget.isNull(); }
    // Binds an existing widget; owned windows are deleted by DestroyWindow.
    void Attach(QWidget* newWidget, bool owned);
    QWidget* Detach();
    // Attaches to the control id of a window created from a template (a
    // dialog); false when there is no such control or it is of another kind.
    bool AttachToDlgItem(CWnd& parent, int id);
    // OnDestroy of this window and every window inside it, then the widget
    // goes, then OnNcDestroy (inner windows first).
    virtual void DestroyWindow();

    // The CWnd bound to exactly this widget, or null.
    static CWnd* FromWidget(const QWidget* widget);
    // The CWnd of the widget or of its nearest ancestor that has one.
    static CWnd* FromWidgetOrAncestor(const QWidget* widget);
    // The nearest ancestor window that is a CWnd, or null.
    CWnd* GetParentWnd() const;
    // The top-level CWnd of this window (itself when it is top-level).
    CWnd* GetTopLevelWnd();

    void ShowWindow(int showCommand);
    bool IsWindowVisible() const;
    bool IsIconic() const;
    // Whether a visible, enabled top-level window (a dialog, a message box, a
    // pop-up menu) is owned by this window: input belongs to it then.
    bool OwnsEnabledPopup() const;
    // Brings the window to the front and gives it the focus.
    void SetForegroundWindow();
    void UpdateWindow();
    void SetWindowText(const CUnicodeString& text);
    CUnicodeString GetWindowText() const;
    // The text of any widget: a window's title, a button's, label's or edit's text.
    static void SetWidgetText(QWidget* widget, const CUnicodeString& text);
    static CUnicodeString GetWidgetText(const QWidget* widget);
    void EnableWindow(bool enable);
    bool IsWindowEnabled() const;
    void SetFocus();
    void SetIcon(const CIcon& icon, int iconType);
    void RedrawWindow(uint32 flags = RDW_INVALIDATE | RDW_UPDATENOW);

    // Geometry. The window rectangle is the widget's rectangle in screen
    // coordinates (the window manager's frame is not counted); the client
    // rectangle starts at 0, 0.
    QRect GetWindowRect() const;
    QRect GetClientRect() const;
    void MoveWindow(const QRect& rect, bool repaint = true);
    // A child's rectangle in this window's client coordinates.
    QRect GetChildRect(const QWidget* child) const;

    // Control IDs: every control carries its numeric ID as the dynamic
    // property "controlId".
    int GetDlgCtrlID() const;
    void SetDlgCtrlID(int id);
    QWidget* GetDlgItem(int id) const;
    static int GetControlId(const QWidget* control);
    static void SetControlId(QWidget* control, int id);

    // Timers: SetTimer with an ID already running restarts it.
    bool SetTimer(int id, int elapseMs);
    bool KillTimer(int id);
    bool HasTimer(int id) const;

    // Commands. The window's own action for a command ID (created on first
    // use): menus, toolbars and accelerators of this window share it, and
    // triggering it runs the command along the window's route.
    QAction* GetCommandAction(int id);
    // Runs the command along the window's route as its action does: inside
    // the window's guard, so that the window may go meanwhile.
    void RunCommand(int id);
    // Adds the accelerator table of that name to this window's actions.
    void AddAccelerators(const CUnicodeString& resourceName);
    // The default route: this window, then its parent window's route, then
    // the application.
    bool RouteCmdMsg(TCmdMsg& msg) override;
    // A control's notification: first the control's own map (reflection),
    // then the parent's route with the control's ID.
    bool SendNotify(int code);

    // A modal loop over this existing window, until EndModalLoop (MLF_*
    // flags above).
    int DoModalLoop(uint32 flags = MLF_DEFAULT);
    void EndModalLoop(int result);
    bool IsInModalLoop() const { return modalLoop != nullptr; }

    // Overridables.
    virtual void OnTimer(int id);
    // Called for key messages to this window or any window inside it, before
    // dispatch; true consumes the message.
    virtual bool PreTranslateMessage(TMsg& msg);
    virtual CUnicodeString GetHelpTopic() const;
    virtual CUnicodeString SaveLayout() const;
    virtual bool RestoreLayout(const CUnicodeString& layout);
    // Screen coordinates; (-1, -1) when the keyboard asked. The default
    // passes a child window's request on to its parent window.
    virtual void OnContextMenu(int x, int y);
    // Every layout pass (creation, resize).
    virtual void DoRecalcLayout();
    // The user closes the window; the default destroys it.
    virtual void OnClose();
    virtual void OnDestroy();
    virtual void OnNcDestroy();
    // Idle time: frames update their toolbars, dialogs run DoUpdateUI.
    virtual void OnIdleUpdate();
    // The window was shown or hidden (not when it is minimised or restored).
    virtual void OnShowWindow(bool show);
    // A tray icon of this window was clicked (TN_* events of CTrayIcon.h).
    virtual void OnTrayNotify(int trayId, unsigned event);

protected:
    // Whether the widget suits this class (AttachToDlgItem); the default
    // takes any widget.
    virtual bool AcceptsWidget(QWidget* candidate) const;
    // The widget is bound: connect its signals here.
    virtual void OnAttached();

private:
    friend class CWndHook;
    void DeleteWidget();

    QPointer<QWidget> widget;
    bool ownsWidget = false;
    CWndHook* hook = nullptr;
    KObj::CMap<int, QAction*> commandActions;
    QEventLoop* modalLoop = nullptr;
    int modalResult = 0;
};

} // namespace Gadra
