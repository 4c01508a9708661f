#pragma once
// The combo box on QComboBox. CBN_SELCHANGE is sent when the user picks an
// item (not when the program sets the selection), to the control's own map
// first and then to its parent.

#include "CWnd.h"

class QComboBox;

namespace Gadra {

class CComboBox : public CWnd {
public:
    bool Create(CWnd& parent, const QRect& rect, uint32 style, int id);
    QComboBox* GetComboBox() const;

    int AddString(const CUnicodeString& text);
    int InsertString(int index, const CUnicodeString& text);
    bool DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    CUnicodeString GetLBText(int index) const;
    // The first item at or after start whose text equals text (any letter
    // case), or -1.
    int FindStringExact(int start, const CUnicodeString& text) const;
    // -1: no selection (the box shows nothing).
    int GetCurSel() const;
    int SetCurSel(int index);
    std::intptr_t GetItemData(int index) const;
    bool SetItemData(int index, std::intptr_t data);

protected:
    bool AcceptsWidget(QWidget* candidate) const override;
    void OnAttached() override;
};

} // namespace Gadra
