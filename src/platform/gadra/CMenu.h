#pragma once
// Menus: a tree of items (commands, separators, popups) loaded by name from
// the resource module and edited like a Windows menu. A frame shows its menu
// in its menu bar and rebuilds the bar whenever the menu changes;
// TrackPopupMenu shows one as a pop-up. Items become the owner window's
// command actions, so commands take the owner's route and update handlers
// run when a popup opens.

#include "GadraDefs.h"

#include <QMenu>

#include <functional>
#include <memory>

class QJsonArray;
class QPoint;

namespace Gadra {

class CWnd;
class CMenu;

struct TMenuItem {
    int id = 0;
    CUnicodeString text;
    uint32 flags = MF_STRING; // MF_SEPARATOR, MF_POPUP, MF_CHECKED, MF_GRAYED, MFT_RADIOCHECK
    std::shared_ptr<CMenu> popup;
};

class CMenu {
public:
    CMenu() = default;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // A menu resource "menus/<name>.json" ({"menu": [...]}); a missing or
    // malformed one is an internal error.
    static std::shared_ptr<CMenu> Load(const CUnicodeString& resourceName);
    bool LoadMenu(const CUnicodeString& resourceName);
    const CUnicodeString& GetName() const { return name; }

    int GetMenuItemCount() const { return static_cast<int>(items.size()); }
    // The command ID at the position: -1 for a popup, 0 for a separator or a
    // position out of range.
    int GetMenuItemID(int position) const;
    CUnicodeString GetMenuString(int position) const;
    const TMenuItem* GetItem(int position) const;
    // The popup at the position, or null.
    CMenu* GetSubMenu(int position) const;
    std::shared_ptr<CMenu> GetSubMenuPtr(int position) const;
    // The position of the command in this menu (not its popups), or -1.
    int FindCommandPosition(int id) const;

    // MF_BYPOSITION or MF_BYCOMMAND (searched in popups too). RemoveMenu
    // takes the item out and leaves its popup alive; DeleteMenu also drops it.
    bool RemoveMenu(int item, uint32 flags);
    bool DeleteMenu(int item, uint32 flags);
    // Takes the popup at the position out of this menu.
    std::shared_ptr<CMenu> DetachSubMenu(int position);
    bool AppendMenu(uint32 flags, int id = 0, const CUnicodeString& text = {});
    bool AppendMenu(const std::shared_ptr<CMenu>& popup, const CUnicodeString& text);
    bool InsertMenu(int position, uint32 flags, int id, const CUnicodeString& text);

    // MF_CHECKED / MF_UNCHECKED by command; returns false when not found.
    bool CheckMenuItem(int id, bool checked);
    // Checks the item check as the radio choice among first..last.
    bool CheckMenuRadioItem(int first, int last, int check, uint32 flags);
    bool EnableMenuItem(int id, bool enabled);
    bool IsChecked(int id) const;

    // Called after every change of this menu or its popups.
    void SetChangeHandler(std::function<void()> handler);

    // Fills a QMenu with the items; commands become the owner's actions.
    void Populate(QMenu& menu, CWnd& owner) const;

private:
    TMenuItem* FindCommand(int id, CMenu** holder = nullptr, int* position = nullptr);
    void Changed();
    void Parse(const QJsonArray& entries);

    CUnicodeString name;
    KObj::CArray<TMenuItem> items;
    CMenu* parent = nullptr;
    std::function<void()> changeHandler;
};

// A QMenu for the library's shared command actions. Qt keeps one accessible
// interface per action, bound to the first menu that showed it; when that
// menu goes, the interface dies with it and every other menu holding the
// action loses the item on the accessibility bus. This menu hands its
// items' interfaces back when it is cleared or destroyed.
class CCommandMenu : public QMenu {
public:
    explicit CCommandMenu(QWidget* parent = nullptr);
    CCommandMenu(const CUnicodeString& title, QWidget* parent);
    ~CCommandMenu() override;
};

// Makes the open pop-up menus children of the application on the
// accessibility bus, beside its windows (Qt's application lists no popup,
// so a screen reader walking the tree would not find one). Call it before
// the bridge first asks for the application, i.e. right after creating it.
void ShowPopupMenusToAccessibility();

// Drops the accessible interfaces of the menu's actions (and of its popups'
// actions) that belong to this menu or to no live menu any more, so that the
// next menu showing an action builds a valid one.
void ReleaseMenuAccessibility(QMenu& menu);

// Runs the update handlers of every command in the QMenu along the owner's
// route (the library does this when a popup opens).
void UpdateMenuCommands(QMenu& menu, CWnd& owner);

// Shows the menu as a pop-up at the screen point ((-1, -1): at the cursor)
// for the owner window. Returns the chosen command with TPM_RETURNCMD (and
// then does not run it), otherwise runs it along the owner's route and
// returns it; 0 when nothing was chosen.
int TrackPopupMenu(const CMenu& menu, uint32 flags, int x, int y, CWnd& owner);
// The menu resource of that name (its first popup when the resource is a
// bar of popups).
int TrackPopupMenu(const CUnicodeString& resourceName, uint32 flags, int x, int y, CWnd& owner);

// Tests replace the pop-up with a hook that sees what would open; the hook
// returns the command to choose (0 for none).
using TTrackPopupMenuHook = std::function<int(const CMenu& menu, uint32 flags, int x, int y, CWnd& owner)>;
TTrackPopupMenuHook SetTrackPopupMenuHook(TTrackPopupMenuHook hook);

} // namespace Gadra
