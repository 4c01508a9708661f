#pragma once
// Asks for the priority of the selected background tasks: a drop-down list
// of high, normal and low, opened on the priority of the topmost selected
// task.

#include "CComboBox.h"
#include "CDialog.h"
#include "TaskData.h"

class CSetPriorityDialog : public Gadra::CDialog {
public:
    enum : int { IDC_ZOL_PRIORITY = 1057 };
    static constexpr const char* resourceName = "IDD_ZOL_SET_PRIORITY";

    explicit CSetPriorityDialog(KObj::int32 priority);
    ~CSetPriorityDialog() override;

    const Gadra::CMessageMap* GetMessageMap() const override;
    bool OnInitDialog() override;
    void OnOK() override;

    Gadra::CComboBox& GetPriorityCombo() { return priorityCombo; }

    // The initial value before the dialog runs, the chosen one after OK.
    KObj::int32 priorityValue;

private:
    Gadra::CComboBox priorityCombo;
};
