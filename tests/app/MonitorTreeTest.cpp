// The monitor tree: nodes, history, server images, children, context menus.

#include "AppFixture.h"
#include "KMessage.h"
#include "MonitorSettingsUpdater.h"
#include "ProcServersView.h"
#include "Quellar.h"
#include "RavelinCommands.h"

#include <QProcess>
#include <QTest>
#include <QTreeWidget>

using namespace apptest;

namespace {
// Indices into the tree's items when one server is connected. They differ from server indices:
// server 0 is tree item 1.
enum : int { ROOT = 0, SERVER = 1, HOT_FOLDERS = 2, STATIONS = 3, TASKS = 4 };
}

TEST_F(AppFixture, WithoutServerTheTreeIsTheSelectedExpandedRootAndNavigationIsDisabled)
{
    StartConsole(false);
    ASSERT_EQ(Tree().GetItems().size(), 1);
    EXPECT_EQ(Tree().GetCount(), 1);
    EXPECT_EQ(Tree().GetSelectedItem(), Tree().GetItemAt(ROOT).handle);
    EXPECT_TRUE(Tree().IsExpanded(Tree().GetItemAt(ROOT).handle));
    EXPECT_EQ(Tree().GetItemText(Tree().GetItemAt(ROOT).handle), KObj::CMessage("MSG_ZOL_VELTRIX_SERVERS").GetText());
    // The root is no server node, and -1 stands for that, not for an error.
    EXPECT_EQ(Tree().GetSelectedServer(), -1);
    for (int id : {ID_ZOL_BACK, ID_ZOL_FORWARD, ID_ZOL_UP})
        EXPECT_FALSE(IsEnabled(id)) << id;
}

TEST_F(AppFixture, ServerNodeCarriesItsNameStateImageAndThreeFolders)
{
    StartConsole();
    const auto& items = Tree().GetItems();
    // Root, server and three folders make 5. The assertion guards the indexing below, which goes
    // up to item 4.
    ASSERT_EQ(items.size(), 5);
    // The list is ordered by server and holds tree indices, so its entry for server 0 is 1.
    EXPECT_EQ(Tree().GetServerNodes(), KObj::CArray<KObj::int32>{SERVER});
    EXPECT_EQ(items[SERVER].name, QStringLiteral("Demo Office"));
    EXPECT_EQ(items[SERVER].kind, MOK_Server);
    int image = -1, selectedImage = -1;
    Tree().GetItemImage(items[SERVER].handle, image, selectedImage);
    EXPECT_EQ(image, TREE_IMAGE_SERVER_RUNNING);
    // Both images are the same, so selecting the node does not change its picture.
    EXPECT_EQ(selectedImage, image);

    // The folders in order, with their kinds, images and the server's updaters.
    const struct {
        int index;
        TMonitorObjectKind kind;
        int image;
        const char* text;
    } folders[] = {{HOT_FOLDERS, MOK_HotFolders, TREE_IMAGE_HOT_FOLDERS, "MSG_ZOL_HOT_FOLDERS"},
                   {STATIONS, MOK_Stations, TREE_IMAGE_STATIONS, "MSG_ZOL_STATIONS"},
                   {TASKS, MOK_Tasks, TREE_IMAGE_TASKS, "MSG_ZOL_TASKS"}};
    // GetNextChild takes no parent. Given a null handle it starts with the first child of the
    // selected node, so the server has to be selected first; each later call passes the handle
    // returned before.
    Select(SERVER);
    Gadra::HTREEITEM child = nullptr;
    for (const auto& folder : folders) {
        KObj::CUnicodeString name;
        int childImage = -1;
        child = Tree().GetNextChild(child, name, childImage);
        ASSERT_EQ(child, items[folder.index].handle) << folder.text;
        EXPECT_EQ(name, KObj::CMessage(folder.text).GetText());
        EXPECT_EQ(childImage, folder.image);
        EXPECT_EQ(items[folder.index].kind, folder.kind);
        // Each folder carries the same three updaters as its server, so a view opened on a folder
        // can reach the server's data without going through the parent node.
        EXPECT_EQ(items[folder.index].settingsUpdater, app->GetServerSettings(0));
        EXPECT_EQ(items[folder.index].stationsUpdater, app->GetServerStations(0));
        EXPECT_EQ(items[folder.index].tasksUpdater, app->GetServerTasks(0));
    }
    KObj::CUnicodeString name;
    int childImage = -1;
    // Asking for the child after the last one gives null, which is how a caller's loop ends.
    EXPECT_EQ(Tree().GetNextChild(child, name, childImage), nullptr);
    EXPECT_EQ(items[ROOT].settingsUpdater, nullptr);
}

TEST_F(AppFixture, HistoryBackThenANewSelectionDropsTheForwardEntries)
{
    StartConsole();
    Select(SERVER);   // A
    Select(STATIONS); // B
    EXPECT_TRUE(IsEnabled(ID_ZOL_BACK));
    EXPECT_FALSE(IsEnabled(ID_ZOL_FORWARD));

    ASSERT_TRUE(Frame().ExecuteCommand(ID_ZOL_BACK));
    EXPECT_EQ(Tree().GetSelectedTreeItem().index, SERVER);
    EXPECT_TRUE(IsEnabled(ID_ZOL_FORWARD));
    // Kept for comparison: moving forward again must change the position in the history and not
    // its entries.
    const auto historyAfterBack = Tree().GetHistory();

    Frame().ExecuteCommand(ID_ZOL_FORWARD);
    EXPECT_EQ(Tree().GetSelectedTreeItem().index, STATIONS);
    EXPECT_EQ(Tree().GetHistory(), historyAfterBack) << "back and forward add no entries";
    Frame().ExecuteCommand(ID_ZOL_BACK);

    // The history was root, A, B with the position on A. Selecting C drops B and leaves root, A,
    // C, so two steps back lead to A and then to the root, where Back is disabled.
    Select(TASKS); // C
    EXPECT_FALSE(IsEnabled(ID_ZOL_FORWARD));
    Frame().ExecuteCommand(ID_ZOL_BACK);
    EXPECT_EQ(Tree().GetSelectedTreeItem().index, SERVER);
    Frame().ExecuteCommand(ID_ZOL_BACK);
    EXPECT_EQ(Tree().GetSelectedTreeItem().index, ROOT);
    EXPECT_FALSE(IsEnabled(ID_ZOL_BACK));
    EXPECT_FALSE(IsEnabled(ID_ZOL_UP)) << "the root has no parent";

    Select(TASKS);
    ASSERT_TRUE(IsEnabled(ID_ZOL_UP));
    // Up follows the tree and not the history: from the tasks it goes to their server and from
    // there to the root.
    Frame().ExecuteCommand(ID_ZOL_UP);
    EXPECT_EQ(Tree().GetSelectedTreeItem().index, SERVER);
    Frame().ExecuteCommand(ID_ZOL_UP);
    EXPECT_EQ(Tree().GetSelectedTreeItem().index, ROOT);
}

// GetServerImage is static and needs neither a frame nor a daemon, hence a plain TEST. State 2, a
// server that is stopping, still has the running image, while a value such as 7 gives the stopped
// one.
TEST(MonitorTreeImages, StartedAndStoppingServersShowTheRunningImage)
{
    const struct {
        int state;
        int image;
    } cases[] = {{0, TREE_IMAGE_SERVER_RUNNING},
                 {1, TREE_IMAGE_SERVER_STOPPED},
                 {2, TREE_IMAGE_SERVER_RUNNING},
                 {7, TREE_IMAGE_SERVER_STOPPED}};
    for (const auto& c : cases)
        EXPECT_EQ(CMonitorTreeView::GetServerImage(c.state), c.image) << c.state;
}

TEST_F(AppFixture, IdleShowsAStoppedServerStartedInTheTreeAndTheServersView)
{
    // Must come before StartConsole, which would otherwise start a daemon of its own without this
    // argument.
    StartServer({QStringLiteral("--stopped")});
    StartConsole();
    const Gadra::HTREEITEM node = Tree().GetItemAt(SERVER).handle;
    int image = -1, selectedImage = -1;
    Tree().GetItemImage(node, image, selectedImage);
    EXPECT_EQ(image, TREE_IMAGE_SERVER_STOPPED);

    // Valid because the console starts with the root selected. The cast gives null for another
    // kind of view, and the assertion then ends the test before the pointer is used.
    auto* serversView = dynamic_cast<CProcServersView*>(Frame().GetCurrentView());
    ASSERT_NE(serversView, nullptr) << "the root shows the servers view";
    EXPECT_EQ(serversView->GetCellText(0, CProcServersView::COL_STATUS), CProcServersView::GetStateText(1));

    // This reaches the daemon through the client and leaves the console's views as they are. The
    // test calls no timer tick, so the idle call below has to update both the tree image and the
    // status column, from state 1 to state 0.
    app->GetServerSettings(0)->serverClient->StartServer();
    app->OnIdle(0);
    Tree().GetItemImage(node, image, selectedImage);
    EXPECT_EQ(image, TREE_IMAGE_SERVER_RUNNING);
    EXPECT_EQ(selectedImage, TREE_IMAGE_SERVER_RUNNING);
    EXPECT_EQ(serversView->GetCellText(0, CProcServersView::COL_STATUS), CProcServersView::GetStateText(0));
}

TEST_F(AppFixture, ASoftStoppedServerWithRunningTasksKeepsTheRunningImage)
{
    // The station has to run first, because its address is an argument of the server's start.
    DaemonProcess station(DaemonProcess::DR_Station, {QStringLiteral("--executors"), QStringLiteral("2")});
    ASSERT_TRUE(station.Start()) << station.GetError().toStdString();
    StartServer({QStringLiteral("--station"), station.GetAddress()});
    StartConsole();
    QProcess workload;
    // 200 pages at 100 ms each are 20 s of page time, so there should be work left when the server
    // is told to stop. The workload process itself ends earlier, and its tasks go on in the
    // server.
    workload.start(QCoreApplication::applicationDirPath() + QStringLiteral("/docuvaned"),
                   {QStringLiteral("workload"), QStringLiteral("--server"), server->GetAddress(),
                    QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--pages"), QStringLiteral("200"),
                    QStringLiteral("--page-millis"), QStringLiteral("100")});
    ASSERT_TRUE(workload.waitForFinished(10000));

    // Wait until a task runs on the station, then stop softly: the server is stopping.
    auto tasksClient = app->GetServer(0).tasksManagerClient;
    bool running = false;
    // Up to 100 attempts with 100 ms between them allow about 10 s for a task to start. The loop
    // ends at the first one found running.
    for (int attempt = 0; attempt < 100 && !running; ++attempt) {
        KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>> tasks;
        tasksClient->GetTasks(tasks);
        for (const auto& task : tasks) {
            KObj::CPtr<Quellar::IBackgroundTaskState> state;
            task->GetState(state);
            // A task may have no state yet, so the pointer is tested before its status is read. A
            // running task found earlier in the list is not forgotten when a later one is still
            // waiting.
            running = running || (state && state->GetStatus() == 2);
        }
        if (!running)
            QTest::qWait(100);
    }
    ASSERT_TRUE(running);
    auto serverClient = app->GetServerSettings(0)->serverClient;
    // With -1 the server waits for its running tasks, so it reports state 2 and not 1. The
    // assertion makes sure that the image is checked in that state and not after the work has
    // already ended.
    serverClient->StopServer(-1);
    ASSERT_EQ(serverClient->GetServerState(), 2);
    Tree().RefreshServerNodes(false);
    int image = -1, selectedImage = -1;
    Tree().GetItemImage(Tree().GetItemAt(SERVER).handle, image, selectedImage);
    EXPECT_EQ(image, TREE_IMAGE_SERVER_RUNNING);

    // With 0 the server does not wait for the tasks: it is in state 1 as soon as the call returns,
    // and the next refresh has to show the stopped image.
    serverClient->StopServer(0);
    ASSERT_EQ(serverClient->GetServerState(), 1);
    Tree().RefreshServerNodes(false);
    Tree().GetItemImage(Tree().GetItemAt(SERVER).handle, image, selectedImage);
    EXPECT_EQ(image, TREE_IMAGE_SERVER_STOPPED);
}

TEST_F(AppFixture, RightClickSelectsTheNodeAndOpensTheMenuOfItsKindButNothingOnEmptySpace)
{
    StartConsole();
    // Items below a collapsed node have no visible rectangle, so without this the stations folder
    // could not be clicked.
    Tree().Expand(Tree().GetItemAt(SERVER).handle, Gadra::TVE_EXPAND);
    QTreeWidget* widget = Tree().GetTreeWidget();
    widget->resize(220, 400);
    QCoreApplication::processEvents();

    // In a tree 400 pixels high, y = 390 lies below the five rows. No menu may open there, and the
    // selection must stay on the root.
    QTest::mouseClick(widget->viewport(), Qt::RightButton, {}, QPoint(100, 390));
    EXPECT_EQ(popups.GetCount(), 0);
    EXPECT_EQ(Tree().GetSelectedTreeItem().index, ROOT);

    // The position comes from the widget, so the click hits the row whatever the font or row
    // height.
    const QRect stations = widget->visualItemRect(Tree().GetItemAt(STATIONS).handle);
    ASSERT_TRUE(stations.isValid());
    QTest::mouseClick(widget->viewport(), Qt::RightButton, {}, stations.center());
    ASSERT_EQ(popups.GetCount(), 1);
    EXPECT_EQ(popups.GetRecords()[0].menuName, QStringLiteral("IDR_ZOL_AML_STATIONS"));
    EXPECT_EQ(popups.GetRecords()[0].owner, &Frame());
    EXPECT_TRUE(popups.GetRecords()[0].flags & Gadra::TPM_RIGHTBUTTON);
    EXPECT_EQ(Tree().GetSelectedTreeItem().index, STATIONS);
    // The right click must go through the normal selection, so that the frame has switched to the
    // stations as well and the menu's commands act on the node that was clicked.
    EXPECT_EQ(Frame().GetCurrentKind(), MOK_Stations);

    // The keyboard's request opens the selected node's menu.
    Tree().OnContextMenu(-1, -1);
    ASSERT_EQ(popups.GetCount(), 2);
    EXPECT_EQ(popups.GetRecords()[1].menuName, QStringLiteral("IDR_ZOL_AML_STATIONS"));
    // The x of -1 that marks a keyboard request is passed on to the menu as it is, not replaced by
    // a point in the tree.
    EXPECT_EQ(popups.GetRecords()[1].x, -1);
}

TEST_F(AppFixture, ServerNodeSelectionByServerIndex)
{
    StartConsole();
    // Takes a server index, not a tree index: 0 selects tree item 1.
    Tree().SelectServerNode(0);
    EXPECT_EQ(Tree().GetSelectedTreeItem().index, SERVER);
    EXPECT_EQ(Tree().GetSelectedServer(), 0);
    EXPECT_EQ(Frame().GetSelectedServerIndex(), 0);
    Select(TASKS);
    EXPECT_EQ(Tree().GetSelectedServer(), -1) << "a folder is not a server node";
    EXPECT_EQ(Frame().GetSelectedServerIndex(), -1);
    // With one server the only valid index is 0. An index past the end throws an internal error
    // and is not silently ignored, so callers have to pass a server that exists.
    EXPECT_THROW(Tree().SelectServerNode(1), KObj::CInternalError);
}
