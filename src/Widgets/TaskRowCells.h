#pragma once
// The cells of a task's row in the lists of background tasks, made from the
// record alone, so that they can be made where the records are updated (on
// a worker) and put into the list afterwards. Each list says under which of
// its column tags it shows which of the task's texts.

#include "CListModel.h"
#include "TaskData.h"

#include <array>
#include <vector>

class CReportView;
class TaskList;

// The texts of a task's row.
enum TTaskCell : int {
    TC_Name,
    TC_StartTime,
    TC_FinishTime,
    TC_Progress,
    TC_Status,
    TC_Priority,
    TC_Station,
    TC_Creator,
    TC_ProjectPath,
    TC_BatchName,
    TC_Count,
};

// The column tag of each text in a list; -1 for a text the list does not show.
using TTaskColumnTags = std::array<KObj::int32, TC_Count>;

// Where each text of a new row goes in the list's control (-1: not shown),
// taken from the list before the rows are made.
struct TTaskRowLayout {
    int columnCount = 0;
    std::array<int, TC_Count> columnOf{};

    static TTaskRowLayout Of(const CReportView& list, const TTaskColumnTags& tags);
};

// The texts of a row that a record's update can change, and its image.
struct TTaskChangingCells {
    const TaskData* record = nullptr;
    KObj::int32 sequence = 0;
    std::array<KObj::CUnicodeString, TC_Count> texts;
    int image = -1;

    // Texts the list does not show are left empty.
    static TTaskChangingCells Of(const TaskData& record, const TTaskColumnTags& tags,
                                 const TaskData::TTimeTextPlace& place);
    // Rewrites them in a row of the list.
    void WriteTo(CReportView& list, int row, const TTaskColumnTags& tags) const;
};

// Appends the record's row, with the record's sequence number as item data.
void AddTaskRow(Gadra::CListModel::CPreparedRows& rows, const TaskData& record, const TTaskRowLayout& layout,
                const TaskData::TTimeTextPlace& place);

// Every record that has a row, in the rows' order: arrival order, newest
// first, as refreshes add them (a hash map's own order would shuffle the
// rows on every reload).
std::vector<const TaskData*> EveryRowRecord(const TaskList& records);
// The records' rows in the order given. Large lists are made in parts side
// by side: the records must not change meanwhile.
Gadra::CListModel::CPreparedRows TaskRows(const std::vector<const TaskData*>& records, const TTaskRowLayout& layout);
// Every record's row, in the order of EveryRowRecord.
Gadra::CListModel::CPreparedRows EveryTaskRow(const TaskList& records, const TTaskRowLayout& layout);

// What the records' last refresh changes in a list: the cells of the changed
// records, in the order of changedIds, and the rows of the added ones, in
// the service's list order.
void TaskRowChanges(const TaskList& records, const TTaskColumnTags& tags, const TTaskRowLayout& layout,
                    std::vector<TTaskChangingCells>& changed, Gadra::CListModel::CPreparedRows& newRows);
