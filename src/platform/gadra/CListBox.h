#pragma once
// The list box on QListWidget. LBN_SELCHANGE (user selection changes only)
// and LBN_DBLCLK go to the control's own map first, then to its parent.

#include "CWnd.h"

class QListWidget;

namespace Gadra {

class CListBox : public CWnd {
public:
    bool Create(CWnd& parent, const QRect& rect, uint32 style, int id);
    QListWidget* GetListWidget() const;

    int AddString(const CUnicodeString& text);
    int InsertString(int index, const CUnicodeString& text);
    bool DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    CUnicodeString GetText(int index) const;
    bool SetText(int index, const CUnicodeString& text);
    int FindStringExact(int start, const CUnicodeString& text) const;
    int GetCurSel() const;
    int SetCurSel(int index);
    // Multiple selection.
    int GetSelCount() const;
    bool GetSel(int index) const;
    bool SetSel(int index, bool select = true);
    KObj::CArray<int> GetSelItems() const;
    std::intptr_t GetItemData(int index) const;
    bool SetItemData(int index, std::intptr_t data);

protected:
    bool AcceptsWidget(QWidget* candidate) const override;
    void OnAttached() override;
    // While the program changes the list it sends no notifications.
    class CQuiet {
    public:
        explicit CQuiet(CListBox& box) : box(box) { ++box.quiet; }
        ~CQuiet() { --box.quiet; }
        CQuiet(const CQuiet&) = delete;
        CQuiet& operator=(const CQuiet&) = delete;

    private:
        CListBox& box;
    };
    int quiet = 0;
};

} // namespace Gadra
