/*
 * Wraps a QMainWindow as a frame: Create builds and attaches it, then takes the icon and menu from
 * the resource id. The menu model is the source and the Qt menu bar a copy of it, rebuilt by
 * DrawMenuBar whenever the model reports a change. Commands pass from the focused view outwards to
 * the frame and then to the application. SaveLayout and RestoreLayout share one stream format, so
 * their fields must stay in the same order. Toolbars and popups are held as plain pointers that
 * the frame does not delete through its lists.
 */
#include "CFrameWindow.h"

#include "CCmdUI.h"
#include "CIcon.h"
#include "CMenu.h"
#include "CToolBar.h"
#include "CWinApp.h"
#include "GadraGuard.h"
#include "GadraResource.h"

#include <algorithm>

#include <QApplication>
#include <QDataStream>
#include <QGuiApplication>
#include <QIODevice>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>

namespace Gadra {

namespace {
// Written first by SaveLayout and compared by RestoreLayout, so that a string of another kind is
// refused before the window is touched.
const quint32 layoutMagic = 0x47444c31; // "GDL1"
}

CFrameWindow::CFrameWindow() = default;

CFrameWindow::~CFrameWindow()
{
    // The menu is shared and may outlive the frame, while its handler captures this; it has to be
    // cleared here.
    if (menu)
        menu->SetChangeHandler({});
}

bool CFrameWindow::Create(int resourceId, const CUnicodeString& title, CWnd* parent, const QRect& rect, uint32, uint32)
{
    KORVO_CHECK(!IsWindow(), "CFrameWindow");
    auto* window = new QMainWindow(parent ? parent->GetWidget() : nullptr);
    window->setWindowTitle(title);
    // Closing must not delete the widget behind the frame's back: OnClose decides whether it is
    // destroyed.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    if (rect.isValid() && !rect.isEmpty())
        window->setGeometry(rect);
    else
        window->resize(1000, 700);
    Attach(window, true);
    const CUnicodeString name = QString::number(resourceId);
    CIcon icon;
    if (icon.LoadIcon(name)) {
        window->setWindowIcon(icon.GetQIcon());
        // The first frame with an icon also gives it to the application; an icon set earlier is
        // kept.
        if (QApplication::windowIcon().isNull())
            QApplication::setWindowIcon(icon.GetQIcon());
    }
    // A resource without a "menu" entry is no failure: the frame is created without a menu.
    if (HasJsonResource(name) && LoadJsonResource(name).contains(QStringLiteral("menu")))
        SetMenu(CMenu::Load(name));
    return true;
}

QMainWindow* CFrameWindow::GetMainWindow() const
{
    return qobject_cast<QMainWindow*>(GetWidget());
}

void CFrameWindow::SetMenu(std::shared_ptr<CMenu> newMenu)
{
    // The old menu may still be held elsewhere, and a later change to it must no longer redraw
    // this frame.
    if (menu)
        menu->SetChangeHandler({});
    menu = std::move(newMenu);
    if (menu)
        menu->SetChangeHandler([this] { DrawMenuBar(); });
    DrawMenuBar();
}

void CFrameWindow::DrawMenuBar()
{
    QMainWindow* window = GetMainWindow();
    if (!window)
        return;
    QMenuBar* bar = window->menuBar();
    bar->clear();
    for (QMenu* old : std::as_const(barMenus)) {
        // Gone from the bar now, not only when deleted: the new menus take the items over.
        ReleaseMenuAccessibility(*old);
        // Deletion waits for the event loop, because the rebuild may have been started from one of
        // these very menus.
        old->deleteLater();
    }
    barMenus.clear();
    if (!menu)
        return;
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
        const TMenuItem* item = menu->GetItem(i);
        if (item->flags & MF_SEPARATOR) {
            bar->addSeparator();
        } else if (item->popup) {
            auto* popup = new CCommandMenu(item->text, bar);
            item->popup->Populate(*popup, *this);
            // The update handlers run just before the popup appears, so its items show the current
            // state. The guarded pointer covers a popup that has been deleted by then.
            QPointer<QMenu> guard(popup);
            QObject::connect(popup, &QMenu::aboutToShow, popup, [this, guard] {
                if (guard)
                    GadraGuard(this, WM_INITMENUPOPUP, [&] { UpdateMenuCommands(*guard, *this); });
            });
            bar->addMenu(popup);
            barMenus.append(popup);
        } else {
            // An item without a popup sits directly on the bar as the action of its command id.
            QAction* action = GetCommandAction(item->id);
            action->setText(item->text);
            bar->addAction(action);
        }
    }
}

void CFrameWindow::AddToolBar(CToolBar* toolBar)
{
    if (toolBar && !toolBars.contains(toolBar))
        toolBars.append(toolBar);
}

void CFrameWindow::RemoveToolBar(CToolBar* toolBar)
{
    toolBars.removeAll(toolBar);
}

CWnd* CFrameWindow::GetFocusedView() const
{
    QWidget* focus = QApplication::focusWidget();
    QWidget* frame = GetWidget();
    // Focus in a separate top-level window does not count, even if that window is a child of the
    // frame: isAncestorOf stops at window borders.
    if (!focus || !frame || !frame->isAncestorOf(focus))
        return nullptr;
    CWnd* view = CWnd::FromWidgetOrAncestor(focus);
    return view == this ? nullptr : view;
}

bool CFrameWindow::RouteCmdMsg(TCmdMsg& msg)
{
    // A message marked fromChild skips the view chain and starts at the frame itself. The first
    // window that handles the message ends the route.
    if (!msg.fromChild) {
        // The focused view and the windows around it, up to the frame.
        for (CWnd* view = GetFocusedView(); view && view != this; view = view->GetParentWnd())
            if (view->DispatchCmdMsg(msg))
                return true;
    }
    if (DispatchCmdMsg(msg))
        return true;
    if (CWinApp* app = GetApp())
        return app->DispatchCmdMsg(msg);
    return false;
}

void CFrameWindow::OnIdleUpdate()
{
    // An update handler may add or remove toolbars. The loop runs over a copy, and the check
    // against the live list skips a bar removed meanwhile.
    const KObj::CArray<CToolBar*> bars = toolBars;
    for (CToolBar* bar : bars)
        if (toolBars.contains(bar))
            bar->UpdateButtons(*this);
}

void CFrameWindow::OnClose()
{
    CWinApp* app = GetApp();
    if (app && app->GetMainWnd() == this) {
        GadraQuitApp(0);
        return;
    }
    DestroyWindow();
}

void CFrameWindow::OnNcDestroy()
{
    toolBars.clear();
    barMenus.clear();
    CWinApp* app = GetApp();
    if (app && app->GetMainWnd() == this)
        app->SetMainWnd(nullptr);
}

CUnicodeString CFrameWindow::SaveLayout() const
{
    QMainWindow* window = GetMainWindow();
    if (!window)
        return {};
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // A fixed stream version keeps saved layouts readable when the program is built with another
    // Qt 6.
    out.setVersion(QDataStream::Qt_6_0);
    out << layoutMagic << window->saveGeometry() << window->saveState();
    SaveExtraLayout(out);
    return QString::fromLatin1(data.toBase64());
}

bool CFrameWindow::RestoreLayout(const CUnicodeString& layout)
{
    QMainWindow* window = GetMainWindow();
    if (!window || layout.isEmpty())
        return false;
    const QByteArray data = QByteArray::fromBase64(layout.toLatin1());
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    QByteArray geometry;
    QByteArray state;
    in >> magic >> geometry >> state;
    if (in.status() != QDataStream::Ok || magic != layoutMagic)
        return false;
    window->restoreGeometry(geometry);
    // The size is corrected before restoreState, so the bars are restored into the size the window
    // will keep.
    ClampToScreen(*window);
    window->restoreState(state);
    const bool extra = RestoreExtraLayout(in);
    AfterRestoreLayout();
    // When the extra part fails, the result is false although geometry and bars have already been
    // restored.
    return extra;
}

void CFrameWindow::ClampToScreen(QWidget& window)
{
    if (window.isMaximized() || window.isFullScreen())
        return;
    // A layout saved on a larger screen (or another monitor set-up) must not
    // leave the window bigger than the screen or out of reach.
    QScreen* screen = QGuiApplication::screenAt(window.geometry().center());
    // The window's centre may lie on no screen at all, for instance after a monitor was unplugged.
    if (!screen)
        screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect frame = window.frameGeometry();
    const QSize border = frame.size() - window.geometry().size();
    // The size excludes the window border, so that is taken off first: 1920 available less a
    // border of 16 leaves 1904. The minimum size wins over the screen.
    const QSize size = window.size().boundedTo(available.size() - border).expandedTo(window.minimumSize());
    QPoint topLeft = frame.topLeft();
    const QSize frameSize = size + border;
    // right() is the last pixel inside, hence the + 1: on a screen from 0 to 1919 a frame 800 wide
    // may start at 0 to 1120. The max keeps the upper limit from falling below the lower one,
    // which std::clamp does not allow; a frame too large sits at the left edge.
    topLeft.setX(std::clamp(topLeft.x(), available.left(),
                            std::max(available.left(), available.right() + 1 - frameSize.width())));
    topLeft.setY(std::clamp(topLeft.y(), available.top(),
                            std::max(available.top(), available.bottom() + 1 - frameSize.height())));
    window.resize(size);
    window.move(topLeft);
}

void CFrameWindow::SaveExtraLayout(QDataStream&) const
{
}

bool CFrameWindow::RestoreExtraLayout(QDataStream&)
{
    // The base writes no extra data, so there is nothing to read and nothing that can fail.
    return true;
}

void CFrameWindow::AfterRestoreLayout()
{
    // This has to follow restoreState, which has just applied the visibility stored in the layout.
    for (CToolBar* bar : std::as_const(toolBars))
        bar->ApplyVisibility();
}

} // namespace Gadra
