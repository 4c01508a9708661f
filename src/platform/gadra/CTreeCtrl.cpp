/*
 * Wraps a QTreeWidget in a tree interface whose item handles are QTreeWidgetItem pointers. The
 * image indexes and the program's data live in data roles of each item's column 0, and ApplyImage
 * turns the indexes into an icon. Handles such as TreeFirst are made-up pointer values with no
 * item behind them, so methods such as DeleteItem test IsMarker before they touch a handle.
 * OnAttached connects the widget: selection changes, double clicks and the right clicks caught by
 * CTreeFilter reach the program through SendNotify, inside GadraGuard.
 */
#include "CTreeCtrl.h"

#include "CWinApp.h"
#include "GadraGuard.h"
#include "KException.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeWidget>

namespace Gadra {

namespace {

// Roles from Qt::UserRole up are free for programs, so these don't clash with Qt's own text and
// icon roles.
enum : int { DataRole = Qt::UserRole, ImageRole = Qt::UserRole + 1, SelectedImageRole = Qt::UserRole + 2 };

QTreeWidgetItem* Marker(std::intptr_t value)
{
    return reinterpret_cast<QTreeWidgetItem*>(value);
}

// True for the four special handles. They must not be dereferenced, as no item lies behind them.
bool IsMarker(HTREEITEM item)
{
    return item == TreeRoot() || item == TreeFirst() || item == TreeLast() || item == TreeSort();
}

} // namespace

// The special handles are small negative numbers cast to pointers: with 64-bit pointers, -0x10000
// becomes 0xFFFFFFFFFFFF0000, at the very top of the address range, where no item is allocated.
// The four values differ, so InsertItem can tell them apart.
HTREEITEM TreeRoot()
{
    return Marker(-0x10000);
}
HTREEITEM TreeFirst()
{
    return Marker(-0x0FFFF);
}
HTREEITEM TreeLast()
{
    return Marker(-0x0FFFE);
}
HTREEITEM TreeSort()
{
    return Marker(-0x0FFFD);
}

// Right clicks on the viewport become NM_RCLICK (without Qt moving the
// selection, as the program decides what a right click selects).
class CTreeFilter : public QObject {
public:
    CTreeFilter(CTreeCtrl* tree, QObject* parent) : QObject(parent), tree(tree) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            // The position is taken from the event beforehand and captured by value. OnContextMenu
            // is called only when SendNotify returns zero, so a handler can claim the click.
            GadraGuard(tree, WM_NOTIFY, [this, global] {
                if (!tree->SendNotify(NM_RCLICK))
                    tree->OnContextMenu(global.x(), global.y());
            });
            // Qt doesn't see the press and so leaves the selection alone.
            return true;
        }
        // The view never got the press, so it must not get the release either.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            return true;
        if (event->type() == QEvent::ContextMenu &&
            static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse)
            return true; // already handled as NM_RCLICK
        return false;
    }
    CTreeCtrl* tree;
};

CTreeCtrl::CTreeCtrl() = default;

CTreeCtrl::~CTreeCtrl()
{
    // The filter lives on the viewport and must not outlive this object.
    if (QTreeWidget* tree = GetTreeWidget())
        for (CTreeFilter* filter : tree->viewport()->findChildren<CTreeFilter*>(Qt::FindDirectChildrenOnly))
            delete filter;
}

bool CTreeCtrl::Create(CWnd& parent, const QRect& rect, uint32 style, int id, uint32)
{
    KORVO_CHECK(parent.GetWidget() && !IsWindow(), "CTreeCtrl");
    auto* tree = new QTreeWidget(parent.GetWidget());
    tree->setGeometry(rect);
    tree->setRootIsDecorated(style & TVS_LINESATROOT);
    tree->setItemsExpandable(true);
    SetControlId(tree, id);
    if (!(style & WS_VISIBLE))
        tree->hide();
    Attach(tree, true);
    return true;
}

bool CTreeCtrl::AcceptsWidget(QWidget* candidate) const
{
    return qobject_cast<QTreeWidget*>(candidate) != nullptr;
}

// Sets up the widget the same way whatever its source. The pointer is used without a null test, so
// the widget must be a QTreeWidget, which is what AcceptsWidget tests.
void CTreeCtrl::OnAttached()
{
    QTreeWidget* tree = GetTreeWidget();
    tree->setProperty("gadraSelfNotify", true);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    // Lets Qt measure one row and use its height for the rest, which keeps large trees quick.
    tree->setUniformRowHeights(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setIconSize(QSize(16, 16));
    tree->header()->setStretchLastSection(true);
    // Mouse events of an item view arrive at its viewport, not at the tree widget. The viewport
    // owns the filter, and the destructor looks for it there.
    tree->viewport()->installEventFilter(new CTreeFilter(this, tree->viewport()));
    QObject::connect(tree, &QTreeWidget::currentItemChanged, tree,
                     [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                         if (current == previous)
                             return;
                         // Keeps the highlight on the current item, because GetSelectedItem
                         // answers with the current item.
                         if (current && !current->isSelected())
                             current->setSelected(true);
                         // Also sent when there is no current item any more, so a handler must
                         // expect GetSelectedItem to return null.
                         GadraGuard(this, WM_NOTIFY, [this] { SendNotify(TVN_SELCHANGED); });
                     });
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, tree,
                     [this](QTreeWidgetItem*, int) { GadraGuard(this, WM_NOTIFY, [this] { SendNotify(NM_DBLCLK); }); });
}

QTreeWidget* CTreeCtrl::GetTreeWidget() const
{
    return qobject_cast<QTreeWidget*>(GetWidget());
}

// Builds the item unattached, works out its position among its siblings, then inserts it. A null
// or root parent means the top level. A null insertAfter, or a marker other than first and sort,
// puts the item at the end.
HTREEITEM CTreeCtrl::InsertItem(const CUnicodeString& text, int image, int selectedImage, HTREEITEM parent,
                                HTREEITEM insertAfter)
{
    QTreeWidget* tree = GetTreeWidget();
    KORVO_CHECK(tree, "CTreeCtrl");
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, ImageRole, image);
    item->setData(0, SelectedImageRole, selectedImage);
    item->setData(0, DataRole, QVariant::fromValue<qlonglong>(0));
    const bool topLevel = !parent || parent == TVI_ROOT;
    // Top-level items are reached through the tree and others through their parent; these two
    // helpers hide the difference.
    auto count = [&] { return topLevel ? tree->topLevelItemCount() : parent->childCount(); };
    auto child = [&](int i) { return topLevel ? tree->topLevelItem(i) : parent->child(i); };
    int position = count();
    if (insertAfter == TVI_FIRST) {
        position = 0;
    } else if (insertAfter == TVI_SORT) {
        position = 0;
        // Goes past equal texts, so equal items keep their order of insertion. Among "Alpha",
        // "beta" and "Gamma", a new "Beta" passes two items and gets position 2. The result is
        // sorted only if the siblings already were.
        while (position < count() && child(position)->text(0).compare(text, Qt::CaseInsensitive) <= 0)
            ++position;
    } else if (insertAfter && !IsMarker(insertAfter)) {
        // A top-level item's parent() is null, so a null container lets one comparison cover both
        // levels.
        QTreeWidgetItem* container = topLevel ? nullptr : parent;
        if (insertAfter->parent() != container) {
            // insertAfter isn't a child of this parent. The new item has no owner yet and must be
            // freed here.
            delete item;
            return nullptr;
        }
        position = (topLevel ? tree->indexOfTopLevelItem(insertAfter) : parent->indexOfChild(insertAfter)) + 1;
    }
    if (topLevel)
        tree->insertTopLevelItem(position, item);
    else
        parent->insertChild(position, item);
    ApplyImage(item);
    return item;
}

bool CTreeCtrl::DeleteItem(HTREEITEM item)
{
    if (!item || IsMarker(item))
        return false;
    // Qt takes the item out of the tree and deletes its children too, so handles to any of them
    // are no longer valid.
    delete item;
    return true;
}

void CTreeCtrl::DeleteAllItems()
{
    if (QTreeWidget* tree = GetTreeWidget())
        tree->clear();
}

int CTreeCtrl::GetCount() const
{
    QTreeWidget* tree = GetTreeWidget();
    if (!tree)
        return 0;
    int count = 0;
    // Visits the items on all levels, collapsed ones included, so the cost grows with the tree.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        ++count;
    return count;
}

HTREEITEM CTreeCtrl::GetRootItem() const
{
    QTreeWidget* tree = GetTreeWidget();
    return tree && tree->topLevelItemCount() > 0 ? tree->topLevelItem(0) : nullptr;
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const
{
    // A top-level item gives null, not the root marker.
    return item && !IsMarker(item) ? item->parent() : nullptr;
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const
{
    // Null and the root marker both stand for the invisible root, whose first child is the first
    // top-level item.
    if (!item || item == TVI_ROOT)
        return GetRootItem();
    return item->childCount() > 0 ? item->child(0) : nullptr;
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const
{
    QTreeWidget* tree = GetTreeWidget();
    if (!tree || !item || IsMarker(item))
        return nullptr;
    // Items with a parent find their sibling there; top-level items have none and must ask the
    // tree. The last sibling gives null.
    if (QTreeWidgetItem* parent = item->parent()) {
        const int index = parent->indexOfChild(item) + 1;
        return index < parent->childCount() ? parent->child(index) : nullptr;
    }
    const int index = tree->indexOfTopLevelItem(item) + 1;
    return index < tree->topLevelItemCount() ? tree->topLevelItem(index) : nullptr;
}

bool CTreeCtrl::ItemHasChildren(HTREEITEM item) const
{
    return item && !IsMarker(item) && item->childCount() > 0;
}

HTREEITEM CTreeCtrl::GetSelectedItem() const
{
    QTreeWidget* tree = GetTreeWidget();
    return tree ? tree->currentItem() : nullptr;
}

bool CTreeCtrl::SelectItem(HTREEITEM item)
{
    QTreeWidget* tree = GetTreeWidget();
    if (!tree)
        return false;
    // Null or a marker clears the current item. If the current item changes, the handler from
    // OnAttached sends TVN_SELCHANGED during this call.
    tree->setCurrentItem(item && !IsMarker(item) ? item : nullptr);
    return true;
}

bool CTreeCtrl::Expand(HTREEITEM item, int code)
{
    if (!item || IsMarker(item))
        return false;
    switch (code) {
    case TVE_COLLAPSE:
        item->setExpanded(false);
        break;
    case TVE_TOGGLE:
        item->setExpanded(!item->isExpanded());
        break;
    // Any other code expands the item.
    default:
        item->setExpanded(true);
        break;
    }
    return true;
}

bool CTreeCtrl::IsExpanded(HTREEITEM item) const
{
    return item && !IsMarker(item) && item->isExpanded();
}

void CTreeCtrl::EnsureVisible(HTREEITEM item)
{
    if (QTreeWidget* tree = GetTreeWidget(); tree && item && !IsMarker(item))
        tree->scrollToItem(item);
}

HTREEITEM CTreeCtrl::HitTest(const QPoint& point) const
{
    QTreeWidget* tree = GetTreeWidget();
    if (!tree)
        return nullptr;
    // The point is relative to the tree widget, while itemAt expects viewport coordinates. Empty
    // space gives null.
    return tree->itemAt(tree->viewport()->mapFrom(tree, point));
}

CUnicodeString CTreeCtrl::GetItemText(HTREEITEM item) const
{
    return item && !IsMarker(item) ? item->text(0) : CUnicodeString();
}

void CTreeCtrl::SetItemText(HTREEITEM item, const CUnicodeString& text)
{
    // Setting the same text again is skipped, which spares a change signal and a repaint.
    if (item && !IsMarker(item) && item->text(0) != text)
        item->setText(0, text);
}

bool CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const
{
    if (!item || IsMarker(item))
        return false;
    // The outputs are written only for a real item; on false the caller's values stay as they
    // were.
    image = item->data(0, ImageRole).toInt();
    selectedImage = item->data(0, SelectedImageRole).toInt();
    return true;
}

void CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage)
{
    if (!item || IsMarker(item))
        return;
    item->setData(0, ImageRole, image);
    item->setData(0, SelectedImageRole, selectedImage);
    ApplyImage(item);
}

std::intptr_t CTreeCtrl::GetItemData(HTREEITEM item) const
{
    // The value is stored as a 64-bit integer, wide enough for a pointer. Nothing here frees what
    // it may point to. A null handle gives 0, the same as an item whose data was never set.
    return item && !IsMarker(item) ? static_cast<std::intptr_t>(item->data(0, DataRole).toLongLong()) : 0;
}

void CTreeCtrl::SetItemData(HTREEITEM item, std::intptr_t data)
{
    if (item && !IsMarker(item))
        item->setData(0, DataRole, QVariant::fromValue<qlonglong>(data));
}

void CTreeCtrl::SetImageList(const CImageList& images)
{
    imageList = images;
    // Icons were built from the previous list, so each item's is rebuilt from its stored indexes.
    if (QTreeWidget* tree = GetTreeWidget())
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            ApplyImage(*it);
}

void CTreeCtrl::ApplyImage(HTREEITEM item)
{
    // One icon: the normal image; a different selected image shows while selected.
    const int image = item->data(0, ImageRole).toInt();
    const int selected = item->data(0, SelectedImageRole).toInt();
    QIcon icon = imageList.GetIcon(image);
    // With image 3 and selected image 4, picture 4 is added for the selected state. With 3 and 3,
    // or when the list has no picture 4, the normal icon serves for both. The pixmaps are added at
    // two sizes, 16 and 32.
    if (selected != image && !imageList.GetIcon(selected).isNull())
        for (int size : {16, 32})
            icon.addPixmap(imageList.GetIcon(selected).pixmap(size, size), QIcon::Selected);
    item->setIcon(0, icon);
}

} // namespace Gadra
