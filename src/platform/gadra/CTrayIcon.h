#pragma once
// An icon in the notification area with balloons. It keeps its own state
// (shown, icon, tip, the last balloon), so the program's logic works and can
// be tested where no tray host runs (offscreen, a bare X server); clicks and
// balloon clicks reach the owner window's OnTrayNotify.

#include "CIcon.h"
#include "GadraDefs.h"

#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>

namespace Gadra {

class CMenu;
class CWnd;

// Balloon icons.
enum : uint32 { NIIF_NONE = 0, NIIF_INFO = 1, NIIF_WARNING = 2, NIIF_ERROR = 3 };
// Tray notifications to the owner.
enum : unsigned {
    TN_LBUTTONUP = 0x0202,
    TN_LBUTTONDBLCLK = 0x0203,
    TN_RBUTTONUP = 0x0205,
    TN_CONTEXTMENU = 0x007B,
    TN_BALLOONUSERCLICK = 0x0405
};

class CTrayIcon {
public:
    CTrayIcon();
    ~CTrayIcon();
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    // Not shown yet.
    bool Create(CWnd& owner, int id, const CIcon& icon, const CUnicodeString& tip);
    void Destroy();
    bool IsCreated() const { return created; }

    // The menu the tray host shows on a right click (a desktop may offer no
    // other way to reach the owner); its commands take the owner's route and
    // their update handlers run when it opens.
    void SetContextMenu(const CMenu& menu);
    QMenu* GetContextMenu() const { return contextMenu.data(); }

    void SetIcon(const CIcon& icon);
    void SetTip(const CUnicodeString& tip);
    void Show(bool show);
    bool IsShown() const { return shown; }
    const CIcon& GetIcon() const { return icon; }
    const CUnicodeString& GetTip() const { return tip; }

    void ShowBalloon(const CUnicodeString& text, const CUnicodeString& title, int timeoutMs, uint32 iconFlags);
    void HideBalloon();
    bool IsBalloonShown() const { return balloonShown; }
    const CUnicodeString& GetBalloonText() const { return balloonText; }
    const CUnicodeString& GetBalloonTitle() const { return balloonTitle; }
    uint32 GetBalloonIcon() const { return balloonIcon; }
    int GetBalloonCount() const { return balloonCount; }

    QSystemTrayIcon* GetSystemTrayIcon() const { return tray.data(); }
    // Whether the platform shows tray icons at all (a tray host runs).
    static bool IsTrayAvailable();
    // Tests decide what IsTrayAvailable answers (-1: ask the platform again).
    static void SetTrayAvailableForTesting(int available);

private:
    void Notify(unsigned event);

    QPointer<QSystemTrayIcon> tray;
    QPointer<QMenu> contextMenu;
    CWnd* owner = nullptr;
    int id = 0;
    bool created = false;
    bool shown = false;
    CIcon icon;
    CUnicodeString tip;
    bool balloonShown = false;
    CUnicodeString balloonText;
    CUnicodeString balloonTitle;
    uint32 balloonIcon = NIIF_NONE;
    int balloonCount = 0;
};

} // namespace Gadra
