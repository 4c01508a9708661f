#pragma once
// The tasks of a server: one row per task record of the server's tasks
// updater, the row's item data being the record's sequence number. Only the
// rows of changed, gone and new tasks are touched by a refresh; the frame
// refreshes this view even while another one is shown, so rows and records
// stay in step.

#include "CCmdUI.h"
#include "CImageList.h"
#include "KGuid.h"
#include "KTime.h"
#include "TaskRowCells.h"
#include "UpdateListView.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TaskData;

class CBackgroundTasksView : public CUpdateListView {
public:
    enum : KObj::int32 {
        COL_NAME = 0,
        COL_START_TIME = 1,
        COL_FINISH_TIME = 2,
        COL_PROGRESS = 3,
        COL_STATUS = 4,
        COL_PRIORITY = 5,
        COL_STATION_NAME = 6,
        COL_CREATOR = 7,
        COL_PROJECT_PATH = 8,
        COL_BATCH_NAME = 9,
        COLUMN_COUNT = 10,
    };
    // Commands of the view itself.
    enum : int {
        ID_ZOL_TASK_COMMAND_IGNORED = 40008,
        ID_ZOL_EXECUTE_TASK_COMMAND = 40042,
    };

    CBackgroundTasksView();
    ~CBackgroundTasksView() override;

    const Gadra::CMessageMap* GetMessageMap() const override;
    void Create(Gadra::CWnd* frame, QWidget* viewParent = nullptr, const QRect& viewRect = {}) override;
    void Update(MonitorSettingsUpdater* settingsUpdater, MonitorTasksUpdater* tasksUpdater,
                MonitorStationsUpdater* stationsUpdater) override;
    void Reload() override;
    void ShowActionsMenu(int x, int y) override;
    TCompareFunction GetCompareFunction(int column) override;

    // The frame's task commands.
    void SetSelectedTasksPriority(KObj::int32 priority);
    bool AnySelectedTaskActive() const;
    void UpdatePriorityCombo();
    void RemoveSelectedTasks();
    void ShowTaskLog();

    // The record of a row, or null when the updater no longer holds it.
    TaskData* FindRowTask(int row) const;
    MonitorTasksUpdater* GetTasksUpdater() const { return tasksUpdater; }
    const KObj::CUnicodeString& GetServerLocation() const { return serverLocation; }

    static int CompareTaskTimes(int row1, int row2, const TSortParams& params);

protected:
    void OnLButtonDblClk(int row) override;
    void BeginSort(int column) override;
    void EndSort() override;

private:
    void OnIgnoredCommand();
    void OnExecuteTaskCommand();
    void OnUpdateExecuteTaskCommand(Gadra::CCmdUI& ui);

    // The column of each of a task's texts; the view shows them all.
    static constexpr TTaskColumnTags columnTags = {COL_NAME,         COL_START_TIME, COL_FINISH_TIME,  COL_PROGRESS,
                                                   COL_STATUS,       COL_PRIORITY,   COL_STATION_NAME, COL_CREATOR,
                                                   COL_PROJECT_PATH, COL_BATCH_NAME};

    // What a refresh leaves for the rows: every row after a reset or a
    // renumbering (everyRow), else the added rows and the changed records'
    // cells, the latter in the order of the updater's changedIds.
    // Every row comes sorted by sortedColumn (-1: in arrival order).
    struct TRefreshRows {
        bool everyRow = false;
        Gadra::CListModel::CPreparedRows newRows;
        std::vector<TTaskChangingCells> changed;
        int sortedColumn = -1;
        bool sortedDescending = false;
    };

    KObj::CArray<KObj::int32> CollectSelectedSequences() const;
    // The refresh and, in the same work, what it leaves for the rows.
    TRefreshRows RefreshAndMakeRows(bool reset);
    void SortAgain();
    // The view's sort as the worker applies it to every row: taken on the
    // GUI thread, so that the worker reads nothing of the view.
    struct TEveryRowSort {
        int column = -1;
        bool descending = false;
        // The column shows the records' start or finish times.
        bool startTimes = false;
        bool finishTimes = false;
    };
    TEveryRowSort EveryRowSort() const;
    // Every row in that order, made from the rows and the records (a
    // record a row) alone: the GUI thread only takes them over.
    static void SortEveryRow(TRefreshRows& made, const std::vector<const TaskData*>& records,
                             const TEveryRowSort& sort);
    // The rows replace every row there was, then the sort unless they came
    // sorted as the view is.
    void ShowEveryTaskRow(TRefreshRows made);
    // The tag of the column the rows are sorted by, or -1.
    KObj::int32 SortedTag() const;
    // The record of a row; a row without one is a defect.
    TaskData& RowTask(int row) const;
    MonitorTasksUpdater& Updater() const;
    KObj::CUnicodeString FirstServerLocation() const;

    MonitorTasksUpdater* tasksUpdater = nullptr;
    // While the rows are sorted by a time column: each row's time, by the
    // row's index before the sort, so that a comparison finds no record.
    int sortTimesColumn = -1;
    std::vector<KObj::CTime> sortTimes;
    KObj::CUnicodeString serverLocation;
    // The generation of the updater whose records the rows show.
    KObj::uint64 shownGeneration = 0;
    Gadra::CImageList images;
};
