// What screen readers and test tools see of the frame through Qt's
// accessibility interfaces: the names of its lists, tree, bars and combos,
// and menu items that stay reachable while the Actions menu is swapped.

#include "AppFixture.h"
#include "CComboBox.h"
#include "KMessage.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

using namespace apptest;

namespace {
enum : int { ROOT = 0, SERVER = 1, HOT_FOLDERS = 2, STATIONS = 3, TASKS = 4 };

QString AccessibleName(QWidget* widget)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// Every visible item of every menu of the bar, as the bar's accessible tree
// reaches it: a valid interface under its own menu, named as the item.
void ExpectMenuItemsReachable(QMenuBar* bar, const std::string& when)
{
    SCOPED_TRACE(when);
    QAccessibleInterface* barIface = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(barIface, nullptr);
    const QList<QAction*> barActions = bar->actions();
    for (QAction* top : barActions) {
        QMenu* menu = top->menu();
        if (!menu)
            continue;
        QAccessibleInterface* menuIface = QAccessible::queryAccessibleInterface(menu);
        ASSERT_NE(menuIface, nullptr);
        const QList<QAction*> items = menu->actions();
        int child = 0;
        for (QAction* item : items) {
            const int index = child++;
            if (!item->isVisible() || item->isSeparator())
                continue;
            const QString text = QString(item->text()).remove(u'&');
            QAccessibleInterface* itemIface = menuIface->child(index);
            ASSERT_NE(itemIface, nullptr) << text.toStdString();
            EXPECT_TRUE(itemIface->isValid()) << top->text().toStdString() << " / " << text.toStdString();
            if (!itemIface->isValid())
                continue;
            EXPECT_EQ(itemIface->text(QAccessible::Name).remove(u'&'), text);
            // Qt keeps one interface per action; an item that two menus share
            // may name either as its parent, but only one that is on the bar.
            ASSERT_NE(itemIface->parent(), nullptr) << text.toStdString();
            QObject* parent = itemIface->parent()->object();
            const bool onBar = std::any_of(barActions.begin(), barActions.end(),
                                           [parent](QAction* a) { return a->menu() && a->menu() == parent; });
            EXPECT_TRUE(onBar) << top->text().toStdString() << " / " << text.toStdString();
        }
    }
}
} // namespace

TEST_F(AppFixture, TreeListsBarsAndCombosHaveAccessibleNames)
{
    StartConsole();
    const std::pair<QWidget*, const char*> named[] = {
        {Tree().GetWidget(), "MSG_ZOL_ACC_MONITOR_TREE"},
        {Frame().GetView(MOK_Server)->GetWidget(), "MSG_ZOL_ACC_SERVER_LIST"},
        {Frame().GetView(MOK_Servers)->GetWidget(), "MSG_ZOL_ACC_SERVERS_LIST"},
        {Frame().GetView(MOK_Stations)->GetWidget(), "MSG_ZOL_ACC_STATIONS_LIST"},
        {Frame().GetView(MOK_Tasks)->GetWidget(), "MSG_ZOL_ACC_TASKS_LIST"},
        {Frame().GetView(MOK_HotFolders)->GetWidget(), "MSG_ZOL_ACC_HOT_FOLDERS_LIST"},
        {Frame().GetMainToolBar().GetWidget(), "MSG_ZOL_ACC_MAIN_TOOLBAR"},
        {Frame().GetExecNumberCombo().GetWidget(), "MSG_ZOL_STATIONS_COL_MAX_EXEC_NUM"},
        {Frame().GetPriorityCombo().GetWidget(), "MSG_ZOL_ACC_PRIORITY"},
    };
    for (const auto& [widget, id] : named) {
        SCOPED_TRACE(id);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(AccessibleName(widget), KObj::CMessage(id).GetText());
    }
    // The combo is named by its role, not by the value it shows.
    Frame().GetExecNumberCombo().SetCurSel(5);
    EXPECT_EQ(AccessibleName(Frame().GetExecNumberCombo().GetWidget()),
              KObj::CMessage("MSG_ZOL_STATIONS_COL_MAX_EXEC_NUM").GetText());
}

TEST_F(AppFixture, CombosShowTheirValueAndEntriesOnTheAccessibilityBusAndTakeAChoice)
{
    StartConsole();
    Frame().GetPriorityCombo().SetCurSel(1);
    Frame().GetExecNumberCombo().SetCurSel(5);
    const struct {
        Gadra::CComboBox& combo;
        QString value;
        int entries;
        QString thirdEntry;
    } combos[] = {
        {Frame().GetExecNumberCombo(), QStringLiteral("5"), 65, QStringLiteral("2")},
        {Frame().GetPriorityCombo(), KObj::CMessage("MSG_ZOL_PRIORITY_NORMAL").GetText(), 3,
         KObj::CMessage("MSG_ZOL_PRIORITY_LOW").GetText()},
    };
    for (const auto& c : combos) {
        SCOPED_TRACE(c.value.toStdString());
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c.combo.GetWidget());
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::ComboBox);
        EXPECT_EQ(iface->text(QAccessible::Value), c.value);
        ASSERT_NE(iface->textInterface(), nullptr);
        EXPECT_EQ(iface->textInterface()->text(0, iface->textInterface()->characterCount()), c.value);
        ASSERT_NE(iface->valueInterface(), nullptr);
        EXPECT_EQ(iface->valueInterface()->currentValue().toInt(), c.combo.GetCurSel());
        EXPECT_EQ(iface->valueInterface()->maximumValue().toInt(), c.entries - 1);

        // The entries, as the list the combo opens.
        ASSERT_EQ(iface->childCount(), 1);
        QAccessibleInterface* list = iface->child(0);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(iface->indexOfChild(list), 0);
        ASSERT_EQ(list->childCount(), c.entries);
        EXPECT_EQ(list->child(2)->text(QAccessible::Name), c.thirdEntry);

        // A choice through the bus is a choice of the user's.
        c.combo.EnableWindow(true);
        int chosen = -1;
        auto* combo = qobject_cast<QComboBox*>(c.combo.GetWidget());
        const QMetaObject::Connection seen =
            QObject::connect(combo, &QComboBox::activated, combo, [&chosen](int index) { chosen = index; });
        iface->valueInterface()->setCurrentValue(2);
        QObject::disconnect(seen);
        EXPECT_EQ(c.combo.GetCurSel(), 2);
        EXPECT_EQ(chosen, 2);
        EXPECT_EQ(iface->text(QAccessible::Value), c.thirdEntry);
    }
    // The task band says what its combo is, next to it.
    QLabel* label = nullptr;
    for (QLabel* candidate : Frame().GetMainWindow()->findChildren<QLabel*>())
        if (candidate->buddy() == Frame().GetPriorityCombo().GetWidget())
            label = candidate;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), KObj::CMessage("MSG_ZOL_TASK_PRIORITY_COL").GetText() + u':');
}

TEST_F(AppFixture, MenuItemsStayOnTheAccessibilityTreeWhileTheActionsMenuIsSwapped)
{
    StartConsole();
    QMenuBar* bar = Frame().GetMainWindow()->menuBar();
    ExpectMenuItemsReachable(bar, "at start");
    const std::pair<int, const char*> steps[] = {{SERVER, "server node"}, {STATIONS, "stations"},
                                                 {TASKS, "tasks"},        {HOT_FOLDERS, "hot folders"},
                                                 {ROOT, "root"},          {SERVER, "server node again"}};
    for (const auto& [node, name] : steps) {
        Select(node);
        ExpectMenuItemsReachable(bar, std::string("after selecting the ") + name);
        // The swapped-out menus are deleted later; what is reachable must not depend on when.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ExpectMenuItemsReachable(bar, std::string("after the old menus went, ") + name);
    }
}
