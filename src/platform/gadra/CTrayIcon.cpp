/*
 * Wraps Qt's system tray icon and turns its signals into tray notifications for an owner window.
 * Create makes the icon but does not show it; Show does, and balloons are accepted only while it
 * is shown. The flags and balloon fields record what was requested, apart from the Qt object,
 * which is a child of the owner's widget and so can go away with it. Destroy resets the object so
 * that Create can be called again.
 */
#include "CTrayIcon.h"

#include "CMenu.h"
#include "CWnd.h"
#include "GadraGuard.h"
#include "KBlocking.h"
#include "KException.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QWidget>

namespace Gadra {

namespace {

// Negative asks the system, 0 stands for no tray and a positive value for an available one.
int trayAvailableForTesting = -1;

} // namespace

CTrayIcon::CTrayIcon() = default;

CTrayIcon::~CTrayIcon()
{
    Destroy();
}

bool CTrayIcon::Create(CWnd& ownerWnd, int trayId, const CIcon& trayIcon, const CUnicodeString& trayTip)
{
    KORVO_CHECK(!created && ownerWnd.GetWidget(), "CTrayIcon");
    owner = &ownerWnd;
    id = trayId;
    icon = trayIcon;
    tip = trayTip;
    created = true;
    tray = new QSystemTrayIcon(icon.GetQIcon(), ownerWnd.GetWidget());
    tray->setToolTip(tip);
    // The tray is also the context object, so the connection ends when it is deleted and the
    // captured this is not used through it after Destroy.
    QObject::connect(tray, &QSystemTrayIcon::activated, tray, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            Notify(TN_LBUTTONUP);
            break;
        case QSystemTrayIcon::DoubleClick:
            Notify(TN_LBUTTONDBLCLK);
            break;
        case QSystemTrayIcon::Context:
            Notify(TN_CONTEXTMENU);
            break;
        default:
            break;
        }
    });
    QObject::connect(tray, &QSystemTrayIcon::messageClicked, tray, [this] {
        // Cleared before the owner is told, so its handler already sees the balloon as gone.
        balloonShown = false;
        Notify(TN_BALLOONUSERCLICK);
    });
    return true;
}

void CTrayIcon::SetContextMenu(const CMenu& menu)
{
    KORVO_CHECK(created && tray && owner, "CTrayIcon");
    // Each call replaces the previous menu, which is deleted here first.
    delete contextMenu.data();
    auto* popup = new CCommandMenu(owner->GetWidget());
    menu.Populate(*popup, *owner);
    CWnd* target = owner;
    // Command states are refreshed each time the menu is about to open, so they match the program
    // at that moment. The lambda captures the popup and the owner, not this object.
    QObject::connect(popup, &QMenu::aboutToShow, popup, [popup, target] {
        GadraGuard(target, WM_INITMENUPOPUP, [popup, target] { UpdateMenuCommands(*popup, *target); });
    });
    tray->setContextMenu(popup);
    contextMenu = popup;
}

// May run repeatedly, also from the destructor after an explicit call: deleting a null menu does
// nothing, and the icon is tested first.
void CTrayIcon::Destroy()
{
    delete contextMenu.data();
    if (tray) {
        tray->hide();
        delete tray.data();
    }
    created = false;
    shown = false;
    balloonShown = false;
    owner = nullptr;
}

void CTrayIcon::SetIcon(const CIcon& trayIcon)
{
    icon = trayIcon;
    if (tray)
        tray->setIcon(icon.GetQIcon());
}

void CTrayIcon::SetTip(const CUnicodeString& trayTip)
{
    tip = trayTip;
    if (tray)
        tray->setToolTip(tip);
}

void CTrayIcon::Show(bool show)
{
    if (!created)
        return;
    shown = show;
    // Hiding the icon also ends the balloon as far as the record goes.
    if (!show)
        balloonShown = false;
    if (tray)
        tray->setVisible(show);
}

void CTrayIcon::ShowBalloon(const CUnicodeString& text, const CUnicodeString& title, int timeoutMs, uint32 iconFlags)
{
    // A hidden icon shows no balloon.
    if (!created || !shown)
        return;
    // The request is recorded and counted even if the Qt icon is gone; balloonCount therefore
    // counts accepted requests, not balloons seen on screen.
    balloonShown = true;
    balloonText = text;
    balloonTitle = title;
    balloonIcon = iconFlags;
    ++balloonCount;
    if (!tray)
        return;
    QSystemTrayIcon::MessageIcon kind = QSystemTrayIcon::NoIcon;
    // Only the low two bits choose the picture, so further flags do not disturb the choice; the
    // full value stays in balloonIcon.
    switch (iconFlags & 0x3) {
    case NIIF_INFO:
        kind = QSystemTrayIcon::Information;
        break;
    case NIIF_WARNING:
        kind = QSystemTrayIcon::Warning;
        break;
    case NIIF_ERROR:
        kind = QSystemTrayIcon::Critical;
        break;
    default:
        break;
    }
    tray->showMessage(title, text, kind, timeoutMs);
}

void CTrayIcon::HideBalloon()
{
    if (!balloonShown)
        return;
    balloonShown = false;
    // Qt has no call to take a balloon back. On an X11 tray host Qt draws the
    // balloon itself as a top-level tip window, which can be closed; a desktop
    // notification service keeps its own until it times out.
    const QWidgetList tops = QApplication::topLevelWidgets();
    // QBalloonTip is internal to Qt, so the window is recognised by its class name. Each visible
    // one in the application is hidden.
    for (QWidget* top : tops)
        if (top->isVisible() && qstrcmp(top->metaObject()->className(), "QBalloonTip") == 0)
            top->hide();
}

bool CTrayIcon::IsTrayAvailable()
{
    if (trayAvailableForTesting >= 0)
        return trayAvailableForTesting != 0;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void CTrayIcon::SetTrayAvailableForTesting(int available)
{
    trayAvailableForTesting = available;
}

void CTrayIcon::Notify(unsigned event)
{
    // A click on the icon is the user's input: while the GUI thread waits
    // for long work it does nothing, as a click into a window does nothing.
    if (KObj::IsBlockingWorkPending())
        return;
    // The owner and the ID are copied into the lambda, so the call does not read this object's
    // members while the handler runs. Without an owner nothing is sent.
    if (CWnd* wnd = owner)
        GadraGuard(wnd, event, [wnd, trayId = id, event] { wnd->OnTrayNotify(trayId, event); });
}

} // namespace Gadra
