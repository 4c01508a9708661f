/*
 * Offers three task priorities in a combo box and keeps the choice in priorityValue. Each entry
 * carries its priority as item data, so neither the order of the list nor the translated texts
 * affect the value handed back.
 */
#include "SetPriorityDialog.h"

#include "KException.h"
#include "KMessage.h"

CSetPriorityDialog::CSetPriorityDialog(KObj::int32 priority) : priorityValue(priority)
{
}

CSetPriorityDialog::~CSetPriorityDialog() = default;

const Gadra::CMessageMap* CSetPriorityDialog::GetMessageMap() const
{
    static const Gadra::CMessageMap map = Gadra::CMessageMap(CDialog::GetMessageMap());
    return &map;
}

bool CSetPriorityDialog::OnInitDialog()
{
    if (!priorityCombo.AttachToDlgItem(*this, IDC_ZOL_PRIORITY))
        KORVO_INTERNAL_ERROR("SetPriorityDialog", QStringLiteral("no priority list"));
    const struct {
        const char* text;
        KObj::int32 value;
    } entries[] = {
        {"MSG_ZOL_PRIORITY_HIGH", TP_High},
        {"MSG_ZOL_PRIORITY_NORMAL", TP_Normal},
        {"MSG_ZOL_PRIORITY_LOW", TP_Low},
    };
    for (const auto& entry : entries) {
        const int index = priorityCombo.AddString(KObj::CMessage(entry.text));
        priorityCombo.SetItemData(index, entry.value);
        // A priority that matches none of the three entries gets no selection from this loop.
        if (entry.value == priorityValue)
            priorityCombo.SetCurSel(index);
    }
    return CDialog::OnInitDialog();
}

void CSetPriorityDialog::OnOK()
{
    // With nothing selected the index is negative and priorityValue keeps the value it was given.
    const int selected = priorityCombo.GetCurSel();
    if (selected >= 0)
        priorityValue = KObj::int32(priorityCombo.GetItemData(selected));
    EndDialog(Gadra::IDC_OK);
}
