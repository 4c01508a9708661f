#pragma once
// The list control in report mode: a window (CWnd) on a QTreeView over the
// program's own table model (CListModel). Qt's own sorting stays off; the
// owner sorts the rows with SortItemsEx. Header clicks, the context menu (on
// the rows and on the header) and double-clicks arrive as virtual calls on
// the control, each inside the library's guard.

#include "CImageList.h"
#include "CListModel.h"
#include "CWnd.h"

#include <QItemSelection>
#include <QRect>

#include <functional>

class QTreeView;
class QWidget;

namespace Gadra {

class CListHeaderView;
class CListTreeView;

// List styles.
enum : unsigned {
    LVS_REPORT = 0x0001,
    LVS_SINGLESEL = 0x0004,
    LVS_SHOWSELALWAYS = 0x0008,
    LVS_ALIGNLEFT = 0x0800,
};
// Extended list styles.
enum : unsigned {
    LVS_EX_SUBITEMIMAGES = 0x0002,
    LVS_EX_HEADERDRAGDROP = 0x0010,
    LVS_EX_FULLROWSELECT = 0x0020,
    LVS_EX_LABELTIP = 0x4000,
};
// Item states and GetNextItem flags.
enum : unsigned {
    LVIS_FOCUSED = 0x0001,
    LVIS_SELECTED = 0x0002,
    LVNI_ALL = 0x0000,
    LVNI_FOCUSED = 0x0001,
    LVNI_SELECTED = 0x0002,
};

class CListCtrl : public CWnd {
public:
    CListCtrl();
    ~CListCtrl() override;

    // The window. CreateListWindow makes a new list child of parent (owned
    // by this control); AttachListWidget puts a new list in the place of a
    // dialog's QTreeView (same parent, geometry, layout slot and properties,
    // the control ID among them) and deletes the template's widget. Both
    // return false when that cannot be a report list.
    bool CreateListWindow(QWidget* parent, const QRect& rect, unsigned style);
    bool AttachListWidget(QWidget* widget);
    // The dialog's control id, as AttachListWidget.
    bool AttachToDlgItem(CWnd& parent, int id);
    bool IsListWindow() const { return view != nullptr; }
    QTreeView* GetListView() const;
    QWidget* GetHeaderWidget() const;
    CListModel& GetModel() { return model; }
    const CListModel& GetModel() const { return model; }

    unsigned GetListStyle() const { return style; }
    void ModifyListStyle(unsigned remove, unsigned add);
    unsigned GetExtendedStyle() const { return extendedStyle; }
    void SetExtendedStyle(unsigned styles);

    // The client rectangle (inside the border, header included).
    QRect GetClientRect() const;
    // The header's rectangle in screen coordinates; empty without a window.
    QRect GetHeaderScreenRect() const;

    // Columns. The sub-item index of a column is always its index.
    int GetColumnCount() const { return model.GetColumnCount(); }
    // Returns the new column's index, or -1 when position is out of range.
    int InsertColumn(int position, const CUnicodeString& title, int format, int width);
    void SetColumn(int column, const CUnicodeString& title, int format, int width);
    void DeleteColumn(int column);
    int GetColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    // Display order: entry i is the column shown at position i.
    CArray<int> GetColumnOrderArray() const;
    void SetColumnOrderArray(const CArray<int>& order);
    // Header item formats (HDF_*): alignment and sort arrows.
    int GetHeaderItemFormat(int column) const { return model.GetColumnFormat(column); }
    void SetHeaderItemFormat(int column, int format) { model.SetColumnFormat(column, format); }

    // Rows.
    int GetItemCount() const { return model.GetRowCount(); }
    int InsertItem(int row, const CUnicodeString& text, int image = -1, int32 itemData = 0);
    void DeleteItem(int row) { model.DeleteRow(row); }
    void DeleteItems(const CArray<int>& rows) { model.DeleteRows(rows); }
    int AppendItems(std::vector<CListRowData> rows) { return model.AppendRows(std::move(rows)); }
    int AppendItems(CListModel::CPreparedRows rows) { return model.AppendRows(std::move(rows)); }
    void DeleteAllItems() { model.DeleteAllRows(); }
    const CUnicodeString& GetItemText(int row, int column) const { return model.GetText(row, column); }
    void SetItemText(int row, int column, const CUnicodeString& text) { model.SetText(row, column, text); }
    int GetItemImage(int row, int column) const { return model.GetImage(row, column); }
    void SetItemImage(int row, int column, int image) { model.SetImage(row, column, image); }
    void SetItemTextAndImage(int row, int column, const CUnicodeString& text, int image)
    {
        model.SetTextAndImage(row, column, text, image);
    }
    int32 GetItemData(int row) const { return model.GetItemData(row); }
    void SetItemData(int row, int32 itemData) { model.SetItemData(row, itemData); }
    int FindItemData(int32 itemData) const { return model.FindItemData(itemData); }

    // States: LVIS_SELECTED lives in the model, LVIS_FOCUSED is the view's
    // current row. row -1 sets the state on every row.
    unsigned GetItemState(int row, unsigned mask) const;
    void SetItemState(int row, unsigned state, unsigned mask);
    int GetSelectedCount() const { return model.GetSelectedCount(); }
    int GetNextItem(int start, unsigned flags) const;
    // The view takes the model's selection changes in one pass per event
    // loop round (before input and painting); this makes it take them now.
    void FlushSelection();
    int GetSelectionMark() const { return model.GetSelectionMark(); }
    void SetSelectionMark(int row) { model.SetSelectionMark(row); }
    void EnsureVisible(int row);

    // Hides the rows flagged (one flag per row) and shows the others; a
    // hidden row keeps its selected state, the view shows only the rows shown.
    void SetFilteredOut(const std::vector<bool>& out);

    // Sorts the rows by item index with compare.
    void SortItemsEx(const std::function<int(int, int)>& compare) { model.SortRows(compare); }

    // The small image list: cell image i is image i.
    void SetImageList(const CArray<QIcon>& images) { model.SetImages(images); }
    void SetImageList(const CImageList& images);

protected:
    // Notifications, called inside the library's guard. OnContextMenu (CWnd)
    // comes for the rows and for the header alike, with screen coordinates.
    virtual void OnColumnClick(int column);
    // The row under the pointer, -1 below the last row.
    virtual void OnLButtonDblClk(int row);
    // OnDestroy (CWnd) runs while the header and the columns still exist,
    // also when the list goes with its dialog.

private:
    friend class CListHeaderView;
    friend class CListTreeView;

    void SetUp(CListTreeView* newView);
    void ApplyStyles();
    void ViewSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void ModelSelectionChanged(int firstRow, int lastRow, bool selected);
    void ViewCurrentChanged(const QModelIndex& current);
    bool ShowLabelTip(const QPoint& pos, const QPoint& globalPos);
    void WindowGoing();
    template <class F> void Notify(unsigned message, F&& f);

    CListModel model;
    CListTreeView* view = nullptr;
    CListHeaderView* header = nullptr;
    unsigned style = LVS_REPORT;
    unsigned extendedStyle = 0;
    bool syncing = false;
    bool selectionSyncPending = false;
};

} // namespace Gadra
