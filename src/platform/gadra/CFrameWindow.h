#pragma once
// A top-level frame on QMainWindow, created from a frame resource: the menu
// "menus/<id>.json" and the icon "images/<id>.svg". Commands take the route
// focused view → frame → application; update handlers run when a menu opens
// and, for the toolbars, on idle.

#include "CWnd.h"

#include <memory>

class QDataStream;
class QMainWindow;
class QMenu;

namespace Gadra {

class CMenu;
class CToolBar;

class CFrameWindow : public CWnd {
public:
    CFrameWindow();
    ~CFrameWindow() override;

    // The window (not shown yet). An empty rect means the library's default
    // size. The styles are accepted for the record.
    bool Create(int resourceId, const CUnicodeString& title, CWnd* parent = nullptr, const QRect& rect = {},
                uint32 style = WS_OVERLAPPEDWINDOW, uint32 exStyle = 0);
    QMainWindow* GetMainWindow() const;

    // The frame's menu (null when the resource has none). Changing it
    // rebuilds the menu bar.
    CMenu* GetMenu() const { return menu.get(); }
    void SetMenu(std::shared_ptr<CMenu> newMenu);
    void DrawMenuBar();

    // Toolbars register themselves so that their buttons are updated on idle.
    void AddToolBar(CToolBar* toolBar);
    void RemoveToolBar(CToolBar* toolBar);

    // The first view window inside the frame that holds the focus (or null).
    CWnd* GetFocusedView() const;

    bool RouteCmdMsg(TCmdMsg& msg) override;
    void OnIdleUpdate() override;
    // Closing the application's main window ends the message loop (the
    // application destroys it afterwards); other frames are destroyed.
    void OnClose() override;
    void OnNcDestroy() override;
    CUnicodeString SaveLayout() const override;
    bool RestoreLayout(const CUnicodeString& layout) override;
    // Fits a window that is neither maximized nor full screen into the
    // available area of its screen: no larger, and not off its edges.
    static void ClampToScreen(QWidget& window);

protected:
    // Extra state of derived frames inside the saved layout.
    virtual void SaveExtraLayout(QDataStream& out) const;
    virtual bool RestoreExtraLayout(QDataStream& in);
    // After a restore, bars get back the visibility the program gave them.
    virtual void AfterRestoreLayout();

private:
    std::shared_ptr<CMenu> menu;
    KObj::CArray<CToolBar*> toolBars;
    KObj::CArray<QMenu*> barMenus;
};

} // namespace Gadra
