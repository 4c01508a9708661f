/*
 * Copies the children that the frame's tree hands out into list rows and turns a double-click back
 * into a selection in that tree. Each row's item data is an index into childItems, which is
 * refilled together with the rows. Create has to run before Update, since it obtains the tree
 * interface from the frame.
 */
#include "OneColumnView.h"

#include "KException.h"
#include "KMessage.h"
#include "MonitorTreeKinds.h"
#include "ViewFrame.h"

#include <QHeaderView>
#include <QTreeView>

using namespace KObj;

namespace {
const char* const unitName = "OneColumnView";
}

COneColumnView::COneColumnView()
{
    viewType = MOK_Server;
}

COneColumnView::~COneColumnView() = default;

void COneColumnView::Create(Gadra::CWnd* newFrame, QWidget* viewParent, const QRect& viewRect)
{
    // The cast yields null both for a null frame and for one that is no IViewFrame, so one test
    // covers both.
    tree = dynamic_cast<IViewFrame*>(newFrame);
    if (!tree)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no frame"));
    CUpdateListView::Create(newFrame, viewParent, viewRect);
    ModifyListStyle(0, Gadra::LVS_SINGLESEL);
    AddColumn(COL_NAME, CMessage("MSG_ZOL_NAME"), CA_Left, 1.0);
    // The one column follows the list's width.
    if (QTreeView* list = GetListView())
        list->header()->setStretchLastSection(true);
    images.LoadBitmap(QStringLiteral("IDB_ZOL_TREE_OBJECTS"), 16);
    SetImageList(images.GetIcons());
}

void COneColumnView::Update(MonitorSettingsUpdater*, MonitorTasksUpdater*, MonitorStationsUpdater*)
{
    if (!tree)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no tree"));
    DeleteAllItems();
    childItems.clear();
    CUnicodeString name;
    int image = -1;
    // Null asks for the first child, and each child found asks for the one after it; the same call
    // fills in name and image.
    for (Gadra::HTREEITEM child = tree->GetNextChild(nullptr, name, image); child;
         child = tree->GetNextChild(child, name, image)) {
        // Taken before the append, so it is the position the child is about to get: 0 for the
        // first.
        const int32 index = int32(childItems.size());
        childItems.append(child);
        const int row = InsertItem(GetItemCount(), {}, -1, index);
        SetCellTextAndImage(row, COL_NAME, name, image);
    }
}

void COneColumnView::OnLButtonDblClk(int row)
{
    const int mark = GetSelectionMark();
    if (mark >= 0 && mark < GetItemCount()) {
        const int32 index = GetItemParam(mark);
        if (index < 0 || index >= childItems.size() || !tree)
            KORVO_INTERNAL_ERROR(unitName, QStringLiteral("row %1 has no tree item").arg(mark));
        tree->SelectTreeItem(childItems.at(index));
    }
    CUpdateListView::OnLButtonDblClk(row);
}
