/*
 * Builds check boxes on top of the list widget's items: inserted rows are made checkable, and item
 * changes become CLBN_CHKCHANGE notifications unless the quiet count is raised. SetCheck and
 * GetCheck translate between the BST_ values and Qt's check states, so the item itself holds the
 * state.
 */
#include "CCheckListBox.h"

#include "GadraGuard.h"

#include <QListWidget>

namespace Gadra {

void CCheckListBox::OnAttached()
{
    CListBox::OnAttached();
    QListWidget* list = GetListWidget();
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, list,
                     [list](const QModelIndex&, int first, int last) {
                         for (int i = first; i <= last; ++i)
                             if (QListWidgetItem* item = list->item(i)) {
                                 item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                                 // Qt draws a box only for an item that has a check state, so the
                                 // flag alone is not enough; a state the item already carries is
                                 // kept.
                                 if (!item->data(Qt::CheckStateRole).isValid())
                                     item->setCheckState(Qt::Unchecked);
                             }
                     });
    QObject::connect(list, &QListWidget::itemChanged, list, [this] {
        if (quiet == 0)
            GadraGuard(this, WM_COMMAND, [this] { SendNotify(CLBN_CHKCHANGE); });
    });
}

void CCheckListBox::SetCheck(int index, int check)
{
    QListWidget* list = GetListWidget();
    QListWidgetItem* item = list ? list->item(index) : nullptr;
    if (!item)
        return;
    // setCheckState emits itemChanged before it returns, so the silence has to be in place first.
    CQuiet silence(*this);
    // Any value other than BST_INDETERMINATE and BST_CHECKED unchecks the item.
    item->setCheckState(check == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                   : (check == BST_CHECKED ? Qt::Checked : Qt::Unchecked));
}

int CCheckListBox::GetCheck(int index) const
{
    QListWidget* list = GetListWidget();
    QListWidgetItem* item = list ? list->item(index) : nullptr;
    if (!item)
        return BST_UNCHECKED;
    switch (item->checkState()) {
    case Qt::Checked:
        return BST_CHECKED;
    case Qt::PartiallyChecked:
        return BST_INDETERMINATE;
    default:
        return BST_UNCHECKED;
    }
}

} // namespace Gadra
