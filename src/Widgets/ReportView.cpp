/*
 * Gives a list control columns that are known by tag, wherever the user puts them, and builds
 * sorting, filtering, selection, export and a per-user stored layout on them. The columns map is
 * the model: a visible column's visibleIndex is its index in the control, and -1 means hidden.
 * Columns are added first, then LoadLayout applies the stored layout; rows come after that, since
 * ApplyColumns deletes them. When the window goes, the control's current widths and order are read
 * back into the model and saved. Sorting compares rows by keys made once per row, or by a
 * comparison that a derived view supplies.
 */
#include "ReportView.h"

#include "CustomizeColumnsDlg.h"
#include "GadraPrompt.h"
#include "KException.h"
#include "KFile.h"
#include "KMessage.h"
#include "KSetup.h"
#include "KSideBySide.h"
#include "KString.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QStringMatcher>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace KObj;

namespace {

const char* const unitName = "ReportView";

// The list layout lives in the per-user store.
constexpr int userStore = ST_User;

int32 ReadInt(const CUnicodeString& section, const char* name, int32 defaultValue)
{
    return CSetup<int32>(section, QString::fromLatin1(name), userStore, defaultValue).Get();
}

CUnicodeString ReadString(const CUnicodeString& section, const char* name, const CUnicodeString& defaultValue)
{
    return CSetup<CUnicodeString>(section, QString::fromLatin1(name), userStore, defaultValue).Get();
}

void WriteInt(const CUnicodeString& section, const char* name, int32 value)
{
    CSetup<int32>(section, QString::fromLatin1(name), userStore, -1).Set(value);
}

void WriteString(const CUnicodeString& section, const char* name, const CUnicodeString& value)
{
    CSetup<CUnicodeString>(section, QString::fromLatin1(name), userStore, {}).Set(value);
}

CArray<CUnicodeString> ListSubKeys(const CUnicodeString& section)
{
    return GetSetupSubKeys(section, userStore);
}

int FormatOf(TColumnAlign alignment)
{
    switch (alignment) {
    case CA_Center:
        return Gadra::HDF_CENTER;
    case CA_Right:
        return Gadra::HDF_RIGHT;
    default:
        return Gadra::HDF_LEFT;
    }
}

// A cell text as the default comparison sees it.
struct TCellKey {
    // Borrowed: the string must outlive the key, which holds only its address.
    const CUnicodeString* text = nullptr;
    int32 number = 0;
    bool isNumber = false;
};

TCellKey MakeKey(const CUnicodeString& text)
{
    TCellKey key;
    key.text = &text;
    key.isNumber = Value(text, key.number);
    return key;
}

// Numbers when both are numbers, else code units; -1, 0 or 1.
int CompareKeys(const TCellKey& first, const TCellKey& second, bool descending)
{
    int result;
    if (first.isNumber && second.isNumber) {
        // Compared, not subtracted: the difference of two 32-bit values can overflow.
        result = first.number < second.number ? -1 : (first.number > second.number ? 1 : 0);
    } else {
        // Reached also when just one side is a number: "9" and "10" compare as numbers, but "10"
        // comes before "9 days" because the code unit of 1 is lower than that of 9.
        const int c = QStringView(*first.text).compare(QStringView(*second.text), Qt::CaseSensitive);
        result = c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return descending ? -result : result;
}

} // namespace

CReportView::CReportView() = default;

CReportView::~CReportView()
{
    // Save while this class is still whole; the base would only delete the window.
    DestroyWindow();
}

// Without a key, LoadLayout and OnDestroy do nothing, so it must be set before LoadLayout for a
// layout to be loaded, and before the window is destroyed for one to be saved.
void CReportView::SetRegistryKey(const CUnicodeString& key)
{
    if (key.isEmpty())
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("empty registry key"));
    registryKey = key;
}

void CReportView::CheckRow(int row) const
{
    if (row < 0 || row >= GetItemCount())
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("row %1 of %2").arg(row).arg(GetItemCount()));
}

void CReportView::CheckColumn(int column) const
{
    if (column < 0 || column >= GetColumnCount())
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("column %1 of %2").arg(column).arg(GetColumnCount()));
}

void CReportView::AttachToDlgItem(Gadra::CWnd* parent, int id)
{
    if (!parent)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no dialog"));
    if (!CListCtrl::AttachToDlgItem(*parent, id))
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("control %1 is not a report list").arg(id));
}

// The new column goes to the end, and its index and width also become the defaults to which
// ResetColumns returns. The control needs a client area first, because the width is a fraction of
// it: 0.25 of 402 pixels is 100.5, floored to 100.
void CReportView::AddColumn(int32 tag, const CUnicodeString& title, TColumnAlign alignment, double widthFraction)
{
    const QRect client = GetClientRect();
    if (client.width() < 1 || client.height() < 1)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no client area"));
    if (columns.contains(tag))
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("duplicate tag %1").arg(tag));
    const double exact = std::floor(client.width() * widthFraction);
    // Written as a negation so that a NaN fails too; the upper bound keeps the cast to int below
    // defined.
    if (!(exact >= 0) || exact > INT32_MAX)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("width fraction %1").arg(widthFraction));
    const int width = static_cast<int>(exact);
    const int n = GetColumnCount();
    if (InsertColumn(n, title, FormatOf(alignment), width) != n)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("column not inserted at %1").arg(n));
    columns.insert(tag, CColumnInfo{tag, title, alignment, n, n, width, width});
}

// The columns come first: the sort column is an index into the control's columns as LoadColumns
// leaves them, and is checked against their count. The rows are not sorted here; only the sort
// state and the header arrow are set.
void CReportView::LoadLayout()
{
    if (registryKey.isEmpty())
        return;
    if (columns.isEmpty())
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("layout without columns"));
    LoadColumns();
    LoadSortOrder();
}

// Stored entries are laid over the columns one at a time, and a column without a usable entry
// keeps the values it had. The mix can leave gaps or two columns at one position, so
// ValidateColumns judges the whole at the end, and a failure sends every column back to its
// defaults.
void CReportView::LoadColumns()
{
    const CArray<CUnicodeString> subKeys = ListSubKeys(registryKey);
    if (subKeys.isEmpty())
        return;
    for (const CUnicodeString& name : subKeys) {
        // The name says nothing; the "Tag" value says which column this is.
        const CUnicodeString section = registryKey + QLatin1Char('\\') + name;
        const int tag = ReadInt(section, "Tag", -1);
        const int visibleIndex = ReadInt(section, "VisibleIndex", -1);
        const int width = ReadInt(section, "Width", -1);
        auto it = columns.find(tag);
        if (visibleIndex < -1 || width < 0 || it == columns.end())
            continue;
        it->visibleIndex = visibleIndex;
        it->width = width;
    }
    if (!ValidateColumns())
        ResetColumns();
    ApplyColumns();
}

void CReportView::LoadSortOrder()
{
    const int column = ReadInt(registryKey, "SortColumn", -1);
    const CUnicodeString order = ReadString(registryKey, "SortOrder", QStringLiteral("Ascending"));
    if (column < -1 || column >= GetColumnCount())
        return;
    sortColumn = column;
    sortDescending = order == QLatin1String("Descending");
    UpdateSortIndicator(sortColumn, sortDescending);
}

// The layout holds when the visible columns take the positions 0 to visible - 1, each once.
// Positions 0, 1, 1 contain a duplicate; positions 0 and 2 give a largest of 2 where two visible
// columns allow 1. A layout with no visible column fails too.
bool CReportView::ValidateColumns()
{
    int visible = 0;
    int largest = -1;
    QSet<int> used;
    bool duplicate = false;
    for (CColumnInfo& c : columns) {
        if (c.visibleIndex < 0)
            continue;
        if (c.width < 0)
            c.width = c.defaultWidth;
        ++visible;
        largest = std::max(largest, c.visibleIndex);
        if (used.contains(c.visibleIndex))
            duplicate = true;
        used.insert(c.visibleIndex);
    }
    return visible > 0 && !duplicate && largest == visible - 1;
}

void CReportView::ResetColumns()
{
    for (CColumnInfo& c : columns) {
        c.visibleIndex = c.defaultVisibleIndex;
        c.width = c.defaultWidth;
    }
}

CArray<CColumnInfo*> CReportView::VisibleColumnsInOrder()
{
    CArray<CColumnInfo*> visible;
    for (CColumnInfo& c : columns)
        if (c.visibleIndex >= 0)
            visible.append(&c);
    std::sort(visible.begin(), visible.end(),
              [](const CColumnInfo* a, const CColumnInfo* b) { return a->visibleIndex < b->visibleIndex; });
    return visible;
}

// Makes the control match the model: afterwards control index, display position and visibleIndex
// are the same number for every visible column. The rows are deleted because their cells belong to
// the old columns, so they have to be filled in again.
void CReportView::ApplyColumns()
{
    DeleteAllItems();
    const CArray<CColumnInfo*> visible = VisibleColumnsInOrder();
    const int n = static_cast<int>(visible.size());
    // From the end, so that the indexes still to be deleted do not shift: with 5 columns and 3
    // visible, 4 goes and then 3.
    for (int c = GetColumnCount() - 1; c >= n; --c)
        DeleteColumn(c);
    const int kept = GetColumnCount();
    CArray<int> identity(kept);
    for (int i = 0; i < kept; ++i)
        identity[i] = i;
    // Undoes the order the user dragged the headers into; without it, setting column i would not
    // put it at position i.
    SetColumnOrderArray(identity);
    for (int i = 0; i < n; ++i) {
        const CColumnInfo& c = *visible[i];
        if (i < kept)
            SetColumn(i, c.title, FormatOf(c.alignment), c.width);
        else if (InsertColumn(i, c.title, FormatOf(c.alignment), c.width) != i)
            KORVO_INTERNAL_ERROR(unitName, QStringLiteral("column not inserted at %1").arg(i));
    }
}

// Relies on visibleIndex still being the control's index, as AddColumn and ApplyColumns leave it,
// and then replaces it by the display position. Where the user has dragged columns the two differ
// afterwards, so access by tag must wait for ApplyColumns. When the numbers of columns differ, or
// there are none, nothing is changed and the result is false.
bool CReportView::SyncColumnsFromControl()
{
    const int m = GetColumnCount();
    const CArray<CColumnInfo*> visible = VisibleColumnsInOrder();
    if (m == 0 || m != visible.size())
        return false;
    const CArray<int> order = GetColumnOrderArray();
    CArray<int> position(m, 0);
    // Inverts the order array: {2, 0, 1} says that position 0 shows column 2, so position becomes
    // {1, 2, 0}.
    for (int p = 0; p < order.size(); ++p)
        position[order[p]] = p;
    for (int i = 0; i < m; ++i) {
        visible[i]->width = GetColumnWidth(i);
        visible[i]->visibleIndex = position[i];
    }
    return true;
}

void CReportView::SaveColumns()
{
    if (!SyncColumnsFromControl())
        return;
    // Hidden columns are written too, with visibleIndex -1, so that they stay hidden at the next
    // load.
    for (const CColumnInfo& c : std::as_const(columns)) {
        const CUnicodeString section = registryKey + QStringLiteral("\\Column") + QString::number(c.tag);
        WriteInt(section, "Tag", c.tag);
        WriteInt(section, "VisibleIndex", c.visibleIndex);
        WriteInt(section, "Width", c.width);
    }
}

// sortColumn is a control index, but the next load numbers the columns by display position, so
// that position is stored. With the order {2, 0, 1} and column 0 sorted, indexOf gives 1. Without
// a sort -1 is stored, which loads as no sort.
void CReportView::SaveSortOrder()
{
    WriteString(registryKey, "SortOrder", sortDescending ? QStringLiteral("Descending") : QStringLiteral("Ascending"));
    int position = -1;
    if (sortColumn >= 0 && sortColumn < GetColumnCount())
        position = GetColumnOrderArray().indexOf(sortColumn);
    WriteInt(registryKey, "SortColumn", position);
}

void CReportView::OnDestroy()
{
    if (registryKey.isEmpty() || columns.isEmpty())
        return;
    SaveColumns();
    SaveSortOrder();
}

// Gives -1 for a hidden column, on which the cell getters return an empty text or image -1 and the
// setters do nothing; an unknown tag is an internal error instead.
int CReportView::GetColumnIndex(int32 tag) const
{
    auto it = columns.constFind(tag);
    if (it == columns.constEnd())
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("unknown tag %1").arg(tag));
    return it->visibleIndex;
}

CUnicodeString CReportView::GetColumnTitle(int column) const
{
    for (const CColumnInfo& c : columns)
        if (c.visibleIndex == column)
            return c.title;
    return {};
}

CUnicodeString CReportView::GetCellText(int row, int32 tag) const
{
    CheckRow(row);
    const int column = GetColumnIndex(tag);
    return column < 0 ? CUnicodeString() : GetItemText(row, column);
}

void CReportView::SetCellText(int row, int32 tag, const CUnicodeString& text)
{
    CheckRow(row);
    const int column = GetColumnIndex(tag);
    if (column >= 0)
        SetItemText(row, column, text);
}

void CReportView::SetCellTextAndImage(int row, int32 tag, const CUnicodeString& text, int image)
{
    CheckRow(row);
    const int column = GetColumnIndex(tag);
    if (column >= 0)
        SetItemTextAndImage(row, column, text, image);
}

int CReportView::GetCellImage(int row, int32 tag) const
{
    CheckRow(row);
    const int column = GetColumnIndex(tag);
    return column < 0 ? -1 : GetItemImage(row, column);
}

void CReportView::SetCellImage(int row, int32 tag, int image)
{
    CheckRow(row);
    const int column = GetColumnIndex(tag);
    if (column >= 0)
        SetItemImage(row, column, image);
}

int32 CReportView::GetItemParam(int row) const
{
    CheckRow(row);
    return GetItemData(row);
}

void CReportView::SelectAll()
{
    if (GetItemCount() == 0)
        return;
    if (hiddenCount == 0) {
        SetItemState(-1, Gadra::LVIS_SELECTED, Gadra::LVIS_SELECTED);
        SetSelectionMark(0);
        return;
    }
    // Under a filter only the rows shown: a command must not act on rows nobody sees.
    int first = -1;
    // Counted down so that first ends as the topmost row shown; it stays -1 when the filter hides
    // every row.
    for (int row = GetItemCount() - 1; row >= 0; --row)
        if (!GetModel().IsFilteredOut(row)) {
            SetItemState(row, Gadra::LVIS_SELECTED, Gadra::LVIS_SELECTED);
            first = row;
        }
    SetSelectionMark(first);
}

void CReportView::DeselectAll()
{
    if (GetItemCount() == 0)
        return;
    SetItemState(-1, 0, Gadra::LVIS_SELECTED);
    SetSelectionMark(-1);
}

void CReportView::SelectOnly(int row)
{
    CheckRow(row);
    DeselectAll();
    SetItemState(row, Gadra::LVIS_SELECTED, Gadra::LVIS_SELECTED);
    SetSelectionMark(row);
    EnsureVisible(row);
}

// Returning CompareItems is what makes Sort take its path with ready-made keys; a view that
// returns its own function gets BeginSort and EndSort around the sort instead.
TCompareFunction CReportView::GetCompareFunction(int)
{
    return &CReportView::CompareItems;
}

void CReportView::Sort(int column, bool descending, bool updateArrows)
{
    CheckColumn(column);
    TCompareFunction compare = GetCompareFunction(column);
    if (!compare)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no comparison for column %1").arg(column));
    // The state is stored first, so a comparison that consults the view sees
    // the sort it works for.
    sortColumn = column;
    sortDescending = descending;
    const TSortParams params{column, this, descending ? 1 : 0};
    if (compare == &CReportView::CompareItems) {
        // The default comparison converts both texts on every call; convert
        // each row once instead, from the control as it is now.
        std::vector<TCellKey> keys(GetItemCount());
        for (int row = 0; row < GetItemCount(); ++row)
            keys[row] = MakeKey(GetItemText(row, column));
        // a and b are the rows' indexes before the sort, so keys stays valid while the rows are
        // put in order.
        SortItemsEx([&keys, descending](int a, int b) { return CompareKeys(keys[a], keys[b], descending); });
    } else {
        BeginSort(column);
        try {
            SortItemsEx([compare, &params](int a, int b) { return compare(a, b, params); });
        } catch (...) {
            // EndSort has to follow BeginSort also when a comparison throws, so that what the view
            // prepared for the sort does not outlive it.
            EndSort();
            throw;
        }
        EndSort();
    }
    if (updateArrows)
        UpdateSortIndicator(column, descending);
}

// Orders prepared rows without touching a view, by the same keys and comparison as Sort's default
// path, so that both rank two texts alike.
void CReportView::SortByText(Gadra::CListModel::CPreparedRows& rows, int column, bool descending)
{
    std::vector<TCellKey> keys(rows.size());
    // Each part fills its own stretch of keys: a part ends where the next begins, so no element is
    // written twice and no lock is needed. keys has its full size beforehand and does not grow.
    const int parts = KObj::SideBySideParts(rows.size(), 16384);
    KObj::RunSideBySide(parts, [&](int part) {
        const size_t end = KObj::PartBegin(rows.size(), parts, part + 1);
        for (size_t row = KObj::PartBegin(rows.size(), parts, part); row < end; ++row)
            keys[row] = MakeKey(rows.GetText(int(row), column));
    });
    rows.Sort([&keys, descending](int a, int b) { return CompareKeys(keys[a], keys[b], descending); });
}

int CReportView::CompareItems(int row1, int row2, const TSortParams& params)
{
    const CReportView* view = params.view;
    if (!view)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("comparison without a view"));
    view->CheckRow(row1);
    view->CheckRow(row2);
    view->CheckColumn(params.column);
    return CompareKeys(MakeKey(view->GetItemText(row1, params.column)), MakeKey(view->GetItemText(row2, params.column)),
                       params.descending != 0);
}

void CReportView::OnColumnClick(int column)
{
    CheckColumn(column);
    // A click on the sorted column turns its direction; a click on another column starts
    // ascending.
    const bool descending = column == sortColumn && !sortDescending;
    Sort(column, descending, true);
}

// Both arrow flags are cleared on each column first, so an earlier arrow does not remain; column
// -1 matches none and leaves no arrow.
void CReportView::UpdateSortIndicator(int column, bool descending)
{
    for (int i = GetColumnCount() - 1; i >= 0; --i) {
        int format = GetHeaderItemFormat(i) & ~(Gadra::HDF_SORTUP | Gadra::HDF_SORTDOWN);
        if (i == column)
            format |= descending ? Gadra::HDF_SORTDOWN : Gadra::HDF_SORTUP;
        SetHeaderItemFormat(i, format);
    }
}

// Returns true when a new layout was applied. The rows are then gone, as ApplyColumns deletes
// them, and the caller must fill them in; after a cancel, rows and model are as before.
bool CReportView::CustomizeColumns()
{
    // The sorted column is remembered by tag, because its index can change when columns are
    // rearranged; it must be looked up before the sync renumbers visibleIndex.
    int32 sortedTag = -1;
    bool sorted = false;
    if (sortColumn >= 0) {
        for (const CColumnInfo& c : std::as_const(columns)) {
            if (c.visibleIndex == sortColumn) {
                sortedTag = c.tag;
                sorted = true;
                break;
            }
        }
    }
    // Syncing turns the column model into display positions, which the cells
    // do not follow until the next ApplyColumns; a cancelled dialog must get
    // the model back as the control still is.
    const CMap<int32, CColumnInfo> before = columns;
    if (!SyncColumnsFromControl())
        ResetColumns();

    CArray<CColumnInfo> copies;
    copies.reserve(columns.size());
    for (const CColumnInfo& c : std::as_const(columns))
        copies.append(c);
    if (!CCustomizeColumnsDlg::Run(*this, copies)) {
        columns = before;
        return false;
    }
    for (const CColumnInfo& result : std::as_const(copies)) {
        auto it = columns.find(result.tag);
        if (it == columns.end())
            KORVO_INTERNAL_ERROR(unitName, QStringLiteral("unknown tag %1").arg(result.tag));
        if (result.visibleIndex < -1 || result.width < 0)
            KORVO_INTERNAL_ERROR(unitName, QStringLiteral("bad column %1").arg(result.tag));
        it->visibleIndex = result.visibleIndex;
        it->width = result.width;
    }
    if (!ValidateColumns())
        ResetColumns();
    // Read after the validation, since a reset changes the index. If the sorted column is now
    // hidden this gives -1, which ends the sort.
    sortColumn = sorted ? columns.value(sortedTag).visibleIndex : -1;
    ApplyColumns();
    UpdateSortIndicator(sortColumn, sortDescending);
    return true;
}

// The fields are the control's columns in index order, preceded by the image as a text when
// imageTag is a known column. GetExportHeader tests the same condition, so that header and rows
// have the same number of fields.
CArray<CUnicodeString> CReportView::GetExportFields(int row, int32 imageTag,
                                                    const CArray<CUnicodeString>& imageTexts) const
{
    CheckRow(row);
    CArray<CUnicodeString> fields;
    fields.reserve(GetColumnCount() + 1);
    if (columns.contains(imageTag)) {
        const int image = GetCellImage(row, imageTag);
        fields.append(image >= 0 && image < imageTexts.size() ? imageTexts[image] : QString::number(image));
    }
    for (int i = 0; i < GetColumnCount(); ++i)
        fields.append(GetItemText(row, i));
    return fields;
}

CArray<CUnicodeString> CReportView::GetExportHeader(int32 imageTag, const CUnicodeString& imageTitle) const
{
    CArray<CUnicodeString> header;
    if (columns.contains(imageTag))
        header.append(imageTitle);
    for (int i = 0; i < GetColumnCount(); ++i)
        header.append(GetColumnTitle(i));
    return header;
}

namespace {

// A field of the tab-separated text: its separators become spaces, so that a
// cell cannot add fields or lines.
CUnicodeString TextField(const CUnicodeString& text)
{
    if (!text.contains(u'\t') && !text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    CUnicodeString field = text;
    for (QChar& c : field)
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    return field;
}

CUnicodeString TextLine(const CArray<CUnicodeString>& fields)
{
    CUnicodeString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += u'\t';
        line += TextField(fields[i]);
    }
    return line;
}

CUnicodeString CsvLine(const CArray<CUnicodeString>& fields)
{
    CUnicodeString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += u',';
        line += CReportView::CsvField(fields[i]);
    }
    return line;
}

// Where the save dialog opens: the folder of the last export, else the documents folder.
CSetup<CUnicodeString> LastExportFolder()
{
    return CSetup<CUnicodeString>(QStringLiteral("Ravelin\\Export"), QStringLiteral("LastFolder"), userStore, {});
}

} // namespace

void CReportView::SetFilter(const CUnicodeString& text)
{
    if (text == filter)
        return;
    // A longer filter can only hide more rows: a row without "ab" cannot contain "abc". The
    // shortcut needs hidden flags that come from the old filter and a row count that has not
    // changed since they were set.
    const bool narrowing = !filter.isEmpty() && text.contains(filter, Qt::CaseInsensitive) && appliedFilter == filter &&
                           rowsAtApply == GetItemCount();
    filter = text;
    ApplyFilter(narrowing);
}

void CReportView::ApplyFilter(bool narrowing)
{
    QTreeView* view = GetListView();
    if (!view || (filter.isEmpty() && hiddenCount == 0))
        return;
    Gadra::CListModel& model = GetModel();
    const QStringMatcher matcher(filter, Qt::CaseInsensitive);
    const int rows = GetItemCount();
    const int columnCount = GetColumnCount();
    int hidden = 0;
    std::vector<bool> out(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        const bool wasOut = model.IsFilteredOut(row);
        bool match = filter.isEmpty();
        if (narrowing && wasOut)
            match = false;
        else
            for (int column = 0; column < columnCount && !match; ++column)
                match = matcher.indexIn(model.GetText(row, column)) >= 0;
        out[static_cast<size_t>(row)] = !match;
        if (!match) {
            ++hidden;
            // Hidden rows lose their selection, since commands such as copying walk the selected
            // rows without asking the filter.
            if (model.IsSelected(row))
                SetItemState(row, 0, Gadra::LVIS_SELECTED);
        }
    }
    SetFilteredOut(out);
    hiddenCount = hidden;
    appliedFilter = filter;
    rowsAtApply = rows;
}

bool CReportView::IsRowShown(int row) const
{
    CheckRow(row);
    const QTreeView* view = GetListView();
    return hiddenCount == 0 || !view || !GetModel().IsFilteredOut(row);
}

int CReportView::GetShownCount() const
{
    // hiddenCount is as of the last ApplyFilter, so the result holds only while the filter has
    // been applied to the present rows.
    return GetItemCount() - hiddenCount;
}

CUnicodeString CReportView::GetFilterCountText() const
{
    if (filter.isEmpty())
        return {};
    return CMessage("MSG_ZOL_FILTER_COUNT", QString::number(GetShownCount()), QString::number(GetItemCount()))
        .GetText();
}

// Quotes only where a quote, comma or line break would break up the field: a "b" becomes "a
// ""b""", and a,b becomes "a,b". Inner quotes are doubled before the outer pair is added, or that
// pair would be doubled too.
CUnicodeString CReportView::CsvField(const CUnicodeString& text)
{
    if (!text.contains(u'"') && !text.contains(u',') && !text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    CUnicodeString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

CUnicodeString CReportView::GetExportLine(int row, int32 imageTag, const CArray<CUnicodeString>& imageTexts) const
{
    return TextLine(GetExportFields(row, imageTag, imageTexts));
}

CUnicodeString CReportView::GetSelectedRowsText(int32 imageTag, const CArray<CUnicodeString>& imageTexts) const
{
    CUnicodeString text;
    for (int row = GetNextItem(-1, Gadra::LVNI_SELECTED); row >= 0; row = GetNextItem(row, Gadra::LVNI_SELECTED))
        text += GetExportLine(row, imageTag, imageTexts) + QStringLiteral("\r\n");
    return text;
}

void CReportView::CopySelectedRows(int32 imageTag, const CArray<CUnicodeString>& imageTexts) const
{
    if (GetSelectedCount() == 0)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no clipboard"));
    clipboard->setText(GetSelectedRowsText(imageTag, imageTexts));
}

void CReportView::WriteExport(const CUnicodeString& path, TExportFormat format, int32 imageTag,
                              const CUnicodeString& imageTitle, const CArray<CUnicodeString>& imageTexts) const
{
    if (format == EF_Text) {
        CArray<CUnicodeString> lines;
        lines.reserve(GetItemCount() + 2);
        lines.append(TextLine(GetExportHeader(imageTag, imageTitle)));
        lines.append(CUnicodeString());
        for (int row = 0; row < GetItemCount(); ++row)
            lines.append(GetExportLine(row, imageTag, imageTexts));
        CFile::WriteText(path, lines);
        return;
    }
    // A spreadsheet takes the byte-order mark as the sign of UTF-8; no empty
    // line after the header, which would be a record of its own.
    const QString lineEnd = QStringLiteral("\r\n");
    CUnicodeString text(QChar(0xFEFF));
    text += CsvLine(GetExportHeader(imageTag, imageTitle)) + lineEnd;
    for (int row = 0; row < GetItemCount(); ++row)
        text += CsvLine(GetExportFields(row, imageTag, imageTexts)) + lineEnd;
    CFile::WriteText(path, text);
}

void CReportView::ExportToTextFile(int32 imageTag, const CUnicodeString& imageTitle,
                                   const CArray<CUnicodeString>& imageTexts)
{
    Gadra::TSaveFileRequest request;
    request.filter = CMessage("MSG_ZOL_TEXT_FILES").GetText() + QStringLiteral(" (*.txt);;") +
                     CMessage("MSG_ZOL_CSV_FILES").GetText() + QStringLiteral(" (*.csv)");
    request.defaultExtension = QStringLiteral("txt");
    CUnicodeString folder = LastExportFolder().Get();
    // The stored folder may have been deleted or moved since the last export, hence the check
    // before it is offered.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    request.initialFolder = folder;
    CUnicodeString path;
    if (!Gadra::GetPromptService().GetSaveFileName(this, request, path))
        return;
    // The file name decides the format, not the file type chosen in the dialog: report.CSV is
    // written as CSV, any other ending as tab-separated text.
    const bool csv = QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
    WriteExport(path, csv ? EF_Csv : EF_Text, imageTag, imageTitle, imageTexts);
    // Stored only after the file has been written, so a cancelled export, or one that throws,
    // leaves the old folder.
    LastExportFolder().Set(QFileInfo(path).absolutePath());
}
