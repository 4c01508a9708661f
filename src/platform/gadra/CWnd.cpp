/*
 * Binds a CWnd object to a QWidget and gives it window behaviour: virtual handlers for events,
 * timers, commands, notifications, modal loops and orderly destruction. Attach stores the object's
 * address in a widget property and creates a CWndHook, which filters the widget's events and calls
 * the handlers. The property leads from any widget back to its CWnd, and a set of live objects
 * guards against stale addresses. Commands and notifications climb from a window through its
 * parents, with commands ending at the application. Widget and object may each go first, so the
 * hook, the property and the live set are undone together on either path.
 */
#include "CWnd.h"

#include "BlockingRunner.h"
#include "CCmdUI.h"
#include "CIcon.h"
#include "CWinApp.h"
#include "GadraGuard.h"
#include "GadraResource.h"
#include "KSetup.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <limits>

namespace Gadra {

// The quit request and the list of modal loops are kept in CWinApp.cpp; DoModalLoop uses both.
void GadraRegisterModalLoop(QEventLoop* loop, bool running);
bool GadraPeekQuitRequest(int& exitCode);

namespace {

const char* const wndProperty = "gadraWnd";
// Holds a control's numeric id. A widget without this property is no dialog item, which GetDlgItem
// tells apart from an id of 0.
const char* const controlIdProperty = "controlId";

// The addresses of the CWnd objects that exist now, entered by the constructor and removed by the
// destructor.
QSet<const CWnd*>& LiveWnds()
{
    static QSet<const CWnd*> live;
    return live;
}

// Compares the address without dereferencing it, so it may be asked about a pointer whose object
// is already gone.
bool IsLive(const CWnd* wnd)
{
    return wnd && LiveWnds().contains(wnd);
}

} // namespace

// Turns the widget's events into the CWnd's virtual calls and owns the
// window's timers and command actions.
class CWndHook : public QObject {
public:
    // The hook is a child of the widget and goes with it. A scroll area receives mouse and context
    // menu events at its viewport, so that is watched as well.
    CWndHook(CWnd* wnd, QWidget* widget) : QObject(widget), wnd(wnd), widget(widget), shownState(widget->isVisible())
    {
        widget->installEventFilter(this);
        if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
            area->viewport()->installEventFilter(this);
    }
    // When Qt destroys the widget first, this clears the CWnd's pointer. When the CWnd lets go
    // first, it has already set wnd to null.
    ~CWndHook() override
    {
        if (wnd)
            wnd->hook = nullptr;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!wnd || !IsLive(wnd))
            return false;
        switch (event->type()) {
        case QEvent::Resize:
            // The viewport of a scroll area resizes too; only the widget's own size change lays
            // the window out.
            if (watched == widget)
                Run(WM_SIZE, [this] { wnd->DoRecalcLayout(); });
            return false;
        case QEvent::ContextMenu: {
            auto* menuEvent = static_cast<QContextMenuEvent*>(event);
            const bool keyboard = menuEvent->reason() == QContextMenuEvent::Keyboard;
            // A menu opened from the keyboard has no mouse position and is reported as (-1, -1).
            const QPoint point = keyboard ? QPoint(-1, -1) : menuEvent->globalPos();
            Run(WM_CONTEXTMENU, [this, point] { wnd->OnContextMenu(point.x(), point.y()); });
            event->accept();
            return true;
        }
        case QEvent::Show:
        case QEvent::Hide:
            // Minimising and restoring hide and show the widget too; the
            // window itself stays shown then.
            if (watched == widget && !widget->isMinimized()) {
                const bool show = event->type() == QEvent::Show;
                // Repeated events with the same state are dropped, so OnShowWindow hears changes
                // only.
                if (show != shownState) {
                    shownState = show;
                    Run(WM_SHOWWINDOW, [this, show] { wnd->OnShowWindow(show); });
                }
            }
            return false;
        case QEvent::Close: {
            if (watched != widget)
                return false;
            // Qt must not close the window by itself: the event is refused and consumed, and
            // OnClose decides. An OnClose that does nothing keeps the window open.
            event->ignore();
            // Closing while the GUI thread waits for long work would destroy
            // what the waiting caller goes on with: asked again afterwards.
            QPointer<QWidget> closing(widget);
            if (GadraDeferWhileWaiting(this, CloseKey, [closing] {
                    if (closing)
                        closing->close();
                }))
                return true;
            Run(WM_CLOSE, [this] { wnd->OnClose(); });
            return true;
        }
        default:
            return false;
        }
    }

    // A tick of timer id. While the GUI thread waits for long work it is
    // delivered once after the wait: no refresh runs inside another, and no
    // tick is lost.
    void Tick(int id)
    {
        // Checked again on a deferred tick: a timer killed during the wait is no longer in the
        // map, and its tick is dropped.
        if (!wnd || !timers.contains(id))
            return;
        if (GadraDeferWhileWaiting(this, id, [this, id] { Tick(id); }))
            return;
        // The window pointer is copied into the handler, so the call does not read the hook again
        // after it has begun.
        Run(WM_TIMER, [w = wnd, id] { w->OnTimer(id); });
    }

    // Deferral keys of this hook: timer ids, and the close request.
    static constexpr int CloseKey = std::numeric_limits<int>::min();

    // Counts how many handlers of this window are on the stack: a timer handler that opens a modal
    // box and then gets a resize makes it 2. The hook is still used after the handler returns,
    // which is why ~CWnd and Detach do not delete it directly in that case.
    template <class F> void Run(unsigned message, F&& f)
    {
        ++depth;
        GadraGuard(wnd, message, std::forward<F>(f));
        --depth;
    }

    CWnd* wnd;
    QWidget* widget;
    int depth = 0;
    bool shownState;
    KObj::CMap<int, QTimer*> timers;
};

CWnd::CWnd()
{
    LiveWnds().insert(this);
}

CWnd::~CWnd()
{
    // Taken out first, so events sent during the teardown no longer find this object.
    LiveWnds().remove(this);
    for (QAction* action : std::as_const(commandActions))
        delete action;
    commandActions.clear();
    // A handler may delete its own window object: never delete what is
    // still on the stack.
    const bool insideOwnEvent = hook && hook->depth > 0;
    if (hook) {
        hook->wnd = nullptr;
        if (insideOwnEvent)
            hook->deleteLater();
        else
            delete hook;
        hook = nullptr;
    }
    if (widget) {
        widget->setProperty(wndProperty, QVariant());
        // A widget that is not owned stays alive and only loses its link to this object.
        if (ownsWidget) {
            if (insideOwnEvent) {
                // Hidden at once, since the deferred deletion takes place only when control is
                // back in the event loop.
                widget->hide();
                widget->deleteLater();
            } else {
                delete widget.data();
            }
        }
    }
}

// Needs a widget, and an object that has none yet. With owned set, the destructor of this object
// deletes the widget.
void CWnd::Attach(QWidget* newWidget, bool owned)
{
    KORVO_CHECK(newWidget, "CWnd");
    KORVO_CHECK(!widget, "CWnd");
    widget = newWidget;
    ownsWidget = owned;
    widget->setProperty(wndProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    hook = new CWndHook(this, widget);
    // Last, so that an override finds the widget, the property and the hook in place.
    OnAttached();
}

// Separates the object from its widget without deleting it and returns the widget, or null if it
// is already gone. Its timers and command actions end here, and the caller takes over whatever
// ownership there was.
QWidget* CWnd::Detach()
{
    QWidget* old = widget.data();
    for (QAction* action : std::as_const(commandActions))
        delete action;
    commandActions.clear();
    if (hook) {
        hook->wnd = nullptr;
        if (old) {
            // The hook lives on until its deferred deletion, so its filters are removed now to
            // stop events at once.
            old->removeEventFilter(hook);
            if (auto* area = qobject_cast<QAbstractScrollArea*>(old))
                area->viewport()->removeEventFilter(hook);
        }
        // Deferred because Detach may be running inside one of this hook's own handlers.
        hook->deleteLater();
        hook = nullptr;
    }
    if (old)
        old->setProperty(wndProperty, QVariant());
    widget.clear();
    ownsWidget = false;
    return old;
}

// Takes over a control that exists already, found by id. It fails when there is no such control,
// when another CWnd holds it or when this class does not accept its type. The control stays owned
// by its Qt parent.
bool CWnd::AttachToDlgItem(CWnd& parent, int id)
{
    QWidget* item = parent.GetDlgItem(id);
    if (!item || FromWidget(item) || !AcceptsWidget(item))
        return false;
    Attach(item, false);
    return true;
}

bool CWnd::AcceptsWidget(QWidget*) const
{
    return true;
}

void CWnd::OnAttached()
{
}

// Deletes the widget whether or not this object owned it.
void CWnd::DeleteWidget()
{
    // Read before Detach, which clears the hook and with it the depth.
    const bool insideOwnEvent = hook && hook->depth > 0;
    QWidget* old = Detach();
    if (!old)
        return;
    old->hide();
    if (insideOwnEvent)
        old->deleteLater();
    else
        delete old;
}

// Ends the window in fixed stages: OnDestroy from the outside in while all widgets still exist,
// then the inner objects are detached, the widget tree is deleted, and OnNcDestroy runs from the
// inside out. The CWnd objects themselves are not deleted here.
void CWnd::DestroyWindow()
{
    if (!widget)
        return;
    // Windows inside this one, outermost first.
    KObj::CArray<CWnd*> inner;
    // Collected up front because the handlers below can create or delete windows. Qt's
    // isAncestorOf stops at window borders, so a dialog owned by this window is not in the list.
    for (const CWnd* live : std::as_const(LiveWnds())) {
        if (live == this || !live->widget)
            continue;
        if (widget->isAncestorOf(live->widget))
            inner.append(const_cast<CWnd*>(live));
    }
    // Outermost first: by depth below this window.
    auto depth = [root = widget.data()](const CWnd* wnd) {
        int level = 0;
        for (const QWidget* w = wnd->widget; w && w != root; w = w->parentWidget())
            ++level;
        return level;
    };
    // The live set has no useful order. For a panel in this window and a list in that panel the
    // depths are 1 and 2, so the panel comes first.
    std::stable_sort(inner.begin(), inner.end(), [&](CWnd* a, CWnd* b) { return depth(a) < depth(b); });
    {
        // What the windows save as they go (layouts, columns) reaches the
        // settings file in one write.
        KObj::CSetupBatch settingsBatch;
        GadraGuard(this, WM_DESTROY, [this] { OnDestroy(); });
        for (CWnd* wnd : std::as_const(inner))
            if (IsLive(wnd) && wnd->IsWindow())
                GadraGuard(wnd, WM_DESTROY, [wnd] { wnd->OnDestroy(); });
        GadraGuard(this, WM_DESTROY, [&settingsBatch] { settingsBatch.Commit(); });
    }
    // Done before the widgets go, so that no inner object loses its widget while still attached to
    // it.
    for (CWnd* wnd : std::as_const(inner))
        if (IsLive(wnd))
            wnd->Detach();
    DeleteWidget();
    for (auto it = inner.crbegin(); it != inner.crend(); ++it)
        if (IsLive(*it))
            GadraGuard(*it, WM_NCDESTROY, [wnd = *it] { wnd->OnNcDestroy(); });
    // Nothing in this method uses the object after this call.
    GadraGuard(this, WM_NCDESTROY, [this] { OnNcDestroy(); });
}

CWnd* CWnd::FromWidget(const QWidget* candidate)
{
    if (!candidate)
        return nullptr;
    const QVariant value = candidate->property(wndProperty);
    if (!value.isValid())
        return nullptr;
    auto* wnd = reinterpret_cast<CWnd*>(value.value<quintptr>());
    // The order matters: the address is looked up in the live set before it is dereferenced. The
    // second test catches an address that now belongs to another CWnd.
    return IsLive(wnd) && wnd->widget == candidate ? wnd : nullptr;
}

// Starts with the widget itself and returns the innermost CWnd around it, passing over plain Qt
// widgets.
CWnd* CWnd::FromWidgetOrAncestor(const QWidget* candidate)
{
    for (const QWidget* w = candidate; w; w = w->parentWidget())
        if (CWnd* wnd = FromWidget(w))
            return wnd;
    return nullptr;
}

// The search follows Qt parents across window borders, so the parent of a dialog is the window
// that owns it.
CWnd* CWnd::GetParentWnd() const
{
    return widget ? FromWidgetOrAncestor(widget->parentWidget()) : nullptr;
}

CWnd* CWnd::GetTopLevelWnd()
{
    if (!widget)
        return this;
    CWnd* top = FromWidgetOrAncestor(widget->window());
    return top ? top : this;
}

void CWnd::ShowWindow(int showCommand)
{
    if (!widget)
        return;
    switch (showCommand) {
    case SW_HIDE:
        widget->hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        widget->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        widget->showMaximized();
        break;
    case SW_RESTORE:
        widget->showNormal();
        break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA: {
        // The attribute is set for this one call and then put back, so later shows activate the
        // window as before.
        const bool had = widget->testAttribute(Qt::WA_ShowWithoutActivating);
        widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
        // SW_SHOWNOACTIVATE also restores a minimised window, while SW_SHOWNA leaves it minimised.
        if (showCommand == SW_SHOWNOACTIVATE && widget->isMinimized())
            widget->showNormal();
        else
            widget->show();
        widget->setAttribute(Qt::WA_ShowWithoutActivating, had);
        break;
    }
    default:
        widget->show();
        break;
    }
}

bool CWnd::IsWindowVisible() const
{
    return widget && widget->isVisible();
}

bool CWnd::IsIconic() const
{
    return widget && widget->isMinimized();
}

// Looks for a visible, enabled top-level window whose chain of parents leads into this one. An
// indirect owner counts: for a box over a dialog over the main window, the main window gets true.
bool CWnd::OwnsEnabledPopup() const
{
    if (!widget)
        return false;
    const QWidget* own = widget->window();
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (const QWidget* top : tops) {
        if (top == own || !top->isVisible() || !top->isEnabled())
            continue;
        for (const QWidget* w = top->parentWidget(); w; w = w->parentWidget())
            if (w->window() == own)
                return true;
    }
    return false;
}

void CWnd::SetForegroundWindow()
{
    if (!widget)
        return;
    QWidget* top = widget->window();
    top->raise();
    top->activateWindow();
}

void CWnd::UpdateWindow()
{
    if (widget)
        widget->update();
}

void CWnd::SetWindowText(const CUnicodeString& text)
{
    SetWidgetText(widget, text);
}

// A top-level widget is tested first, so that a label or button shown as a window gets a title.
// Other child widgets store the text as their window title, which GetWidgetText reads back in the
// same order.
void CWnd::SetWidgetText(QWidget* widget, const CUnicodeString& text)
{
    if (!widget)
        return;
    if (widget->isWindow())
        widget->setWindowTitle(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(text);
    else if (auto* box = qobject_cast<QGroupBox*>(widget))
        box->setTitle(text);
    else
        widget->setWindowTitle(text);
}

CUnicodeString CWnd::GetWindowText() const
{
    return GetWidgetText(widget);
}

CUnicodeString CWnd::GetWidgetText(const QWidget* widget)
{
    if (!widget)
        return {};
    if (widget->isWindow())
        return widget->windowTitle();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (auto* box = qobject_cast<const QGroupBox*>(widget))
        return box->title();
    return widget->windowTitle();
}

void CWnd::EnableWindow(bool enable)
{
    if (widget)
        widget->setEnabled(enable);
}

bool CWnd::IsWindowEnabled() const
{
    return widget && widget->isEnabled();
}

void CWnd::SetFocus()
{
    if (!widget)
        return;
    if (widget->isWindow())
        widget->activateWindow();
    widget->setFocus(Qt::OtherFocusReason);
}

void CWnd::SetIcon(const CIcon& icon, int)
{
    if (widget)
        widget->setWindowIcon(icon.GetQIcon());
}

void CWnd::RedrawWindow(uint32 flags)
{
    if (!widget)
        return;
    // repaint draws before it returns; update only schedules a paint, and Qt merges several of
    // them.
    if (flags & RDW_UPDATENOW)
        widget->repaint();
    else
        widget->update();
}

// Global position and size of the widget without the window frame.
QRect CWnd::GetWindowRect() const
{
    if (!widget)
        return {};
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

QRect CWnd::GetClientRect() const
{
    return widget ? widget->rect() : QRect();
}

void CWnd::MoveWindow(const QRect& rect, bool repaint)
{
    if (!widget)
        return;
    widget->setGeometry(rect);
    if (repaint)
        widget->update();
}

// The child's rectangle in this window's client coordinates. A child at (5, 5) in a panel at (20,
// 10) gives (25, 15). A child that is not direct must still be a descendant, as mapTo requires.
QRect CWnd::GetChildRect(const QWidget* child) const
{
    if (!widget || !child)
        return {};
    if (child->parentWidget() == widget)
        return child->geometry();
    return QRect(child->mapTo(widget, QPoint(0, 0)), child->size());
}

// Returns 0 for a null widget, a missing id and one that is not a number.
int CWnd::GetControlId(const QWidget* control)
{
    if (!control)
        return 0;
    bool ok = false;
    const int id = control->property(controlIdProperty).toInt(&ok);
    return ok ? id : 0;
}

void CWnd::SetControlId(QWidget* control, int id)
{
    if (control)
        control->setProperty(controlIdProperty, id);
}

int CWnd::GetDlgCtrlID() const
{
    return GetControlId(widget);
}

void CWnd::SetDlgCtrlID(int id)
{
    SetControlId(widget, id);
}

QWidget* CWnd::GetDlgItem(int id) const
{
    if (!widget)
        return nullptr;
    // Searches all levels, not only direct children, and the first match wins, so ids should be
    // unique within a window.
    const QList<QWidget*> children = widget->findChildren<QWidget*>();
    for (QWidget* child : children) {
        const QVariant value = child->property(controlIdProperty);
        // An unset property would convert to 0, so without the validity test a search for id 0
        // would match any unmarked widget.
        if (value.isValid() && value.toInt() == id)
            return child;
    }
    return nullptr;
}

// Starts a repeating timer. An id already in use is restarted with the new interval and keeps its
// single connection. Needs an attached widget; a negative interval counts as 0, which fires
// whenever the event loop comes round.
bool CWnd::SetTimer(int id, int elapseMs)
{
    if (!hook)
        return false;
    QTimer* timer = hook->timers.value(id);
    if (!timer) {
        timer = new QTimer(hook);
        hook->timers.insert(id, timer);
        QObject::connect(timer, &QTimer::timeout, hook, [h = hook, id] { h->Tick(id); });
    }
    timer->start(std::max(0, elapseMs));
    return true;
}

bool CWnd::KillTimer(int id)
{
    if (!hook)
        return false;
    // Removed from the map first, so that a deferred tick finds nothing to deliver.
    QTimer* timer = hook->timers.take(id);
    if (!timer)
        return false;
    timer->stop();
    // Deferred because a timer is often killed from its own tick, while its timeout signal is
    // still being sent.
    timer->deleteLater();
    return true;
}

bool CWnd::HasTimer(int id) const
{
    return hook && hook->timers.contains(id);
}

// Creates the action for a command at the first request and returns the same one afterwards. It
// needs an attached widget.
QAction* CWnd::GetCommandAction(int id)
{
    if (QAction* action = commandActions.value(id))
        return action;
    KORVO_CHECK(widget && hook, "CWnd");
    auto* action = new QAction(hook);
    action->setData(id);
    // In a top-level window the shortcut works anywhere in the window; in a child only while the
    // focus is in it or below it.
    action->setShortcutContext(widget->isWindow() ? Qt::WindowShortcut : Qt::WidgetWithChildrenShortcut);
    widget->addAction(action);
    QObject::connect(action, &QAction::triggered, hook, [h = hook, id] {
        if (h->wnd)
            h->wnd->RunCommand(id);
    });
    commandActions.insert(id, action);
    return action;
}

// Goes through the hook when there is one, so that the depth is counted and a command may destroy
// its own window.
void CWnd::RunCommand(int id)
{
    if (hook)
        hook->Run(WM_COMMAND, [this, id] { ExecuteCommand(id); });
    else
        GadraGuard(this, WM_COMMAND, [this, id] { ExecuteCommand(id); });
}

void CWnd::AddAccelerators(const CUnicodeString& resourceName)
{
    const QJsonObject resource = LoadJsonResource(resourceName);
    const QJsonArray entries = resource.value(QStringLiteral("accelerators")).toArray();
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        const int id = entry.value(QStringLiteral("id")).toInt();
        const QKeySequence key(entry.value(QStringLiteral("key")).toString(), QKeySequence::PortableText);
        if (id == 0 || key.isEmpty())
            KORVO_INTERNAL_ERROR("CWnd", QStringLiteral("bad accelerator in %1").arg(resourceName));
        QAction* action = GetCommandAction(id);
        // Keys add up: two entries with one id and the keys Ctrl+C and Ctrl+Ins give an action
        // with both. Loading the same resource again adds nothing.
        QList<QKeySequence> keys = action->shortcuts();
        if (!keys.contains(key))
            keys.append(key);
        action->setShortcuts(keys);
    }
}

bool CWnd::RouteCmdMsg(TCmdMsg& msg)
{
    if (DispatchCmdMsg(msg))
        return true;
    if (CWnd* parent = GetParentWnd()) {
        // A copy is marked as coming from a child, so the caller's message keeps its own flag.
        TCmdMsg up = msg;
        up.fromChild = true;
        return parent->RouteCmdMsg(up);
    }
    // Reached at the outermost window only, which makes the application the last stop of the
    // route.
    if (CWinApp* app = GetApp())
        return app->DispatchCmdMsg(msg);
    return false;
}

// Offers the notification to the control's own map first and then to the parent's route. A control
// without a parent window ends there, and false means nobody handled it.
bool CWnd::SendNotify(int code)
{
    TCmdMsg own;
    own.id = GetDlgCtrlID();
    own.code = code;
    if (DispatchCmdMsg(own))
        return true;
    CWnd* parent = GetParentWnd();
    if (!parent)
        return false;
    TCmdMsg up = own;
    up.fromChild = true;
    return parent->RouteCmdMsg(up);
}

// Runs a nested event loop until EndModalLoop, a quit request or, if asked for, the destruction of
// the widget, and returns the exit value. Only one such loop may run per window, and this object
// must outlive the call, since its members are written afterwards.
int CWnd::DoModalLoop(uint32 flags)
{
    KORVO_CHECK(widget && !modalLoop, "CWnd");
    QEventLoop loop;
    modalLoop = &loop;
    modalResult = 0;
    if ((flags & MLF_SHOWWINDOW) && !widget->isVisible())
        widget->show();
    int exitCode = 0;
    // A quit already pending ends the call before the loop starts. The request is only peeked at,
    // so the outer loops see it as well.
    if ((flags & MLF_ENDONQUIT) && GadraPeekQuitRequest(exitCode)) {
        modalLoop = nullptr;
        return exitCode;
    }
    QMetaObject::Connection gone;
    // The loop is the receiver, so the connection cannot outlive it. A destroyed widget ends the
    // loop with 0.
    if (flags & MLF_ENDONDESTROY)
        gone = QObject::connect(widget.data(), &QObject::destroyed, &loop, [&loop] { loop.exit(0); });
    if (flags & MLF_ENDONQUIT)
        GadraRegisterModalLoop(&loop, true);
    const int result = loop.exec();
    if (flags & MLF_ENDONQUIT)
        GadraRegisterModalLoop(&loop, false);
    QObject::disconnect(gone);
    modalLoop = nullptr;
    return result;
}

// The result is stored even when no loop is running.
void CWnd::EndModalLoop(int result)
{
    modalResult = result;
    if (modalLoop)
        modalLoop->exit(result);
}

void CWnd::OnTimer(int)
{
}

// False passes the key on to the next outer window, and finally to Qt.
bool CWnd::PreTranslateMessage(TMsg&)
{
    return false;
}

CUnicodeString CWnd::GetHelpTopic() const
{
    return {};
}

// Qt's binary geometry is written as Base64, so it can be stored as plain text and read back by
// RestoreLayout.
CUnicodeString CWnd::SaveLayout() const
{
    if (!widget)
        return {};
    return QString::fromLatin1(widget->saveGeometry().toBase64());
}

// Returns false for an empty layout, and also when Qt does not accept the decoded data.
bool CWnd::RestoreLayout(const CUnicodeString& layout)
{
    if (!widget || layout.isEmpty())
        return false;
    return widget->restoreGeometry(QByteArray::fromBase64(layout.toLatin1()));
}

void CWnd::OnContextMenu(int x, int y)
{
    // A control without a menu of its own leaves the request to the window
    // it sits in, up to the top-level window, which drops it.
    if (!widget || widget->isWindow())
        return;
    if (CWnd* parent = GetParentWnd())
        parent->OnContextMenu(x, y);
}

void CWnd::DoRecalcLayout()
{
}

// Closing destroys the window by default. An override that wants to ask first calls this only on
// consent.
void CWnd::OnClose()
{
    DestroyWindow();
}

// The widgets still exist here, so this is the place to save layouts or read controls.
void CWnd::OnDestroy()
{
}

// The widget is gone by now and the object is detached.
void CWnd::OnNcDestroy()
{
}

void CWnd::OnIdleUpdate()
{
}

void CWnd::OnShowWindow(bool)
{
}

void CWnd::OnTrayNotify(int, unsigned)
{
}

} // namespace Gadra
