// The hot folders, servers and one-column views inside the console's frame
// against a reference server.

#include "GadraPrompt.h"
#include "KMessage.h"
#include "MonitorSettingsUpdater.h"
#include "TestWait.h"
#include "ViewsFixture.h"

#include "docuvane_remoting_v1.grpc.pb.h"

#include <grpcpp/create_channel.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>

#include <map>

using namespace viewstest;
using KObj::CArray;

namespace {

// Starts a reference server and a console on it, then compares what a view shows with what the
// server holds. The helpers return plain lists in row order, so a test can check a whole view with
// one comparison.
class FolderServerViewsTest : public ViewsFixture {
protected:
    // The strings go to the server unchanged, so a suffix such as ":off" or ":test" is for the
    // server to interpret. The server must start first, as the console connects to it.
    void StartWithProjects(const QStringList& projects)
    {
        QStringList args;
        for (const QString& project : projects)
            args << QStringLiteral("--project") << project;
        StartServer(args);
        StartConsole();
    }
    // In the hot folders view, image 0 stands for a folder that is switched on and 1 for one that
    // is switched off.
    CArray<int> Images(const CReportView& view)
    {
        CArray<int> images;
        for (int row = 0; row < view.GetItemCount(); ++row)
            images.append(view.GetCellImage(row, 0));
        return images;
    }
    CArray<int> SelectedRows(const CReportView& view)
    {
        CArray<int> rows;
        // Starting from -1 includes row 0 in the search; a negative result ends it.
        for (int row = view.GetNextItem(-1, Gadra::LVNI_SELECTED); row >= 0;
             row = view.GetNextItem(row, Gadra::LVNI_SELECTED))
            rows.append(row);
        return rows;
    }
    // What the server itself holds, through a client of the test's own.
    CArray<bool> ServerEnabled()
    {
        // A new updater for every call, so the answer does not come from the state the view keeps.
        // It borrows the console's first server entry, so StartConsole must have run.
        MonitorSettingsUpdater fresh(app->GetServer(0).serverClient, server->GetAddress());
        fresh.Refresh();
        CArray<bool> enabled;
        for (int i = 0; i < fresh.GetHotFolderCount(); ++i)
            enabled.append(fresh.IsHotFolderEnabled(i));
        return enabled;
    }
};

// A double click takes the new state from the marked folder and applies it to the whole selection;
// without a mark it does nothing.
TEST_F(FolderServerViewsTest, DoubleClickSwitchesTheMarkedFolderAndSelectsTheSameTextsAgain)
{
    StartWithProjects({QStringLiteral("Invoices"), QStringLiteral("Letters:off"), QStringLiteral("Orders")});
    SelectKind(MOK_HotFolders);
    CHotFoldersView& view = HotFolders();
    ASSERT_EQ(Frame().GetCurrentView(), &view);
    ASSERT_EQ(ColumnTexts(view, CHotFoldersView::COL_PROJECT), (CArray<QString>{"Invoices", "Letters", "Orders"}));
    EXPECT_EQ(Images(view), (CArray<int>{0, 1, 0}));

    SelectRows(view, {1, 0, 2}); // the mark on the switched-off folder
    // Row 1 is off, so the selection is switched on and {0, 1, 0} becomes {0, 0, 0}. Flipping each
    // row by itself would have given {1, 0, 1}.
    DoubleClick(view, 1);
    EXPECT_EQ(Images(view), (CArray<int>{0, 0, 0}));
    EXPECT_EQ(ServerEnabled(), (CArray<bool>{true, true, true})) << "the whole list went to the server";
    EXPECT_EQ(SelectedRows(view), (CArray<int>{0, 1, 2}));

    SelectRows(view, {2});
    view.SetSelectedHotFoldersEnabled(false);
    EXPECT_EQ(Images(view), (CArray<int>{0, 0, 1}));
    EXPECT_EQ(ServerEnabled(), (CArray<bool>{true, true, false}));
    EXPECT_EQ(SelectedRows(view), CArray<int>{2});

    // The earlier selection would otherwise leave a mark behind, and the double click would switch
    // a folder.
    view.DeselectAll();
    DoubleClick(view, 0);
    EXPECT_EQ(ServerEnabled(), (CArray<bool>{true, true, false})) << "no mark, no switch";
}

// A hot folder that cannot be used keeps its normal image and carries the reason as a tool tip and
// an accessible description, both of which have to follow the folder when the rows are sorted.
TEST_F(FolderServerViewsTest, AHotFolderThatTakesNoEntriesShowsWhy)
{
    QTemporaryDir folder;
    for (const char* name : {"in/Scans", "in/Letters"})
        ASSERT_TRUE(QDir().mkpath(folder.filePath(QLatin1String(name))));
    // A file where the work area belongs: the server cannot take entries.
    QFile planted(folder.filePath(QStringLiteral("in/Scans/.docuvane-work")));
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.close();
    QFile config(folder.filePath(QStringLiteral("server.json")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(R"({"scan_interval_millis": 50, "projects": [
        {"name": "Scans", "hot_folder": "in/Scans"}, {"name": "Letters", "hot_folder": "in/Letters"}]})");
    // Closing flushes the text to disk before the server process reads it.
    config.close();
    StartServer({QStringLiteral("--config"), config.fileName()});
    StartConsole();
    // The problem is found by the server's own scan, so it may not be there right after the start.
    // Waiting here means the view is opened when the reason is already known. Index 0 is Scans,
    // the first project in the configuration.
    ASSERT_TRUE(WaitFor([&] {
        MonitorSettingsUpdater fresh(app->GetServer(0).serverClient, server->GetAddress());
        fresh.Refresh();
        return fresh.GetHotFolderCount() == 2 && !fresh.GetHotFolderProblem(0).isEmpty();
    }));
    SelectKind(MOK_HotFolders);
    CHotFoldersView& view = HotFolders();
    ASSERT_EQ(view.GetColumns().size(), 1) << "the project column alone";
    ASSERT_EQ(ColumnTexts(view, CHotFoldersView::COL_PROJECT), (CArray<QString>{"Scans", "Letters"}));
    EXPECT_EQ(Images(view), (CArray<int>{CHotFoldersView::IMAGE_ENABLED, CHotFoldersView::IMAGE_ENABLED}))
        << "the mark still tells only whether a folder is switched on";
    auto* list = qobject_cast<QTreeView*>(view.GetWidget());
    ASSERT_NE(list, nullptr);
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(access, nullptr);
    ASSERT_NE(access->tableInterface(), nullptr);
    // What the row's tool tip and a screen reader say, by project; a sort
    // moves the rows, the note stays with its folder.
    Frame().GetMainWindow()->show();
    // Gathers tool tip and description by project name, so the same checks work before and after
    // the sort. It uses EXPECT because it returns a value, and therefore still has to guard
    // against a null cell when it reads the description.
    const auto notes = [&] {
        QCoreApplication::processEvents();
        std::map<QString, std::pair<QString, QString>> byProject;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex cell = list->model()->index(row, 0);
            QAccessibleInterface* accessCell = access->tableInterface()->cellAt(row, 0);
            EXPECT_TRUE(accessCell && accessCell->text(QAccessible::Name) == cell.data().toString());
            byProject[cell.data().toString()] = {cell.data(Qt::ToolTipRole).toString(),
                                                 accessCell ? accessCell->text(QAccessible::Description) : QString()};
        }
        return byProject;
    };
    // The first round sees Scans in row 0, the second in row 1 after the ascending sort.
    for (const bool sorted : {false, true}) {
        SCOPED_TRACE(sorted);
        if (sorted)
            view.Sort(0, false, true);
        const auto byProject = notes();
        ASSERT_EQ(byProject.size(), 2u);
        const auto& [toolTip, description] = byProject.at(QStringLiteral("Scans"));
        EXPECT_TRUE(toolTip.contains(QLatin1String(".docuvane-work is a file, not a folder"))) << toolTip.toStdString();
        EXPECT_EQ(description, toolTip);
        EXPECT_EQ(byProject.at(QStringLiteral("Letters")), std::make_pair(QString(), QString()))
            << "a working folder has no note";
    }
    // Proves the sort really moved the rows; without that the second round would only repeat the
    // first.
    EXPECT_EQ(ColumnTexts(view, CHotFoldersView::COL_PROJECT), (CArray<QString>{"Letters", "Scans"}));
}

// The view restores its selection by the displayed text, so two folders that read the same are
// both selected after a switch, even though just one was switched.
TEST_F(FolderServerViewsTest, FoldersWithTheSameTextAreSelectedAgainTogether)
{
    // A test project shows as "<name> (test project)", which another
    // project may be called outright.
    const QString shown = KObj::CMessage("MSG_ZOL_TEST_PROJECT_NAME_PATTERN", QStringLiteral("Scans")).GetText();
    // The first project gets its shown text from the test pattern, the third has that text as its
    // real name, so rows 0 and 2 look alike.
    StartWithProjects({QStringLiteral("Scans:test"), QStringLiteral("Other"), shown});
    SelectKind(MOK_HotFolders);
    CHotFoldersView& view = HotFolders();
    ASSERT_EQ(ColumnTexts(view, CHotFoldersView::COL_PROJECT), (CArray<QString>{shown, "Other", shown}));

    SelectRows(view, {0});
    view.SetSelectedHotFoldersEnabled(false);
    // Only row 0 is switched off; its twin in row 2 keeps image 0, so the switch itself does not
    // go by text.
    EXPECT_EQ(Images(view), (CArray<int>{1, 0, 0}));
    EXPECT_EQ(SelectedRows(view), (CArray<int>{0, 2})) << "selected again by text";
}

// Follows one server row through an update in place, a stop, a full reload and a double click,
// with a recorder telling changed cells from rebuilt rows.
TEST_F(FolderServerViewsTest, ServersViewRebuildsOnceThenRefreshesInPlace)
{
    StartServer();
    StartConsole();
    CProcServersView& view = Servers();
    ASSERT_EQ(Frame().GetCurrentView(), &view) << "the root shows the servers";
    ASSERT_EQ(view.GetItemCount(), 1);
    EXPECT_FALSE(Frame().IsServerListChanged());
    EXPECT_TRUE(view.GetItemState(0, Gadra::LVIS_SELECTED | Gadra::LVIS_FOCUSED) ==
                (Gadra::LVIS_SELECTED | Gadra::LVIS_FOCUSED));
    EXPECT_EQ(view.GetSelectionMark(), 0);
    EXPECT_EQ(view.GetCellText(0, CProcServersView::COL_NAME), QStringLiteral("Demo Office"));
    EXPECT_EQ(view.GetCellText(0, CProcServersView::COL_STATUS), KObj::CMessage("MSG_ZOL_STARTED").GetText());
    EXPECT_EQ(view.GetCellImage(0, CProcServersView::COL_NAME), 0);
    EXPECT_EQ(view.GetCellText(0, CProcServersView::COL_LOCATION), server->GetAddress());
    EXPECT_EQ(Frame().GetSelectedServerIndex(), 0);

    // The cell has a single line, so each line break becomes one space, and "\r\n" counts as one
    // break, not two.
    app->GetServerSettings(0)->SetDescription(QStringLiteral("first\r\nsecond\nthird"));
    // Created after the first build, so the rows inserted then are not counted.
    RowRecorder recorder(view);
    Frame().UpdateCurrentView();
    EXPECT_EQ(recorder.inserted + recorder.removed, 0) << "in place";
    EXPECT_EQ(view.GetCellText(0, CProcServersView::COL_DESCRIPTION), QStringLiteral("first second third"));

    // The answer is scripted before the call, so a prompt raised inside StopServer finds it
    // waiting.
    prompts.Answer(Gadra::IDYES);
    app->GetServerSettings(0)->StopServer(true);
    view.UpdateServerRows(false);
    EXPECT_EQ(view.GetCellText(0, CProcServersView::COL_STATUS), KObj::CMessage("MSG_ZOL_STOPPED").GetText());
    EXPECT_EQ(view.GetCellImage(0, CProcServersView::COL_NAME), 1);

    // Starts the counts again, so the one removal and one insertion below belong to Reload alone.
    recorder.Clear();
    view.Reload();
    EXPECT_EQ(recorder.removed, 1);
    EXPECT_EQ(recorder.inserted, 1);
    // The description survives the rebuild because it is held in the server settings, not in the
    // row.
    EXPECT_EQ(view.GetCellText(0, CProcServersView::COL_DESCRIPTION), QStringLiteral("first second third"));
    EXPECT_FALSE(Frame().IsServerListChanged());

    DoubleClick(view, 0);
    EXPECT_EQ(Frame().GetCurrentKind(), MOK_Server);
    EXPECT_EQ(Frame().GetCurrentView(), &OneColumn());
}

// Opening a row moves the selection in the tree, and the frame then shows the view for that kind
// of item. As in the hot folders view, a double click without a mark does nothing.
TEST_F(FolderServerViewsTest, OneColumnViewOpensTheChildInTheTree)
{
    StartServer();
    StartConsole();
    SelectKind(MOK_Server);
    COneColumnView& view = OneColumn();
    ASSERT_EQ(Frame().GetCurrentView(), &view);
    ASSERT_EQ(view.GetItemCount(), 3);
    // Looked up by its message text, so the test depends neither on the language nor on the order
    // of the three children. A missing row gives -1, which the next check catches.
    const int stations = FindRow(view, COneColumnView::COL_NAME, KObj::CMessage("MSG_ZOL_STATIONS").GetText());
    ASSERT_GE(stations, 0);
    EXPECT_EQ(view.GetCellImage(stations, COneColumnView::COL_NAME), TREE_IMAGE_STATIONS);

    view.DeselectAll();
    DoubleClick(view, stations);
    EXPECT_EQ(Frame().GetCurrentKind(), MOK_Server) << "no mark, nothing opens";
    SelectRows(view, {stations});
    DoubleClick(view, stations);
    EXPECT_EQ(Tree().GetSelectedTreeItem().kind, MOK_Stations);
    EXPECT_EQ(Frame().GetCurrentView(), &Stations());
}

// A server that cannot store its state says why; the servers view shows it
// with the state, as the stations view shows a station's details.
TEST_F(FolderServerViewsTest, ServersViewShowsWhyTheServerCannotStoreItsState)
{
    QTemporaryDir data;
    // The page limit keeps the database small, so a modest number of tasks fills it.
    StartServer({QStringLiteral("--data"), data.path(), QStringLiteral("--test-db-max-pages"), QStringLiteral("1")});
    StartConsole();
    CProcServersView& view = Servers();
    ASSERT_EQ(view.GetItemCount(), 1);
    const QString started = KObj::CMessage("MSG_ZOL_STARTED").GetText();
    // The status is the bare text at first, so the reason found later must come from the full
    // database.
    EXPECT_EQ(view.GetCellText(0, CProcServersView::COL_STATUS), started);

    // Tasks until the database is full.
    auto stub = docuvane::remoting::v1::BackgroundTasksManager::NewStub(
        grpc::CreateChannel(server->GetAddress().toStdString(), grpc::InsecureChannelCredentials()));
    // A default status is OK, which lets the loop start; the first failed submission ends it. The
    // limit of 5000 stops the test from running on if the database never fills.
    grpc::Status status;
    for (int i = 0; i < 5000 && status.ok(); ++i) {
        // gRPC does not allow a client context to be reused, so each call gets a new one.
        grpc::ClientContext context;
        // A call that hangs ends after 5 seconds with a different status code and fails the check
        // after the loop.
        context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(5));
        docuvane::remoting::v1::SubmitTaskRequest request;
        request.set_name("filler " + std::to_string(i));
        docuvane::remoting::v1::Id id;
        status = stub->SubmitTask(&context, request, &id);
    }
    ASSERT_EQ(status.error_code(), grpc::StatusCode::RESOURCE_EXHAUSTED) << status.error_message();

    // The state is cached for a second.
    QElapsedTimer timer;
    timer.start();
    QString shown;
    // Five seconds leave room for the cached state to expire several times. The loop sleeps only
    // while the reason is still absent, so it ends as soon as the text appears.
    while (timer.elapsed() < 5000 && !shown.contains(QLatin1String("disk is full"))) {
        view.UpdateServerRows(false);
        shown = view.GetCellText(0, CProcServersView::COL_STATUS);
        if (!shown.contains(QLatin1String("disk is full")))
            QThread::msleep(100);
    }
    // The start and end of the text are checked separately because the folder path between them is
    // temporary and differs from run to run.
    EXPECT_TRUE(
        shown.startsWith(started + QStringLiteral(" [Changes cannot be stored: the disk is full (data folder ")))
        << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral(")]"))) << shown.toStdString();
}

} // namespace
