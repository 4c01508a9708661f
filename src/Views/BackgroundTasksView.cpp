#include "BackgroundTasksView.h"

#include "CMenu.h"
#include "KBlocking.h"
#include "KException.h"
#include "KMessage.h"
#include "MonitorSettingsUpdater.h"
#include "MonitorTasksUpdater.h"
#include "MonitorTreeKinds.h"
#include "RavelinCommands.h"
#include "TaskProgressDelegate.h"
#include "ViewFrame.h"

#include <QTreeView>

#include <algorithm>
#include <utility>
#include <vector>

using namespace KObj;

namespace {
const char* const unitName = "BackgroundTasksView";

bool IsActive(int32 status)
{
    return status == TS_Suspended || status == TS_Pending || status == TS_Running;
}

// Later times first on the first (ascending) click.
int CompareTimes(const CTime& a, const CTime& b, bool descending)
{
    const int d = CTime::Cmp(a, b);
    return descending ? d : -d;
}
} // namespace

CBackgroundTasksView::CBackgroundTasksView()
{
    viewType = MOK_Tasks;
    autoRefresh = true;
    columnsMenuEnabled = true;
    SetRegistryKey(QStringLiteral("Ravelin\\BackgroundTasksView"));
}

CBackgroundTasksView::~CBackgroundTasksView() = default;

const Gadra::CMessageMap* CBackgroundTasksView::GetMessageMap() const
{
    // Built once, on the first call, from the base class's map, so the inherited handlers stay in
    // force and the returned pointer remains valid.
    static const Gadra::CMessageMap map =
        Gadra::CMessageMap(CUpdateListView::GetMessageMap())
            .Command(ID_ZOL_TASK_COMMAND_IGNORED, &CBackgroundTasksView::OnIgnoredCommand)
            .Command(ID_ZOL_EXECUTE_TASK_COMMAND, &CBackgroundTasksView::OnExecuteTaskCommand)
            .Update(ID_ZOL_EXECUTE_TASK_COMMAND, &CBackgroundTasksView::OnUpdateExecuteTaskCommand);
    return &map;
}

void CBackgroundTasksView::Create(Gadra::CWnd* newFrame, QWidget* viewParent, const QRect& viewRect)
{
    CUpdateListView::Create(newFrame, viewParent, viewRect);
    // The loop below uses the column tag as the index, so the entries must stand in the order of
    // the tags. QT_TRID_NOOP only marks the ids for translation; CMessage receives them in the
    // loop.
    static const struct {
        const char* title;
        double width;
    } columnSpecs[COLUMN_COUNT] = {
        // Times and progress take what their texts need; names and paths
        // get the rest.
        {QT_TRID_NOOP("MSG_ZOL_TASKS_COL_NAME"), 0.16},         {QT_TRID_NOOP("MSG_ZOL_TASKS_COL_START_TIME"), 0.15},
        {QT_TRID_NOOP("MSG_ZOL_TASKS_COL_FINISH_TIME"), 0.15},  {QT_TRID_NOOP("MSG_ZOL_TASKS_COL_PROGRESS"), 0.12},
        {QT_TRID_NOOP("MSG_ZOL_TASKS_COL_STATUS"), 0.08},       {QT_TRID_NOOP("MSG_ZOL_TASKS_COL_PRIORITY"), 0.06},
        {QT_TRID_NOOP("MSG_ZOL_TASKS_COL_STATION_NAME"), 0.11}, {QT_TRID_NOOP("MSG_ZOL_TASKS_COL_CREATOR"), 0.08},
        {QT_TRID_NOOP("MSG_ZOL_TASKS_COL_PROJECT_PATH"), 0.1},  {QT_TRID_NOOP("MSG_ZOL_TASKS_COL_BATCH_NAME"), 0.1}};
    for (int32 tag = 0; tag < COLUMN_COUNT; ++tag)
        AddColumn(tag, CMessage(columnSpecs[tag].title), CA_Left, columnSpecs[tag].width);
    // The time columns keep their texts: a filter keystroke reads every
    // cell of every row it hides, and a time text made when asked costs
    // microseconds each (a quarter of a second over 50,000 finished tasks).
    LoadLayout();
    images.LoadBitmap(QStringLiteral("IDB_ZOL_BACKGROUND_TASKS"), 16);
    SetImageList(images.GetIcons());
    LoadAccelerators(QStringLiteral("IDR_ZOL_TASKS_ACC"));
    // setItemDelegate does not take ownership, so the delegate is given the tree view as its
    // parent and is deleted with it. It reaches tasks through FindRowTask, which gives null while
    // a refresh is filling the records.
    if (QTreeView* view = GetListView())
        view->setItemDelegate(new CTaskProgressDelegate(
            *this, COL_PROGRESS, [this](int row) -> const TaskData* { return FindRowTask(row); }, view));
}

MonitorTasksUpdater& CBackgroundTasksView::Updater() const
{
    if (!tasksUpdater)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no tasks updater"));
    return *tasksUpdater;
}

// Update compares this text with the last one to notice that the first server was replaced. It is
// empty without a frame, a server or its settings.
CUnicodeString CBackgroundTasksView::FirstServerLocation() const
{
    IViewFrame* servers = GetViewFrame();
    if (!servers || servers->GetServerCount() == 0)
        return {};
    MonitorSettingsUpdater* settings = servers->GetServerSettings(0);
    return settings ? settings->GetLocationText() : CUnicodeString();
}

TaskData* CBackgroundTasksView::FindRowTask(int row) const
{
    // While a refresh fills the records on a worker, what the window asks
    // meanwhile (painting, the commands' states) finds none.
    if (!tasksUpdater || row < 0 || row >= GetItemCount() || KObj::IsBlockingWorkPending())
        return nullptr;
    const int32 sequence = GetItemData(row);
    if (sequence < 0 || sequence >= tasksUpdater->taskIds.size())
        return nullptr;
    // The sequence gives an id, and the id gives the record, which must still carry that sequence.
    // If a task first listed at 3 was listed again at 7, its record says 7 and the old row with 3
    // finds nothing.
    auto it = tasksUpdater->tasks.find(tasksUpdater->taskIds.at(sequence));
    if (it == tasksUpdater->tasks.end() || it->sequence != sequence)
        return nullptr;
    return &*it;
}

// For rows that must have a task. Painting and the command states use FindRowTask, where null is
// an ordinary answer.
TaskData& CBackgroundTasksView::RowTask(int row) const
{
    TaskData* record = FindRowTask(row);
    if (!record)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("row %1 has no task").arg(row));
    return *record;
}

CArray<int32> CBackgroundTasksView::CollectSelectedSequences() const
{
    CArray<int32> sequences;
    sequences.reserve(GetSelectedCount());
    for (int row = GetNextItem(-1, Gadra::LVNI_SELECTED); row >= 0; row = GetNextItem(row, Gadra::LVNI_SELECTED))
        sequences.append(GetItemParam(row));
    return sequences;
}

void CBackgroundTasksView::Update(MonitorSettingsUpdater*, MonitorTasksUpdater* newTasksUpdater,
                                  MonitorStationsUpdater*)
{
    const CUnicodeString location = FirstServerLocation();
    const KObj::uint64 generation = newTasksUpdater ? newTasksUpdater->generation : 0;
    const bool reset = location != serverLocation || newTasksUpdater != tasksUpdater || generation != shownGeneration;
    serverLocation = location;
    tasksUpdater = newTasksUpdater;
    shownGeneration = generation;
    if (!tasksUpdater) {
        DeleteAllItems();
        return;
    }

    TRefreshRows made = RefreshAndMakeRows(reset);
    if (!made.everyRow && !tasksUpdater->anyChange && tasksUpdater->addedIds.isEmpty())
        return; // nothing changed: no row is touched, nothing is sorted again

    if (made.everyRow) {
        ShowEveryTaskRow(std::move(made));
        return;
    }

    // The sort is stable: without a new row or a changed sort key the order
    // stays as it is, and sorting 50,000 rows again would cost more than
    // the whole refresh.
    const int32 sortTag = SortedTag();
    const CArray<CGuid>& added = tasksUpdater->addedIds;
    bool orderMayChange = !added.isEmpty();
    // Only the rows of dropped and changed records can need anything: they
    // are found by their sequence numbers, not by a walk over every row.
    CArray<int> gone;
    for (int32 sequence : std::as_const(tasksUpdater->droppedSequences)) {
        const int row = FindItemData(sequence);
        if (row >= 0 && !FindRowTask(row))
            gone.append(row);
    }
    std::vector<std::pair<int, const TTaskChangingCells*>> changed;
    changed.reserve(made.changed.size());
    for (const TTaskChangingCells& cells : made.changed) {
        const int row = FindItemData(cells.record->sequence);
        if (row >= 0 && FindRowTask(row) == cells.record) // else removed by the user, kept by the updater
            changed.emplace_back(row, &cells);
    }
    // From the top down: the list view finds each changed row from the one
    // before, which costs the distance between them.
    std::sort(changed.begin(), changed.end());
    for (const auto& [row, cells] : changed) {
        const CUnicodeString key = sortTag >= 0 && !orderMayChange ? GetCellText(row, sortTag) : CUnicodeString();
        cells->WriteTo(*this, row, columnTags);
        if (sortTag >= 0 && !orderMayChange && GetCellText(row, sortTag) != key)
            orderMayChange = true;
    }
    DeleteItems(gone);
    AppendItems(std::move(made.newRows));
    if (orderMayChange)
        SortAgain();
}

CBackgroundTasksView::TRefreshRows CBackgroundTasksView::RefreshAndMakeRows(bool reset)
{
    // The worker sees the updater and the layout, never the view.
    MonitorTasksUpdater& updater = Updater();
    const TTaskRowLayout layout = TTaskRowLayout::Of(*this, columnTags);
    const TEveryRowSort sort = EveryRowSort();
    TRefreshRows made;
    updater.Refresh(CollectSelectedSequences(), [&updater, &layout, reset, &sort, &made] {
        // The updater keeps its records when it renumbers them, so after a
        // restart (and after a reset) every record needs its row again, not
        // only the ones that arrived.
        made.everyRow = reset || updater.sequencesRestarted;
        if (made.everyRow) {
            const std::vector<const TaskData*> records = EveryRowRecord(updater);
            made.newRows = TaskRows(records, layout);
            SortEveryRow(made, records, sort);
            return;
        }
        TaskRowChanges(updater, columnTags, layout, made.changed, made.newRows);
    });
    return made;
}

// Turns the sorted position into a column tag, because the cell methods take tags while sortColumn
// counts the visible columns, which the user may have rearranged. Gives -1 if the list is not
// sorted.
int32 CBackgroundTasksView::SortedTag() const
{
    if (sortColumn < 0 || sortColumn >= GetColumnCount())
        return -1;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        if (it->visibleIndex == sortColumn)
            return it.key();
    return -1;
}

void CBackgroundTasksView::Reload()
{
    if (!tasksUpdater)
        return;
    ShowEveryTaskRow(RefreshAndMakeRows(true));
}

CBackgroundTasksView::TEveryRowSort CBackgroundTasksView::EveryRowSort() const
{
    TEveryRowSort sort;
    if (sortColumn < 0 || sortColumn >= GetColumnCount())
        return sort;
    sort.column = sortColumn;
    sort.descending = sortDescending;
    // The comparisons GetCompareFunction gives for the column.
    sort.startTimes = sortColumn == GetColumnIndex(COL_START_TIME);
    sort.finishTimes = sortColumn == GetColumnIndex(COL_FINISH_TIME);
    return sort;
}

void CBackgroundTasksView::SortEveryRow(TRefreshRows& made, const std::vector<const TaskData*>& records,
                                        const TEveryRowSort& sort)
{
    if (sort.column < 0)
        return;
    const bool descending = sort.descending;
    if (sort.startTimes || sort.finishTimes) {
        std::vector<CTime> times;
        times.reserve(records.size());
        for (const TaskData* record : records)
            times.push_back(sort.startTimes ? record->startTime : record->finishTime);
        made.newRows.Sort([&times, descending](int a, int b) {
            return CompareTimes(times[size_t(a)], times[size_t(b)], descending);
        });
    } else {
        SortByText(made.newRows, sort.column, descending);
    }
    made.sortedColumn = sort.column;
    made.sortedDescending = descending;
}

void CBackgroundTasksView::ShowEveryTaskRow(TRefreshRows made)
{
    DeleteAllItems();
    AppendItems(std::move(made.newRows));
    // A click on a column while the rows were made sorts them anew.
    if (made.sortedColumn < 0 || made.sortedColumn != sortColumn || made.sortedDescending != sortDescending)
        SortAgain();
}

void CBackgroundTasksView::SortAgain()
{
    if (sortColumn >= 0 && sortColumn < GetColumnCount())
        Sort(sortColumn, sortDescending, false);
}

TCompareFunction CBackgroundTasksView::GetCompareFunction(int column)
{
    // The test for a negative column matters because a hidden time column may have the index -1 as
    // well and would then match no column at all.
    if (column >= 0 && (column == GetColumnIndex(COL_START_TIME) || column == GetColumnIndex(COL_FINISH_TIME)))
        return &CBackgroundTasksView::CompareTaskTimes;
    return CUpdateListView::GetCompareFunction(column);
}

// Copies the sorted column's time for each row, in the present row order, so that comparisons read
// an array instead of looking up two records each. Other columns need no preparation.
void CBackgroundTasksView::BeginSort(int column)
{
    // Drops the times of an earlier sort before new ones are collected.
    EndSort();
    const bool start = column == GetColumnIndex(COL_START_TIME);
    if (!start && column != GetColumnIndex(COL_FINISH_TIME))
        return;
    const int count = GetItemCount();
    sortTimes.reserve(size_t(count));
    for (int row = 0; row < count; ++row) {
        const TaskData& record = RowTask(row);
        sortTimes.push_back(start ? record.startTime : record.finishTime);
    }
    // Set last: if RowTask throws halfway, the column is still -1 and CompareTaskTimes reads the
    // records instead of an incomplete array.
    sortTimesColumn = column;
}

void CBackgroundTasksView::EndSort()
{
    sortTimesColumn = -1;
    sortTimes = {};
}

int CBackgroundTasksView::CompareTaskTimes(int row1, int row2, const TSortParams& params)
{
    auto* view = dynamic_cast<CBackgroundTasksView*>(params.view);
    if (!view)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("time comparison on another view"));
    if (params.column == view->sortTimesColumn && size_t(view->GetItemCount()) == view->sortTimes.size())
        return CompareTimes(view->sortTimes.at(size_t(row1)), view->sortTimes.at(size_t(row2)), params.descending != 0);
    const TaskData& a = view->RowTask(row1);
    const TaskData& b = view->RowTask(row2);
    if (params.column == view->GetColumnIndex(COL_START_TIME))
        return CompareTimes(a.startTime, b.startTime, params.descending != 0);
    if (params.column != view->GetColumnIndex(COL_FINISH_TIME))
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no time in column %1").arg(params.column));
    return CompareTimes(a.finishTime, b.finishTime, params.descending != 0);
}

void CBackgroundTasksView::SetSelectedTasksPriority(int32 priority)
{
    // A finished task keeps its priority: the server refuses to change it,
    // and the refusal would stop the tasks after it from getting theirs.
    for (int row = GetNextItem(-1, Gadra::LVNI_SELECTED); row >= 0; row = GetNextItem(row, Gadra::LVNI_SELECTED))
        if (const TaskData& record = RowTask(row); IsActive(record.status))
            Updater().SetTaskPriority(record.id, priority);
    // Updating once after the loop keeps the rows and the selection steady while the loop walks
    // them.
    Update(nullptr, tasksUpdater, nullptr);
}

bool CBackgroundTasksView::AnySelectedTaskActive() const
{
    for (int row = GetNextItem(-1, Gadra::LVNI_SELECTED); row >= 0; row = GetNextItem(row, Gadra::LVNI_SELECTED))
        if (const TaskData* record = FindRowTask(row); record && IsActive(record->status))
            return true;
    return false;
}

void CBackgroundTasksView::UpdatePriorityCombo()
{
    IViewFrame* host = GetViewFrame();
    if (!host)
        return;
    int32 common = -1;
    // A separate flag is needed because -1 is also a real value here, that of a row without a
    // record. Selected priorities 1, 1, 2 start with 1, differ at the third row and end as -1,
    // which leaves the combo without a choice.
    bool first = true;
    for (int row = GetNextItem(-1, Gadra::LVNI_SELECTED); row >= 0; row = GetNextItem(row, Gadra::LVNI_SELECTED)) {
        const TaskData* record = FindRowTask(row);
        const int32 priority = record ? record->priority : -1;
        if (first) {
            common = priority;
            first = false;
        } else if (priority != common) {
            common = -1;
            break;
        }
    }
    Gadra::CComboBox& combo = host->GetPriorityCombo();
    int entry = -1;
    // The entry is found by its item data, which holds the priority; a priority without an entry
    // leaves nothing chosen.
    if (common >= 0)
        for (int i = 0; i < combo.GetCount(); ++i)
            if (combo.GetItemData(i) == common) {
                entry = i;
                break;
            }
    combo.SetCurSel(entry);
    combo.EnableWindow(AnySelectedTaskActive());
}

void CBackgroundTasksView::RemoveSelectedTasks()
{
    MonitorTasksUpdater& updater = Updater();
    // Rows are noted and deleted after the loop, because deleting one at once would shift the rows
    // that GetNextItem has yet to visit.
    CArray<int> noted;
    for (int row = GetNextItem(-1, Gadra::LVNI_SELECTED); row >= 0; row = GetNextItem(row, Gadra::LVNI_SELECTED)) {
        TaskData& record = RowTask(row);
        // Copied because the calls below may change or drop the record it comes from.
        const CGuid id = record.id;
        if (IsActive(record.status)) {
            updater.CancelTask(id);
            const uint32 options = updater.options;
            // A cancelled task stays in the list if it has a kind of message that the options say
            // to keep. With warnings only and just TLF_KeepIfErrors set, keep is false and the
            // task is removed. Tasks that had already finished are removed whatever the options
            // say.
            const bool keep = (record.hasErrors && (options & TLF_KeepIfErrors)) ||
                              (record.hasWarnings && (options & TLF_KeepIfWarnings)) ||
                              (record.hasInfo && (options & TLF_KeepIfInfo));
            if (keep)
                continue;
        }
        noted.append(row);
        updater.StartTaskRemoval(id);
    }
    // The selection is cleared before the rows go, so it cannot pass to the rows that move up.
    DeselectAll();
    DeleteItems(noted);
    // The removals have only been started, so a short pause precedes the refresh. Update copes
    // with records the updater still holds, because their rows are no longer found.
    KObj::Sleep(20);
    Update(nullptr, tasksUpdater, nullptr);
}

void CBackgroundTasksView::ShowTaskLog()
{
    const int mark = GetSelectionMark();
    if (mark < 0 || mark >= GetItemCount())
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no selection mark"));
    // The log gets shared ownership of the record, so a refresh may drop the task while the log is
    // still open.
    const std::shared_ptr<TaskData> record = Updater().ShareTask(RowTask(mark).id);
    if (IViewFrame* host = GetViewFrame())
        host->ShowTaskLog(record);
}

void CBackgroundTasksView::ShowActionsMenu(int x, int y)
{
    std::shared_ptr<Gadra::CMenu> resource = Gadra::CMenu::Load(QStringLiteral("IDR_ZOL_AML_TASKS"));
    std::shared_ptr<Gadra::CMenu> popup = resource ? resource->GetSubMenuPtr(0) : nullptr;
    if (!popup)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no popup in IDR_ZOL_AML_TASKS"));
    // The current priority is marked for a single task only; with several selected, the menu shows
    // no radio mark.
    if (GetSelectedCount() == 1) {
        const int row = GetNextItem(-1, Gadra::LVNI_SELECTED);
        int command = 0;
        switch (RowTask(row).priority) {
        case TP_High:
            command = ID_ZOL_PRIORITY_HIGH;
            break;
        case TP_Normal:
            command = ID_ZOL_PRIORITY_NORMAL;
            break;
        case TP_Low:
            command = ID_ZOL_PRIORITY_LOW;
            break;
        default:
            KORVO_INTERNAL_ERROR(unitName, QStringLiteral("priority %1").arg(RowTask(row).priority));
        }
        // Marks one command of the range and clears the others, which works because the three
        // priority ids are consecutive.
        popup->CheckMenuRadioItem(ID_ZOL_PRIORITY_LOW, ID_ZOL_PRIORITY_HIGH, command, Gadra::MF_BYCOMMAND);
    }
    if (!frame)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no frame"));
    Gadra::TrackPopupMenu(*popup, Gadra::TPM_RIGHTBUTTON, x, y, *frame);
}

void CBackgroundTasksView::OnLButtonDblClk(int row)
{
    // The mark is tested along with the selection because ShowTaskLog raises an error without one.
    // The base class gets the double click in either case.
    if (GetSelectedCount() == 1 && GetSelectionMark() >= 0)
        ShowTaskLog();
    CUpdateListView::OnLButtonDblClk(row);
}

// Does nothing, but its entry in the message map gives the command a handler in this view.
void CBackgroundTasksView::OnIgnoredCommand()
{
}

void CBackgroundTasksView::OnExecuteTaskCommand()
{
    // Handles any number of selected rows, although OnUpdateExecuteTaskCommand enables the command
    // for exactly one.
    for (int row = GetNextItem(-1, Gadra::LVNI_SELECTED); row >= 0; row = GetNextItem(row, Gadra::LVNI_SELECTED))
        Updater().ExecuteTaskCommand(RowTask(row).id);
    Update(nullptr, tasksUpdater, nullptr);
}

void CBackgroundTasksView::OnUpdateExecuteTaskCommand(Gadra::CCmdUI& ui)
{
    ui.Enable(GetSelectedCount() == 1);
}
