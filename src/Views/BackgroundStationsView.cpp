/*
 * Keeps a list of stations in step with a stations updater and runs commands on the selected rows.
 * Update refreshes the updater, then rebuilds all rows if the updater or its list of stations
 * changed, or else rewrites only the changed records in place. Each row carries an index into
 * stationKeys as its item parameter, so it still finds its station after sorting; rows and keys
 * must be cleared and filled together. Starting, stopping and removing pass the selected ids to
 * the updater and then call Update, while edits of a single station go through a duplicate of its
 * settings and leave the update to the caller.
 */
#include "BackgroundStationsView.h"

#include "GadraPrompt.h"
#include "KException.h"
#include "KMessage.h"
#include "MonitorStationsUpdater.h"
#include "MonitorTreeKinds.h"
#include "ViewFrame.h"

using namespace KObj;

namespace {
const char* const unitName = "BackgroundStationsView";
}

CBackgroundStationsView::CBackgroundStationsView()
{
    viewType = MOK_Stations;
    autoRefresh = true;
    columnsMenuEnabled = true;
    SetRegistryKey(QStringLiteral("Ravelin\\BackgroundStationsView"));
}

CBackgroundStationsView::~CBackgroundStationsView() = default;

void CBackgroundStationsView::Create(Gadra::CWnd* newFrame, QWidget* viewParent, const QRect& viewRect)
{
    CUpdateListView::Create(newFrame, viewParent, viewRect);
    // The widths fill the list at creation; the status keeps room for the
    // reason a station stopped.
    AddColumn(COL_POSITION, QStringLiteral("#"), CA_Left, 0.04);
    AddColumn(COL_NAME, CMessage("MSG_ZOL_STATIONS_COL_NAME"), CA_Left, 0.19);
    AddColumn(COL_STATUS, CMessage("MSG_ZOL_STATIONS_COL_STATUS"), CA_Left, 0.2);
    AddColumn(COL_LOCATION, CMessage("MSG_ZOL_STATIONS_COL_LOCATION"), CA_Left, 0.18);
    AddColumn(COL_START_AUTO, CMessage("MSG_ZOL_STATIONS_COL_START_AUTO"), CA_Left, 0.1);
    AddColumn(COL_MAX_EXEC_NUM, CMessage("MSG_ZOL_STATIONS_COL_MAX_EXEC_NUM"), CA_Left, 0.08);
    AddColumn(COL_ALLOWED_EXEC_NUM, CMessage("MSG_ZOL_STATIONS_COL_ALLOWED_EXEC_NUM"), CA_Left, 0.12);
    AddColumn(COL_EXEC_PRIORITY, CMessage("MSG_ZOL_STATIONS_COL_EXEC_PRIORITY"), CA_Left, 0.1);
    // The saved layout is loaded once the columns it applies to have been added.
    LoadLayout();
    images.LoadBitmap(QStringLiteral("IDB_ZOL_STATIONS"), 16);
    SetImageList(images.GetIcons());
    LoadAccelerators(QStringLiteral("IDR_ZOL_STATIONS_ACC"));
}

MonitorStationsUpdater& CBackgroundStationsView::Updater() const
{
    if (!stationsUpdater)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no stations updater"));
    return *stationsUpdater;
}

void CBackgroundStationsView::Update(MonitorSettingsUpdater*, MonitorTasksUpdater*,
                                     MonitorStationsUpdater* newStationsUpdater)
{
    // Compared before the member is overwritten; afterwards a switch to another server could no
    // longer be noticed.
    const bool changed = newStationsUpdater != stationsUpdater;
    stationsUpdater = newStationsUpdater;
    if (!stationsUpdater) {
        // A node without stations (the root): nothing to show.
        DeleteAllItems();
        stationKeys.clear();
        return;
    }
    // Kept out of the condition below on purpose of order: inside the || a new updater would cut
    // the test short and Refresh would not run.
    const bool listChanged = stationsUpdater->Refresh();
    if (changed || listChanged) {
        Rebuild();
        // The pending selection is looked for after a rebuild. An update in place leaves it with
        // the frame for a later one.
        RestorePendingSelection();
        return;
    }
    const int count = GetItemCount();
    for (int row = 0; row < count; ++row) {
        const CGuid& id = KeyOfRow(row);
        // Sorting moves rows away from the updater's order, so each record is found by its id and
        // not by the row number. The set of stations has not changed here, so an unknown id is an
        // internal error.
        const int index = stationsUpdater->FindStation(id);
        if (index < 0)
            KORVO_INTERNAL_ERROR("MonitorStationsUpdater", QStringLiteral("no station %1").arg(id.ToHex()));
        FillStationRow(row, stationsUpdater->stations.at(index), false);
    }
}

// Rebuilds every row whatever Refresh reports, and leaves a pending selection alone.
void CBackgroundStationsView::Reload()
{
    if (!stationsUpdater)
        return;
    stationsUpdater->Refresh();
    Rebuild();
}

void CBackgroundStationsView::Rebuild()
{
    DeleteAllItems();
    stationKeys.clear();
    for (const StationRecord& record : std::as_const(Updater().stations))
        AddStationRow(record);
    // The records come in the updater's order, so the user's sorting has to be applied again,
    // provided the sorted column still exists.
    if (sortColumn >= 0 && sortColumn < GetColumnCount())
        Sort(sortColumn, sortDescending, false);
}

void CBackgroundStationsView::AddStationRow(const StationRecord& record)
{
    if (stationKeys.contains(record.id))
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("station %1 listed twice").arg(record.id.ToHex()));
    // The size of stationKeys before the append is the index the new id will get, so the row must
    // be inserted first. The third station carries 2, wherever sorting puts its row later.
    const int row = InsertItem(GetItemCount(), {}, -1, int32(stationKeys.size()));
    stationKeys.append(record.id);
    // Positions count from 0 and are shown from 1; widening first keeps the addition from
    // overflowing. Position and location are written here and not in FillStationRow, so they stay
    // as they are until the next rebuild.
    SetCellText(row, COL_POSITION, QString::number(qint64(record.position) + 1));
    SetCellText(row, COL_LOCATION, record.GetLocationText());
    FillStationRow(row, record, true);
}

void CBackgroundStationsView::FillStationRow(int row, const StationRecord& record, bool force)
{
    // An unchanged record is skipped in an update in place. A new row has empty cells and must be
    // filled even then.
    if (!force && !record.changed)
        return;
    SetCellText(row, COL_NAME, record.GetName());
    SetCellText(row, COL_STATUS, record.GetStatusText());
    SetCellText(row, COL_START_AUTO, record.GetAutoStartText());
    SetCellText(row, COL_MAX_EXEC_NUM, record.GetMaxExecutorsText());
    SetCellText(row, COL_ALLOWED_EXEC_NUM, record.GetAllowedExecutorsText());
    SetCellText(row, COL_EXEC_PRIORITY, record.GetPriorityText());
    SetCellImage(row, COL_NAME, record.status == SS_Started ? IMAGE_STARTED : IMAGE_NOT_STARTED);
}

void CBackgroundStationsView::RestorePendingSelection()
{
    IViewFrame* host = GetViewFrame();
    CGuid stationToSelect;
    if (!host || !host->TakeStationToSelect(stationToSelect))
        return;
    // The station may not have come with this refresh yet.
    if (Updater().FindStation(stationToSelect) < 0)
        return;
    const CGuid& id = Updater().GetStation(stationToSelect).id;
    // The id gives an index into stationKeys, and the row is the one carrying that index, since
    // the list may have been sorted.
    const qsizetype key = stationKeys.indexOf(id);
    if (key < 0)
        return;
    const int count = GetItemCount();
    for (int row = 0; row < count; ++row)
        if (GetItemParam(row) == key) {
            SelectOnly(row);
            return;
        }
}

const CGuid& CBackgroundStationsView::KeyOfRow(int row) const
{
    const int32 key = GetItemParam(row);
    if (key < 0 || key >= stationKeys.size())
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("row %1 has no station").arg(row));
    return stationKeys.at(key);
}

// Returns ids and not rows, because the Update that follows a command may rebuild and reorder the
// list.
CArray<CGuid> CBackgroundStationsView::CollectSelectedKeys() const
{
    CArray<CGuid> keys;
    keys.reserve(GetSelectedCount());
    for (int row = GetNextItem(-1, Gadra::LVNI_SELECTED); row >= 0; row = GetNextItem(row, Gadra::LVNI_SELECTED))
        keys.append(KeyOfRow(row));
    return keys;
}

void CBackgroundStationsView::RemoveSelectedStations()
{
    if (GetSelectedCount() == 0)
        return;
    if (Gadra::MessageBox(this, CMessage("MSG_ZOL_REMOVE_STATIONS_CONFIRMATION"), {},
                          Gadra::MB_YESNO | Gadra::MB_ICONWARNING) != Gadra::IDYES)
        return;
    Updater().RemoveStations(CollectSelectedKeys());
    // Passing the same updater means that the rows are rebuilt only if Refresh reports a changed
    // list.
    Update(nullptr, nullptr, stationsUpdater);
}

void CBackgroundStationsView::StartSelectedStations()
{
    Gadra::CWaitCursor wait;
    Updater().StartStations(CollectSelectedKeys());
    Update(nullptr, nullptr, stationsUpdater);
}

void CBackgroundStationsView::StopSelectedStations(bool immediate)
{
    Gadra::CWaitCursor wait;
    Updater().StopStations(CollectSelectedKeys(), immediate);
    Update(nullptr, nullptr, stationsUpdater);
}

bool CBackgroundStationsView::CanStartSelected() const
{
    // The updater is tested first because a node without stations has none; the command is then
    // disabled instead of raising the error of Updater.
    return stationsUpdater && stationsUpdater->HasStationWithStatus(CollectSelectedKeys(), SS_Stopped);
}

bool CBackgroundStationsView::CanSoftStopSelected() const
{
    return stationsUpdater && stationsUpdater->HasStationWithStatus(CollectSelectedKeys(), SS_Started);
}

bool CBackgroundStationsView::CanStopSelected() const
{
    return stationsUpdater && stationsUpdater->HasStationNotStopped(CollectSelectedKeys());
}

const StationRecord& CBackgroundStationsView::MarkedStation() const
{
    const int mark = GetSelectionMark();
    if (mark < 0 || mark >= GetItemCount())
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no selection mark"));
    return Updater().GetStation(KeyOfRow(mark));
}

void CBackgroundStationsView::UpdateStartAutomatically(Gadra::CCmdUI& ui) const
{
    // MarkedStation raises an error without a mark, so it is called below only when this holds.
    const bool one = stationsUpdater && GetSelectedCount() == 1 && GetSelectionMark() >= 0;
    ui.Enable(one);
    ui.SetCheck(one && MarkedStation().autoStart ? 1 : 0);
}

void CBackgroundStationsView::ApplyToMarkedStation(const std::function<void(Quellar::IStationSettings&)>& edit)
{
    const StationRecord& record = MarkedStation();
    if (!record.settings)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("station without settings"));
    // The edit is made on a duplicate, so the record's own settings stay unchanged if the edit or
    // the updater throws.
    CPtr<Quellar::IStationSettings> copy = DuplicateAs(record.settings);
    edit(*copy);
    // Copied first because record refers to the updater's own data, which applying the settings
    // may replace.
    const CGuid id = record.id;
    Updater().ApplyStationSettings(id, copy);
}

void CBackgroundStationsView::ToggleStartAutomatically()
{
    const bool autoStart = MarkedStation().autoStart;
    ApplyToMarkedStation([autoStart](Quellar::IStationSettings& settings) { settings.SetAutoStart(!autoStart); });
}

void CBackgroundStationsView::SetExecNumberFromCombo()
{
    MarkedStation(); // the mark is checked before the combo is read
    IViewFrame* host = GetViewFrame();
    if (!host)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no frame"));
    // The entry's position is itself the number of executors; UpdateExecNumberCombo relies on the
    // same rule.
    const int32 number = host->GetExecNumberCombo().GetCurSel();
    ApplyToMarkedStation([number](Quellar::IStationSettings& settings) { settings.SetMaxExecutors(number); });
}

void CBackgroundStationsView::UpdateExecNumberCombo()
{
    IViewFrame* host = GetViewFrame();
    if (!host)
        return;
    Gadra::CComboBox& combo = host->GetExecNumberCombo();
    if (stationsUpdater && GetSelectedCount() == 1 && GetSelectionMark() >= 0) {
        // With five entries, 0 to 4, a maximum of 4 selects the last entry and a maximum of 5
        // leaves the combo without a choice.
        const int32 maxExecutors = MarkedStation().maxExecutors;
        // -1 (undefined) has no entry.
        combo.SetCurSel(maxExecutors >= 0 && maxExecutors < combo.GetCount() ? maxExecutors : -1);
        combo.EnableWindow(true);
    } else {
        combo.SetCurSel(-1);
        combo.EnableWindow(false);
    }
}

void CBackgroundStationsView::ShowStationProperties()
{
    const CArray<CGuid> keys = CollectSelectedKeys();
    if (keys.isEmpty() || !stationsUpdater)
        return;
    IViewFrame* host = GetViewFrame();
    if (!host)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no frame"));
    // After OK the frame updates its current view, so the rows are not touched here.
    if (host->ShowStationProperties(keys, *stationsUpdater))
        host->UpdateCurrentView();
}

void CBackgroundStationsView::OnLButtonDblClk(int row)
{
    if (GetSelectedCount() != 1 || GetSelectionMark() < 0)
        return;
    ShowStationProperties();
    CUpdateListView::OnLButtonDblClk(row);
}
