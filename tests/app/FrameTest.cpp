// The main frame: its bars, the Actions menu and bands per node kind, the
// title, the refresh timer, the saved layout and the Tab key.

#include "AppFixture.h"
#include "AppSettings.h"
#include "CWinApp.h"
#include "FileWriteCounter.h"
#include "KMessage.h"
#include "MonitorSettingsUpdater.h"
#include "Quellar.h"
#include "RavelinCommands.h"

#include <QAccessible>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

using namespace apptest;

namespace {
// Indices into the tree as it stands with one remembered server: the root, that server, then its
// three folders. Select and GetItemAt take them; the tests that call StartConsole(false) do not
// use them.
enum : int { ROOT = 0, SERVER = 1, HOT_FOLDERS = 2, STATIONS = 3, TASKS = 4 };

QString Title()
{
    return KObj::CMessage("MSG_ZOL_FRAME_MONITOR_TITLE").GetText();
}

// Renames the server on the daemon, not in the console. The settings are fetched first and sent
// back whole, so only the name differs from what the daemon had. Nothing here tells the tree,
// which is why a test can use the old or new name in the tree to see whether a tick refreshed.
void RenameServer(Quellar::IDVProcessingServerClient& client, const QString& name)
{
    auto settings = client.GetServerSettings();
    settings->SetName(name);
    client.SetServerSettings(settings);
}
} // namespace

TEST_F(AppFixture, FrameIsBuiltWithItsBarsAndTheDefaultTreeWidth)
{
    StartConsole(false);
    EXPECT_EQ(Frame().GetWindowText(), Title());
    EXPECT_EQ(Frame().GetStatusBar().GetShownText(0), KObj::CMessage("MSG_ZOL_READY").GetText());
    EXPECT_EQ(Frame().GetFirstPaneWidth(), DEFAULT_TREE_WIDTH);
    // These are band ids, not positions, so the gap at 1 matters to callers of IsBandVisible. Band
    // 0 stays visible for each node kind, while 2, 3 and 4 belong to servers, stations and tasks.
    EXPECT_EQ(Frame().GetReBar().GetBandIds(), (KObj::CArray<int>{0, 2, 3, 4}));
    EXPECT_EQ(Frame().GetMenu()->GetMenuItemCount(), 2);
    // The image tells the tree's state: 3 while the tree is shown, 4 once it is hidden.
    EXPECT_EQ(Frame().GetMainToolBar().GetButtonImage(ID_ZOL_TOGGLE_TREE), 3);
    // 65 entries run from index 0 to 64.
    EXPECT_EQ(Frame().GetExecNumberCombo().GetCount(), 65);
    EXPECT_EQ(Frame().GetExecNumberCombo().GetCurSel(), 0);
    ASSERT_EQ(Frame().GetPriorityCombo().GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Frame().GetPriorityCombo().GetItemData(i), i);
    EXPECT_TRUE(Frame().HasTimer(REFRESH_TIMER_ID));
    EXPECT_TRUE(Frame().GetCommandAction(ID_ZOL_REFRESH)->shortcuts().contains(QKeySequence(Qt::Key_F5)));
}

TEST_F(AppFixture, ListsWhoseColumnsAddUpToTheirWidthFitWithoutAScrollBarOnAFreshProfile)
{
    StartConsole();
    // Widths are final only after the window has been laid out on screen, so measuring has to wait
    // for that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame().GetMainWindow()));
    const std::pair<int, KObj::int32> lists[] = {
        {ROOT, MOK_Servers}, {SERVER, MOK_Server}, {HOT_FOLDERS, MOK_HotFolders}};
    for (const auto& [node, kind] : lists) {
        SCOPED_TRACE(kind);
        Select(node);
        // Select puts another list in the pane; its resize and layout events must run before its
        // columns are measured.
        QCoreApplication::processEvents();
        auto* list = qobject_cast<QTreeView*>(Frame().GetView(kind)->GetWidget());
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->isVisible());
        int total = 0;
        for (int column = 0; column < list->header()->count(); ++column)
            total += list->header()->sectionSize(column);
        EXPECT_LE(total, list->viewport()->width());
        // The lower bound stops the test from passing with columns that are merely too narrow.
        // With a viewport 600 wide, a total from 592 to 600 is accepted.
        EXPECT_GE(total, list->viewport()->width() - 8) << "the columns fill the list";
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    }
}

// Walks the node kinds in an order where each step changes the kind, so menu, bands and title have
// to be swapped every time. The server comes last, after the hot folders, so that its menu, equal
// to the root's, cannot simply be left over from the root.
TEST_F(AppFixture, EachNodeKindHasItsActionsMenuBandsAndTitle)
{
    StartConsole();
    const QString serverTitle = Title() + QStringLiteral(" - Demo Office");
    const struct {
        int node;
        TMonitorObjectKind kind;
        int firstAction;
        bool serverBand, stationBand, taskBand;
        QString title;
    } cases[] = {
        {STATIONS, MOK_Stations, ID_ZOL_ADD_STATIONS, false, true, false, serverTitle},
        {ROOT, MOK_Servers, ID_ZOL_ADD_SERVER, true, false, false, Title()},
        {TASKS, MOK_Tasks, ID_ZOL_PRIORITY_HIGH, false, false, true, serverTitle},
        {HOT_FOLDERS, MOK_HotFolders, ID_ZOL_ENABLE_HOT_FOLDERS, false, false, false, serverTitle},
        {SERVER, MOK_Server, ID_ZOL_ADD_SERVER, true, false, false, serverTitle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        Select(c.node);
        EXPECT_EQ(Frame().GetCurrentKind(), c.kind);
        EXPECT_EQ(Frame().GetSelectedSettingsUpdater(), Tree().GetItemAt(c.node).settingsUpdater);
        // A popup added without removing the old one would make this 3, and the check of item 1
        // below would then look at a stale menu.
        ASSERT_EQ(Frame().GetMenu()->GetMenuItemCount(), 2) << "the Actions popup replaces itself as the last item";
        EXPECT_EQ(Frame().GetMenu()->GetMenuString(1), KObj::CMessage("MSG_ZOL_ACTIONS_MENU_TITLE").GetText());
        // Guards the call of first() below, which needs at least one command.
        ASSERT_FALSE(ActionsCommands().isEmpty());
        EXPECT_EQ(ActionsCommands().first(), c.firstAction);
        EXPECT_TRUE(Frame().GetReBar().IsBandVisible(0));
        EXPECT_EQ(Frame().GetReBar().IsBandVisible(2), c.serverBand);
        EXPECT_EQ(Frame().GetReBar().IsBandVisible(3), c.stationBand);
        EXPECT_EQ(Frame().GetReBar().IsBandVisible(4), c.taskBand);
        EXPECT_EQ(Frame().GetWindowText(), c.title);
    }
    // The server kind and the root share a menu; the stations folder has one of its own.
    Select(ROOT);
    // Held by value, so the list outlives the root's menu, which the next Select replaces.
    const auto rootActions = ActionsCommands();
    Select(SERVER);
    EXPECT_EQ(ActionsCommands(), rootActions);
}

// Calls OnTimer directly instead of waiting for the interval, so each tick happens at a known
// point. The first tick must carry a new server name into the tree; the second fails because the
// daemon is gone, and its exception has to reach the caller with the timer still set.
TEST_F(AppFixture, TimerTickShowsRenamedServerAndRunsAgainAlsoAfterAFailure)
{
    StartConsole();
    Select(TASKS);
    RenameServer(*app->GetServerSettings(0)->serverClient, QStringLiteral("Night Shift"));
    Frame().OnTimer(REFRESH_TIMER_ID);
    EXPECT_EQ(Tree().GetItemText(Tree().GetItemAt(SERVER).handle), QStringLiteral("Night Shift"));
    EXPECT_TRUE(Frame().HasTimer(REFRESH_TIMER_ID));

    server->Kill();
    EXPECT_THROW(Frame().OnTimer(REFRESH_TIMER_ID), KObj::CException);
    EXPECT_TRUE(Frame().HasTimer(REFRESH_TIMER_ID)) << "a failed tick must not stop the refresh";
}

// The rename is the probe: as long as the tree says "Demo Office", no refresh has gone through.
// Two things hold the tick back, the suspended state and a visible modal box, and the first tick
// after the box has gone lifts the suspension by itself.
TEST_F(AppFixture, TicksDoNothingWhileAnExceptionBoxIsUp)
{
    StartConsole();
    auto& client = *app->GetServerSettings(0)->serverClient;
    RenameServer(client, QStringLiteral("Night Shift"));
    // What the exception handler leaves while its box is on screen.
    app->SuspendRefresh();
    QDialog box(Frame().GetMainWindow());
    // The box is shown with show(), not exec(), so it counts as modal while the test goes on
    // running.
    box.setModal(true);
    box.show();
    Frame().OnTimer(REFRESH_TIMER_ID);
    EXPECT_EQ(Tree().GetItemText(Tree().GetItemAt(SERVER).handle), QStringLiteral("Demo Office"));
    EXPECT_FALSE(app->IsRefreshEnabled());

    // No call resumes the refresh here; the tick below must find the box gone, enable refreshing
    // again and do its work in the same call.
    box.hide();
    Frame().OnTimer(REFRESH_TIMER_ID);
    EXPECT_TRUE(app->IsRefreshEnabled());
    EXPECT_EQ(Tree().GetItemText(Tree().GetItemAt(SERVER).handle), QStringLiteral("Night Shift"));
}

TEST_F(AppFixture, TreeWidthIsSavedOnExitAndRestoredOnTheNextStart)
{
    StartConsole(false);
    // Gives the splitter a window wide enough to hold a pane of 310.
    Frame().GetMainWindow()->resize(900, 600);
    Frame().SetFirstPaneWidth(310);
    // Lets the resize and the splitter settle before the exit reads the width to save.
    QCoreApplication::processEvents();
    ExitConsole();
    EXPECT_FALSE(AppSettings::ServerMonitorLayout().Get().isEmpty());

    // ExitConsole ended the application object, so the second start needs a new one. The saved
    // settings remain, since SetUp does not run again in between.
    app = std::make_unique<CTestRavelinApp>();
    StartConsole(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(Frame().GetFirstPaneWidth(), 310);
}

// Saving at exit touches many settings, but they must reach the disk as one write. The count alone
// would also be met by a save that wrote just one part, so the checks after it look for the
// layout, the remembered server and the sub-keys.
TEST_F(AppFixture, ExitWritesTheSettingsFileOnce)
{
    StartConsole(true);
    Select(STATIONS);
    Select(TASKS);
    // Pending events run before the counter exists, so that a write they cause is not counted as
    // one of the exit's.
    QCoreApplication::processEvents();
    SetupTest::FileWriteCounter writes(KObj::GetSetupLocation(KObj::ST_User));
    ASSERT_TRUE(writes.IsWatching());
    ExitConsole();
    // The frame, every list's columns and sort order, and the remembered server.
    EXPECT_EQ(writes.Take(), 1);
    EXPECT_FALSE(AppSettings::ServerMonitorLayout().Get().isEmpty());
    EXPECT_FALSE(AppSettings::RememberedServer().Get().isEmpty());
    EXPECT_FALSE(KObj::GetSetupSubKeys(QStringLiteral("ServerMonitor")).isEmpty());
}

TEST_F(AppFixture, HidingTheTreeAndShowingItAgainRestoresItsWidth)
{
    StartConsole(false);
    // The width goes from 260 to 0 and back to 260, so it has to be kept apart from the splitter,
    // whose own value is 0 while the tree is hidden.
    Frame().SetFirstPaneWidth(260);
    Frame().ExecuteCommand(ID_ZOL_TOGGLE_TREE);
    EXPECT_EQ(Frame().GetFirstPaneWidth(), 0);
    EXPECT_EQ(Frame().GetMainToolBar().GetButtonImage(ID_ZOL_TOGGLE_TREE), 4);
    Frame().ExecuteCommand(ID_ZOL_TOGGLE_TREE);
    EXPECT_EQ(Frame().GetFirstPaneWidth(), 260);
    EXPECT_EQ(Frame().GetMainToolBar().GetButtonImage(ID_ZOL_TOGGLE_TREE), 3);
}

TEST_F(AppFixture, TabMovesTheFocusBetweenTreeAndList)
{
    StartConsole(false);
    QWidget* window = Frame().GetMainWindow();
    window->activateWindow();
    // Qt reports a focus widget only in the active window; without this wait the key clicks below
    // could go to a null widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    Tree().GetTreeWidget()->setFocus();
    ASSERT_EQ(Frame().GetActivePane(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(Frame().GetActivePane(), 1);
    // The focus widget is asked for again because the first Tab moved it from the tree to the
    // list.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(Frame().GetActivePane(), 0);
}

TEST_F(AppFixture, StatusBarNamesTheServerItsTasksAndTheLastRefreshOrWhatFailed)
{
    StartConsole();
    const QString address = server->GetAddress();
    const QString connected = KObj::CMessage("MSG_ZOL_STATUS_SERVER", QStringLiteral("Demo Office"), address).GetText();
    const QString tasks = KObj::CMessage("MSG_ZOL_STATUS_TASKS", QStringLiteral("0"), QStringLiteral("0")).GetText();
    QString shown = Frame().GetStatusBar().GetShownText(0);
    EXPECT_TRUE(shown.contains(connected)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(tasks)) << shown.toStdString();

    Frame().OnTimer(REFRESH_TIMER_ID);
    shown = Frame().GetStatusBar().GetShownText(0);
    const QString refreshed = KObj::CMessage("MSG_ZOL_STATUS_REFRESHED", QStringLiteral("")).GetText();
    EXPECT_TRUE(shown.contains(refreshed)) << shown.toStdString();

    server->Kill();
    QString failure;
    // A try block instead of EXPECT_THROW, because the exception's own text is needed to compare
    // with the status bar.
    try {
        Frame().OnTimer(REFRESH_TIMER_ID);
    } catch (const KObj::CException& e) {
        failure = e.GetText();
    }
    // Fails if the tick did not throw, and keeps the next check meaningful: each string contains
    // the empty one.
    ASSERT_FALSE(failure.isEmpty());
    shown = Frame().GetStatusBar().GetShownText(0);
    EXPECT_TRUE(shown.contains(failure)) << shown.toStdString();
    EXPECT_FALSE(shown.contains(refreshed)) << "a failed refresh does not claim success";
}

TEST_F(AppFixture, FirstStartWithoutServerShowsHowToConnectAndTheTitleOnce)
{
    StartConsole(false);
    Frame().GetMainWindow()->show();
    QCoreApplication::processEvents();
    ASSERT_NE(Frame().GetConnectHint(), nullptr);
    EXPECT_TRUE(Frame().GetConnectHint()->isVisible());
    const QString hint = qobject_cast<QLabel*>(Frame().GetConnectHint())->text();
    // The menu title carries an & for its access key, which the hint leaves out.
    EXPECT_TRUE(hint.contains(KObj::CMessage("MSG_ZOL_MENU_CONSOLE").GetText().remove(u'&'))) << hint.toStdString();
    // Inside the list's viewport the hint is no child a screen reader reaches: the list tells it.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(Frame().GetView(MOK_Servers)->GetWidget());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->text(QAccessible::Description), hint);
    EXPECT_EQ(Frame().GetStatusBar().GetShownText(0), KObj::CMessage("MSG_ZOL_READY").GetText());
    // The window system appends Qt's display name to every title; the frame's title names the program already.
    EXPECT_NE(QGuiApplication::applicationDisplayName(), Gadra::GadraGetAppTitle());
    ExitConsole();

    // The second start remembers the daemon, so the same hint must now be hidden and its text gone
    // from the list's description. The hint object still exists; only its visibility changes.
    app = std::make_unique<CTestRavelinApp>();
    StartConsole(true);
    Frame().GetMainWindow()->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Frame().GetConnectHint()->isVisible());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(Frame().GetView(MOK_Servers)->GetWidget())
                    ->text(QAccessible::Description)
                    .isEmpty());
}

TEST_F(AppFixture, FilterBoxNarrowsTheListShownSaysHowManyAndEscClearsIt)
{
    StartConsole();
    Select(ROOT);
    CUpdateListView* servers = Frame().GetCurrentView();
    ASSERT_EQ(servers->GetItemCount(), 1);
    QLineEdit* box = Frame().GetFilterBox();
    ASSERT_NE(box, nullptr);
    // The message takes the rows shown first and the total second, here 0 and 1.
    const QString none = KObj::CMessage("MSG_ZOL_FILTER_COUNT", QStringLiteral("0"), QStringLiteral("1")).GetText();
    const QString one = KObj::CMessage("MSG_ZOL_FILTER_COUNT", QStringLiteral("1"), QStringLiteral("1")).GetText();

    // Setting the text filters at once: the count and the status bar are checked without running
    // the event loop.
    box->setText(QStringLiteral("no such server"));
    EXPECT_EQ(servers->GetShownCount(), 0);
    EXPECT_TRUE(Frame().GetStatusBar().GetShownText(0).contains(none))
        << Frame().GetStatusBar().GetShownText(0).toStdString();
    Frame().OnTimer(REFRESH_TIMER_ID);
    EXPECT_EQ(servers->GetShownCount(), 0) << "a refresh keeps the filter";

    // Matches "Demo Office" although the case differs and the text is only part of the name.
    box->setText(QStringLiteral("demo OFF"));
    EXPECT_EQ(servers->GetShownCount(), 1);
    EXPECT_TRUE(Frame().GetStatusBar().GetShownText(0).contains(one));

    // Hides the row again, so that Esc has a filter to clear and the count can be seen going from
    // 0 back to 1.
    box->setText(QStringLiteral("nothing"));
    Frame().GetMainWindow()->show();
    Frame().GetMainWindow()->activateWindow();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_EQ(servers->GetShownCount(), 1);
    EXPECT_FALSE(Frame().GetStatusBar().GetShownText(0).contains(none));
}

TEST_F(AppFixture, CopyPutsTheSelectedRowsOfTheViewShownOnTheClipboard)
{
    StartConsole();
    Select(ROOT);
    CUpdateListView* servers = Frame().GetCurrentView();
    ASSERT_EQ(servers->GetItemCount(), 1);
    // Starts from no selection, whatever the list had selected by itself, so the command's
    // disabled state can be checked first.
    servers->DeselectAll();
    EXPECT_FALSE(IsEnabled(ID_ZOL_COPY_ROWS)) << "nothing selected";
    EXPECT_TRUE(
        Frame().GetCommandAction(ID_ZOL_COPY_ROWS)->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+C"))));
    servers->SelectAll();
    ASSERT_TRUE(IsEnabled(ID_ZOL_COPY_ROWS));
    Frame().ExecuteCommand(ID_ZOL_COPY_ROWS);
    // Every copied row ends with a line break, the last one included, so a single row is its
    // export line plus "\r\n".
    EXPECT_EQ(QGuiApplication::clipboard()->text(), servers->GetExportLine(0, -1, {}) + QStringLiteral("\r\n"));
    // Fields are separated by tabs, with the server's name in the first one.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Demo Office\t")));
    EXPECT_TRUE(ActionsCommands().contains(ID_ZOL_COPY_ROWS));
    Select(TASKS);
    EXPECT_TRUE(ActionsCommands().contains(ID_ZOL_COPY_ROWS));
    EXPECT_TRUE(ActionsCommands().contains(40042)) << "the task command is offered";
}
