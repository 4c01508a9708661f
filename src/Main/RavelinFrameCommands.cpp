// The main frame's commands on the list views, the servers, the stations, the
// tasks and the hot folders, and the rules that enable them. The operations
// themselves belong to the views and the updaters; the frame picks the view
// or the server they act on.

#include "AddStationsDlg.h"
#include "BackgroundStationsView.h"
#include "BackgroundTasksView.h"
#include "CCmdUI.h"
#include "GadraPrompt.h"
#include "HotFoldersView.h"
#include "KException.h"
#include "KMessage.h"
#include "KTime.h"
#include "MonitorSettingsUpdater.h"
#include "MonitorStationsUpdater.h"
#include "RavelinApp.h"
#include "RavelinCommands.h"
#include "RavelinFrame.h"
#include "ServerPropertiesDlg.h"
#include "SizableEnterTextDlg.h"
#include "StationPropertiesDlg.h"
#include "TaskData.h"
#include "TaskLogDlg.h"

#include <memory>

using namespace Gadra;
using KObj::CArray;
using KObj::CException;
using KObj::CGuid;
using KObj::CInternalError;
using KObj::CMessage;
using KObj::CUnicodeString;
using KObj::int32;

namespace {
const char* const unitName = "RavelinFrameCommands";
const int addStationsSettleMs = 100;
} // namespace

// The tree is refreshed before the current view. Server commands and a failed station operation
// end here, so that both show what the server reports afterwards.
void CRavelinFrame::RefreshAll()
{
    tree.RefreshServerNodes(true);
    UpdateCurrentView();
}

// List commands

void CRavelinFrame::OnSelectAll()
{
    // Without a current view the list commands raise an internal error, while OnUpdateHasSelection
    // and OnUpdateHasRows treat the same case as a disabled command.
    CUpdateListView* view = GetCurrentView();
    if (!view)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no current view"));
    view->SelectAll();
}

void CRavelinFrame::OnExportList()
{
    CUpdateListView* view = GetCurrentView();
    if (!view)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no current view"));
    view->ExportToTextFile(-1, {}, {});
}

void CRavelinFrame::OnCopyRows()
{
    CUpdateListView* view = GetCurrentView();
    if (!view)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no current view"));
    view->CopySelectedRows(-1, {});
}

void CRavelinFrame::OnUpdateHasSelection(CCmdUI& ui)
{
    const CUpdateListView* view = GetCurrentView();
    ui.Enable(view && view->GetSelectedCount() > 0);
}

void CRavelinFrame::OnUpdateHasRows(CCmdUI& ui)
{
    const CUpdateListView* view = GetCurrentView();
    ui.Enable(view && view->GetItemCount() > 0);
}

// Server commands

int CRavelinFrame::CheckedSelectedServer() const
{
    // Both ends of the range are checked, so an index left over from a longer server list is
    // refused like no selection. With two servers, 0 and 1 pass, while -1 and 2 raise the error.
    const int index = GetSelectedServerIndex();
    if (index < 0 || index >= app->GetServerCount())
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no server selected"));
    return index;
}

// Folds three cases into -1: no valid server index, no settings updater and no server client. The
// handlers that enable the start and stop commands need an answer here instead of the error
// CheckedSelectedServer raises.
int32 CRavelinFrame::SelectedServerState() const
{
    const int index = GetSelectedServerIndex();
    if (index < 0 || index >= app->GetServerCount())
        return -1;
    MonitorSettingsUpdater* updater = app->GetServerSettings(index);
    if (!updater || !updater->serverClient)
        return -1;
    return updater->serverClient->GetServerState();
}

void CRavelinFrame::OnRemoveServer()
{
    app->RemoveServer(CheckedSelectedServer());
}

void CRavelinFrame::OnStartServer()
{
    app->GetServerSettings(CheckedSelectedServer())->StartServer();
    RefreshAll();
}

void CRavelinFrame::OnSoftStopServer()
{
    // False asks for the soft stop; OnStopServer passes true to the same method.
    app->GetServerSettings(CheckedSelectedServer())->StopServer(false);
    RefreshAll();
}

void CRavelinFrame::OnStopServer()
{
    app->GetServerSettings(CheckedSelectedServer())->StopServer(true);
    RefreshAll();
}

void CRavelinFrame::OnChangeAppServer()
{
    // The server is resolved before the dialog is built, so a missing selection fails before
    // anything is shown. The updater's present application server is the text the dialog starts
    // with, and any result but OK leaves it as it was.
    MonitorSettingsUpdater* updater = app->GetServerSettings(CheckedSelectedServer());
    CSizableEnterTextDlg dialog(CMessage("MSG_ZOL_CHANGE_APPL_SERVER_TITLE").GetText(),
                                CMessage("MSG_ZOL_CHANGE_APPL_SERVER_COMMENT").GetText(), true, updater->GetAppServer(),
                                false, true);
    dialog.Create(QLatin1String(CSizableEnterTextDlg::resourceName), this);
    if (dialog.DoModal() != IDOK)
        return;
    updater->SetAppServer(dialog.GetEnteredText());
    RefreshAll();
}

void CRavelinFrame::OnProperties()
{
    // The shown kind alone decides. With stations shown but none selected, the view returns
    // without a dialog; the command does not fall back to the server's properties.
    if (currentKind == MOK_Stations) {
        CheckedStationsView().ShowStationProperties();
        return;
    }
    ShowServerProperties();
}

// Called by the stations view through its frame interface. The result is true only for OK, which
// tells the view to have the current view updated.
bool CRavelinFrame::ShowStationProperties(const CArray<CGuid>& stationIds, MonitorStationsUpdater& stationsUpdater)
{
    // Declared outside the block so that the dialog outlives the wait cursor, which ends with the
    // block.
    std::unique_ptr<CStationPropertiesDlg> dialog;
    {
        // Reading the stations and testing the connection may take a while;
        // the dialog itself runs with the normal cursor.
        CWaitCursor wait;
        dialog = std::make_unique<CStationPropertiesDlg>(stationIds, &stationsUpdater);
        dialog->Create(QStringLiteral("IDD_ZOL_STATION_PROPERTIES"), this);
    }
    return dialog->DoModal() == IDOK;
}

void CRavelinFrame::ShowServerProperties()
{
    CServerPropertiesDlg dialog(app->GetServer(CheckedSelectedServer()));
    dialog.Create(QLatin1String(CServerPropertiesDlg::resourceName), this);
    if (dialog.DoModal() != IDOK)
        return;
    RebuildServerNodes();
}

void CRavelinFrame::OnUpdateServerSelected(CCmdUI& ui)
{
    ui.Enable(GetSelectedServerIndex() >= 0);
}

// The three handlers split the states like this: state 0 enables both stops and no start, state 1
// enables only the start, and any other state from 2 up enables the start and the full stop. The
// -1 of SelectedServerState disables all three.
void CRavelinFrame::OnUpdateStartServer(CCmdUI& ui)
{
    const int32 state = SelectedServerState();
    ui.Enable(state >= 0 && state != 0);
}

void CRavelinFrame::OnUpdateSoftStopServer(CCmdUI& ui)
{
    ui.Enable(SelectedServerState() == 0);
}

void CRavelinFrame::OnUpdateStopServer(CCmdUI& ui)
{
    const int32 state = SelectedServerState();
    ui.Enable(state >= 0 && state != 1);
}

void CRavelinFrame::OnUpdateProperties(CCmdUI& ui)
{
    // Follows the same branch as OnProperties, so that the command is enabled by the selection it
    // will act on: the selected rows for stations, otherwise the tree's server.
    if (currentKind == MOK_Stations) {
        const CBackgroundStationsView* view = ShownStationsView();
        ui.Enable(view && view->GetSelectedCount() > 0);
        return;
    }
    ui.Enable(GetSelectedServerIndex() >= 0);
}

// Station commands

CBackgroundStationsView* CRavelinFrame::ShownStationsView() const
{
    // The kind is tested before the view is fetched, so a stations view that exists while another
    // kind is shown gives null. The cast also gives null if the view is of another class.
    return currentKind == MOK_Stations ? dynamic_cast<CBackgroundStationsView*>(GetView(MOK_Stations)) : nullptr;
}

// For commands that cannot go on without the view. Update handlers use ShownStationsView instead
// and disable their command on null.
CBackgroundStationsView& CRavelinFrame::CheckedStationsView() const
{
    CBackgroundStationsView* view = ShownStationsView();
    if (!view)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("the stations view is not shown"));
    return *view;
}

// Runs a station operation and turns its ordinary exceptions into a warning box. The order of the
// catch clauses matters: internal errors must be passed on first, or the general clause could show
// them as a mere warning and swallow them.
void CRavelinFrame::GuardStationOperation(const std::function<void(CBackgroundStationsView&)>& operation)
{
    CBackgroundStationsView& view = CheckedStationsView();
    try {
        operation(view);
    } catch (const CInternalError&) {
        throw;
    } catch (const CException& e) {
        Gadra::MessageBox(this, e.GetText(), {}, MB_ICONWARNING);
        // An exception leaves StartSelectedStations or StopSelectedStations before its closing
        // Update, so the rows may be out of date even though some of the stations were already
        // handled.
        RefreshAll();
    }
    // Otherwise the view has updated itself after the operation.
}

void CRavelinFrame::OnRemoveStations()
{
    // The view updates itself after a removal; the frame updates it once
    // more, so that the server's settled list is shown.
    CheckedStationsView().RemoveSelectedStations();
    UpdateCurrentView();
}

void CRavelinFrame::OnStartStations()
{
    GuardStationOperation([](CBackgroundStationsView& view) { view.StartSelectedStations(); });
}

void CRavelinFrame::OnSoftStopStations()
{
    GuardStationOperation([](CBackgroundStationsView& view) { view.StopSelectedStations(false); });
}

void CRavelinFrame::OnStopStations()
{
    GuardStationOperation([](CBackgroundStationsView& view) { view.StopSelectedStations(true); });
}

void CRavelinFrame::OnAutoStart()
{
    // Toggling applies the new setting but does not refresh the rows, so the frame has to update
    // the view afterwards.
    CheckedStationsView().ToggleStartAutomatically();
    UpdateCurrentView();
}

void CRavelinFrame::OnExecNumberChanged()
{
    // Unlike the other station commands, a change that cannot be applied is dropped without an
    // error: no stations view, not exactly one selected row, no mark, or no entry chosen in the
    // combo.
    CBackgroundStationsView* view = ShownStationsView();
    // The update handler keeps the combo disabled without one marked station.
    if (!view || view->GetSelectedCount() != 1 || view->GetSelectionMark() < 0 || execNumberCombo.GetCurSel() < 0)
        return;
    view->SetExecNumberFromCombo();
    UpdateCurrentView();
}

void CRavelinFrame::OnUpdateAddStations(CCmdUI& ui)
{
    // Stations are added through the selected node's stations updater; the
    // root and the servers list have none.
    ui.Enable(stationsUpdater != nullptr);
}

void CRavelinFrame::OnAddStations()
{
    MonitorStationsUpdater* updater = stationsUpdater;
    if (!updater)
        return;
    KObj::CArray<CUnicodeString> names;
    CAddStationsDlg dialog(names);
    if (!dialog.Create(QLatin1String(CAddStationsDlg::resourceName), this))
        return;
    dialog.stationNames.AttachToDlgItem(dialog, CAddStationsDlg::IDC_STATION_NAMES);
    dialog.AddAccelerators(QLatin1String(CAddStationsDlg::acceleratorsName));
    if (dialog.DoModal() != IDOK)
        return;
    bool failed = false;
    for (const CUnicodeString& name : names) {
        try {
            // Only while the server works: a refused name's box is answered with the normal cursor.
            CWaitCursor wait;
            SelectStationAtNextUpdate(updater->AddStation(name));
        } catch (const CInternalError&) {
            throw;
        } catch (const CException& e) {
            app->SuspendRefresh();
            Gadra::MessageBox(this, e.GetText(), {}, MB_ICONWARNING);
            app->ResumeRefresh();
            failed = true;
        }
    }
    {
        // A processing server may list a new station only a moment after
        // AddStation returns (the reference server lists it at once). The
        // stations view takes the pending selection at its next update, the
        // one below: a station not listed by then would stay unselected.
        CWaitCursor wait;
        KObj::Sleep(addStationsSettleMs);
    }
    if (failed)
        tree.RefreshServerNodes(true);
    UpdateCurrentView();
}

void CRavelinFrame::OnUpdateRemoveStations(CCmdUI& ui)
{
    const CBackgroundStationsView* view = ShownStationsView();
    ui.Enable(view && view->GetSelectedCount() > 0);
}

void CRavelinFrame::OnUpdateStartStations(CCmdUI& ui)
{
    const CBackgroundStationsView* view = ShownStationsView();
    ui.Enable(view && view->CanStartSelected());
}

void CRavelinFrame::OnUpdateSoftStopStations(CCmdUI& ui)
{
    const CBackgroundStationsView* view = ShownStationsView();
    ui.Enable(view && view->CanSoftStopSelected());
}

void CRavelinFrame::OnUpdateStopStations(CCmdUI& ui)
{
    const CBackgroundStationsView* view = ShownStationsView();
    ui.Enable(view && view->CanStopSelected());
}

void CRavelinFrame::OnUpdateAutoStart(CCmdUI& ui)
{
    if (const CBackgroundStationsView* view = ShownStationsView()) {
        // The view sets both the enabled state and the check mark.
        view->UpdateStartAutomatically(ui);
        return;
    }
    ui.Enable(false);
    // Without a stations view the mark is cleared as well, so that the last station's setting does
    // not stay visible on the disabled command.
    ui.SetCheck(0);
}

void CRavelinFrame::OnUpdateExecNumber(CCmdUI& ui)
{
    CBackgroundStationsView* view = ShownStationsView();
    if (!view) {
        ui.Enable(false);
        return;
    }
    // This handler also moves the combo to the marked station's number, so it changes the chosen
    // entry and not just the enabled state.
    view->UpdateExecNumberCombo();
    ui.Enable(view->GetSelectedCount() == 1 && view->GetSelectionMark() >= 0);
}

// Task commands

CBackgroundTasksView* CRavelinFrame::ShownTasksView() const
{
    return currentKind == MOK_Tasks ? dynamic_cast<CBackgroundTasksView*>(GetView(MOK_Tasks)) : nullptr;
}

CBackgroundTasksView& CRavelinFrame::CheckedTasksView() const
{
    CBackgroundTasksView* view = ShownTasksView();
    if (!view)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("the tasks view is not shown"));
    return *view;
}

// Subtracting from the high command gives 0 for high, 1 for normal and 2 for low. Renumbering the
// commands would therefore change the priorities that are set.
void CRavelinFrame::OnTaskPriority(int id)
{
    // The three commands are consecutive: low, normal, high.
    CheckedTasksView().SetSelectedTasksPriority(ID_ZOL_PRIORITY_HIGH - id);
}

void CRavelinFrame::OnPriorityComboChanged()
{
    CBackgroundTasksView* view = ShownTasksView();
    const int entry = priorityCombo.GetCurSel();
    if (!view || entry < 0 || view->GetSelectedCount() == 0)
        return;
    // The priority is the entry's item data, not its position, so the entries can be reordered
    // freely. UpdatePriorityCombo finds its entry by the same data.
    view->SetSelectedTasksPriority(int32(priorityCombo.GetItemData(entry)));
}

void CRavelinFrame::OnRemoveTasks()
{
    CheckedTasksView().RemoveSelectedTasks();
}

void CRavelinFrame::OnShowTaskLog()
{
    CheckedTasksView().ShowTaskLog();
}

void CRavelinFrame::ShowTaskLog(const std::shared_ptr<TaskData>& task)
{
    CTaskLogDlg::Run(this, task, app->GetRunMode());
}

void CRavelinFrame::OnUpdateTaskPriority(CCmdUI& ui)
{
    const CBackgroundTasksView* view = ShownTasksView();
    // One active task in the selection is enough, because SetSelectedTasksPriority passes over the
    // finished ones.
    ui.Enable(view && view->AnySelectedTaskActive());
}

void CRavelinFrame::OnUpdatePriorityCombo(CCmdUI& ui)
{
    CBackgroundTasksView* view = ShownTasksView();
    if (!view) {
        ui.Enable(false);
        return;
    }
    view->UpdatePriorityCombo();
    ui.Enable(view->AnySelectedTaskActive());
}

void CRavelinFrame::OnUpdateRemoveTasks(CCmdUI& ui)
{
    const CBackgroundTasksView* view = ShownTasksView();
    ui.Enable(view && view->GetSelectedCount() > 0);
}

void CRavelinFrame::OnUpdateShowTaskLog(CCmdUI& ui)
{
    const CBackgroundTasksView* view = ShownTasksView();
    // The mark is required besides the single selection because the view's ShowTaskLog reads the
    // marked row, not the selected one.
    ui.Enable(view && view->GetSelectedCount() == 1 && view->GetSelectionMark() >= 0);
}

// Hot-folder commands

CHotFoldersView* CRavelinFrame::ShownHotFoldersView() const
{
    return currentKind == MOK_HotFolders ? dynamic_cast<CHotFoldersView*>(GetView(MOK_HotFolders)) : nullptr;
}

CHotFoldersView& CRavelinFrame::CheckedHotFoldersView() const
{
    CHotFoldersView* view = ShownHotFoldersView();
    if (!view)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("the hot folders view is not shown"));
    return *view;
}

// Tells whether at least one selected folder is disabled (off is true) or not disabled (off is
// false). The state is read from the image in the project column, so changing how that image is
// set changes these commands. With one folder of each kind selected, both calls return true and
// both commands are enabled.
bool CRavelinFrame::AnySelectedHotFolder(bool off) const
{
    const CHotFoldersView* view = ShownHotFoldersView();
    if (!view)
        return false;
    // GetNextItem starts from -1 and returns a negative row after the last selected one, so an
    // empty selection skips the loop and gives false.
    for (int row = view->GetNextItem(-1, LVNI_SELECTED); row >= 0; row = view->GetNextItem(row, LVNI_SELECTED))
        if ((view->GetCellImage(row, CHotFoldersView::COL_PROJECT) == CHotFoldersView::IMAGE_DISABLED) == off)
            return true;
    return false;
}

void CRavelinFrame::OnEnableHotFolders()
{
    CheckedHotFoldersView().SetSelectedHotFoldersEnabled(true);
}

void CRavelinFrame::OnDisableHotFolders()
{
    CheckedHotFoldersView().SetSelectedHotFoldersEnabled(false);
}

void CRavelinFrame::OnUpdateEnableHotFolders(CCmdUI& ui)
{
    ui.Enable(AnySelectedHotFolder(true));
}

void CRavelinFrame::OnUpdateDisableHotFolders(CCmdUI& ui)
{
    ui.Enable(AnySelectedHotFolder(false));
}
