#pragma once
// The tree control on QTreeWidget. Items are addressed by handle; each has
// a text, a normal and a selected image from the image list, and a 32-bit
// item data. Selection changes (TVN_SELCHANGED), right clicks (NM_RCLICK)
// and double clicks (NM_DBLCLK) are notifications reflected to the
// control's own map first, then sent to the parent. A right click nobody
// handles becomes OnContextMenu.

#include "CImageList.h"
#include "CWnd.h"

#include <QPoint>

class QTreeWidget;
class QTreeWidgetItem;

namespace Gadra {

using HTREEITEM = QTreeWidgetItem*;
// Insert positions (insertAfter) and the parent for top-level items.
HTREEITEM TreeRoot();
HTREEITEM TreeFirst();
HTREEITEM TreeLast();
HTREEITEM TreeSort();
#define TVI_ROOT (::Gadra::TreeRoot())
#define TVI_FIRST (::Gadra::TreeFirst())
#define TVI_LAST (::Gadra::TreeLast())
#define TVI_SORT (::Gadra::TreeSort())

enum : int { TVE_COLLAPSE = 1, TVE_EXPAND = 2, TVE_TOGGLE = 3 };

class CTreeCtrl : public CWnd {
public:
    CTreeCtrl();
    ~CTreeCtrl() override;

    bool Create(CWnd& parent, const QRect& rect, uint32 style, int id, uint32 exStyle = 0);
    QTreeWidget* GetTreeWidget() const;

    HTREEITEM InsertItem(const CUnicodeString& text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM insertAfter = TVI_LAST);
    bool DeleteItem(HTREEITEM item);
    void DeleteAllItems();
    int GetCount() const;

    HTREEITEM GetRootItem() const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    bool ItemHasChildren(HTREEITEM item) const;

    HTREEITEM GetSelectedItem() const;
    bool SelectItem(HTREEITEM item);
    bool Expand(HTREEITEM item, int code = TVE_EXPAND);
    bool IsExpanded(HTREEITEM item) const;
    void EnsureVisible(HTREEITEM item);
    // The item at a point in client coordinates, or null.
    HTREEITEM HitTest(const QPoint& point) const;

    CUnicodeString GetItemText(HTREEITEM item) const;
    void SetItemText(HTREEITEM item, const CUnicodeString& text);
    bool GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
    void SetItemImage(HTREEITEM item, int image, int selectedImage);
    std::intptr_t GetItemData(HTREEITEM item) const;
    void SetItemData(HTREEITEM item, std::intptr_t data);

    void SetImageList(const CImageList& images);
    const CImageList& GetImageList() const { return imageList; }

protected:
    bool AcceptsWidget(QWidget* candidate) const override;
    void OnAttached() override;

private:
    friend class CTreeFilter;
    void ApplyImage(HTREEITEM item);

    CImageList imageList;
};

} // namespace Gadra
