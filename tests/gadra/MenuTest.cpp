// Menus: loading, the edits a frame makes to swap its Actions popup, radio
// checks, pop-ups going to their owner, a real pop-up's command running once
// it has closed, and context menu requests going up to the window that has a
// menu.

#include "GadraFixture.h"

#include "CFrameWindow.h"
#include "CMenu.h"
#include "XvfbSession.h"
#include "testing/CPopupMenuRecorder.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

namespace GadraTest {

namespace {

// Stands in for a program's frame: what reaches it is appended to lists that the tests compare,
// and nothing else happens. The lists keep arrival order and are not emptied between steps, so a
// test that runs several rounds clears them itself.
class CMenuFrame : public CFrameWindow {
public:
    // Extends the base map with commands 100 to 199, so ids used below such as 110, 120 and 122
    // end in OnCommand. The map is static, built on the first call and shared by all frames of
    // this class, so nothing belonging to one instance may go into it.
    const CMessageMap* GetMessageMap() const override
    {
        static const CMessageMap map =
            CMessageMap(CFrameWindow::GetMessageMap()).CommandRange(100, 199, &CMenuFrame::OnCommand);
        return &map;
    }
    // Adds to both lists in the same call, so entry i of paintedBeforeCommand belongs to entry i
    // of commands. The paint flag is read here because later paints would change it.
    void OnCommand(int id)
    {
        commands.append(id);
        paintedBeforeCommand.append(paints.paintedSinceMenuClosed);
    }
    // Keeps the position as the frame gets it, which lets a test tell a mouse request (screen
    // position) from a keyboard one (-1, -1).
    void OnContextMenu(int x, int y) override { menuRequests.append(QPoint(x, y)); }
    KObj::CArray<int> commands;
    KObj::CArray<QPoint> menuRequests;
    // Whether the window painted between the menu's closing and the command.
    KObj::CArray<bool> paintedBeforeCommand;

    // Needs no signals or slots, just the virtual eventFilter. A test installs it on qApp, where
    // it sees the events of all widgets, the menu's own as well as those of the window under it.
    class PaintWatch : public QObject {
    public:
        // Hiding a QMenu resets the flag and the next paint of something other than a menu sets
        // it. With a submenu open, several menus hide one after another, and the count starts anew
        // at the last of them.
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Hide && qobject_cast<QMenu*>(watched))
                paintedSinceMenuClosed = false;
            else if (event->type() == QEvent::Paint && !qobject_cast<QMenu*>(watched))
                paintedSinceMenuClosed = true;
            // False lets the event go on to its receiver; true would swallow the hides and paints
            // being watched.
            return false;
        }
        bool paintedSinceMenuClosed = false;
    } paints;
};

using MenuTest = GadraFixture;

// Reads the titles from the Qt menu bar, not from the CMenu behind it, so a comparison also proves
// that an edit has reached what the user sees.
QStringList BarTitles(const CFrameWindow& frame)
{
    QStringList titles;
    for (QAction* action : frame.GetMainWindow()->menuBar()->actions())
        titles.append(action->text());
    return titles;
}

TEST_F(MenuTest, LoadsItemsSeparatorsAndPopups)
{
    std::shared_ptr<CMenu> menu = CMenu::Load(QStringLiteral("7"));
    ASSERT_EQ(menu->GetMenuItemCount(), 2);
    // A popup entry has no command of its own and answers -1, while a separator and a position
    // past the end both answer 0, as the checks below show.
    EXPECT_EQ(menu->GetMenuItemID(0), -1);
    CMenu* file = menu->GetSubMenu(0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetMenuItemCount(), 7);
    EXPECT_EQ(file->GetMenuItemID(0), ID_FRAME_CMD);
    EXPECT_EQ(file->GetMenuItemID(3), 0); // separator
    EXPECT_EQ(file->GetMenuString(1), QStringLiteral("View command"));
    EXPECT_EQ(file->GetMenuItemID(99), 0);
    // An unknown resource name throws, so callers of Load need not test the result for null.
    EXPECT_THROW(CMenu::Load(QStringLiteral("NO_SUCH_MENU")), KObj::CInternalError);
}

TEST_F(MenuTest, SwappingTheActionsPopupRebuildsTheMenuBar)
{
    CMenuFrame frame;
    ASSERT_TRUE(frame.Create(7, QStringLiteral("Menus")));
    EXPECT_EQ(BarTitles(frame), (QStringList{QStringLiteral("File"), QStringLiteral("Actions")}));

    std::shared_ptr<CMenu> other = CMenu::Load(QStringLiteral("TEST_ACTIONS_B"));
    // Detaching takes the popup out of its menu, whose count drops to 0, and the shared pointer
    // keeps it alive until the frame's menu takes it.
    std::shared_ptr<CMenu> popup = other->DetachSubMenu(0);
    ASSERT_TRUE(popup);
    EXPECT_EQ(other->GetMenuItemCount(), 0);
    // Position 1 is Actions. Deleting it first leaves File alone at 0, so the appended popup lands
    // at 1 in its place.
    ASSERT_TRUE(frame.GetMenu()->DeleteMenu(1, MF_BYPOSITION));
    ASSERT_TRUE(frame.GetMenu()->AppendMenu(popup, QStringLiteral("Swapped")));
    EXPECT_EQ(BarTitles(frame), (QStringList{QStringLiteral("File"), QStringLiteral("Swapped")}));

    // The new popup's commands go to the frame, nested ones too.
    QMenu* swapped = frame.GetMainWindow()->menuBar()->actions().at(1)->menu();
    ASSERT_NE(swapped, nullptr);
    // Entries 0 and 1 are the radio items 120 and 121; entry 2 opens the nested popup that holds
    // 122.
    QMenu* nested = swapped->actions().at(2)->menu();
    ASSERT_NE(nested, nullptr);
    nested->actions().at(0)->trigger();
    EXPECT_EQ(frame.commands, KObj::CArray<int>{122});

    // Edits of a popup inside the frame's menu show at once.
    ASSERT_TRUE(frame.GetMenu()->RemoveMenu(122, MF_BYCOMMAND));
    // Fetched from the bar again, since the pointer taken before the edit need not be the popup
    // now shown.
    swapped = frame.GetMainWindow()->menuBar()->actions().at(1)->menu();
    EXPECT_TRUE(swapped->actions().at(2)->menu()->actions().isEmpty());
    EXPECT_FALSE(frame.GetMenu()->DeleteMenu(999, MF_BYCOMMAND));
    frame.DestroyWindow();
}

TEST_F(MenuTest, RadioCheckMarksOneItemOfTheRange)
{
    std::shared_ptr<CMenu> menu = CMenu::Load(QStringLiteral("TEST_ACTIONS_B"));
    CMenu* popup = menu->GetSubMenu(0);
    // The arguments are first, last and the one to check. Here 121 gets the mark; the next call
    // names the same two items by position, 0 to 1, and moves the mark back to 120.
    ASSERT_TRUE(popup->CheckMenuRadioItem(120, 121, 121, MF_BYCOMMAND));
    EXPECT_FALSE(popup->IsChecked(120));
    EXPECT_TRUE(popup->IsChecked(121));
    ASSERT_TRUE(popup->CheckMenuRadioItem(0, 1, 0, MF_BYPOSITION));
    EXPECT_TRUE(popup->IsChecked(120));
    EXPECT_FALSE(popup->IsChecked(121));
    // 130 lies outside the range 120 to 121, so the call is refused.
    EXPECT_FALSE(popup->CheckMenuRadioItem(120, 121, 130, MF_BYCOMMAND));
    ASSERT_TRUE(popup->AppendMenu(MF_STRING, 123, QStringLiteral("Appended")));
    // 120 and 121 stand at 0 and 1 and the nested popup at 2, which puts the appended item at 3.
    EXPECT_EQ(popup->FindCommandPosition(123), 3);
}

TEST_F(MenuTest, PopupCommandsGoToTheOwner)
{
    CMenuFrame frame;
    ASSERT_TRUE(frame.Create(7, QStringLiteral("Menus")));
    // While the recorder lives, TrackPopupMenu shows nothing: it notes the request and answers
    // with the command given to Choose, or 0 when none was chosen.
    CPopupMenuRecorder recorder;
    EXPECT_EQ(TrackPopupMenu(QStringLiteral("7"), TPM_RIGHTBUTTON, 10, 20, frame), 0);
    recorder.Choose(110);
    // A resource with several popups is shown whole; one with a single
    // popup shows that popup.
    std::shared_ptr<CMenu> actions = CMenu::Load(QStringLiteral("7"));
    // Without TPM_RETURNCMD the chosen command is both sent to the owner and returned, so 110
    // appears in both places.
    EXPECT_EQ(TrackPopupMenu(*actions->GetSubMenu(1), TPM_RIGHTBUTTON, 10, 20, frame), 110);
    EXPECT_EQ(frame.commands, KObj::CArray<int>{110});
    recorder.Choose(120);
    EXPECT_EQ(TrackPopupMenu(QStringLiteral("TEST_ACTIONS_B"), TPM_RETURNCMD, -1, -1, frame), 120);
    EXPECT_EQ(frame.commands, KObj::CArray<int>{110}); // returned, not run
    ASSERT_EQ(recorder.GetCount(), 3);
    EXPECT_EQ(recorder.GetRecords().at(2).menuName, QStringLiteral("TEST_ACTIONS_B"));
    // The nested popup's 122 is not in the list: the record holds the commands of the popup's own
    // level.
    EXPECT_EQ(recorder.GetRecords().at(2).commands, (KObj::CArray<int>{120, 121}));
    EXPECT_EQ(recorder.GetRecords().at(2).owner, &frame);
    frame.DestroyWindow();
}

TEST_F(MenuTest, AShownPopupRunsTheChosenCommandOnceAfterItHasClosed)
{
    CMenuFrame frame;
    ASSERT_TRUE(frame.Create(7, QStringLiteral("Menus")));
    frame.ShowWindow(SW_SHOW);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.GetWidget()));
    qApp->installEventFilter(&frame.paints);
    // "First action" sits in the second popup of the resource, shown whole.
    const struct {
        // Both cases return 110; they differ in whether the frame also runs it, which is what run
        // lists.
        uint32 flags;
        KObj::CArray<int> run;
    } cases[] = {{TPM_RIGHTBUTTON, {110}}, {TPM_RETURNCMD, {}}};
    for (const auto& c : cases) {
        frame.commands.clear();
        frame.paintedBeforeCommand.clear();
        // TrackPopupMenu does not return until the popup has closed, so the keys must come from a
        // timer that ticks inside its event loop. Timer and step live for one pass and the next
        // case starts at the first key.
        QTimer keys;
        int step = 0;
        QObject::connect(&keys, &QTimer::timeout, [&] {
            // Asked for on each tick, because after Key_Right the submenu is the active popup and
            // must get the last key.
            QWidget* popup = QApplication::activePopupWidget();
            if (!popup)
                return;
            // Down marks File, Down again marks Actions, Right opens it with its first entry
            // marked, and Return picks that entry, 110.
            static const Qt::Key path[] = {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Return};
            if (step < 4)
                QTest::keyClick(popup, path[step++]);
        });
        keys.start(20);
        // If the keys fail to choose anything, this closes the popups after ten seconds, so the
        // test fails instead of hanging. It captures nothing of this pass, so it may fire after
        // the pass is over.
        QTimer::singleShot(10000, [] {
            while (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        });
        EXPECT_EQ(TrackPopupMenu(QStringLiteral("7"), c.flags, 10, 20, frame), 110) << c.flags;
        EXPECT_EQ(frame.commands, c.run) << c.flags;
        // What the menu covered is whole again when the command starts.
        EXPECT_EQ(frame.paintedBeforeCommand, KObj::CArray<bool>(c.run.size(), true)) << c.flags;
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
    qApp->removeEventFilter(&frame.paints);
    frame.DestroyWindow();
}

// A screen reader walks from the application to its windows: an open popup
// must be one of them, with its items, though the window system lists it
// apart from the program's windows.
TEST_F(MenuTest, AnOpenPopupAndItsItemsAreOnTheAccessibilityBus)
{
    // Starts the next test by its name in a session of its own. The string must match that test's
    // name, and the one it passes to InSession.
    xvfbtest::RunInXvfbWithAccessibilityBus("MenuTest", "PopupOnTheAccessibilityBus");
}

TEST_F(MenuTest, PopupOnTheAccessibilityBus)
{
    if (!xvfbtest::InSession("PopupOnTheAccessibilityBus"))
        GTEST_SKIP() << "runs inside the session of AnOpenPopupAndItsItemsAreOnTheAccessibilityBus";
    CMenuFrame frame;
    ASSERT_TRUE(frame.Create(7, QStringLiteral("Menus")));
    frame.ShowWindow(SW_SHOW);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.GetWidget()));
    QString open;
    QString closed;
    // Fires while TrackPopupMenu is waiting. The tree is stored before the popups are closed, as
    // closing them takes their items off the bus and lets the call return.
    QTimer::singleShot(300, [&] {
        xvfbtest::ReadAccessibilityBus([&](const QString& tree) {
            open = tree;
            while (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        });
    });
    // Ends the wait after twenty seconds if the bus never answers; open then stays empty and the
    // checks below fail.
    QTimer::singleShot(20000, [] {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    EXPECT_EQ(TrackPopupMenu(QStringLiteral("TEST_ACTIONS_B"), TPM_RETURNCMD, 10, 20, frame), 0);
    bool read = false;
    // The answer comes through the event loop, so the test waits for read before it looks at
    // closed.
    xvfbtest::ReadAccessibilityBus([&](const QString& tree) {
        closed = tree;
        read = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return read; }, 20000));
    // Beside the frame, one level below the application.
    EXPECT_TRUE(open.contains(QStringLiteral("\n  popup menu|\n    menu item|Radio one\n"
                                             "    menu item|Radio two\n    menu item|More\n")))
        << open.toStdString();
    EXPECT_TRUE(open.contains(QStringLiteral("\n  frame|Menus"))) << open.toStdString();
    EXPECT_TRUE(closed.contains(QStringLiteral("\n  frame|Menus"))) << closed.toStdString();
    EXPECT_FALSE(closed.contains(QStringLiteral("Radio one"))) << closed.toStdString();
    frame.DestroyWindow();
}

TEST_F(MenuTest, AControlWithoutAMenuLeavesTheRequestToItsWindow)
{
    CMenuFrame frame;
    ASSERT_TRUE(frame.Create(7, QStringLiteral("Menus")));
    // The frame's main window owns box and, through it, inner; the CWnd objects are attached to
    // existing widgets and detached before those go.
    auto* box = new QWidget(frame.GetMainWindow());
    auto* inner = new QWidget(box);
    CWnd boxWnd;
    CWnd innerWnd;
    boxWnd.Attach(box, false);
    innerWnd.Attach(inner, false);
    // A window of its own (a dialog over the frame) keeps its requests.
    auto* dialog = new QWidget(frame.GetMainWindow(), Qt::Dialog);
    CWnd dialogWnd;
    dialogWnd.Attach(dialog, false);

    // The first point is local to the widget, the second is on the screen. The frame is expected
    // to get the second, (40, 50).
    QContextMenuEvent mouse(QContextMenuEvent::Mouse, QPoint(2, 3), QPoint(40, 50));
    QCoreApplication::sendEvent(inner, &mouse);
    // A keyboard request arrives as (-1, -1), whatever position the event carries, here (7, 7).
    QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(1, 1), QPoint(7, 7));
    QCoreApplication::sendEvent(box, &keyboard);
    QContextMenuEvent onDialog(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(9, 9));
    QCoreApplication::sendEvent(dialog, &onDialog);
    // Two entries for three events: the one sent to the dialog did not climb to the frame.
    EXPECT_EQ(frame.menuRequests, (KObj::CArray<QPoint>{QPoint(40, 50), QPoint(-1, -1)}));
    innerWnd.Detach();
    boxWnd.Detach();
    dialogWnd.Detach();
    delete dialog;
    frame.DestroyWindow();
}

} // namespace

} // namespace GadraTest
