/*
 * Holds a list's columns, rows and cell texts and shows Qt views the rows that are not filtered
 * out. The owner's calls use list rows while Qt's indexes and signals use view rows; ToViewRow and
 * FromViewRow translate, and the numbers agree while nothing is hidden. Cell texts are ids into a
 * text table, stored in one flat array row after row, so a change of rows or columns must keep
 * that array, the rows, the row maps and the selection mark in step. Large fills can be built,
 * joined and sorted in CPreparedRows and appended as one insertion.
 */
#include "CListModel.h"

#include "KException.h"
#include "KHeap.h"
#include "KSideBySide.h"

#include <algorithm>
#include <iterator>
#include <numeric>

namespace Gadra {

namespace {
const char* const unitName = "CListModel";

// Serves the cells and the header alike. The mask drops the other format bits, such as the sort
// arrows, and a justification that is neither right nor center counts as left.
Qt::Alignment AlignmentOf(int format)
{
    switch (format & HDF_JUSTIFYMASK) {
    case HDF_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    case HDF_CENTER:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}
// One round of a bottom-up merge sort over [begin, end) of the order: each
// pair of adjacent runs of width entries from from merged into to. begin is
// a multiple of twice the width.
void MergeRuns(const int* from, int* to, int begin, int end, int width, const std::function<int(int, int)>& compare)
{
    for (int left = begin; left < end; left += 2 * width) {
        // Both bounds are cut to end, so a last run without a partner gets an empty right side and
        // is merely copied to the other buffer.
        const int middle = std::min(left + width, end);
        const int right = std::min(left + 2 * width, end);
        int a = left;
        int b = middle;
        int out = left;
        // The right entry goes first only when it compares strictly less; a tie takes the left
        // one, which keeps equal rows in their order. The bounds are tested before each
        // comparison, so inconsistent answers cannot lead outside the two runs.
        while (a < middle && b < right)
            to[out++] = compare(from[b], from[a]) < 0 ? from[b++] : from[a++];
        while (a < middle)
            to[out++] = from[a++];
        while (b < right)
            to[out++] = from[b++];
    }
}

// A bottom-up merge sort of the row indexes. Owners' comparisons need not be
// a strict order (numbers and texts mixed in one column are not), and the
// standard algorithms may run off their range with such a comparison; this
// one stays within it whatever the answers, and keeps equal rows in order.
// Side by side, the first rounds run in parts of a power of two in size,
// within which those rounds stay anyway: the order is the same either way.
std::vector<int> StableOrder(int count, const std::function<int(int, int)>& compare, bool sideBySide)
{
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::vector<int> buffer(count);
    int parts = sideBySide ? KObj::SideBySideParts(size_t(count), 4096) : 1;
    // Lowers the count to a power of two: 6 and 5 still share bits with the number below them, 4
    // does not.
    while (parts & (parts - 1))
        --parts;
    int partWidth = 1;
    // The smallest power of two with which the parts cover the list. For 10000 rows in 4 parts
    // that is 4096, as 4 * 2048 is too few; with a single part it covers the whole list.
    while (partWidth * parts < count)
        partWidth *= 2;
    // Every part runs the same rounds, so each ends in the same one of the two.
    int rounds = 0;
    // Counted ahead because the parts swap their own local pointers, and the code after them must
    // know which buffer holds the result. A part width of 4096 gives 12 rounds, from width 1 to
    // 2048.
    for (int width = 1; width < std::min(partWidth, count); width *= 2)
        ++rounds;
    // The parts touch separate ranges of the two buffers. A part past the end is empty: with 10000
    // rows and a width of 4096 the third covers 8192 to 10000 and the fourth 10000 to 10000.
    KObj::RunSideBySide(parts, [&](int part) {
        const int begin = std::min(part * partWidth, count);
        const int end = std::min(begin + partWidth, count);
        int* from = order.data();
        int* to = buffer.data();
        for (int round = 0, width = 1; round < rounds; ++round, width *= 2) {
            MergeRuns(from, to, begin, end, width, compare);
            std::swap(from, to);
        }
    });
    // After an odd number of rounds the merged runs lie in buffer; the swap brings them back to
    // order, where the next loop and the return expect them.
    if (rounds % 2)
        order.swap(buffer);
    // Joins the sorted parts over the whole list: widths 4096 and 8192 in the example of 10000
    // rows. With a single part the width already reaches the count and nothing is left to do.
    for (int width = partWidth; width < count; width *= 2) {
        MergeRuns(order.data(), buffer.data(), 0, count, width, compare);
        order.swap(buffer);
    }
    return order;
}

} // namespace

CListModel::CListModel(QObject* parent) : QAbstractTableModel(parent)
{
}

CListModel::~CListModel() = default;

// Methods read rows[row] straight after this check, so a row number must pass it, or a range test
// of the method's own, before it is used as an index.
void CListModel::CheckRow(int row) const
{
    if (row < 0 || row >= GetRowCount())
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("row %1 of %2").arg(row).arg(GetRowCount()));
}

void CListModel::CheckCell(int row, int column) const
{
    CheckRow(row);
    if (column < 0 || column >= GetColumnCount())
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("column %1 of %2").arg(column).arg(GetColumnCount()));
}

namespace {

// A block of count entries, each value.
template <class T> std::unique_ptr<T[]> NewBlock(int count, const T& value)
{
    auto block = std::make_unique<T[]>(static_cast<size_t>(count));
    std::fill_n(block.get(), count, value);
    return block;
}

// The block of count entries with value inserted before position.
template <class T> void InsertIntoBlock(std::unique_ptr<T[]>& block, int count, int position, const T& value)
{
    auto grown = std::make_unique<T[]>(static_cast<size_t>(count) + 1);
    std::move(block.get(), block.get() + position, grown.get());
    grown[position] = value;
    std::move(block.get() + position, block.get() + count, grown.get() + position + 1);
    block = std::move(grown);
}

// The block of count entries without the one at position.
template <class T> void RemoveFromBlock(std::unique_ptr<T[]>& block, int count, int position)
{
    auto shrunk = std::make_unique<T[]>(static_cast<size_t>(count) - 1);
    std::move(block.get(), block.get() + position, shrunk.get());
    std::move(block.get() + position + 1, block.get() + count, shrunk.get() + position);
    block = std::move(shrunk);
}

} // namespace

// Gives the row's texts back to the table. It has to run before the row's ids are erased or
// overwritten, since they are the record of what the row uses.
void CListModel::ReleaseTexts(size_t row)
{
    const CListTexts::Id* ids = RowTexts(row);
    for (size_t column = 0; column < columns.size(); ++column)
        texts.Release(ids[column]);
}

// Appends the rows of more with their cell texts and leaves its two vectors empty. Both sides must
// have the same number of columns, because the flat ids are joined as they are.
void CListModel::JoinRows(std::vector<Row>& rows, std::vector<CListTexts::Id>& cellTexts, CListTexts& texts,
                          CPreparedRows&& more)
{
    // Every row of a large list pays for each byte of its row.
    static_assert(sizeof(Row) <= 24);
    // Rows that only show empty texts use nothing of the table, so the
    // other table can be taken over whole: the first fill of a list costs
    // nothing here.
    const std::vector<CListTexts::Id> ids = texts.Merge(std::move(more.texts));
    // A filled result maps each id of the other table to its id in this one, so the incoming cells
    // are rewritten before they are joined. An empty result means that the ids hold as they stand.
    if (!ids.empty())
        for (CListTexts::Id& id : more.cellTexts)
            id = ids[id];
    if (rows.empty()) {
        rows = std::move(more.rows);
        cellTexts = std::move(more.cellTexts);
    } else {
        rows.reserve(rows.size() + more.rows.size());
        std::move(more.rows.begin(), more.rows.end(), std::back_inserter(rows));
        cellTexts.insert(cellTexts.end(), more.cellTexts.begin(), more.cellTexts.end());
    }
    // Swapping with an empty vector also gives back the capacity, which after the appending branch
    // would otherwise stay with more.
    std::vector<Row>().swap(more.rows);
    std::vector<CListTexts::Id>().swap(more.cellTexts);
}

// Rebuilds rows and texts so that new row i is old row order[i], and returns the reverse map from
// old row to new. The order {2, 0, 1} returns {1, 2, 0}: old row 0 is now row 1. The order must
// name each row exactly once, as the rows are moved out of their places.
std::vector<int> CListModel::PutInOrder(std::vector<Row>& rows, std::vector<CListTexts::Id>& cellTexts,
                                        size_t columnCount, const std::vector<int>& order)
{
    std::vector<int> newPosition(rows.size());
    std::vector<Row> sorted;
    sorted.reserve(rows.size());
    std::vector<CListTexts::Id> sortedTexts(cellTexts.size());
    for (size_t i = 0; i < order.size(); ++i) {
        const size_t from = size_t(order[i]);
        newPosition[from] = static_cast<int>(i);
        sorted.push_back(std::move(rows[from]));
        std::copy_n(cellTexts.begin() + std::ptrdiff_t(from * columnCount), columnCount,
                    sortedTexts.begin() + std::ptrdiff_t(i * columnCount));
    }
    rows = std::move(sorted);
    cellTexts = std::move(sortedTexts);
    return newPosition;
}

// A row keeps a single image in its own two fields and gets a block with one entry per column only
// for a second image. With image 5 in column 0, setting 7 in column 2 of four makes the block {5,
// -1, 7, -1} and clears the fields. Clearing an image in a column that has none changes nothing,
// and a block, once made, stays in use.
void CListModel::Row::SetImageAt(int column, int newImage, int columnCount)
{
    if (columnImages) {
        columnImages[column] = newImage;
    } else if (imageColumn < 0 || column == imageColumn) {
        imageColumn = newImage < 0 ? -1 : column;
        image = newImage < 0 ? -1 : newImage;
    } else if (newImage >= 0) {
        columnImages = NewBlock(columnCount, -1);
        // Copied before imageColumn and image are reset below, or the first image would be lost.
        columnImages[imageColumn] = image;
        columnImages[column] = newImage;
        imageColumn = -1;
        image = -1;
    }
}

void CListModel::InsertColumn(int position, const CUnicodeString& title, int format)
{
    if (position < 0 || position > GetColumnCount())
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("column position %1").arg(position));
    beginInsertColumns({}, position, position);
    const int count = GetColumnCount();
    // Starting with empty ids leaves the new column blank without another step. A position equal
    // to the column count is allowed and appends the column.
    std::vector<CListTexts::Id> wider(rows.size() * size_t(count + 1), CListTexts::EmptyId);
    for (size_t row = 0; row < rows.size(); ++row) {
        const CListTexts::Id* from = RowTexts(row);
        CListTexts::Id* to = wider.data() + row * size_t(count + 1);
        std::copy_n(from, position, to);
        std::copy(from + position, from + count, to + position + 1);
    }
    // The old rows have been read with the old width by now. The wider array and the longer column
    // list are put in place together, since the row offsets are computed from the number of
    // columns.
    cellTexts = std::move(wider);
    columns.insert(columns.begin() + position, Column{title, format});
    // Images move along with their columns: one in column 2 goes to 3 when a column is inserted at
    // 1. A row without an inline image has imageColumn -1, which is below any position and stays.
    for (Row& r : rows) {
        if (r.columnImages)
            InsertIntoBlock(r.columnImages, count, position, -1);
        else if (r.imageColumn >= position)
            ++r.imageColumn;
    }
    endInsertColumns();
}

void CListModel::DeleteColumn(int position)
{
    if (position < 0 || position >= GetColumnCount())
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("column position %1").arg(position));
    beginRemoveColumns({}, position, position);
    const int count = GetColumnCount();
    std::vector<CListTexts::Id> narrower(rows.size() * size_t(count - 1));
    for (size_t row = 0; row < rows.size(); ++row) {
        const CListTexts::Id* from = RowTexts(row);
        // The deleted column's ids are not copied to the narrower array, so this is the last
        // chance to give their texts back.
        texts.Release(from[position]);
        CListTexts::Id* to = narrower.data() + row * size_t(count - 1);
        std::copy_n(from, position, to);
        std::copy(from + position + 1, from + count, to + position);
    }
    cellTexts = std::move(narrower);
    columns.erase(columns.begin() + position);
    // Uses the column count from before the deletion, the size the blocks still have. An inline
    // image in the deleted column goes with it, and one further right moves down by one.
    for (Row& r : rows) {
        if (r.columnImages) {
            RemoveFromBlock(r.columnImages, count, position);
        } else if (r.imageColumn == position) {
            r.imageColumn = -1;
            r.image = -1;
        } else if (r.imageColumn > position) {
            --r.imageColumn;
        }
    }
    endRemoveColumns();
}

CUnicodeString CListModel::GetColumnTitle(int column) const
{
    if (column < 0 || column >= GetColumnCount())
        KORVO_INTERNAL_ERROR(unitName);
    return columns[column].title;
}

void CListModel::SetColumnTitle(int column, const CUnicodeString& title)
{
    if (column < 0 || column >= GetColumnCount())
        KORVO_INTERNAL_ERROR(unitName);
    // An unchanged title sends no signal, so owners may set it again without causing a repaint.
    if (columns[column].title == title)
        return;
    columns[column].title = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int CListModel::GetColumnFormat(int column) const
{
    if (column < 0 || column >= GetColumnCount())
        KORVO_INTERNAL_ERROR(unitName);
    return columns[column].format;
}

void CListModel::SetColumnFormat(int column, int format)
{
    if (column < 0 || column >= GetColumnCount())
        KORVO_INTERNAL_ERROR(unitName);
    if (columns[column].format == format)
        return;
    // The exclusive or leaves the bits that differ. Switching a sort arrow changes nothing under
    // the justify mask, so just the header is repainted; a new alignment also concerns the
    // column's cells.
    const bool alignmentChanged = ((columns[column].format ^ format) & HDF_JUSTIFYMASK) != 0;
    columns[column].format = format;
    emit headerDataChanged(Qt::Horizontal, column, column);
    if (alignmentChanged && GetShownCount() > 0)
        emit dataChanged(index(0, column), index(GetShownCount() - 1, column), {Qt::TextAlignmentRole});
}

// Inserts a row whose text and image go to column 0 while the other cells stay empty. A position
// out of range is moved to the nearest end, and the row number really used is returned. The new
// row is shown even while others are hidden.
int CListModel::InsertRow(int position, const CUnicodeString& text, int image, int32 itemData)
{
    position = std::clamp(position, 0, GetRowCount());
    const int viewPosition = ViewInsertPosition(position);
    beginInsertRows({}, viewPosition, viewPosition);
    Row r;
    const auto rowTexts = cellTexts.insert(cellTexts.begin() + std::ptrdiff_t(size_t(position) * columns.size()),
                                           columns.size(), CListTexts::EmptyId);
    if (GetColumnCount() > 0) {
        *rowTexts = texts.Acquire(text);
        r.SetImageAt(0, image, GetColumnCount());
    }
    r.itemData = itemData;
    // The rows still have their old count here, so equality means an append. That moves no other
    // row and the item data map can be extended; an item data already present keeps its earlier
    // row. An insertion further up shifts rows, so the map is dropped and FindItemData builds it
    // anew.
    if (position == GetRowCount()) {
        if (rowByItemDataValid && !rowByItemData.contains(itemData))
            rowByItemData.insert(itemData, position);
    } else {
        rowByItemDataValid = false;
    }
    rows.insert(rows.begin() + position, std::move(r));
    if (selectionMark >= position)
        ++selectionMark;
    // Updates both maps in place. With row 1 of four hidden, shownRows is {0, 2, 3} and viewRowOf
    // {0, -1, 1, 2}; an insertion at 2 turns them into {0, 2, 3, 4} and {0, -1, 1, 2, 3}. The
    // shown rows are raised before the new entry goes in, or it would be raised as well.
    if (hiding) {
        for (auto i = shownRows.begin() + viewPosition; i != shownRows.end(); ++i)
            ++*i;
        shownRows.insert(shownRows.begin() + viewPosition, position);
        viewRowOf.insert(viewRowOf.begin() + position, viewPosition);
        for (auto i = viewRowOf.begin() + position + 1; i != viewRowOf.end(); ++i)
            if (*i >= 0)
                ++*i;
    }
    endInsertRows();
    return position;
}

CListModel::CPreparedRows::CPreparedRows() = default;
CListModel::CPreparedRows::CPreparedRows(int columns) : columnCount(columns)
{
}
CListModel::CPreparedRows::CPreparedRows(CPreparedRows&&) noexcept = default;
CListModel::CPreparedRows& CListModel::CPreparedRows::operator=(CPreparedRows&&) noexcept = default;
CListModel::CPreparedRows::~CPreparedRows() = default;

void CListModel::CPreparedRows::reserve(size_t count)
{
    rows.reserve(count);
    cellTexts.reserve(count * size_t(columnCount));
}

// Adds a row of empty cells at once, so that the flat array always holds columnCount ids per row
// and SetCell can be left out for blank cells.
void CListModel::CPreparedRows::AddRow(int32 itemData)
{
    rows.emplace_back().itemData = itemData;
    cellTexts.resize(cellTexts.size() + size_t(columnCount), CListTexts::EmptyId);
}

// Works on the row added last, so AddRow must come first. Setting a cell again replaces its
// earlier text and image.
void CListModel::CPreparedRows::SetCell(int column, const CUnicodeString& text, int image)
{
    if (rows.empty() || column < 0 || column >= columnCount)
        KORVO_INTERNAL_ERROR(
            unitName,
            QStringLiteral("cell %1 of %2 prepared rows of %3 columns").arg(column).arg(rows.size()).arg(columnCount));
    Row& r = rows.back();
    CListTexts::Id& cell = cellTexts[(rows.size() - 1) * size_t(columnCount) + size_t(column)];
    // The new text is acquired before the old one is released, so setting the same text again does
    // not give up its last use in between.
    const CListTexts::Id id = texts.Acquire(text);
    texts.Release(cell);
    cell = id;
    r.SetImageAt(column, image, columnCount);
}

const CUnicodeString& CListModel::CPreparedRows::GetText(int row, int column) const
{
    if (row < 0 || size_t(row) >= rows.size() || column < 0 || column >= columnCount)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("cell %1, %2 of %3 prepared rows of %4 columns")
                                           .arg(row)
                                           .arg(column)
                                           .arg(rows.size())
                                           .arg(columnCount));
    return texts.Text(cellTexts[size_t(row) * size_t(columnCount) + size_t(column)]);
}

int32 CListModel::CPreparedRows::GetItemData(int row) const
{
    if (row < 0 || size_t(row) >= rows.size())
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("row %1 of %2 prepared rows").arg(row).arg(rows.size()));
    return rows[size_t(row)].itemData;
}

// Joins rows prepared separately, for example in several portions, and leaves more without rows.
// Row numbers of the appended rows start at the size this batch had before.
void CListModel::CPreparedRows::Append(CPreparedRows&& more)
{
    if (more.columnCount != columnCount)
        KORVO_INTERNAL_ERROR(
            unitName, QStringLiteral("rows of %1 columns for rows of %2").arg(more.columnCount).arg(columnCount));
    JoinRows(rows, cellTexts, texts, std::move(more));
}

void CListModel::CPreparedRows::Sort(const std::function<int(int, int)>& compare)
{
    if (rows.size() < 2)
        return;
    // The comparison gets row numbers of this batch as it stood before the sort, and no row moves
    // until the order is complete. It may be asked by several parts side by side, so it must not
    // depend on changing shared state.
    PutInOrder(rows, cellTexts, size_t(columnCount), StableOrder(static_cast<int>(rows.size()), compare, true));
}

// Turns rows with their own cell vectors into the flat form. Cells beyond columnCount are ignored
// and missing ones stay empty: with 3 columns, a row of 5 cells keeps the first 3, and a row of 1
// gets two blank cells.
CListModel::CPreparedRows CListModel::PrepareRows(std::vector<CListRowData> newRows, int columnCount)
{
    CPreparedRows prepared(columnCount);
    prepared.reserve(newRows.size());
    for (CListRowData& data : newRows) {
        prepared.AddRow(data.itemData);
        const int given = std::min(columnCount, static_cast<int>(data.cells.size()));
        for (int column = 0; column < given; ++column)
            prepared.SetCell(column, data.cells[column].text, data.cells[column].image);
        // Freed at once, so that the next row's texts take their place.
        data.cells = {};
    }
    return prepared;
}

int CListModel::AppendRows(std::vector<CListRowData> newRows)
{
    return AppendRows(PrepareRows(std::move(newRows), GetColumnCount()));
}

// Appends the batch as one insertion for the view and returns the list row of its first row. An
// empty batch returns the current row count and sends no signal.
int CListModel::AppendRows(CPreparedRows newRows)
{
    const int first = GetRowCount();
    if (newRows.empty())
        return first;
    if (newRows.columnCount != GetColumnCount())
        KORVO_INTERNAL_ERROR(
            unitName,
            QStringLiteral("rows of %1 columns for a list of %2").arg(newRows.columnCount).arg(GetColumnCount()));
    const size_t count = newRows.size();
    const int viewFirst = GetShownCount();
    beginInsertRows({}, viewFirst, viewFirst + static_cast<int>(count) - 1);
    // Has to read the new rows before JoinRows empties the batch. Item data that is already known
    // keeps its earlier row, also when it repeats within the batch.
    if (rowByItemDataValid)
        for (size_t i = 0; i < newRows.rows.size(); ++i)
            if (const int32 itemData = newRows.rows[i].itemData; !rowByItemData.contains(itemData))
                rowByItemData.insert(itemData, first + static_cast<int>(i));
    // Appended rows are shown, at the end of the view. With 5 rows of which 3 are shown, two more
    // get view rows 3 and 4 and add 5 and 6 to shownRows.
    if (hiding) {
        for (size_t i = 0; i < newRows.rows.size(); ++i) {
            viewRowOf.push_back(static_cast<int>(shownRows.size()));
            shownRows.push_back(first + static_cast<int>(i));
        }
    }
    JoinRows(rows, cellTexts, texts, std::move(newRows));
    endInsertRows();
    // The cells of many rows were freed among the rows' own blocks.
    if (count >= size_t(KObj::LargeBatch))
        KObj::ReleaseFreedMemory();
    return first;
}

void CListModel::DeleteRow(int row)
{
    CheckRow(row);
    rowByItemDataValid = false;
    // Looked up while the maps still describe the old rows. A hidden row gives -1, and its removal
    // is not announced, since the view never had it.
    const int viewRow = ToViewRow(row);
    if (viewRow >= 0)
        beginRemoveRows({}, viewRow, viewRow);
    if (rows[row].selected)
        --selectedCount;
    ReleaseTexts(size_t(row));
    rows.erase(rows.begin() + row);
    const auto rowTexts = cellTexts.begin() + std::ptrdiff_t(size_t(row) * columns.size());
    cellTexts.erase(rowTexts, rowTexts + std::ptrdiff_t(columns.size()));
    if (selectionMark == row)
        selectionMark = -1;
    else if (selectionMark > row)
        --selectionMark;
    // The row numbers after the deleted row have shifted, and the last hidden row may be gone, in
    // which case the rebuild ends the hiding.
    if (hiding)
        RebuildRowMap();
    if (viewRow >= 0)
        endRemoveRows();
}

// Takes rows in any order and with duplicates. Few runs of adjacent rows are removed one by one,
// so the view gets exact removals; more than eight are removed by one pass that is announced as a
// layout change.
void CListModel::DeleteRows(CArray<int> rowsToDelete)
{
    std::sort(rowsToDelete.begin(), rowsToDelete.end());
    rowsToDelete.erase(std::unique(rowsToDelete.begin(), rowsToDelete.end()), rowsToDelete.end());
    if (rowsToDelete.isEmpty())
        return;
    // Sorted, so checking the two ends covers the rows between them.
    CheckRow(rowsToDelete.front());
    CheckRow(rowsToDelete.back());
    rowByItemDataValid = false;

    // Each removal moves every row after it; past a few runs one pass over
    // the list costs less than that, and less than what the view does on
    // each removal.
    constexpr int maxRuns = 8;
    int runs = 1;
    for (qsizetype i = 1; i < rowsToDelete.size() && runs <= maxRuns; ++i)
        if (rowsToDelete[i] != rowsToDelete[i - 1] + 1)
            ++runs;
    if (runs <= maxRuns) {
        // Runs are taken from the end, which leaves the numbers of the rows still to go valid. For
        // {2, 3, 7} row 7 goes first and then rows 2 to 3.
        for (qsizetype end = rowsToDelete.size(); end > 0;) {
            qsizetype begin = end - 1;
            while (begin > 0 && rowsToDelete[begin - 1] == rowsToDelete[begin] - 1)
                --begin;
            const int first = rowsToDelete[begin];
            const int last = rowsToDelete[end - 1];
            // The shown rows of a run are adjacent in the view; a run of
            // hidden rows is nothing the view knows.
            const int viewFirst = ViewInsertPosition(first);
            // The view position of the row after the run, less one. With shownRows {0, 3, 4} the
            // run 2 to 3 gives view rows 1 to 1, while the hidden run 1 to 2 gives 1 to 0, an
            // empty range.
            const int viewLast = ViewInsertPosition(last + 1) - 1;
            const bool seen = viewFirst <= viewLast;
            if (seen)
                beginRemoveRows({}, viewFirst, viewLast);
            for (int row = first; row <= last; ++row) {
                if (rows[row].selected)
                    --selectedCount;
                ReleaseTexts(size_t(row));
            }
            rows.erase(rows.begin() + first, rows.begin() + last + 1);
            cellTexts.erase(cellTexts.begin() + std::ptrdiff_t(size_t(first) * columns.size()),
                            cellTexts.begin() + std::ptrdiff_t(size_t(last + 1) * columns.size()));
            if (selectionMark >= first && selectionMark <= last)
                selectionMark = -1;
            else if (selectionMark > last)
                selectionMark -= last - first + 1;
            // Needed before the next run, whose view positions are searched in shownRows.
            if (hiding)
                RebuildRowMap();
            if (seen)
                endRemoveRows();
            end = begin;
        }
        return;
    }

    emit layoutAboutToBeChanged();
    // Persistent indexes still carry the old view rows, so the old map is kept for translating
    // them after the rebuild.
    const std::vector<int> oldShownRows = shownRows;
    const bool wasHiding = hiding;
    // Stays -1 for deleted rows, which later clears the selection mark and the persistent indexes
    // that pointed at them.
    std::vector<int> newPosition(rows.size(), -1);
    size_t kept = 0;
    qsizetype next = 0;
    for (size_t row = 0; row < rows.size(); ++row) {
        if (next < rowsToDelete.size() && size_t(rowsToDelete[next]) == row) {
            ++next;
            if (rows[row].selected)
                --selectedCount;
            ReleaseTexts(row);
            continue;
        }
        newPosition[row] = static_cast<int>(kept);
        // Kept rows close up towards the front. The target is never behind the row being read, so
        // no row is overwritten before it has been moved or its texts released.
        if (kept != row) {
            rows[kept] = std::move(rows[row]);
            std::copy_n(RowTexts(row), columns.size(), RowTexts(kept));
        }
        ++kept;
    }
    rows.resize(kept);
    cellTexts.resize(kept * columns.size());
    if (selectionMark >= 0)
        selectionMark = newPosition[static_cast<size_t>(selectionMark)];
    if (hiding)
        RebuildRowMap();
    // Goes from old view row to old list row, then to the new list row, then to the new view row.
    // Runs after RebuildRowMap because the last step needs the new map.
    MovePersistentRows([&](int viewRow) {
        const int row =
            newPosition[static_cast<size_t>(wasHiding ? oldShownRows[static_cast<size_t>(viewRow)] : viewRow)];
        return row < 0 ? -1 : ToViewRow(row);
    });
    emit layoutChanged();
}

void CListModel::DeleteAllRows()
{
    if (rows.empty())
        return;
    // Not a model reset: that would make the header forget its column
    // widths and order.
    const bool seen = GetShownCount() > 0;
    // When the filter hides the whole list, the view has no rows and there is no removal to
    // announce, though the list itself is still emptied.
    if (seen)
        beginRemoveRows({}, 0, GetShownCount() - 1);
    if (rows.size() >= size_t(KObj::LargeBatch))
        KObj::ReleaseFreedMemory();
    std::vector<Row>().swap(rows);
    std::vector<CListTexts::Id>().swap(cellTexts);
    // The rows' ids are gone at this point, so the table is emptied in one go instead of releasing
    // cell by cell.
    texts.Clear();
    // Without rows nothing is filtered out, so this also switches the hiding off.
    RebuildRowMap();
    rowByItemDataValid = false;
    selectedCount = 0;
    selectionMark = -1;
    if (seen)
        endRemoveRows();
}

const CUnicodeString& CListModel::GetText(int row, int column) const
{
    CheckCell(row, column);
    return texts.Text(RowTexts(size_t(row))[column]);
}

int CListModel::GetImage(int row, int column) const
{
    CheckCell(row, column);
    return rows[row].ImageAt(column);
}

// Announces a change with just the roles concerned. A cell in a hidden row has no valid view index
// and sends nothing; the view reads the new value once the row is shown.
void CListModel::CellChanged(int row, int column, bool text, bool image)
{
    QList<int> roles;
    if (text)
        roles << Qt::DisplayRole;
    if (image)
        roles << Qt::DecorationRole;
    // The cell was checked; without hidden rows its row is the view's row.
    const QModelIndex i = hiding ? ViewIndex(row, column) : createIndex(row, column);
    if (i.isValid())
        emit dataChanged(i, i, roles);
}

// Returns whether the text differs, so that callers can skip the signal and the repaint.
bool CListModel::ReplaceText(CListTexts::Id& cell, const CUnicodeString& text)
{
    if (texts.Text(cell) == text)
        return false;
    const CListTexts::Id newId = texts.Acquire(text);
    texts.Release(cell);
    cell = newId;
    return true;
}

void CListModel::SetText(int row, int column, const CUnicodeString& text)
{
    CheckCell(row, column);
    if (!ReplaceText(RowTexts(size_t(row))[column], text))
        return;
    CellChanged(row, column, true, false);
}

void CListModel::SetImage(int row, int column, int image)
{
    CheckCell(row, column);
    Row& r = rows[row];
    if (r.ImageAt(column) == image)
        return;
    r.SetImageAt(column, image, GetColumnCount());
    CellChanged(row, column, false, true);
}

void CListModel::SetTextAndImage(int row, int column, const CUnicodeString& text, int image)
{
    CheckCell(row, column);
    Row& r = rows[row];
    // Text and image are both stored before the one signal below, so the view does not see the
    // cell half changed.
    const bool textChanged = ReplaceText(RowTexts(size_t(row))[column], text);
    const bool imageChanged = r.ImageAt(column) != image;
    if (!textChanged && !imageChanged)
        return;
    r.SetImageAt(column, image, GetColumnCount());
    CellChanged(row, column, textChanged, imageChanged);
}

int32 CListModel::GetItemData(int row) const
{
    CheckRow(row);
    return rows[row].itemData;
}

void CListModel::SetItemData(int row, int32 itemData)
{
    CheckRow(row);
    rows[row].itemData = itemData;
    // The old value may have stood for this row or hidden a later row with the same data, so the
    // whole map is dropped instead of patched.
    rowByItemDataValid = false;
}

int CListModel::FindItemData(int32 itemData) const
{
    if (!rowByItemDataValid) {
        rowByItemData.clear();
        rowByItemData.reserve(GetRowCount());
        // Runs from the last row up, so that of several rows with the same item data the first one
        // overwrites the others and is the one found.
        for (int row = GetRowCount() - 1; row >= 0; --row)
            rowByItemData.insert(rows[static_cast<size_t>(row)].itemData, row);
        rowByItemDataValid = true;
    }
    return rowByItemData.value(itemData, -1);
}

bool CListModel::IsSelected(int row) const
{
    CheckRow(row);
    return rows[row].selected;
}

void CListModel::SetSelected(int row, bool selected)
{
    // Row -1 stands for the whole list, hidden rows included. An empty list returns early, as the
    // signal's range would end at -1.
    if (row == -1) {
        if (rows.empty())
            return;
        for (Row& r : rows)
            r.selected = selected;
        selectedCount = selected ? GetRowCount() : 0;
        emit selectionStateChanged(0, GetRowCount() - 1, selected);
        return;
    }
    CheckRow(row);
    if (rows[row].selected == selected)
        return;
    rows[row].selected = selected;
    // The count follows the flag before the signal goes out, so a receiver that asks for it gets
    // the new number.
    selectedCount += selected ? 1 : -1;
    emit selectionStateChanged(row, row, selected);
}

// Takes over what the user selected in the view, in view rows. It sends no selectionStateChanged:
// CListCtrl answers that signal by pushing the model's selection to the view, which already has
// this one.
void CListModel::MirrorSelected(int firstViewRow, int lastViewRow, bool selected)
{
    firstViewRow = std::max(firstViewRow, 0);
    lastViewRow = std::min(lastViewRow, GetShownCount() - 1);
    for (int viewRow = firstViewRow; viewRow <= lastViewRow; ++viewRow) {
        const int row = FromViewRow(viewRow);
        // Rows already in the wanted state are passed over, or selectedCount would count them
        // twice.
        if (rows[row].selected != selected) {
            rows[row].selected = selected;
            selectedCount += selected ? 1 : -1;
        }
    }
}

int CListModel::GetNextSelected(int start) const
{
    if (selectedCount == 0)
        return -1;
    // Starts after the given row, so -1 begins at row 0 and a caller can pass the last result back
    // in. Selected rows that are hidden are found too.
    for (int row = std::max(start + 1, 0); row < GetRowCount(); ++row)
        if (rows[row].selected)
            return row;
    return -1;
}

void CListModel::SetSelectionMark(int row)
{
    if (row != -1)
        CheckRow(row);
    selectionMark = row;
}

void CListModel::SortRows(const std::function<int(int, int)>& compare)
{
    if (rows.size() < 2)
        return;
    // The comparison reads the rows as they are; they move only afterwards.
    const std::vector<int> order = StableOrder(GetRowCount(), compare, false);

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const std::vector<int> newPosition = PutInOrder(rows, cellTexts, columns.size(), order);
    rowByItemDataValid = false;
    // The mark stays with its row, not with its position.
    if (selectionMark >= 0)
        selectionMark = newPosition[selectionMark];
    const std::vector<int> oldShownRows = shownRows;
    const bool wasHiding = hiding;
    // The filter flags travel inside the rows, so the same rows stay hidden but both maps must
    // follow the new order.
    if (hiding)
        RebuildRowMap();
    MovePersistentRows([&](int viewRow) {
        return ToViewRow(
            newPosition[static_cast<size_t>(wasHiding ? oldShownRows[static_cast<size_t>(viewRow)] : viewRow)]);
    });
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Takes one flag per list row. Selection flags are left alone, so a row hidden and shown again
// comes back selected.
void CListModel::SetFilteredOut(const std::vector<bool>& out)
{
    if (out.size() != rows.size())
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("%1 flags for %2 rows").arg(out.size()).arg(rows.size()));
    bool changed = false;
    // Setting the same filter again ends here and spares the view a layout change.
    for (size_t row = 0; row < rows.size() && !changed; ++row)
        changed = rows[row].filteredOut != out[row];
    if (!changed)
        return;
    // A vertical-sort hint: the columns stay as they are, so the header
    // keeps its sections without looking at rows.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const std::vector<int> oldShownRows = shownRows;
    const bool wasHiding = hiding;
    for (size_t row = 0; row < rows.size(); ++row)
        rows[row].filteredOut = out[row];
    RebuildRowMap();
    // The list rows keep their numbers here, so an old view row needs one lookup back and one
    // forward. A row that is now hidden gives -1 and its index becomes invalid.
    MovePersistentRows(
        [&](int viewRow) { return ToViewRow(wasHiding ? oldShownRows[static_cast<size_t>(viewRow)] : viewRow); });
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Returns -1 both for a row outside the list and for a hidden one; callers that need to tell them
// apart must check the range themselves.
int CListModel::ToViewRow(int row) const
{
    if (row < 0 || row >= GetRowCount())
        return -1;
    return hiding ? viewRowOf[static_cast<size_t>(row)] : row;
}

int CListModel::FromViewRow(int viewRow) const
{
    if (viewRow < 0 || viewRow >= GetShownCount())
        return -1;
    return hiding ? shownRows[static_cast<size_t>(viewRow)] : viewRow;
}

QModelIndex CListModel::ViewIndex(int row, int column) const
{
    const int viewRow = ToViewRow(row);
    return viewRow < 0 ? QModelIndex() : index(viewRow, column);
}

// Derives both maps from the filter flags. With row 1 of three filtered out, viewRowOf is {0, -1,
// 1} and shownRows {0, 2}. While nothing is filtered both stay empty and must not be indexed,
// which is why hiding is tested first elsewhere.
void CListModel::RebuildRowMap()
{
    shownRows.clear();
    viewRowOf.clear();
    hiding = std::any_of(rows.begin(), rows.end(), [](const Row& r) { return r.filteredOut; });
    if (!hiding)
        return;
    viewRowOf.resize(rows.size(), -1);
    for (size_t row = 0; row < rows.size(); ++row)
        if (!rows[row].filteredOut) {
            viewRowOf[row] = static_cast<int>(shownRows.size());
            shownRows.push_back(static_cast<int>(row));
        }
}

// The number of shown rows before the given list row. With shownRows {0, 3, 4}, row 2 gives 1 and
// row 5 gives 3, the end of the view. The search relies on shownRows being in ascending order.
int CListModel::ViewInsertPosition(int row) const
{
    if (!hiding)
        return row;
    return static_cast<int>(std::lower_bound(shownRows.begin(), shownRows.end(), row) - shownRows.begin());
}

// Belongs between the two layout signals and after the rows and maps have their new state: index()
// checks the new view row against the current row count. A result of -1 makes the persistent index
// invalid.
void CListModel::MovePersistentRows(const std::function<int(int)>& viewRowAfter)
{
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from) {
        const int viewRow = viewRowAfter(i.row());
        to.append(viewRow < 0 ? QModelIndex() : index(viewRow, i.column()));
    }
    changePersistentIndexList(from, to);
}

void CListModel::SetImages(const CArray<QIcon>& newImages)
{
    images = newImages;
    // Without a shown row and a column there is no cell to name in the signal.
    if (GetShownCount() > 0 && !columns.empty())
        emit dataChanged(index(0, 0), index(GetShownCount() - 1, GetColumnCount() - 1), {Qt::DecorationRole});
}

void CListModel::SetSubItemImages(bool on)
{
    if (subItemImages == on)
        return;
    subItemImages = on;
    // Starts at column 1, because column 0 shows its image whatever this setting says.
    if (GetShownCount() > 0 && GetColumnCount() > 1)
        emit dataChanged(index(0, 1), index(GetShownCount() - 1, GetColumnCount() - 1), {Qt::DecorationRole});
}

int CListModel::rowCount(const QModelIndex& parent) const
{
    // The model is a flat table, so a valid parent, being a cell, has no rows below it. The view
    // is told the number of shown rows, not of all rows.
    return parent.isValid() ? 0 : GetShownCount();
}

int CListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : GetColumnCount();
}

QVariant CListModel::data(const QModelIndex& i, int role) const
{
    if (!i.isValid() || i.row() >= GetShownCount() || i.column() >= GetColumnCount())
        return {};
    // Qt asks by view row; the rows and texts are stored by list row.
    const size_t row = static_cast<size_t>(FromViewRow(i.row()));
    const Row& r = rows[row];
    switch (role) {
    case Qt::DisplayRole:
        return texts.Text(RowTexts(row)[i.column()]);
    case Qt::DecorationRole:
        if (i.column() == 0 || subItemImages) {
            const int image = r.ImageAt(i.column());
            // An image number outside the image list, -1 for none included, shows no icon.
            if (image >= 0 && image < images.size())
                return images[image];
        }
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(AlignmentOf(columns[i.column()].format));
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        // The optional note is asked for by list row and serves both as the tooltip and as the
        // description for assistive tools; an empty note counts as none.
        if (rowNote) {
            const CUnicodeString note = rowNote(FromViewRow(i.row()));
            if (!note.isEmpty())
                return note;
        }
        return {};
    default:
        return {};
    }
}

QVariant CListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Sort arrows are not offered through a role here; CListHeaderView reads them from the column
    // format itself.
    if (orientation != Qt::Horizontal || section < 0 || section >= GetColumnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return columns[section].title;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(AlignmentOf(columns[section].format));
    default:
        return {};
    }
}

Qt::ItemFlags CListModel::flags(const QModelIndex& i) const
{
    if (!i.isValid())
        return Qt::NoItemFlags;
    // Telling the tree view that no item has children spares it from asking row by row.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace Gadra
