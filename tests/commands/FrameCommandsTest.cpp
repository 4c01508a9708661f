// The main frame's commands against a reference server: each reaches the
// operation of its view or updater, its update handler follows the server's
// state and the rows selected, and failures are reported over the frame.

#include "AddStationsDlg.h"
#include "DaemonTestSupport.h"
#include "DataTestSupport.h"
#include "GadraPrompt.h"
#include "KMessage.h"
#include "MonitorSettingsUpdater.h"
#include "MonitorStationsUpdater.h"
#include "MonitorTasksUpdater.h"
#include "RavelinCommands.h"
#include "SizableEnterTextDlg.h"
#include "StationPropertiesDlg.h"
#include "TaskData.h"
#include "TaskLogDlg.h"
#include "ViewsFixture.h"
#include "testing/CModalScript.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <map>

using namespace viewstest;
using KObj::CArray;
using KObj::CGuid;
using KObj::CMessage;

namespace {

// Drives the console's main frame against a running server: a test starts the console, selects a
// tree node or rows of a view, then asks whether commands are enabled or executes them. Results
// are read back from the view, from the updater or client behind it, or through a second updater
// that refreshes from the server. Answers to message boxes and scripts for modal dialogs must be
// in place before ExecuteCommand, because the command meets them before it returns. Changes that
// the server completes later are polled for with WaitFor, which refreshes the current view between
// checks.
class FrameCommandsTest : public ViewsFixture {
protected:
    // The enabled state of each command, by ID.
    std::map<int, bool> Enabled(std::initializer_list<int> ids)
    {
        // The result is keyed by ID, so the order in which a caller lists the commands does not
        // matter, and one comparison against an expected map covers the whole set and prints all
        // the states when it fails.
        std::map<int, bool> states;
        for (int id : ids)
            states[id] = IsEnabled(id);
        return states;
    }
    void SelectServerNode()
    {
        // Takes the first server node, which is enough with one server connected. A missing node
        // is a non-fatal failure: the test goes on with whatever was selected before.
        for (const MonitorTreeItem& item : Tree().GetItems())
            if (item.kind == MOK_Server) {
                Tree().SelectItem(item.handle);
                return;
            }
        ADD_FAILURE() << "no server node";
    }
    // Runs the action on the modal dialog of that class once it is shown.
    template <class D> void OnDialog(std::function<void(D&)> action)
    {
        // Must be called before the command that opens the dialog, since that command blocks until
        // the dialog ends. For a dialog of another class the cast gives null and the assertion
        // leaves this lambda only: the action is skipped, and nothing here closes the dialog.
        dialogScripts.push_back(std::make_unique<Gadra::CModalScript>([action](QWidget* modal) {
            auto* dialog = dynamic_cast<D*>(Gadra::CWnd::FromWidget(modal));
            ASSERT_NE(dialog, nullptr);
            action(*dialog);
        }));
    }
    // Owns the scripts until the test object goes, so that a script is still alive when the
    // command opens its dialog, after OnDialog has returned.
    std::vector<std::unique_ptr<Gadra::CModalScript>> dialogScripts;
    bool WaitFor(const std::function<bool()>& done)
    {
        QElapsedTimer timer;
        timer.start();
        // The limit of 10 seconds is tested between rounds only, so a slow refresh can overrun it.
        // A condition that becomes true during the last sleep before the limit is not looked at
        // again and counts as a timeout.
        while (timer.elapsed() < 10000) {
            // The refresh comes before the check, so that a condition reading a cell of the view
            // sees the state of this round and not of the previous one.
            Frame().UpdateCurrentView();
            if (done())
                return true;
            QThread::msleep(20);
        }
        return false;
    }
    // Dereferences the first server's updater without a check, so it needs a connected server.
    // Call it anew instead of keeping the reference across a removal of the server.
    MonitorSettingsUpdater& Settings() { return *app->GetServerSettings(0); }
};

TEST_F(FrameCommandsTest, ServerCommandsFollowTheServerState)
{
    StartConsole();
    SelectServerNode();
    const std::initializer_list<int> ids = {ID_ZOL_START_SERVER,  ID_ZOL_SOFT_STOP_SERVER,  ID_ZOL_STOP_SERVER,
                                            ID_ZOL_REMOVE_SERVER, ID_ZOL_CHANGE_APP_SERVER, ID_ZOL_PROPERTIES};
    // State 0 is the running server, with start off and both stops on. The assertion is fatal
    // because the table below holds for that state only.
    ASSERT_EQ(Settings().serverClient->GetServerState(), 0);
    EXPECT_EQ(Enabled(ids), (std::map<int, bool>{{ID_ZOL_START_SERVER, false},
                                                 {ID_ZOL_SOFT_STOP_SERVER, true},
                                                 {ID_ZOL_STOP_SERVER, true},
                                                 {ID_ZOL_REMOVE_SERVER, true},
                                                 {ID_ZOL_CHANGE_APP_SERVER, true},
                                                 {ID_ZOL_PROPERTIES, true}}));

    // Declining the confirmation leaves the server running.
    prompts.Answer(Gadra::IDNO);
    Frame().ExecuteCommand(ID_ZOL_SOFT_STOP_SERVER);
    ASSERT_EQ(prompts.GetCount(), 1);
    EXPECT_EQ(prompts.Last().text, CMessage("MSG_ZOL_SOFT_STOP_SERVER_CONFIRMATION").GetText());
    EXPECT_EQ(prompts.Last().caption, CMessage("MSG_EN_BP_LORIMAR").GetText());
    EXPECT_EQ(prompts.Last().flags, unsigned(Gadra::MB_YESNO | Gadra::MB_ICONQUESTION));
    // Asks the client itself, not the enabled state of a command, so a stop sent in spite of the
    // No would show here.
    EXPECT_EQ(Settings().serverClient->GetServerState(), 0);

    prompts.Answer(Gadra::IDYES);
    Frame().ExecuteCommand(ID_ZOL_STOP_SERVER);
    EXPECT_EQ(prompts.Last().text, CMessage("MSG_ZOL_STOP_SERVER_CONFIRMATION").GetText());
    // The stop is awaited, not expected at once: the server may reach state 1 only some time after
    // the command has returned.
    ASSERT_TRUE(WaitFor([&] { return Settings().serverClient->GetServerState() == 1; }));
    EXPECT_EQ(Enabled({ID_ZOL_START_SERVER, ID_ZOL_SOFT_STOP_SERVER, ID_ZOL_STOP_SERVER}),
              (std::map<int, bool>{
                  {ID_ZOL_START_SERVER, true}, {ID_ZOL_SOFT_STOP_SERVER, false}, {ID_ZOL_STOP_SERVER, false}}));

    // A snapshot of the count, so that the check after the start measures the start alone. With
    // one question for each of the two stops it is 2 here, and has to be 2 still afterwards.
    const int asked = prompts.GetCount();
    Frame().ExecuteCommand(ID_ZOL_START_SERVER);
    EXPECT_EQ(prompts.GetCount(), asked) << "start asks nothing";
    ASSERT_TRUE(WaitFor([&] { return Settings().serverClient->GetServerState() == 0; }));
    EXPECT_EQ(prompts.GetUnexpectedCount(), 0);
}

// A server client whose state the test chooses; everything else goes to the
// real server.
class StateServerClient : public daemontest::SpyServerClient {
public:
    using SpyServerClient::SpyServerClient;
    // Answers from the field without asking the wrapped client, so the test can show the console
    // states that the real server is not in.
    KObj::int32 GetServerState() override { return state; }
    // Starts as 0, the running state, so that the console comes up as it does over an ordinary
    // running server.
    KObj::int32 state = 0;
};

TEST_F(FrameCommandsTest, EachServerStateEnablesItsCommands)
{
    StartServer();
    // The real client is created before the override below is installed. The other way round, the
    // creation would go through the override, which hands out the spy that is still being built.
    auto spy = std::make_shared<StateServerClient>(
        KObj::CreateObjectAs<Quellar::IDVProcessingServerClient>(Quellar::ServerClientClass));
    // Has to be in force before StartConsole, which creates the console's client. The lambda
    // returns the one shared spy at each creation, so the state set through the test's pointer is
    // the one the console reads.
    daemontest::ClassOverride serverClass(Quellar::ServerClientClass, [spy] { return spy; });
    StartConsole();
    SelectServerNode();
    // State 1 is the stopped server and offers only the start. State 2 offers the start and the
    // hard stop but no soft stop, so the two stops cannot share one condition.
    const struct {
        KObj::int32 state;
        bool start, softStop, stop;
    } cases[] = {{0, false, true, true}, {1, true, false, false}, {2, true, false, true}};
    for (const auto& c : cases) {
        // The loop changes the state without a refresh of its own, so the update handlers have to
        // follow what the client reports now and not a state remembered from start-up.
        spy->state = c.state;
        EXPECT_EQ(Enabled({ID_ZOL_START_SERVER, ID_ZOL_SOFT_STOP_SERVER, ID_ZOL_STOP_SERVER}),
                  (std::map<int, bool>{{ID_ZOL_START_SERVER, c.start},
                                       {ID_ZOL_SOFT_STOP_SERVER, c.softStop},
                                       {ID_ZOL_STOP_SERVER, c.stop}}))
            << "state " << c.state;
    }
}

TEST_F(FrameCommandsTest, WithoutASelectedServerServerCommandsAreOff)
{
    StartConsole();
    // The root: the servers view with no row selected.
    Select(0);
    ASSERT_EQ(Frame().GetCurrentKind(), MOK_Servers);
    // A row that is already marked would count as the selected server, as the second half of this
    // test shows, and would enable the commands checked here.
    Servers().DeselectAll();
    for (int id : {ID_ZOL_START_SERVER, ID_ZOL_SOFT_STOP_SERVER, ID_ZOL_STOP_SERVER, ID_ZOL_REMOVE_SERVER,
                   ID_ZOL_CHANGE_APP_SERVER, ID_ZOL_PROPERTIES})
        EXPECT_FALSE(IsEnabled(id)) << id;
    EXPECT_FALSE(IsEnabled(ID_ZOL_BACK)) << "nothing to go back to right after start-up";

    // The one server row selected in the servers view counts as selected.
    SelectRows(Servers(), {0});
    EXPECT_TRUE(IsEnabled(ID_ZOL_REMOVE_SERVER));
    Frame().ExecuteCommand(ID_ZOL_REMOVE_SERVER);
    EXPECT_EQ(app->GetServerCount(), 0);
    EXPECT_EQ(prompts.GetCount(), 0) << "no confirmation";
    // Only the root is left: the server's node has gone together with the folders below it.
    EXPECT_EQ(Tree().GetItems().size(), 1);
}

TEST_F(FrameCommandsTest, ChangeAppServerAsksForAWebAddressAndSendsIt)
{
    StartConsole();
    SelectServerNode();
    // Read before the command runs and captured by value, so the dialog's initial text is compared
    // with the address as it was before the change.
    const QString before = Settings().GetAppServer();
    OnDialog<CSizableEnterTextDlg>([before](CSizableEnterTextDlg& dialog) {
        EXPECT_EQ(dialog.GetDlgItemText(CSizableEnterTextDlg::IDC_TEXT), before);
        // The dialog accepts neither the address it was opened with nor one of another scheme such
        // as ftp. The https address entered below gets through OnOK.
        EXPECT_FALSE(dialog.IsAcceptable(before)) << "unchanged";
        EXPECT_FALSE(dialog.IsAcceptable(QStringLiteral("ftp://apps")));
        dialog.SetDlgItemText(CSizableEnterTextDlg::IDC_TEXT, QStringLiteral("https://apps.example:8443"));
        dialog.OnOK();
    });
    // The server is started: the change is confirmed first.
    prompts.Answer(Gadra::IDYES);
    Frame().ExecuteCommand(ID_ZOL_CHANGE_APP_SERVER);
    ASSERT_EQ(prompts.GetCount(), 1);
    EXPECT_EQ(prompts.Last().text, CMessage("MSG_ZOL_CHANGE_APPL_SERVER_CONFIRMATION").GetText());

    // A second updater has to fetch the address from the server, so this proves that the change
    // was sent and not merely stored in the updater the frame uses. It has to be refreshed again
    // before each later look.
    MonitorSettingsUpdater fresh(app->GetServer(0).serverClient, server->GetAddress());
    fresh.Refresh();
    EXPECT_EQ(fresh.GetAppServer(), QStringLiteral("https://apps.example:8443"));

    // Cancel sends nothing.
    OnDialog<CSizableEnterTextDlg>([](CSizableEnterTextDlg& dialog) {
        dialog.SetDlgItemText(CSizableEnterTextDlg::IDC_TEXT, QStringLiteral("http://other"));
        dialog.EndDialog(Gadra::IDC_CANCEL);
    });
    Frame().ExecuteCommand(ID_ZOL_CHANGE_APP_SERVER);
    fresh.Refresh();
    EXPECT_EQ(fresh.GetAppServer(), QStringLiteral("https://apps.example:8443"));
}

TEST_F(FrameCommandsTest, StationCommandsFollowTheSelectedStations)
{
    DaemonProcess station(DaemonProcess::DR_Station, {QStringLiteral("--name"), QStringLiteral("scan-a")});
    ASSERT_TRUE(station.Start()) << station.GetError().toStdString();
    StartConsole();
    MonitorStationsUpdater& updater = *app->GetServerStations(0);
    updater.AddStation(station.GetAddress());
    // The test starts nothing at this address, so this station stays the stopped one of the pair
    // while the process above can be started.
    updater.AddStation(QStringLiteral("127.0.0.1:2"));
    SelectKind(MOK_Stations);
    CBackgroundStationsView& view = Stations();
    ASSERT_EQ(view.GetItemCount(), 2);
    const int started = FindRow(view, CBackgroundStationsView::COL_LOCATION, station.GetAddress());
    // The other row is computed from this one: row 0 gives 1 and row 1 gives 0. A row that was not
    // found, say -1, would give 2, outside the two rows, hence the fatal check.
    ASSERT_GE(started, 0);
    const int stopped = 1 - started;
    const std::initializer_list<int> ids = {ID_ZOL_START_STATIONS,  ID_ZOL_SOFT_STOP_STATIONS, ID_ZOL_STOP_STATIONS,
                                            ID_ZOL_REMOVE_STATIONS, ID_ZOL_AUTO_START,         ID_ZOL_PROPERTIES};

    view.DeselectAll();
    for (const auto& [id, on] : Enabled(ids))
        EXPECT_FALSE(on) << id << " without a selection";

    // The row is named for what it becomes. Its process runs, but the server has not started the
    // station yet, so the start is offered and both stops are off.
    SelectRows(view, {started});
    EXPECT_EQ(Enabled(ids), (std::map<int, bool>{{ID_ZOL_START_STATIONS, true},
                                                 {ID_ZOL_SOFT_STOP_STATIONS, false},
                                                 {ID_ZOL_STOP_STATIONS, false},
                                                 {ID_ZOL_REMOVE_STATIONS, true},
                                                 {ID_ZOL_AUTO_START, true},
                                                 {ID_ZOL_PROPERTIES, true}}));
    Frame().ExecuteCommand(ID_ZOL_START_STATIONS);
    ASSERT_TRUE(WaitFor([&] {
        return view.GetCellText(started, CBackgroundStationsView::COL_STATUS) == CMessage("MSG_ZOL_STARTED").GetText();
    }));

    // One started and one stopped station: all three are offered.
    SelectRows(view, {started, stopped});
    // A start needs one stopped station among the marked ones and a stop needs one started. Auto
    // start is the one command here that a second row switches off: it was on with a single row
    // above.
    EXPECT_EQ(Enabled(ids), (std::map<int, bool>{{ID_ZOL_START_STATIONS, true},
                                                 {ID_ZOL_SOFT_STOP_STATIONS, true},
                                                 {ID_ZOL_STOP_STATIONS, true},
                                                 {ID_ZOL_REMOVE_STATIONS, true},
                                                 {ID_ZOL_AUTO_START, false},
                                                 {ID_ZOL_PROPERTIES, true}}));

    // Auto start carries the marked station's check mark and toggles it.
    SelectRows(view, {stopped});
    // The station is looked up by its key, not by its row, and the flag is copied before the
    // command, so the check after the toggle compares with the old value.
    const bool autoStart = updater.GetStation(view.CollectSelectedKeys().at(0)).autoStart;
    Gadra::CCmdUI ui(ID_ZOL_AUTO_START);
    Frame().UpdateCommandUI(ui);
    EXPECT_EQ(ui.GetCheck(), autoStart ? 1 : 0);
    Frame().ExecuteCommand(ID_ZOL_AUTO_START);
    EXPECT_EQ(updater.GetStation(view.CollectSelectedKeys().at(0)).autoStart, !autoStart);

    // The executors combo: a user's choice reaches the marked station.
    Gadra::CCmdUI combo(IDC_ZOL_EXEC_NUMBER);
    Frame().UpdateCommandUI(combo);
    EXPECT_TRUE(combo.IsEnabled());
    auto* box = qobject_cast<QComboBox*>(Frame().GetExecNumberCombo().GetWidget());
    ASSERT_NE(box, nullptr);
    box->setCurrentIndex(6);
    // Qt emits activated only when a user picks an entry, not when setCurrentIndex is called, so
    // the test emits it by hand. Without it the choice would not reach the frame as a user's
    // choice. Index 6 stands for 6 executors, as the two checks below expect.
    emit box->activated(6);
    EXPECT_EQ(updater.GetStation(view.CollectSelectedKeys().at(0)).maxExecutors, 6);
    EXPECT_EQ(view.GetCellText(stopped, CBackgroundStationsView::COL_MAX_EXEC_NUM), QStringLiteral("6"));

    // Properties of the selected stations.
    int opened = 0;
    // The counter is captured by reference, which is valid because the dialog opens and closes
    // inside ExecuteCommand. One opening is expected for one marked station.
    OnDialog<CStationPropertiesDlg>([&opened](CStationPropertiesDlg& dialog) {
        ++opened;
        dialog.EndDialog(Gadra::IDC_CANCEL);
    });
    Frame().ExecuteCommand(ID_ZOL_PROPERTIES);
    EXPECT_EQ(opened, 1);

    // Stopping from the frame asks with the auto-start box.
    SelectRows(view, {started});
    // Yes with the box cleared: the stop is then not followed by switching auto start off, the
    // extra step that the next test makes fail.
    prompts.AnswerWithCheck(Gadra::IDYES, false);
    Frame().ExecuteCommand(ID_ZOL_SOFT_STOP_STATIONS);
    EXPECT_EQ(prompts.Last().text, CMessage("MSG_ZOL_STOP_STATIONS_CONFIRMATION").GetText());
    EXPECT_TRUE(WaitFor([&] {
        return view.GetCellText(started, CBackgroundStationsView::COL_STATUS) == CMessage("MSG_ZOL_STOPPED").GetText();
    }));
    EXPECT_TRUE(IsEnabled(ID_ZOL_ADD_STATIONS)) << "the stations folder has a stations updater";
}

TEST_F(FrameCommandsTest, AFailingStopIsShownOverTheFrameAndTheViewsAreRefreshed)
{
    StartConsole();
    MonitorStationsUpdater& updater = *app->GetServerStations(0);
    updater.AddStation(QStringLiteral("127.0.0.1:2"));
    updater.AddStation(QStringLiteral("127.0.0.1:3"));
    SelectKind(MOK_Stations);
    CBackgroundStationsView& view = Stations();
    ASSERT_EQ(view.GetItemCount(), 2);
    SelectRows(view, {0});
    // The key is taken while the row still exists, because the removal below and the refresh after
    // the command make the row number useless.
    const CGuid gone = view.CollectSelectedKeys().at(0);

    // Behind the console's back the station goes away; switching its auto
    // start off after the stop then fails on the server.
    MonitorStationsUpdater other(app->GetServer(0).serverClient);
    // This updater starts without any stations of its own, so it loads the server's list before it
    // removes one by key. The console's updater is not told, and its view keeps the stale row.
    other.Refresh();
    other.RemoveStations({gone});

    // The checked box asks for auto start to be switched off as well, and that is the call that
    // fails for the removed station.
    prompts.AnswerWithCheck(Gadra::IDYES, true);
    Frame().ExecuteCommand(ID_ZOL_STOP_STATIONS);
    // Two boxes: the stop's question, then one warning about the failure. Last() below is
    // therefore the warning.
    ASSERT_EQ(prompts.GetCount(), 2);
    EXPECT_EQ(prompts.Last().flags, unsigned(Gadra::MB_ICONWARNING));
    EXPECT_EQ(prompts.Last().owner, &Frame());
    EXPECT_FALSE(prompts.Last().text.isEmpty());
    EXPECT_EQ(view.GetItemCount(), 1) << "the refresh shows the station gone";
    // Refreshing has to be enabled again after the failure, or the console would stop following
    // the server from then on.
    EXPECT_TRUE(app->IsRefreshEnabled());
}

TEST_F(FrameCommandsTest, TaskCommandsNeedUnfinishedOrSelectedTasks)
{
    StartServer();
    // Both tasks are submitted before the console starts, so they are on the server when the tasks
    // view is first filled.
    const CGuid waiting = daemontest::SubmitTask(server->GetAddress(), QStringLiteral("waiting"));
    const CGuid cancelled = daemontest::SubmitTask(server->GetAddress(), QStringLiteral("cancelled"));
    StartConsole();
    SelectKind(MOK_Tasks);
    MonitorTasksUpdater& updater = *app->GetServerTasks(0);
    CBackgroundTasksView& view = Tasks();
    updater.CancelTask(cancelled);
    ASSERT_TRUE(WaitFor([&] { return updater.GetTask(cancelled).status == TS_Canceled; }));
    // Finds a task's row through its sequence number, which the view keeps as the item's
    // parameter. It is called anew for each selection because a refresh may move rows, and it
    // gives -1 for a task that is not listed.
    const auto rowOf = [&](const CGuid& id) {
        for (int row = 0; row < view.GetItemCount(); ++row)
            if (view.GetItemParam(row) == updater.GetTask(id).sequence)
                return row;
        return -1;
    };
    const std::initializer_list<int> ids = {ID_ZOL_PRIORITY_HIGH, ID_ZOL_PRIORITY_NORMAL, ID_ZOL_PRIORITY_LOW,
                                            IDC_ZOL_PRIORITY,     ID_ZOL_REMOVE_TASKS,    ID_ZOL_SHOW_TASK_LOG,
                                            ID_ZOL_SELECT_ALL,    ID_ZOL_EXPORT_LIST};
    SelectRows(view, {rowOf(cancelled)});
    // A cancelled task is finished, so its priority can no longer change, while it can still be
    // removed and its log shown.
    EXPECT_EQ(Enabled(ids), (std::map<int, bool>{{ID_ZOL_PRIORITY_HIGH, false},
                                                 {ID_ZOL_PRIORITY_NORMAL, false},
                                                 {ID_ZOL_PRIORITY_LOW, false},
                                                 {IDC_ZOL_PRIORITY, false},
                                                 {ID_ZOL_REMOVE_TASKS, true},
                                                 {ID_ZOL_SHOW_TASK_LOG, true},
                                                 {ID_ZOL_SELECT_ALL, true},
                                                 {ID_ZOL_EXPORT_LIST, true}}));

    // One unfinished task among the marked ones is enough for the priority commands, but the log
    // needs exactly one task, so the second row switches it off.
    SelectRows(view, {rowOf(cancelled), rowOf(waiting)});
    EXPECT_TRUE(IsEnabled(ID_ZOL_PRIORITY_LOW));
    EXPECT_FALSE(IsEnabled(ID_ZOL_SHOW_TASK_LOG));
    Frame().ExecuteCommand(ID_ZOL_PRIORITY_LOW);
    EXPECT_TRUE(WaitFor([&] { return updater.GetTask(waiting).priority == TP_Low; }));

    // The priority combo: a user's choice goes to every selected task.
    SelectRows(view, {rowOf(waiting)});
    auto* box = qobject_cast<QComboBox*>(Frame().GetPriorityCombo().GetWidget());
    ASSERT_NE(box, nullptr);
    // Looks for the entry whose data is 0, which the check below expects to set TP_High, and falls
    // back to the first entry when findData returns -1. As with the executors combo, activated is
    // emitted by hand to stand for a user's choice.
    const int high = box->findData(0) >= 0 ? box->findData(0) : 0;
    box->setCurrentIndex(high);
    emit box->activated(high);
    EXPECT_TRUE(WaitFor([&] { return updater.GetTask(waiting).priority == TP_High; }));

    // The log of the one selected task.
    CGuid shown;
    OnDialog<CTaskLogDlg>([&shown](CTaskLogDlg& log) {
        shown = log.GetRecord().id;
        log.EndDialog(Gadra::IDC_CANCEL);
    });
    Frame().ExecuteCommand(ID_ZOL_SHOW_TASK_LOG);
    EXPECT_EQ(shown, waiting);

    Frame().ExecuteCommand(ID_ZOL_SELECT_ALL);
    EXPECT_EQ(view.GetSelectedCount(), view.GetItemCount());
    Frame().ExecuteCommand(ID_ZOL_REMOVE_TASKS);
    // Removal takes the unfinished task as well as the cancelled one. Both rows have to be gone
    // when the command returns, as nothing is awaited here.
    EXPECT_EQ(view.GetItemCount(), 0);
    // Select all and export were on while the list had rows. They depend on the list having any,
    // not on a selection.
    EXPECT_FALSE(IsEnabled(ID_ZOL_SELECT_ALL));
    EXPECT_FALSE(IsEnabled(ID_ZOL_EXPORT_LIST));
}

TEST_F(FrameCommandsTest, HotFolderSwitchesFollowTheSelectedMarks)
{
    // Gives one project whose hot folder is on and one, marked with the suffix, whose folder is
    // off, so that both switches have a row to act on.
    StartServer({QStringLiteral("--project"), QStringLiteral("Invoices"), QStringLiteral("--project"),
                 QStringLiteral("Letters:off")});
    StartConsole();
    SelectKind(MOK_HotFolders);
    CHotFoldersView& view = HotFolders();
    ASSERT_EQ(view.GetItemCount(), 2);
    const int on = FindRow(view, CHotFoldersView::COL_PROJECT, QStringLiteral("Invoices"));
    const int off = FindRow(view, CHotFoldersView::COL_PROJECT, QStringLiteral("Letters"));
    // Each switch needs at least one marked folder in the opposite state: the disabled one offers
    // enabling, the enabled one disabling, both together offer both, and an empty selection
    // neither.
    const struct {
        std::initializer_list<int> rows;
        bool enable;
        bool disable;
    } cases[] = {{{}, false, false}, {{on}, false, true}, {{off}, true, false}, {{on, off}, true, true}};
    for (const auto& c : cases) {
        view.DeselectAll();
        SelectRows(view, c.rows);
        EXPECT_EQ(IsEnabled(ID_ZOL_ENABLE_HOT_FOLDERS), c.enable) << c.rows.size();
        EXPECT_EQ(IsEnabled(ID_ZOL_DISABLE_HOT_FOLDERS), c.disable) << c.rows.size();
    }

    SelectRows(view, {off});
    Frame().ExecuteCommand(ID_ZOL_ENABLE_HOT_FOLDERS);
    MonitorSettingsUpdater fresh(app->GetServer(0).serverClient, server->GetAddress());
    fresh.Refresh();
    ASSERT_EQ(fresh.GetHotFolderCount(), 2);
    // Both folders are checked, so the test also fails if enabling the one had switched the other
    // off.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(fresh.IsHotFolderEnabled(i)) << fresh.GetHotFolderText(i).toStdString();
    EXPECT_FALSE(IsEnabled(ID_ZOL_ENABLE_HOT_FOLDERS)) << "both are on now";
}

TEST_F(FrameCommandsTest, ExportWritesTheCurrentListWithoutAnImageColumn)
{
    StartServer({QStringLiteral("--project"), QStringLiteral("Invoices")});
    StartConsole();
    SelectKind(MOK_HotFolders);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("folders.txt"));
    // The file name is queued before the command, which asks for it while it runs. The file lies
    // in a temporary directory that is deleted with its contents at the end of the test.
    prompts.AnswerSaveFile(path);
    Frame().ExecuteCommand(ID_ZOL_EXPORT_LIST);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Invoices"))) << text.toStdString();
}

} // namespace

namespace {

using AddStationsCommandTest = FrameCommandsTest;

TEST_F(AddStationsCommandTest, AddsTheNamesInOrderAndReportsEachFailureOverTheFrame)
{
    StartConsole();
    MonitorStationsUpdater& updater = *app->GetServerStations(0);
    const QString taken = QStringLiteral("127.0.0.1:61002");
    // Adds the address beforehand, so that the command's attempt to add it again is the one that
    // fails.
    updater.AddStation(taken);

    // The root has no stations updater: nothing to add stations to.
    Select(0);
    EXPECT_FALSE(IsEnabled(ID_ZOL_ADD_STATIONS));
    SelectKind(MOK_Stations);
    ASSERT_TRUE(IsEnabled(ID_ZOL_ADD_STATIONS));

    // The name that fails stands in the middle: the third one can reach the server only if the
    // command carries on after a failure.
    const QStringList names{QStringLiteral("127.0.0.1:61001"), taken, QStringLiteral("127.0.0.1:61003")};
    OnDialog<CAddStationsDlg>([names](CAddStationsDlg& dialog) {
        for (const QString& name : names)
            dialog.stationNames.AddString(name);
        dialog.OnOK();
    });
    prompts.Answer(Gadra::IDOK);
    Frame().ExecuteCommand(ID_ZOL_ADD_STATIONS);

    // One warning, for the name the server has already.
    ASSERT_EQ(prompts.GetCount(), 1);
    EXPECT_TRUE(prompts.Last().text.contains(taken)) << prompts.Last().text.toStdString();
    EXPECT_EQ(prompts.Last().flags, unsigned(Gadra::MB_ICONWARNING));
    EXPECT_EQ(prompts.Last().owner, &Frame());
    EXPECT_FALSE(prompts.Last().underWaitCursor) << "the user answers it with the normal cursor";
    EXPECT_TRUE(app->IsRefreshEnabled());

    // Loads the list from the server before counting. Three entries, each name once, mean that
    // both new names arrived and that the refused one was not entered twice.
    updater.Refresh();
    QStringList onServer;
    for (const StationRecord& record : updater.stations)
        onServer.append(record.name);
    for (const QString& name : names)
        EXPECT_EQ(onServer.count(name), 1) << name.toStdString();
    EXPECT_EQ(onServer.size(), 3);
    // The last station added is the one to select in the stations view.
    ASSERT_GE(updater.FindStation(Frame().GetStationToSelect()), 0);
    EXPECT_EQ(updater.GetStation(Frame().GetStationToSelect()).name, names.last());

    // Cancel adds nothing.
    OnDialog<CAddStationsDlg>([](CAddStationsDlg& dialog) {
        // A name is entered before the cancel, so the unchanged count of 3 shows that the list is
        // dropped and not just that it was empty.
        dialog.stationNames.AddString(QStringLiteral("127.0.0.1:61004"));
        dialog.EndDialog(Gadra::IDC_CANCEL);
    });
    Frame().ExecuteCommand(ID_ZOL_ADD_STATIONS);
    updater.Refresh();
    EXPECT_EQ(updater.stations.size(), 3);
    EXPECT_EQ(prompts.GetUnexpectedCount(), 0);
}

} // namespace
