// The stations view inside the console's frame against a reference server:
// in-place refreshes, rebuilds when stations come and go, the pending
// selection, and the station commands the frame calls.

#include "DaemonProcess.h"
#include "GadraPrompt.h"
#include "KMessage.h"
#include "MonitorStationsUpdater.h"
#include "StationPropertiesDlg.h"
#include "ViewsFixture.h"
#include "testing/CModalScript.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeView>

using namespace viewstest;
using KObj::CArray;
using KObj::CGuid;
using V = CBackgroundStationsView;

namespace {

// Puts a running console on top of ViewsFixture, so each test begins with a frame whose first
// server has a stations updater. The tests change stations through that updater. A changed value
// reaches the view's cells when the frame's UpdateCurrentView runs, so a test edits first, updates
// next and reads the cells last.
class StationsViewTest : public ViewsFixture {
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        StartConsole();
    }
    MonitorStationsUpdater& Updater() { return *app->GetServerStations(0); }
    // A station the server lists under that name (its address answers nothing).
    CGuid AddStation(const QString& name, int port)
    {
        // The port makes each address distinct. The updater is refreshed before Edit, because Edit
        // looks the station up by its id in the updater's records.
        const CGuid id = Updater().AddStation(QStringLiteral("127.0.0.1:%1").arg(port));
        Updater().Refresh();
        Edit(id, [&](Quellar::IStationSettings& s) { s.SetName(name); });
        return id;
    }
    // The callback gets a duplicate of the station's current settings, so what it doesn't set
    // keeps its value, and the record's own settings object is not written in place. The updater
    // gets the copy as a whole once the callback returns.
    void Edit(const CGuid& id, const std::function<void(Quellar::IStationSettings&)>& edit)
    {
        auto copy = KObj::DuplicateAs(Updater().GetStation(id).settings);
        edit(*copy);
        Updater().ApplyStationSettings(id, copy);
    }
    CArray<QString> Names() { return ColumnTexts(Stations(), V::COL_NAME); }
};

TEST_F(StationsViewTest, ValueChangesRewriteOnlyTheirRowsAndKeepSelectionAndOrder)
{
    AddStation(QStringLiteral("gamma"), 2);
    AddStation(QStringLiteral("alpha"), 3);
    const CGuid beta = AddStation(QStringLiteral("beta"), 4);
    SelectKind(MOK_Stations);
    CBackgroundStationsView& view = Stations();
    ASSERT_EQ(Frame().GetCurrentView(), &view);
    ASSERT_EQ(view.GetItemCount(), 3);
    // The second argument asks for descending order; false gives alpha, beta, gamma. The stations
    // were added as gamma, alpha, beta, so the order below can't come from the order of arrival.
    view.Sort(view.GetColumnIndex(V::COL_NAME), false, true);
    ASSERT_EQ(Names(), (CArray<QString>{"alpha", "beta", "gamma"}));
    // Row 2 (gamma) is selected while row 1 (beta) is the one that changes, so a selection that
    // followed the rewritten row would show.
    SelectRows(view, {2});

    Edit(beta, [](Quellar::IStationSettings& s) { s.SetMaxExecutors(7); });
    // The recorder starts after the edit, so it counts what the frame's update does to the rows
    // and nothing from the setup.
    RowRecorder recorder(view);
    Frame().UpdateCurrentView();
    EXPECT_EQ(recorder.changedRows, QSet<int>{1});
    // A row removed and inserted again would show the right texts too. The zero sum rules that
    // out, and a new sort with it.
    EXPECT_EQ(recorder.inserted + recorder.removed + recorder.layouts, 0);
    EXPECT_EQ(Names(), (CArray<QString>{"alpha", "beta", "gamma"}));
    EXPECT_EQ(view.GetCellText(1, V::COL_MAX_EXEC_NUM), QStringLiteral("7"));
    EXPECT_EQ(view.GetSelectedCount(), 1);
    EXPECT_TRUE(view.GetItemState(2, Gadra::LVIS_SELECTED));
    EXPECT_EQ(view.GetSelectionMark(), 2);

    recorder.Clear();
    Frame().UpdateCurrentView();
    EXPECT_TRUE(recorder.Untouched()) << "nothing changed, nothing written";
}

TEST_F(StationsViewTest, AStationAddedWhileSortedComesBackSortedAndTheAddedOneSelected)
{
    AddStation(QStringLiteral("beta"), 2);
    AddStation(QStringLiteral("delta"), 3);
    SelectKind(MOK_Stations);
    CBackgroundStationsView& view = Stations();
    view.Sort(view.GetColumnIndex(V::COL_NAME), true, true);
    SelectRows(view, {0});

    // The updater is called directly here, without the refresh and rename of the fixture's
    // AddStation, so the new row arrives with the frame's update below.
    const CGuid charlie = Updater().AddStation(QStringLiteral("127.0.0.1:4"));
    // The selection has to be pending before the update that brings the row in. That update
    // replaces the old selection of row 0 and clears the pending state.
    Frame().SelectStationAtNextUpdate(charlie);
    Frame().UpdateCurrentView();
    ASSERT_EQ(view.GetItemCount(), 3);
    // The new station is named after its address until renamed.
    EXPECT_EQ(Names(), (CArray<QString>{"delta", "beta", Updater().GetStation(charlie).name}));
    const int row = FindRow(view, V::COL_LOCATION, QStringLiteral("127.0.0.1:4"));
    EXPECT_EQ(view.GetCellText(row, V::COL_POSITION), QStringLiteral("3"));
    EXPECT_EQ(view.GetSelectedCount(), 1);
    EXPECT_TRUE(view.GetItemState(row, Gadra::LVIS_SELECTED)) << "found by item data, not by position";
    EXPECT_EQ(view.GetSelectionMark(), row);
    EXPECT_FALSE(Frame().IsStationSelectionPending());
    EXPECT_EQ(view.CollectSelectedKeys(), CArray<CGuid>{charlie});

    // A new sort, descending, would give delta, charlie, beta. The row staying last shows that a
    // changed name is rewritten where it stands.
    Edit(charlie, [](Quellar::IStationSettings& s) { s.SetName(QStringLiteral("charlie")); });
    Frame().UpdateCurrentView();
    EXPECT_EQ(Names(), (CArray<QString>{"delta", "beta", "charlie"})) << "in place: not sorted again";
}

TEST_F(StationsViewTest, RemovalAsksFirstAndRemovesOnlyOnYes)
{
    AddStation(QStringLiteral("one"), 2);
    AddStation(QStringLiteral("two"), 3);
    SelectKind(MOK_Stations);
    CBackgroundStationsView& view = Stations();

    // With an empty selection the command returns before it asks, so no prompt is counted.
    view.DeselectAll();
    view.RemoveSelectedStations();
    EXPECT_EQ(prompts.GetCount(), 0) << "nothing selected, nothing asked";

    SelectRows(view, {FindRow(view, V::COL_NAME, QStringLiteral("one"))});
    // The answer is set before the command because the prompt comes up, and is answered, inside
    // the call.
    prompts.Answer(Gadra::IDNO);
    view.RemoveSelectedStations();
    ASSERT_EQ(prompts.GetCount(), 1);
    EXPECT_EQ(prompts.Last().text, KObj::CMessage("MSG_ZOL_REMOVE_STATIONS_CONFIRMATION").GetText());
    EXPECT_EQ(prompts.Last().flags, unsigned(Gadra::MB_YESNO | Gadra::MB_ICONWARNING));
    EXPECT_EQ(prompts.Last().owner, &view);
    EXPECT_EQ(view.GetItemCount(), 2);

    prompts.Answer(Gadra::IDYES);
    // No UpdateCurrentView follows: after a Yes, the command itself has taken the row from the
    // view and the station from the updater by the time it returns.
    view.RemoveSelectedStations();
    ASSERT_EQ(view.GetItemCount(), 1);
    EXPECT_EQ(Names(), CArray<QString>{"two"});
    EXPECT_EQ(Updater().stations.size(), 1);
}

TEST_F(StationsViewTest, AutoStartAndExecutorsOfTheMarkedStation)
{
    const CGuid one = AddStation(QStringLiteral("one"), 2);
    AddStation(QStringLiteral("two"), 3);
    // Minus one executors means undefined. The cell shows the message text for it, and the combo,
    // which has no such entry, shows no selection.
    Edit(one, [](Quellar::IStationSettings& s) {
        s.SetAutoStart(false);
        s.SetMaxExecutors(-1);
    });
    SelectKind(MOK_Stations);
    CBackgroundStationsView& view = Stations();
    const int row = FindRow(view, V::COL_NAME, QStringLiteral("one"));
    Gadra::CComboBox& combo = Frame().GetExecNumberCombo();

    SelectRows(view, {row});
    view.UpdateExecNumberCombo();
    EXPECT_EQ(combo.GetCurSel(), -1) << "undefined has no entry";
    EXPECT_TRUE(combo.IsWindowEnabled());
    EXPECT_EQ(view.GetCellText(row, V::COL_MAX_EXEC_NUM), KObj::CMessage("MSG_ZOL_UNDEFINED_EXEC_NUMBER").GetText());

    // The toggle turns the false set above into true. It works on the row with the selection mark,
    // which is why it throws at the end of this test, when no row has the mark.
    view.ToggleStartAutomatically();
    // The combo's index is the number of executors: entry 5 stores 5 in the station's settings.
    combo.SetCurSel(5);
    view.SetExecNumberFromCombo();
    Frame().UpdateCurrentView();
    EXPECT_TRUE(Updater().GetStation(one).autoStart);
    EXPECT_EQ(Updater().GetStation(one).maxExecutors, 5);
    EXPECT_EQ(view.GetCellText(row, V::COL_START_AUTO), KObj::CMessage("MSG_ZOL_YES").GetText());
    EXPECT_EQ(view.GetCellText(row, V::COL_MAX_EXEC_NUM), QStringLiteral("5"));
    // The combo is moved off its value on purpose, so the 5 read back must come from the station's
    // record.
    combo.SetCurSel(0);
    view.UpdateExecNumberCombo();
    EXPECT_EQ(combo.GetCurSel(), 5);

    // One row enables the command and shows its check, since auto start is on by now. Two rows or
    // none disable it and leave it unchecked. The empty case comes last because the checks after
    // the loop need a view with nothing selected.
    const struct {
        std::initializer_list<int> rows;
        bool enabled;
        int check;
    } cases[] = {{{row}, true, 1}, {{0, 1}, false, 0}, {{}, false, 0}};
    for (const auto& c : cases) {
        SelectRows(view, c.rows);
        Gadra::CCmdUI ui(40021);
        view.UpdateStartAutomatically(ui);
        EXPECT_EQ(ui.IsEnabled(), c.enabled) << c.rows.size() << " rows";
        EXPECT_EQ(ui.GetCheck(), c.check) << c.rows.size() << " rows";
    }
    view.UpdateExecNumberCombo();
    EXPECT_EQ(combo.GetCurSel(), -1);
    EXPECT_FALSE(combo.IsWindowEnabled());
    EXPECT_THROW(view.ToggleStartAutomatically(), KObj::CInternalError) << "no selection mark";
}

TEST_F(StationsViewTest, OneClickOnTheCurrentTopStationShowsItsExecutorsInTheCombo)
{
    const CGuid only = AddStation(QStringLiteral("only"), 2);
    Edit(only, [](Quellar::IStationSettings& s) { s.SetMaxExecutors(3); });
    SelectKind(MOK_Stations);
    CBackgroundStationsView& view = Stations();
    ASSERT_EQ(view.GetItemCount(), 1);
    Frame().ShowWindow(Gadra::SW_SHOW);
    QTreeView* list = view.GetListView();
    // The click below goes to a point taken from the list's geometry, so the window has to be on
    // screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    // The top row is the list's current row before anything is clicked, as
    // after the focus came to it; the mark went with a deselection.
    list->selectionModel()->setCurrentIndex(list->model()->index(0, 0), QItemSelectionModel::NoUpdate);
    // Clearing the selection sets the mark to -1 but the current row stays 0. The click then
    // doesn't change the current row, so a mark that followed only changes of the current row
    // would stay at -1.
    view.DeselectAll();
    ASSERT_EQ(view.GetSelectionMark(), -1);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    EXPECT_EQ(view.GetSelectedCount(), 1);
    EXPECT_EQ(view.GetSelectionMark(), 0);
    view.UpdateExecNumberCombo();
    EXPECT_EQ(Frame().GetExecNumberCombo().GetCurSel(), 3);
    EXPECT_TRUE(Frame().GetExecNumberCombo().IsWindowEnabled());
}

TEST_F(StationsViewTest, StartAndStopARealStation)
{
    DaemonProcess station(DaemonProcess::DR_Station, {QStringLiteral("--name"), QStringLiteral("scan-a")});
    ASSERT_TRUE(station.Start()) << station.GetError().toStdString();
    Updater().AddStation(station.GetAddress());
    SelectKind(MOK_Stations);
    CBackgroundStationsView& view = Stations();
    ASSERT_EQ(view.GetItemCount(), 1);
    SelectRows(view, {0});
    EXPECT_TRUE(view.CanStartSelected());
    EXPECT_FALSE(view.CanStopSelected());
    EXPECT_EQ(view.GetCellImage(0, V::COL_NAME), V::IMAGE_NOT_STARTED);

    // A station starts and stops in its own time, and the view learns of it by refreshing, so each
    // pass updates the view before it compares. After ten seconds the result is false, which ends
    // the test at the ASSERT around the call.
    const auto waitFor = [&](const QString& status) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000) {
            Frame().UpdateCurrentView();
            if (view.GetCellText(0, V::COL_STATUS) == status)
                return true;
            QThread::msleep(50);
        }
        return false;
    };
    view.StartSelectedStations();
    ASSERT_TRUE(waitFor(KObj::CMessage("MSG_ZOL_STARTED").GetText()));
    EXPECT_EQ(view.GetCellImage(0, V::COL_NAME), V::IMAGE_STARTED);
    EXPECT_EQ(view.GetCellText(0, V::COL_ALLOWED_EXEC_NUM), QString::number(Updater().stations.at(0).allowedExecutors));
    EXPECT_TRUE(view.CanSoftStopSelected());
    EXPECT_FALSE(view.CanStartSelected());

    // The Yes is set before the stop command, in case it asks; the wait below then ends on the
    // stopped status.
    prompts.Answer(Gadra::IDYES);
    view.StopSelectedStations(true);
    ASSERT_TRUE(waitFor(KObj::CMessage("MSG_ZOL_STOPPED").GetText()));
    EXPECT_EQ(view.GetCellImage(0, V::COL_NAME), V::IMAGE_NOT_STARTED);
    EXPECT_EQ(view.GetCellText(0, V::COL_ALLOWED_EXEC_NUM), KObj::CMessage("MSG_ZOL_UNDEFINED_EXEC_NUMBER").GetText());
}

TEST_F(StationsViewTest, AStationsOwnNameShowsUntilAnAdministratorRenamesIt)
{
    DaemonProcess station(DaemonProcess::DR_Station, {QStringLiteral("--name"), QStringLiteral("Station A")});
    ASSERT_TRUE(station.Start()) << station.GetError().toStdString();
    const CGuid id = Updater().AddStation(station.GetAddress());
    SelectKind(MOK_Stations);
    CBackgroundStationsView& view = Stations();
    ASSERT_EQ(view.GetItemCount(), 1);
    EXPECT_EQ(view.GetCellText(0, V::COL_NAME), station.GetAddress()) << "not reached yet: the name it was added by";

    SelectRows(view, {0});
    view.StartSelectedStations();
    QElapsedTimer timer;
    timer.start();
    // The same polling, for the name instead of the status. On a timeout the loop just ends and
    // the expectation after it reports the name still shown.
    while (view.GetCellText(0, V::COL_NAME) != QLatin1String("Station A") && timer.elapsed() < 10000) {
        QThread::msleep(50);
        Frame().UpdateCurrentView();
    }
    EXPECT_EQ(view.GetCellText(0, V::COL_NAME), QStringLiteral("Station A"));

    // Its properties call it the same, and an OK without typing writes no name.
    {
        // Create opens the dialog without a modal loop, so the test can read its fields and press
        // OK itself.
        CStationPropertiesDlg properties({id}, &Updater());
        ASSERT_TRUE(properties.Create(QStringLiteral("IDD_ZOL_STATION_PROPERTIES"), &Frame()));
        EXPECT_EQ(properties.GetDlgItemText(CStationPropertiesDlg::IDC_NAME), QStringLiteral("Station A"));
        properties.ExecuteCommand(Gadra::IDC_OK);
        ASSERT_EQ(properties.GetResult(), Gadra::IDC_OK);
        properties.DestroyWindow();
    }
    Frame().UpdateCurrentView();
    // The stored name is still the address, so the "Station A" in the view comes from the station.
    // An OK that wrote back the name shown would have stored it here.
    EXPECT_EQ(Updater().GetStation(id).settings->GetName(), station.GetAddress());
    EXPECT_EQ(view.GetCellText(0, V::COL_NAME), QStringLiteral("Station A"));

    Edit(id, [](Quellar::IStationSettings& s) { s.SetName(QStringLiteral("Scanner 3")); });
    Frame().UpdateCurrentView();
    EXPECT_EQ(view.GetCellText(0, V::COL_NAME), QStringLiteral("Scanner 3")) << "the administrator's name wins";
}

TEST_F(StationsViewTest, DoubleClickOpensThePropertiesOfOneStationOnly)
{
    AddStation(QStringLiteral("one"), 2);
    AddStation(QStringLiteral("two"), 3);
    SelectKind(MOK_Stations);
    CBackgroundStationsView& view = Stations();
    int opened = 0;
    QString shownName;
    // The script must exist before the double-click, since it handles the modal dialog that the
    // click opens. It passes over other dialogs, reads the name while the dialog is open and then
    // ends it, so the click can return. Events are processed while the script is still in scope,
    // to catch a dialog opened late.
    const auto doubleClickAndClose = [&](int row) {
        Gadra::CModalScript script([&](QWidget* modal) {
            auto* dialog = dynamic_cast<CStationPropertiesDlg*>(Gadra::CWnd::FromWidget(modal));
            if (!dialog)
                return;
            ++opened;
            shownName = dialog->GetDlgItemText(CStationPropertiesDlg::IDC_NAME);
            dialog->EndDialog(Gadra::IDC_CANCEL);
        });
        DoubleClick(view, row);
        QApplication::processEvents();
    };

    // With two rows selected the double-click must open nothing, so the count stays 0. The single
    // row after it raises the count to 1.
    SelectRows(view, {0, 1});
    doubleClickAndClose(0);
    EXPECT_EQ(opened, 0);

    SelectRows(view, {1});
    doubleClickAndClose(1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(shownName, view.GetCellText(1, V::COL_NAME));
}

} // namespace
