/*
 * Lets the user reorder, show, hide and size columns, with the work split between two places. The
 * check list holds order and visibility while the dialog is open, and the columns array holds
 * titles, widths and defaults; each list item carries the index of its array entry as item data.
 * Widths are stored in the array as they are typed, but positions are written there only by OnOK,
 * which walks the list from top to bottom. Columns must be added before the window is created,
 * because OnInitDialog fills the list from them.
 */
#include "CustomizeColumnsDlg.h"

#include "ControlsMover.h"
#include "KException.h"
#include "KString.h"

#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpressionValidator>

#include <algorithm>

using namespace KObj;

namespace {

const char* const unitName = "CustomizeColumnsDlg";

enum : int {
    IDC_ZOL_MOVE_UP = 1000,
    IDC_ZOL_MOVE_DOWN = 1001,
    IDC_ZOL_SHOW = 1002,
    IDC_ZOL_HIDE = 1003,
    IDC_ZOL_COLUMN_LIST = 1004,
    IDC_ZOL_RESET = 1005,
    IDC_ZOL_WIDTH_LABEL = 1006,
    IDC_ZOL_WIDTH = 1007,
    IDC_ZOL_SEPARATOR = 1008,
    IDC_ZOL_SIZE_GRIP = 1055,
};

// AF_Left or AF_Top without the opposite flag changes nothing in MoveControls; such entries only
// document that the edge stays.
const TAnchorEntry moverTable[] = {
    {IDC_ZOL_COLUMN_LIST, AF_Left | AF_Right | AF_Top | AF_Bottom},
    {IDC_ZOL_MOVE_UP, AF_Right | AF_Top},
    {IDC_ZOL_MOVE_DOWN, AF_Right | AF_Top},
    {IDC_ZOL_SHOW, AF_Right | AF_Top},
    {IDC_ZOL_HIDE, AF_Right | AF_Top},
    {IDC_ZOL_RESET, AF_Right | AF_Top},
    {IDC_ZOL_SEPARATOR, AF_Left | AF_Right | AF_Bottom},
    {IDC_ZOL_WIDTH_LABEL, AF_Left | AF_Bottom},
    {IDC_ZOL_WIDTH, AF_Right | AF_Bottom},
    {Gadra::IDC_OK, AF_Right | AF_Bottom},
    {Gadra::IDC_CANCEL, AF_Right | AF_Bottom},
    {IDC_ZOL_SIZE_GRIP, AF_Right | AF_Bottom},
    {0, 0},
};

} // namespace

CCustomizeColumnsDlg::CCustomizeColumnsDlg() = default;

CCustomizeColumnsDlg::~CCustomizeColumnsDlg() = default;

// The caller's array is touched only after OK, so on cancel it keeps its old contents. The entries
// come back in the order FillColumnList sorted them into, so the caller has to match them by tag
// and not by position.
bool CCustomizeColumnsDlg::Run(CReportView& list, CArray<CColumnInfo>& columns)
{
    CCustomizeColumnsDlg dialog;
    for (const CColumnInfo& info : std::as_const(columns))
        dialog.AddColumnInfo(info);
    dialog.Create(QStringLiteral("IDD_ZOL_CUSTOMIZE_COLUMNS"), &list);
    if (dialog.DoModal() != Gadra::IDC_OK)
        return false;
    columns.clear();
    for (int i = 0; i < dialog.GetColumnCount(); ++i)
        columns.append(dialog.GetColumnInfo(i));
    return true;
}

// A column added to an open dialog would have no list item, so OnOK would never give it a
// position.
void CCustomizeColumnsDlg::AddColumnInfo(const CColumnInfo& info)
{
    if (IsWindow())
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("column added to an open dialog"));
    columns.append(info);
}

CColumnInfo CCustomizeColumnsDlg::GetColumnInfo(int i) const
{
    if (i < 0 || i >= columns.size())
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("column %1 of %2").arg(i).arg(columns.size()));
    return columns[i];
}

const Gadra::CMessageMap* CCustomizeColumnsDlg::GetMessageMap() const
{
    static const Gadra::CMessageMap map =
        Gadra::CMessageMap(CDialog::GetMessageMap())
            .Notify(Gadra::LBN_SELCHANGE, IDC_ZOL_COLUMN_LIST, &CCustomizeColumnsDlg::ShowSelectedWidth)
            .Notify(Gadra::EN_CHANGE, IDC_ZOL_WIDTH, &CCustomizeColumnsDlg::StoreWidth)
            .Command(IDC_ZOL_MOVE_UP, &CCustomizeColumnsDlg::MoveUp)
            .Command(IDC_ZOL_MOVE_DOWN, &CCustomizeColumnsDlg::MoveDown)
            .Command(IDC_ZOL_SHOW, &CCustomizeColumnsDlg::CheckSelected)
            .Command(IDC_ZOL_HIDE, &CCustomizeColumnsDlg::UncheckSelected)
            .Command(IDC_ZOL_RESET, &CCustomizeColumnsDlg::ResetToDefaults);
    return &map;
}

bool CCustomizeColumnsDlg::OnInitDialog()
{
    if (icon.LoadIcon(100))
        SetIcon(icon, Gadra::ICON_SMALL);
    // The size the dialog is created with becomes its smallest size; the mover measures its gaps
    // at that same size.
    minTrackRect = GetWindowRect();
    mover = std::make_unique<ControlsMover>(moverTable, *this);
    if (!columnList.AttachToDlgItem(*this, IDC_ZOL_COLUMN_LIST))
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("control 1004 is not a check list"));
    columnList.GetListWidget()->setSelectionMode(QAbstractItemView::SingleSelection);
    // Only digits: a negative or non-numeric width never reaches the list.
    if (auto* width = qobject_cast<QLineEdit*>(Gadra::GetDlgItemChecked(*this, IDC_ZOL_WIDTH)))
        width->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), width));
    FillColumnList();
    return CDialog::OnInitDialog();
}

// Lists the visible columns first, in display order, and the hidden ones after them. Hidden
// columns have index -1 and therefore sort to the front, so the list starts at the first visible
// one and wraps round: indexes 1, -1, 0 sort to -1, 0, 1, firstVisible is 1, and the items refer
// to entries 1, 2 and then 0.
void CCustomizeColumnsDlg::FillColumnList()
{
    if (columns.isEmpty())
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no columns"));
    // A stable sort keeps the hidden columns, which share the index -1, in their relative order.
    std::stable_sort(columns.begin(), columns.end(),
                     [](const CColumnInfo& a, const CColumnInfo& b) { return a.visibleIndex < b.visibleIndex; });
    int firstVisible = 0;
    while (firstVisible < columns.size() && columns[firstVisible].visibleIndex < 0)
        ++firstVisible;
    // With no visible column, starting at 0 makes the first loop add all of them unchecked and
    // leaves the second loop nothing to do.
    if (firstVisible == columns.size())
        firstVisible = 0;
    auto add = [this](int index, bool checked) {
        const int item = columnList.AddString(columns[index].title);
        // Moving an item changes the list but not the array, so this index is the only link from a
        // row back to its column.
        columnList.SetItemData(item, index);
        columnList.SetCheck(item, checked ? Gadra::BST_CHECKED : Gadra::BST_UNCHECKED);
    };
    for (int i = firstVisible; i < columns.size(); ++i)
        add(i, columns[i].visibleIndex >= 0);
    for (int i = 0; i < firstVisible; ++i)
        add(i, false);
    if (columnList.GetCount() > 0) {
        columnList.SetCurSel(0);
        ShowSelectedWidth();
    }
}

int CCustomizeColumnsDlg::SelectedRow() const
{
    const KObj::CArray<int> selected = columnList.GetSelItems();
    return selected.isEmpty() ? -1 : selected.first();
}

int CCustomizeColumnsDlg::ColumnOf(int item) const
{
    const std::intptr_t index = columnList.GetItemData(item);
    if (item < 0 || item >= columnList.GetCount() || index < 0 || index >= columns.size())
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("item %1 without its column").arg(item));
    return static_cast<int>(index);
}

void CCustomizeColumnsDlg::ShowSelectedWidth()
{
    const int row = SelectedRow();
    // Without a selection the text is empty, which also disables the width field below.
    const CUnicodeString text = row < 0 ? CUnicodeString() : UnicodeStr(columns[ColumnOf(row)].width);
    EnableDlgItem(IDC_ZOL_WIDTH, !text.isEmpty());
    SetDlgItemText(IDC_ZOL_WIDTH, text);
}

void CCustomizeColumnsDlg::StoreWidth()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    const int index = ColumnOf(row);
    int32 width = 0;
    // Text that is not a number, such as a field just emptied, leaves the last stored width in
    // place.
    if (Value(GetDlgItemText(IDC_ZOL_WIDTH), width) && width >= 0)
        columns[index].width = width;
}

void CCustomizeColumnsDlg::MoveSelected(int delta)
{
    const int row = SelectedRow();
    const int target = row + delta;
    if (row < 0 || target < 0 || target >= columnList.GetCount())
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("move of %1 by %2").arg(row).arg(delta));
    const CUnicodeString text = columnList.GetText(row);
    const std::intptr_t data = columnList.GetItemData(row);
    const int check = columnList.GetCheck(row);
    // The item is removed before it is inserted, so target is already its final row in both
    // directions: moving B down in A, B, C leaves A, C, and inserting at 2 gives A, C, B. Data and
    // check mark do not travel with the text and are set again.
    columnList.DeleteString(row);
    const int item = columnList.InsertString(target, text);
    columnList.SetItemData(item, data);
    columnList.SetCheck(item, check);
    columnList.SetCurSel(item);
}

void CCustomizeColumnsDlg::CheckSelected()
{
    const int row = SelectedRow();
    if (row < 0)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("nothing selected"));
    columnList.SetCheck(row, Gadra::BST_CHECKED);
}

void CCustomizeColumnsDlg::UncheckSelected()
{
    const int row = SelectedRow();
    if (row < 0)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("nothing selected"));
    columnList.SetCheck(row, Gadra::BST_UNCHECKED);
}

void CCustomizeColumnsDlg::ResetToDefaults()
{
    for (CColumnInfo& c : columns) {
        c.visibleIndex = c.defaultVisibleIndex;
        c.width = c.defaultWidth;
    }
    // The old items must go first: FillColumnList sorts the array again, after which their stored
    // indexes would point at other columns.
    columnList.ResetContent();
    FillColumnList();
}

void CCustomizeColumnsDlg::DoUpdateUI()
{
    if (!columnList.IsWindow())
        return;
    // Keyboard movement moves the caret; the selection follows it, and so
    // does the width shown.
    const int caret = columnList.GetCurSel();
    if (caret != SelectedRow() && caret >= 0 && caret < columnList.GetCount()) {
        columnList.SetCurSel(caret);
        ShowSelectedWidth();
    }
    const int row = SelectedRow();
    const int count = columnList.GetCount();
    const bool checked = row >= 0 && columnList.GetCheck(row) == Gadra::BST_CHECKED;
    EnableDlgItem(IDC_ZOL_MOVE_UP, row > 0);
    EnableDlgItem(IDC_ZOL_MOVE_DOWN, row >= 0 && row < count - 1);
    EnableDlgItem(IDC_ZOL_SHOW, row >= 0 && !checked);
    EnableDlgItem(IDC_ZOL_HIDE, row >= 0 && checked);
    bool anyChecked = false;
    for (int i = 0; i < count && !anyChecked; ++i)
        anyChecked = columnList.GetCheck(i) == Gadra::BST_CHECKED;
    // OK needs at least one checked column, so a confirmed result always has something to show.
    EnableDlgItem(Gadra::IDC_OK, anyChecked);
}

void CCustomizeColumnsDlg::OnOK()
{
    int visible = 0;
    // Checked items are numbered without gaps in list order: on, off, on gives 0, -1, 1.
    for (int i = 0; i < columnList.GetCount(); ++i)
        columns[ColumnOf(i)].visibleIndex = columnList.GetCheck(i) == Gadra::BST_CHECKED ? visible++ : -1;
    CDialog::OnOK();
}

void CCustomizeColumnsDlg::DoRecalcLayout()
{
    // A layout can be requested while no mover exists, before OnInitDialog has created it or after
    // OnDestroy has released it.
    if (mover)
        mover->MoveControls();
    CDialog::DoRecalcLayout();
}

void CCustomizeColumnsDlg::OnGetMinMaxInfo(Gadra::TMinMaxInfo& info)
{
    info.minTrackWidth = minTrackRect.width();
    info.minTrackHeight = minTrackRect.height();
    CDialog::OnGetMinMaxInfo(info);
}

void CCustomizeColumnsDlg::OnDestroy()
{
    mover.reset();
    CDialog::OnDestroy();
}
