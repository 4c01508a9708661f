#include "TaskRowCells.h"

#include "TaskList.h"

#include "ReportView.h"

#include "KSideBySide.h"

using namespace KObj;

namespace {

// The texts an update can change; the name, the creator and the project
// path stay as the row was made.
constexpr TTaskCell changingCells[] = {TC_StartTime, TC_FinishTime, TC_Progress, TC_Status,
                                       TC_Priority,  TC_Station,    TC_BatchName};

// The record's own texts by reference, the others made into made: many
// records share one string (a station, a creator), and a copy of it per row
// would count its uses up and down at one place in memory from every thread
// that makes rows.
const CUnicodeString& CellText(const TaskData& record, TTaskCell cell, const TaskData::TTimeTextPlace& place,
                               CUnicodeString& made)
{
    switch (cell) {
    case TC_Name:
        return record.name;
    case TC_StartTime:
        return made = TaskData::TimeText(record.startTime, place);
    case TC_FinishTime:
        return made = TaskData::TimeText(record.finishTime, place);
    case TC_Progress:
        return made = record.GetProgressText();
    case TC_Status:
        return made = record.GetStatusText();
    case TC_Priority:
        return made = record.GetPriorityText();
    case TC_Station:
        return record.StationName();
    case TC_Creator:
        return record.Creator();
    case TC_ProjectPath:
        return record.ProjectPath();
    case TC_BatchName:
        return record.BatchName();
    case TC_Count:
        break;
    }
    return made = CUnicodeString();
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

TTaskChangingCells TTaskChangingCells::Of(const TaskData& record, const TTaskColumnTags& tags,
                                          const TaskData::TTimeTextPlace& place)
{
    TTaskChangingCells cells;
    cells.record = &record;
    cells.sequence = record.sequence;
    cells.image = record.imageIndex;
    for (TTaskCell cell : changingCells)
        if (tags[size_t(cell)] >= 0)
            cells.texts[size_t(cell)] = CellText(record, cell, place, cells.texts[size_t(cell)]);
    return cells;
}

void TTaskChangingCells::WriteTo(CReportView& list, int row, const TTaskColumnTags& tags) const
{
    for (TTaskCell cell : changingCells)
        if (const int32 tag = tags[size_t(cell)]; tag >= 0)
            list.SetCellText(row, tag, texts[size_t(cell)]);
    list.SetCellImage(row, tags[TC_Name], image);
}

void AddTaskRow(Gadra::CListModel::CPreparedRows& rows, const TaskData& record, const TTaskRowLayout& layout,
                const TaskData::TTimeTextPlace& place)
{
    rows.AddRow(record.sequence);
    CUnicodeString made;
    for (size_t cell = 0; cell < TC_Count; ++cell)
        if (const int column = layout.columnOf[cell]; column >= 0)
            rows.SetCell(column, CellText(record, TTaskCell(cell), place, made),
                         cell == TC_Name ? record.imageIndex : -1);
}

std::vector<const TaskData*> EveryRowRecord(const TaskList& records)
{
    // One pass over the records rather than a look-up per id: at a quarter
    // of a million tasks the look-ups cost more than the rows' texts.
    const KObj::CArray<KObj::CGuid>& ids = records.taskIds;
    std::vector<const TaskData*> bySequence(size_t(ids.size()), nullptr);
    for (const TaskData& record : records.tasks)
        if (record.sequence >= 0 && record.sequence < ids.size() && ids.at(record.sequence) == record.id)
            bySequence[size_t(record.sequence)] = &record;
    std::vector<const TaskData*> ordered;
    ordered.reserve(size_t(records.tasks.size()));
    for (auto it = bySequence.crbegin(); it != bySequence.crend(); ++it)
        if (*it)
            ordered.push_back(*it);
    return ordered;
}

Gadra::CListModel::CPreparedRows TaskRows(const std::vector<const TaskData*>& records, const TTaskRowLayout& layout)
{
    const size_t count = records.size();
    const TaskData::TTimeTextPlace place = TaskData::TTimeTextPlace::Now();
    const int parts = KObj::SideBySideParts(count, 16384);
    const auto begin = [count, parts](int part) { return KObj::PartBegin(count, parts, part); };
    // The parts' room is made here: what the parts' threads allocate for
    // themselves stays with their own heaps once freed, where the rest of
    // the console does not reuse it. A name is a text of its own per row.
    std::vector<Gadra::CListModel::CPreparedRows> made;
    for (int part = 0; part < parts; ++part) {
        Gadra::CListModel::CPreparedRows& rows = made.emplace_back(layout.columnCount);
        rows.reserve(begin(part + 1) - begin(part));
        rows.ReserveTexts(begin(part + 1) - begin(part));
    }
    KObj::RunSideBySide(parts, [&](int part) {
        Gadra::CListModel::CPreparedRows& rows = made[size_t(part)];
        for (size_t i = begin(part); i < begin(part + 1); ++i)
            AddTaskRow(rows, *records[i], layout, place);
    });
    for (int part = 1; part < parts; ++part)
        made.front().Append(std::move(made[size_t(part)]));
    return std::move(made.front());
}

Gadra::CListModel::CPreparedRows EveryTaskRow(const TaskList& records, const TTaskRowLayout& layout)
{
    return TaskRows(EveryRowRecord(records), layout);
}

void TaskRowChanges(const TaskList& records, const TTaskColumnTags& tags, const TTaskRowLayout& layout,
                    std::vector<TTaskChangingCells>& changed, Gadra::CListModel::CPreparedRows& newRows)
{
    changed.reserve(size_t(records.changedIds.size()));
    const TaskData::TTimeTextPlace place = TaskData::TTimeTextPlace::Now();
    for (const KObj::CGuid& id : std::as_const(records.changedIds))
        if (const TaskData* record = records.tasks.Get(id); record && (record->changes & TCH_Changed))
            changed.push_back(TTaskChangingCells::Of(*record, tags, place));
    const KObj::CArray<KObj::CGuid>& added = records.addedIds;
    newRows = Gadra::CListModel::CPreparedRows(layout.columnCount);
    newRows.reserve(size_t(added.size()));
    for (qsizetype i = added.size() - 1; i >= 0; --i)
        if (const TaskData* record = records.tasks.Get(added.at(i)))
            AddTaskRow(newRows, *record, layout, place);
}
