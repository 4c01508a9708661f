/*
 * Drives a QComboBox through item positions, with -1 standing for no position or no selection.
 * Create builds and attaches the widget, OnAttached turns the user's choice into CBN_SELCHANGE,
 * and the remaining methods fetch the widget anew through GetComboBox on each call. Without a
 * widget the queries and most changes return a neutral value, while AddString and InsertString
 * check for it. Adding items never selects one by itself.
 */
#include "CComboBox.h"

#include "CNamedComboBox.h"
#include "GadraGuard.h"
#include "KException.h"

#include <QComboBox>

namespace Gadra {

bool CComboBox::Create(CWnd& parent, const QRect& rect, uint32 style, int id)
{
    KORVO_CHECK(parent.GetWidget() && !IsWindow(), "CComboBox");
    auto* combo = new CNamedComboBox(parent.GetWidget());
    // CBS_DROPDOWNLIST acts as a mask here: a style with all its bits set gives a box without text
    // entry.
    combo->setEditable((style & CBS_DROPDOWNLIST) == CBS_DROPDOWN);
    // The rectangle's height is the drop-down list's; the box keeps its own.
    combo->setGeometry(rect.x(), rect.y(), rect.width(), combo->sizeHint().height());
    combo->setMinimumWidth(rect.width());
    // Converts the list height to rows, at least five: 200 pixels at a font height of 16 give 12
    // rows, 60 pixels give 3 and so become 5. The inner maximum prevents a division by zero.
    combo->setMaxVisibleItems(std::max(5, rect.height() / std::max(1, combo->fontMetrics().height())));
    SetControlId(combo, id);
    if (!(style & WS_VISIBLE))
        combo->hide();
    Attach(combo, true);
    return true;
}

bool CComboBox::AcceptsWidget(QWidget* candidate) const
{
    return qobject_cast<QComboBox*>(candidate) != nullptr;
}

void CComboBox::OnAttached()
{
    QComboBox* combo = GetComboBox();
    // CDialog::ControlNotify skips a widget with this property; otherwise a combo box in a dialog
    // would report each choice twice.
    combo->setProperty("gadraSelfNotify", true);
    QObject::connect(combo, &QComboBox::activated, combo,
                     [this] { GadraGuard(this, WM_COMMAND, [this] { SendNotify(CBN_SELCHANGE); }); });
}

QComboBox* CComboBox::GetComboBox() const
{
    return qobject_cast<QComboBox*>(GetWidget());
}

int CComboBox::AddString(const CUnicodeString& text)
{
    QComboBox* combo = GetComboBox();
    KORVO_CHECK(combo, "CComboBox");
    combo->addItem(text);
    // Qt selects the first item put into an empty box, so that selection is taken back.
    if (combo->count() == 1)
        combo->setCurrentIndex(-1);
    return combo->count() - 1;
}

int CComboBox::InsertString(int index, const CUnicodeString& text)
{
    QComboBox* combo = GetComboBox();
    KORVO_CHECK(combo, "CComboBox");
    // With three items, both -1 and 7 become 3, which appends.
    if (index < 0 || index > combo->count())
        index = combo->count();
    // Only a missing selection has to be restored. An existing one follows its item: with item 2
    // selected, an insertion at 0 makes it 3.
    const int current = combo->currentIndex();
    combo->insertItem(index, text);
    if (current < 0)
        combo->setCurrentIndex(-1);
    return index;
}

bool CComboBox::DeleteString(int index)
{
    QComboBox* combo = GetComboBox();
    if (!combo || index < 0 || index >= combo->count())
        return false;
    combo->removeItem(index);
    return true;
}

void CComboBox::ResetContent()
{
    if (QComboBox* combo = GetComboBox())
        combo->clear();
}

int CComboBox::GetCount() const
{
    QComboBox* combo = GetComboBox();
    return combo ? combo->count() : 0;
}

CUnicodeString CComboBox::GetLBText(int index) const
{
    QComboBox* combo = GetComboBox();
    return combo ? combo->itemText(index) : CUnicodeString();
}

int CComboBox::FindStringExact(int start, const CUnicodeString& text) const
{
    QComboBox* combo = GetComboBox();
    if (!combo)
        return -1;
    // The search does not wrap round to the items before start.
    for (int i = std::max(0, start); i < combo->count(); ++i)
        if (combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int CComboBox::GetCurSel() const
{
    QComboBox* combo = GetComboBox();
    return combo ? combo->currentIndex() : -1;
}

int CComboBox::SetCurSel(int index)
{
    QComboBox* combo = GetComboBox();
    if (!combo)
        return -1;
    // A bad index clears the selection: with three items, 3 ends as -1, which is also returned.
    if (index < -1 || index >= combo->count())
        index = -1;
    if (combo->currentIndex() != index)
        combo->setCurrentIndex(index);
    return index;
}

std::intptr_t CComboBox::GetItemData(int index) const
{
    QComboBox* combo = GetComboBox();
    // An item without data yields 0, the same as a stored 0.
    return combo ? static_cast<std::intptr_t>(combo->itemData(index).toLongLong()) : 0;
}

bool CComboBox::SetItemData(int index, std::intptr_t data)
{
    QComboBox* combo = GetComboBox();
    if (!combo || index < 0 || index >= combo->count())
        return false;
    combo->setItemData(index, QVariant::fromValue<qlonglong>(data));
    return true;
}

} // namespace Gadra
