#include "TaskRowCells.h"

#include "ReportView.h"

using namespace KObj;

namespace {

// The texts an update can change; the name, the creator and the project
// path stay as the row was made.
constexpr TTaskCell changingCells[] = {TC_StartTime, TC_FinishTime, TC_Progress, TC_Status,
                                       TC_Priority,  TC_Station,    TC_BatchName};

CUnicodeString CellText(const TaskData& record, TTaskCell cell)
{
    switch (cell) {
    case TC_Name:
        return record.name;
    case TC_StartTime:
        return record.GetStartTimeText();
    case TC_FinishTime:
        return record.GetFinishTimeText();
    case TC_Progress:
        return record.GetProgressText();
    case TC_Status:
        return record.GetStatusText();
    case TC_Priority:
        return record.GetPriorityText();
    case TC_Station:
        return record.stationName;
    case TC_Creator:
        return record.creator;
    case TC_ProjectPath:
        return record.projectPath;
    case TC_BatchName:
        return record.batchName;
    case TC_Count:
        break;
    }
    return {};
}

} // namespace

TTaskRowLayout TTaskRowLayout::Of(const CReportView& list, const TTaskColumnTags& tags)
{
    TTaskRowLayout layout;
    layout.columnCount = list.GetColumnCount();
    for (size_t cell = 0; cell < TC_Count; ++cell)
        layout.columnOf[cell] = tags[cell] >= 0 ? list.GetColumnIndex(tags[cell]) : -1;
    return layout;
}

TTaskChangingCells TTaskChangingCells::Of(const TaskData& record, const TTaskColumnTags& tags)
{
    TTaskChangingCells cells;
    cells.record = &record;
    cells.sequence = record.sequence;
    cells.image = record.imageIndex;
    for (TTaskCell cell : changingCells)
        if (tags[size_t(cell)] >= 0)
            cells.texts[size_t(cell)] = CellText(record, cell);
    return cells;
}

void TTaskChangingCells::WriteTo(CReportView& list, int row, const TTaskColumnTags& tags) const
{
    for (TTaskCell cell : changingCells)
        if (const int32 tag = tags[size_t(cell)]; tag >= 0)
            list.SetCellText(row, tag, texts[size_t(cell)]);
    list.SetCellImage(row, tags[TC_Name], image);
}

void AddTaskRow(Gadra::CListModel::CPreparedRows& rows, const TaskData& record, const TTaskRowLayout& layout)
{
    rows.AddRow(record.sequence);
    for (size_t cell = 0; cell < TC_Count; ++cell)
        if (const int column = layout.columnOf[cell]; column >= 0)
            rows.SetCell(column, CellText(record, TTaskCell(cell)), cell == TC_Name ? record.imageIndex : -1);
}
