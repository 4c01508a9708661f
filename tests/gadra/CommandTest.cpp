// Commands: menu items and accelerators reach their handlers, update
// handlers enable and check, and the route runs focused view → frame →
// application.

#include "GadraFixture.h"

#include "CFrameWindow.h"
#include "CMenu.h"
#include "CToolBar.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

namespace GadraTest {

namespace {

// Sends commands through a real frame window by menu action, shortcut, toolbar and direct
// ExecuteCommand call, and compares what the handlers wrote to their lists. The view and the frame
// both handle ID_VIEW_CMD but log different words, so the log tells which object on the route took
// the command. The fixture creates the frame and makes it the application's main window before a
// test body runs. Two flags on the frame feed its update handlers: a test sets them, then opens
// the menu or runs idle, and reads the state of the actions.
class CTestView : public CWnd {
public:
    const CMessageMap* GetMessageMap() const override
    {
        // Built once, on the first call. The base call must stay qualified: an unqualified one
        // would re-enter this function while the static is still being initialised.
        static const CMessageMap map =
            CMessageMap(CWnd::GetMessageMap()).Command(ID_VIEW_CMD, &CTestView::OnViewCommand);
        return &map;
    }
    void OnViewCommand() { calls->append(QStringLiteral("view")); }
    // Points to a list the test owns. OnViewCommand uses it without a null check, so it must be
    // set before a command can reach the view.
    QStringList* calls = nullptr;
};

class CTestFrame : public CFrameWindow {
public:
    const CMessageMap* GetMessageMap() const override
    {
        // ID_APP_CMD and ID_NO_HANDLER have no entry here, and the tests depend on that: the first
        // has to pass on to the application, the second has to find nobody.
        static const CMessageMap map = CMessageMap(CFrameWindow::GetMessageMap())
                                           .Command(ID_FRAME_CMD, &CTestFrame::OnFrameCommand)
                                           .Command(ID_VIEW_CMD, &CTestFrame::OnViewCommandAtFrame)
                                           .Command(ID_CHECKED, &CTestFrame::OnFrameCommand)
                                           .Update(ID_FRAME_CMD, &CTestFrame::OnUpdateFrameCommand)
                                           .Update(ID_CHECKED, &CTestFrame::OnUpdateChecked)
                                           .CommandRange(ID_FIRST_ACTION, ID_FIRST_ACTION + 9, &CTestFrame::OnAction);
        return &map;
    }
    void OnFrameCommand() { calls.append(QStringLiteral("frame")); }
    void OnViewCommandAtFrame() { calls.append(QStringLiteral("frame:view")); }
    void OnAction(int id) { calls.append(QStringLiteral("action %1").arg(id)); }
    void OnUpdateFrameCommand(CCmdUI& ui) { ui.Enable(frameCommandEnabled); }
    void OnUpdateChecked(CCmdUI& ui)
    {
        ui.Enable(true);
        ui.SetCheck(checked ? 1 : 0);
    }

    QStringList calls;
    bool frameCommandEnabled = true;
    bool checked = false;
};

class CommandTest : public GadraFixture {
protected:
    void SetUp() override
    {
        // A failure here skips the test body, but GoogleTest still calls TearDown, so
        // DestroyWindow can run on a frame that was not created.
        ASSERT_TRUE(frame.Create(7, QStringLiteral("Test frame")));
        app.SetMainWnd(&frame);
    }
    void TearDown() override { frame.DestroyWindow(); }

    // Positions count from 0 and must not be negative. One past the end gives null, and so does a
    // bar entry without a submenu.
    QMenu* BarMenu(int position) const
    {
        const QList<QAction*> actions = frame.GetMainWindow()->menuBar()->actions();
        return position < actions.size() ? actions.at(position)->menu() : nullptr;
    }
    // Finds an action by the command id stored in its data. An action without data reads as 0, so
    // 0 is no usable id here. Submenus are not searched.
    QAction* MenuAction(QMenu* menu, int id) const
    {
        for (QAction* action : menu->actions())
            if (action->data().toInt() == id)
                return action;
        return nullptr;
    }
    // Emits the signal Qt sends just before a menu pops up, so the update handlers run without a
    // popup on the screen.
    void OpenMenu(QMenu* menu) { emit menu->aboutToShow(); }

    CTestFrame frame;
};

TEST_F(CommandTest, MenuItemRunsItsHandler)
{
    QMenu* file = BarMenu(0);
    ASSERT_NE(file, nullptr);
    QAction* action = MenuAction(file, ID_FRAME_CMD);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Frame command"));
    action->trigger();
    EXPECT_EQ(frame.calls, QStringList{QStringLiteral("frame")});
}

TEST_F(CommandTest, AcceleratorRunsItsHandler)
{
    frame.AddAccelerators(QStringLiteral("TEST_ACCEL"));
    frame.ShowWindow(SW_SHOW);
    frame.GetWidget()->activateWindow();
    // Qt matches shortcuts against the active window, so keys sent before activation would reach
    // no handler.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.GetWidget()));
    QTest::keyClick(frame.GetWidget(), Qt::Key_F5);
    QTest::keyClick(frame.GetWidget(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    // The second accelerator's command is the view's; without a focused view
    // the frame takes it.
    EXPECT_EQ(frame.calls, (QStringList{QStringLiteral("frame"), QStringLiteral("frame:view")}));
    // The menu item and the accelerator are one action.
    EXPECT_EQ(MenuAction(BarMenu(0), ID_FRAME_CMD)->shortcut(), QKeySequence(Qt::Key_F5));
}

TEST_F(CommandTest, UpdateHandlersRunWhenTheMenuOpens)
{
    QMenu* file = BarMenu(0);
    frame.frameCommandEnabled = false;
    frame.checked = true;
    OpenMenu(file);
    EXPECT_FALSE(MenuAction(file, ID_FRAME_CMD)->isEnabled());
    EXPECT_TRUE(MenuAction(file, ID_CHECKED)->isChecked());
    // No handler anywhere on the route: disabled. A handler without an
    // update handler: enabled.
    EXPECT_FALSE(MenuAction(file, ID_NO_HANDLER)->isEnabled());
    EXPECT_TRUE(MenuAction(file, ID_APP_CMD)->isEnabled());

    // The second opening reverses both flags, which shows that the states are worked out again on
    // opening and not kept from the first time.
    frame.frameCommandEnabled = true;
    frame.checked = false;
    OpenMenu(file);
    EXPECT_TRUE(MenuAction(file, ID_FRAME_CMD)->isEnabled());
    EXPECT_FALSE(MenuAction(file, ID_CHECKED)->isChecked());
}

TEST_F(CommandTest, RouteGoesFromTheFocusedViewToTheFrameToTheApplication)
{
    CTestView view;
    QStringList viewCalls;
    view.calls = &viewCalls;
    // The main window owns its central widget, so the widget outlives the local view. That is why
    // the view is detached at the end, before it goes out of scope.
    auto* viewWidget = new QWidget(frame.GetMainWindow());
    viewWidget->setFocusPolicy(Qt::StrongFocus);
    frame.GetMainWindow()->setCentralWidget(viewWidget);
    view.Attach(viewWidget, false);
    frame.ShowWindow(SW_SHOW);
    frame.GetWidget()->activateWindow();
    // Until the window is active, setFocus() is merely remembered and no widget has the focus, so
    // the rows that need a focused view would fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.GetWidget()));

    struct TCase {
        bool viewFocused;
        int id;
        QStringList frameCalls, viewCalls, appCalls;
    };
    // The first two rows differ only in focus: the same id goes to the view, or falls to the
    // frame. The last two keep the view focused but use ids it has no entry for, so they travel on
    // to the frame and to the application.
    const TCase cases[] = {
        {true, ID_VIEW_CMD, {}, {QStringLiteral("view")}, {}},
        {false, ID_VIEW_CMD, {QStringLiteral("frame:view")}, {}, {}},
        {true, ID_FRAME_CMD, {QStringLiteral("frame")}, {}, {}},
        {true, ID_APP_CMD, {}, {}, {QStringLiteral("app")}},
    };
    for (const TCase& c : cases) {
        // All three logs are shared by the rows and must start empty, or a handler's entry from
        // one row would count in the next.
        frame.calls.clear();
        viewCalls.clear();
        app.calls.clear();
        if (c.viewFocused)
            viewWidget->setFocus();
        else
            viewWidget->clearFocus();
        EXPECT_TRUE(frame.ExecuteCommand(c.id)) << c.id;
        EXPECT_EQ(frame.calls, c.frameCalls) << c.id << " focused " << c.viewFocused;
        EXPECT_EQ(viewCalls, c.viewCalls) << c.id << " focused " << c.viewFocused;
        EXPECT_EQ(app.calls, c.appCalls) << c.id << " focused " << c.viewFocused;
    }
    // False means that nobody on the whole route took the id, even with the application asked
    // last.
    EXPECT_FALSE(frame.ExecuteCommand(ID_NO_HANDLER));
    view.Detach();
}

TEST_F(CommandTest, CommandRangeHandlerGetsTheId)
{
    // The handler gets the full id and not its offset in the range: ID_FIRST_ACTION is 110, so the
    // log shows 113 and not 3.
    frame.ExecuteCommand(ID_FIRST_ACTION + 3);
    EXPECT_EQ(frame.calls, QStringList{QStringLiteral("action 113")});
}

TEST_F(CommandTest, ToolbarButtonsAreUpdatedOnIdle)
{
    CToolBar toolBar;
    ASSERT_TRUE(toolBar.Create(frame, QStringLiteral("TEST_TOOLBAR")));
    EXPECT_TRUE(toolBar.SetImages(QStringLiteral("TEST_STRIP"), QString()));
    frame.ShowWindow(SW_SHOW);
    QAction* button = toolBar.GetButtonAction(ID_FRAME_CMD);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->icon().isNull());
    // The toolbar button is the menu item's action.
    EXPECT_EQ(button, MenuAction(BarMenu(0), ID_FRAME_CMD));

    frame.frameCommandEnabled = false;
    frame.checked = true;
    // Toolbar buttons stay visible and have no opening moment like a menu's, so their update
    // handlers run on idle instead.
    app.RunIdle();
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(toolBar.GetButtonAction(ID_NO_HANDLER)->isEnabled());
    EXPECT_TRUE(toolBar.GetButtonAction(ID_CHECKED)->isChecked());
    frame.frameCommandEnabled = true;
    app.RunIdle();
    EXPECT_TRUE(button->isEnabled());
    // Destroyed while the frame still exists, because the local goes out of scope before TearDown
    // destroys the frame.
    toolBar.DestroyWindow();
}

} // namespace

} // namespace GadraTest
