/*
 * Gives a QListWidget the interface of a classic list box, with rows addressed by index. Create
 * makes and attaches the widget, and OnAttached connects its signals, which become LBN_
 * notifications. Changes made through the methods that alter rows or selection are silenced by a
 * CQuiet object, so LBN_SELCHANGE reports only what happens outside them. The reading methods
 * accept a missing widget or a bad index and return a neutral value.
 */
#include "CListBox.h"

#include "GadraGuard.h"
#include "KException.h"

#include <QListWidget>

namespace Gadra {

bool CListBox::Create(CWnd& parent, const QRect& rect, uint32 style, int id)
{
    KORVO_CHECK(parent.GetWidget() && !IsWindow(), "CListBox");
    auto* list = new QListWidget(parent.GetWidget());
    list->setGeometry(rect);
    // LBS_EXTENDEDSEL wins when both styles are given; with neither, Qt's single selection stays.
    if (style & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL))
        list->setSelectionMode((style & LBS_EXTENDEDSEL) ? QAbstractItemView::ExtendedSelection
                                                         : QAbstractItemView::MultiSelection);
    list->setSortingEnabled(style & LBS_SORT);
    SetControlId(list, id);
    // A child widget made before its parent is shown would appear along with it, so one without
    // WS_VISIBLE is hidden explicitly.
    if (!(style & WS_VISIBLE))
        list->hide();
    Attach(list, true);
    return true;
}

// OnAttached uses the list without a null check and relies on only a QListWidget being accepted.
bool CListBox::AcceptsWidget(QWidget* candidate) const
{
    return qobject_cast<QListWidget*>(candidate) != nullptr;
}

void CListBox::OnAttached()
{
    QListWidget* list = GetListWidget();
    list->setProperty("gadraSelfNotify", true);
    list->setUniformItemSizes(true);
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [this] {
        // Any count above zero means that a method of this class is changing the list itself.
        if (quiet == 0)
            GadraGuard(this, WM_COMMAND, [this] { SendNotify(LBN_SELCHANGE); });
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, list,
                     [this] { GadraGuard(this, WM_COMMAND, [this] { SendNotify(LBN_DBLCLK); }); });
}

QListWidget* CListBox::GetListWidget() const
{
    return qobject_cast<QListWidget*>(GetWidget());
}

int CListBox::AddString(const CUnicodeString& text)
{
    QListWidget* list = GetListWidget();
    KORVO_CHECK(list, "CListBox");
    // Adding a row can move the selection, which must not reach the parent as a user's choice.
    CQuiet silence(*this);
    auto* item = new QListWidgetItem(text);
    list->addItem(item);
    // The row is asked for after adding, because a sorted list may have placed the item anywhere.
    return list->row(item);
}

int CListBox::InsertString(int index, const CUnicodeString& text)
{
    QListWidget* list = GetListWidget();
    KORVO_CHECK(list, "CListBox");
    CQuiet silence(*this);
    // An index outside the list means the end: with three rows, -1 and 7 both become 3. An index
    // equal to the count is valid.
    if (index < 0 || index > list->count())
        index = list->count();
    list->insertItem(index, text);
    return index;
}

bool CListBox::DeleteString(int index)
{
    QListWidget* list = GetListWidget();
    if (!list || index < 0 || index >= list->count())
        return false;
    CQuiet silence(*this);
    // takeItem only removes the item from the list and passes its ownership to the caller, so it
    // has to be deleted here.
    delete list->takeItem(index);
    return true;
}

void CListBox::ResetContent()
{
    if (QListWidget* list = GetListWidget()) {
        CQuiet silence(*this);
        list->clear();
    }
}

int CListBox::GetCount() const
{
    QListWidget* list = GetListWidget();
    return list ? list->count() : 0;
}

CUnicodeString CListBox::GetText(int index) const
{
    QListWidget* list = GetListWidget();
    QListWidgetItem* item = list ? list->item(index) : nullptr;
    return item ? item->text() : CUnicodeString();
}

bool CListBox::SetText(int index, const CUnicodeString& text)
{
    QListWidget* list = GetListWidget();
    QListWidgetItem* item = list ? list->item(index) : nullptr;
    if (!item)
        return false;
    item->setText(text);
    return true;
}

int CListBox::FindStringExact(int start, const CUnicodeString& text) const
{
    // The search includes the row start, ignores case and does not wrap round. A negative start
    // means the first row.
    for (int i = std::max(0, start); i < GetCount(); ++i)
        if (GetText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int CListBox::GetCurSel() const
{
    QListWidget* list = GetListWidget();
    // This is the current row, which in a multiple-selection list need not be a selected one.
    return list ? list->currentRow() : -1;
}

int CListBox::SetCurSel(int index)
{
    QListWidget* list = GetListWidget();
    if (!list)
        return -1;
    CQuiet silence(*this);
    if (index < 0 || index >= list->count()) {
        // Current row and selection are separate in Qt, so both are cleared. Any index out of
        // range does this, and -1 is returned.
        list->setCurrentRow(-1);
        list->clearSelection();
        return -1;
    }
    // ClearAndSelect drops the other selected rows, also in a list that allows several.
    list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    return index;
}

int CListBox::GetSelCount() const
{
    QListWidget* list = GetListWidget();
    return list ? static_cast<int>(list->selectedItems().size()) : 0;
}

bool CListBox::GetSel(int index) const
{
    QListWidget* list = GetListWidget();
    QListWidgetItem* item = list ? list->item(index) : nullptr;
    return item && item->isSelected();
}

bool CListBox::SetSel(int index, bool select)
{
    QListWidget* list = GetListWidget();
    if (!list)
        return false;
    CQuiet silence(*this);
    // -1 addresses every row at once and succeeds even in an empty list.
    if (index == -1) {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSelected(select);
        return true;
    }
    QListWidgetItem* item = list->item(index);
    if (!item)
        return false;
    item->setSelected(select);
    return true;
}

KObj::CArray<int> CListBox::GetSelItems() const
{
    KObj::CArray<int> rows;
    QListWidget* list = GetListWidget();
    if (!list)
        return rows;
    // Walking the rows gives the indexes in ascending order, which selectedItems does not promise.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            rows.append(i);
    return rows;
}

std::intptr_t CListBox::GetItemData(int index) const
{
    QListWidget* list = GetListWidget();
    QListWidgetItem* item = list ? list->item(index) : nullptr;
    // 0 comes back both for a missing row and for one without data, so it cannot tell the two
    // apart.
    return item ? static_cast<std::intptr_t>(item->data(Qt::UserRole).toLongLong()) : 0;
}

bool CListBox::SetItemData(int index, std::intptr_t data)
{
    QListWidget* list = GetListWidget();
    QListWidgetItem* item = list ? list->item(index) : nullptr;
    if (!item)
        return false;
    // Stored as a 64-bit number, the type GetItemData reads back, so a pointer-sized value keeps
    // all its bits.
    item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(data));
    return true;
}

} // namespace Gadra
