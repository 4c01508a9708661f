/*
 * Builds menu trees from JSON resources, edits them and turns them into Qt menus for an owner
 * window. Successful edits end in Changed, which climbs the parent links to the nearest change
 * handler. Populate copies a tree into a QMenu made of the owner's command actions, and
 * UpdateMenuCommands then lets the owner set their state. TrackPopupMenu joins these steps:
 * populate, update, show, destroy the pop-up, repaint what it covered and lastly run the command.
 * The accessibility code lists open pop-ups under the application and drops item interfaces before
 * their menu goes.
 */
#include "CMenu.h"

#include "CCmdUI.h"
#include "CWnd.h"
#include "GadraGuard.h"
#include "GadraResource.h"
#include "KException.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QJsonArray>
#include <QMenu>
#include <QPointer>

#include <algorithm>

namespace Gadra {

namespace {

// Keeps the hook in a static built on first use. An empty hook means that TrackPopupMenu shows a
// real menu.
TTrackPopupMenuHook& TrackHook()
{
    static TTrackPopupMenuHook hook;
    return hook;
}

// The menu's command items, its popups' included.
QList<QAction*> CommandActions(const QMenu& menu)
{
    QList<QAction*> found;
    const QList<QAction*> actions = menu.actions();
    for (QAction* action : actions) {
        if (QMenu* sub = action->menu())
            found += CommandActions(*sub);
        else if (!action->isSeparator())
            found.append(action);
    }
    return found;
}

// Paints, right now, what a closed menu covered (screen coordinates) in the
// program's windows. The window system asks for it too, but only through
// events that wait until the chosen command is done; a command that takes
// long would leave the menu's place unpainted all that time.
void RepaintUnder(const QRect& covered)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (!window->isVisible() || window->isMinimized() || qobject_cast<QMenu*>(window))
            continue;
        // Keeps just the part that overlaps the window, in the window's own coordinates; without
        // an overlap the rectangle is empty.
        const QRect local = QRect(window->mapFromGlobal(covered.topLeft()), covered.size()) & window->rect();
        // repaint paints before it returns, whereas update would only queue a paint event.
        if (!local.isEmpty())
            window->repaint(local);
    }
}

// The visible pop-up menus, in a stable order while they stay open.
QList<QMenu*> OpenPopupMenus()
{
    QList<QMenu*> popups;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        if (auto* menu = qobject_cast<QMenu*>(window); menu && menu->isVisible())
            popups.append(menu);
    // The order is by address: child and indexOfChild each build this list anew, and their
    // positions must agree.
    std::sort(popups.begin(), popups.end());
    return popups;
}

// The application with its open pop-up menus after its windows.
class CApplicationWithPopups : public QAccessibleApplication {
public:
    int childCount() const override { return QAccessibleApplication::childCount() + int(OpenPopupMenus().size()); }
    QAccessibleInterface* child(int index) const override
    {
        // With 2 windows and 1 open pop-up, index 2 becomes pop-up 0 and index 3 gives null;
        // indexOfChild turns that pop-up back into 2.
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        const QList<QMenu*> popups = OpenPopupMenus();
        index -= windows;
        return index < popups.size() ? QAccessible::queryAccessibleInterface(popups.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int window = QAccessibleApplication::indexOfChild(child);
        if (window >= 0 || !child)
            return window;
        // An object that is no menu casts to null, which is not in the list, so the result is -1.
        const qsizetype popup = OpenPopupMenus().indexOf(qobject_cast<QMenu*>(child->object()));
        return popup < 0 ? -1 : QAccessibleApplication::childCount() + int(popup);
    }
};

QAccessibleInterface* ApplicationFactory(const QString&, QObject* object)
{
    // Null tells Qt that this factory does not handle the object, so that it goes on to the other
    // factories.
    return object && object == qApp ? new CApplicationWithPopups : nullptr;
}

} // namespace

void ShowPopupMenusToAccessibility()
{
    // The static's initializer runs once, so later calls do not install the factory again.
    static const bool installed = (QAccessible::installFactory(&ApplicationFactory), true);
    Q_UNUSED(installed);
}

CCommandMenu::CCommandMenu(QWidget* parent) : QMenu(parent)
{
}

CCommandMenu::CCommandMenu(const CUnicodeString& title, QWidget* parent) : QMenu(title, parent)
{
}

CCommandMenu::~CCommandMenu()
{
    // Done in this destructor because the QMenu base is still whole here and can list its actions.
    ReleaseMenuAccessibility(*this);
}

void ReleaseMenuAccessibility(QMenu& menu)
{
    const QList<QAction*> actions = menu.actions();
    for (QAction* action : actions) {
        if (QMenu* sub = action->menu())
            ReleaseMenuAccessibility(*sub);
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(action);
        if (!item)
            continue;
        // An invalid interface is not asked for its parent and counts as ownerless. One that
        // belongs to another menu is left alone, since the action may be on show there.
        QAccessibleInterface* owner = item->isValid() ? item->parent() : nullptr;
        if (!owner || owner->object() == &menu)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(item));
    }
}

std::shared_ptr<CMenu> CMenu::Load(const CUnicodeString& resourceName)
{
    auto menu = std::make_shared<CMenu>();
    menu->LoadMenu(resourceName);
    return menu;
}

bool CMenu::LoadMenu(const CUnicodeString& resourceName)
{
    const QJsonObject resource = LoadJsonResource(resourceName);
    if (!resource.value(QStringLiteral("menu")).isArray())
        KORVO_INTERNAL_ERROR("CMenu", QStringLiteral("%1 is not a menu").arg(resourceName));
    items.clear();
    name = resourceName;
    Parse(resource.value(QStringLiteral("menu")).toArray());
    // Parse appends without calling Changed, so a handler hears once of the finished menu rather
    // than of each item.
    Changed();
    return true;
}

// Takes the first kind that fits an entry: a true "separator", then the presence of "items",
// otherwise a command. Popups are parsed by recursion, so they may nest.
void CMenu::Parse(const QJsonArray& entries)
{
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        TMenuItem item;
        if (entry.value(QStringLiteral("separator")).toBool()) {
            item.flags = MF_SEPARATOR;
        } else if (entry.contains(QStringLiteral("items"))) {
            item.flags = MF_POPUP;
            item.id = -1;
            item.text = ResourceText(entry.value(QStringLiteral("text")).toString());
            item.popup = std::make_shared<CMenu>();
            // The popup carries the resource's name so that an error deep in the tree can report
            // it; the parent link lets its changes climb to this menu.
            item.popup->name = name;
            item.popup->parent = this;
            item.popup->Parse(entry.value(QStringLiteral("items")).toArray());
        } else {
            item.id = entry.value(QStringLiteral("id")).toInt();
            // toInt gives 0 for a missing or non-numeric id, and 0 already means "no command" to
            // GetMenuItemID and TrackPopupMenu.
            if (item.id == 0)
                KORVO_INTERNAL_ERROR("CMenu", QStringLiteral("item without a command in %1").arg(name));
            item.text = ResourceText(entry.value(QStringLiteral("text")).toString());
            if (entry.value(QStringLiteral("checked")).toBool())
                item.flags |= MF_CHECKED;
            if (entry.value(QStringLiteral("radio")).toBool())
                item.flags |= MFT_RADIOCHECK;
        }
        items.append(std::move(item));
    }
}

int CMenu::GetMenuItemID(int position) const
{
    const TMenuItem* item = GetItem(position);
    if (!item || (item->flags & MF_SEPARATOR))
        return 0;
    return item->popup ? -1 : item->id;
}

CUnicodeString CMenu::GetMenuString(int position) const
{
    const TMenuItem* item = GetItem(position);
    return item ? item->text : CUnicodeString();
}

// Gives null for a position out of range, which the other getters build on. The pointer leads into
// items, so do not keep it across an insertion or removal.
const TMenuItem* CMenu::GetItem(int position) const
{
    return position >= 0 && position < items.size() ? &items.at(position) : nullptr;
}

CMenu* CMenu::GetSubMenu(int position) const
{
    const TMenuItem* item = GetItem(position);
    return item ? item->popup.get() : nullptr;
}

std::shared_ptr<CMenu> CMenu::GetSubMenuPtr(int position) const
{
    const TMenuItem* item = GetItem(position);
    return item ? item->popup : nullptr;
}

int CMenu::FindCommandPosition(int id) const
{
    for (int i = 0; i < items.size(); ++i)
        if (!items.at(i).popup && !(items.at(i).flags & MF_SEPARATOR) && items.at(i).id == id)
            return i;
    return -1;
}

// Searches depth first in menu order, so the first of duplicate ids is found. Popups are entered
// but do not match themselves. On a match, holder and position are written by the menu that
// directly holds the item; otherwise they stay as they were.
TMenuItem* CMenu::FindCommand(int id, CMenu** holder, int* position)
{
    for (int i = 0; i < items.size(); ++i) {
        TMenuItem& item = items[i];
        if (item.popup) {
            if (TMenuItem* found = item.popup->FindCommand(id, holder, position))
                return found;
        } else if (!(item.flags & MF_SEPARATOR) && item.id == id) {
            if (holder)
                *holder = this;
            if (position)
                *position = i;
            return &item;
        }
    }
    return nullptr;
}

bool CMenu::RemoveMenu(int item, uint32 flags)
{
    CMenu* holder = this;
    int position = item;
    // By command, item is an id and FindCommand replaces both holder and position: for the third
    // entry of a popup they become that popup and 2. By position, just this menu is looked at, and
    // this is the way to remove a popup or separator.
    if (!(flags & MF_BYPOSITION) && !FindCommand(item, &holder, &position))
        return false;
    if (position < 0 || position >= holder->items.size())
        return false;
    TMenuItem removed = holder->items.takeAt(position);
    // The popup may live on through another shared pointer, so its link is cut; otherwise its
    // later changes would still be reported to this menu.
    if (removed.popup)
        removed.popup->parent = nullptr;
    holder->Changed();
    return true;
}

bool CMenu::DeleteMenu(int item, uint32 flags)
{
    // A popup taken out this way ends here unless another shared pointer holds it.
    return RemoveMenu(item, flags);
}

std::shared_ptr<CMenu> CMenu::DetachSubMenu(int position)
{
    // Taking a share first keeps the popup alive when RemoveMenu destroys the item.
    std::shared_ptr<CMenu> popup = GetSubMenuPtr(position);
    if (!popup)
        return nullptr;
    RemoveMenu(position, MF_BYPOSITION);
    return popup;
}

bool CMenu::AppendMenu(uint32 flags, int id, const CUnicodeString& text)
{
    return InsertMenu(static_cast<int>(items.size()), flags, id, text);
}

bool CMenu::InsertMenu(int position, uint32 flags, int id, const CUnicodeString& text)
{
    // A position equal to the item count appends. MF_POPUP is refused because an id and a text
    // cannot carry a popup; the AppendMenu overload with a shared pointer does that.
    if (position < 0 || position > items.size() || (flags & MF_POPUP))
        return false;
    TMenuItem item;
    // MF_BYPOSITION describes the call and not the item, so it is not stored.
    item.flags = flags & ~MF_BYPOSITION;
    item.id = (flags & MF_SEPARATOR) ? 0 : id;
    item.text = text;
    items.insert(position, std::move(item));
    Changed();
    return true;
}

bool CMenu::AppendMenu(const std::shared_ptr<CMenu>& popup, const CUnicodeString& text)
{
    if (!popup || popup.get() == this)
        return false;
    TMenuItem item;
    item.flags = MF_POPUP;
    item.id = -1;
    item.text = text;
    item.popup = popup;
    popup->parent = this;
    items.append(std::move(item));
    Changed();
    return true;
}

bool CMenu::CheckMenuItem(int id, bool checked)
{
    CMenu* holder = nullptr;
    TMenuItem* item = FindCommand(id, &holder);
    if (!item)
        return false;
    item->flags = checked ? (item->flags | MF_CHECKED) : (item->flags & ~MF_CHECKED);
    holder->Changed();
    return true;
}

bool CMenu::CheckMenuRadioItem(int first, int last, int check, uint32 flags)
{
    bool found = false;
    // Gives an item the radio look and clears its check before setting it on the chosen one. For
    // ids 10 to 12 with check 11, all three get MFT_RADIOCHECK and 11 alone gets MF_CHECKED.
    auto mark = [&](TMenuItem& item, bool on) {
        item.flags = (item.flags | MFT_RADIOCHECK) & ~MF_CHECKED;
        if (on) {
            item.flags |= MF_CHECKED;
            found = true;
        }
    };
    if (flags & MF_BYPOSITION) {
        for (int i = first; i <= last && i < items.size(); ++i)
            if (i >= 0 && !items[i].popup && !(items[i].flags & MF_SEPARATOR))
                mark(items[i], i == check);
    } else {
        for (TMenuItem& item : items)
            if (!item.popup && !(item.flags & MF_SEPARATOR) && item.id >= first && item.id <= last)
                mark(item, item.id == check);
    }
    if (found)
        Changed();
    return found;
}

bool CMenu::EnableMenuItem(int id, bool enabled)
{
    CMenu* holder = nullptr;
    TMenuItem* item = FindCommand(id, &holder);
    if (!item)
        return false;
    // Populate disables the action for either flag, so enabling must clear both, while disabling
    // needs just MF_GRAYED.
    item->flags = enabled ? (item->flags & ~(MF_GRAYED | MF_DISABLED)) : (item->flags | MF_GRAYED);
    holder->Changed();
    return true;
}

bool CMenu::IsChecked(int id) const
{
    // FindCommand is not const because it hands out a writable item; the search itself changes
    // nothing.
    TMenuItem* item = const_cast<CMenu*>(this)->FindCommand(id);
    return item && (item->flags & MF_CHECKED);
}

void CMenu::SetChangeHandler(std::function<void()> handler)
{
    changeHandler = std::move(handler);
}

// Climbs from the changed menu and stops at the first handler, so a handler set on a popup keeps
// the change from reaching its parent's handler.
void CMenu::Changed()
{
    for (CMenu* menu = this; menu; menu = menu->parent)
        if (menu->changeHandler) {
            menu->changeHandler();
            return;
        }
}

void CMenu::Populate(QMenu& menu, CWnd& owner) const
{
    for (const TMenuItem& item : items) {
        if (item.flags & MF_SEPARATOR) {
            menu.addSeparator();
        } else if (item.popup) {
            // The sub-menu is made a child of menu, which then deletes it; addMenu alone would not
            // take ownership.
            auto* sub = new CCommandMenu(item.text, &menu);
            menu.addMenu(sub);
            item.popup->Populate(*sub, owner);
            QPointer<QMenu> guard(sub);
            // Command states are refreshed each time the popup opens. The lambda keeps a reference
            // to owner, which must therefore outlive the sub-menu.
            QObject::connect(sub, &QMenu::aboutToShow, sub, [guard, &owner] {
                if (guard)
                    GadraGuard(&owner, WM_INITMENUPOPUP, [&] { UpdateMenuCommands(*guard, owner); });
            });
        } else {
            // The action belongs to the owner and may be in other menus too, so the text and state
            // set here show there as well.
            QAction* action = owner.GetCommandAction(item.id);
            action->setText(item.text);
            // A radio item is made checkable even while it is unchecked.
            if (item.flags & (MF_CHECKED | MFT_RADIOCHECK)) {
                action->setCheckable(true);
                action->setChecked(item.flags & MF_CHECKED);
            }
            if (item.flags & (MF_GRAYED | MF_DISABLED))
                action->setEnabled(false);
            menu.addAction(action);
        }
    }
}

void UpdateMenuCommands(QMenu& menu, CWnd& owner)
{
    const QList<QAction*> actions = menu.actions();
    for (QAction* action : actions) {
        // Sub-menus are passed over because Populate has them update their own commands when they
        // open.
        if (action->isSeparator() || action->menu())
            continue;
        bool ok = false;
        const int id = action->data().toInt(&ok);
        if (!ok || id == 0)
            continue;
        CCmdUI ui(id, action);
        owner.UpdateCommandUI(ui);
    }
}

int TrackPopupMenu(const CMenu& menu, uint32 flags, int x, int y, CWnd& owner)
{
    if (TrackHook()) {
        // The hook stands in for the whole pop-up: no QMenu is built, and its answer is treated as
        // the chosen command.
        const int chosen = TrackHook()(menu, flags, x, y, owner);
        if (chosen != 0 && !(flags & TPM_RETURNCMD))
            owner.ExecuteCommand(chosen);
        return chosen;
    }
    const QPoint at = (x == -1 && y == -1) ? QCursor::pos() : QPoint(x, y);
    int command = 0;
    QRect covered;
    // The owner's action for the command; it goes with the owner.
    QPointer<QAction> chosenAction;
    {
        // The block's end destroys the pop-up before the repaint and the command. The top menu has
        // no aboutToShow connection from Populate, so its commands are updated by hand.
        CCommandMenu popup(owner.GetWidget());
        menu.Populate(popup, owner);
        UpdateMenuCommands(popup, owner);
        // Choosing only picks the command: it runs below, once the menu is gone.
        const QList<QAction*> actions = CommandActions(popup);
        // Blocked actions do not emit triggered, so exec returns the choice without running it.
        // They are the owner's actions and must be unblocked afterwards, or they would stay silent
        // elsewhere.
        for (QAction* action : actions)
            action->blockSignals(true);
        QAction* chosen = popup.exec(at);
        for (QAction* action : actions)
            action->blockSignals(false);
        command = chosen ? chosen->data().toInt() : 0;
        // Goes null if the action is deleted before the command is run; owner is then left alone,
        // as it may be gone too.
        chosenAction = chosen;
        covered = popup.geometry();
    }
    RepaintUnder(covered);
    if (command != 0 && !(flags & TPM_RETURNCMD) && chosenAction)
        owner.RunCommand(command);
    return command;
}

int TrackPopupMenu(const CUnicodeString& resourceName, uint32 flags, int x, int y, CWnd& owner)
{
    // The local pointer keeps the whole tree alive while one of its popups is on show.
    std::shared_ptr<CMenu> menu = CMenu::Load(resourceName);
    // A resource may be a bar whose first item is the popup to show.
    if (menu->GetMenuItemCount() == 1 && menu->GetSubMenu(0))
        return TrackPopupMenu(*menu->GetSubMenu(0), flags, x, y, owner);
    return TrackPopupMenu(*menu, flags, x, y, owner);
}

TTrackPopupMenuHook SetTrackPopupMenuHook(TTrackPopupMenuHook hook)
{
    // The moved-from hook is replaced at once. Passing the returned one back restores the earlier
    // state, and an empty hook brings back the real pop-up.
    TTrackPopupMenuHook previous = std::move(TrackHook());
    TrackHook() = std::move(hook);
    return previous;
}

} // namespace Gadra
