/*
 * Builds the tree from the application's server list and keeps three structures in step: the
 * control's nodes, the items array and serverNodes, which maps a server index to an item index. A
 * node's item data holds its index in items, so a handle leads to its record and the record back
 * to the handle. RebuildTree fills all three and selects a node; selection changes then pass
 * through OnSelChanged, which records the visit and tells the frame. The updaters in the records
 * are borrowed from the application, so a changed server list calls for a rebuild before the tree
 * is refreshed again.
 */
#include "MonitorTreeView.h"

#include "CMenu.h"
#include "CWinApp.h"
#include "KException.h"
#include "KMessage.h"
#include "MonitorSettingsUpdater.h"
#include "RavelinApp.h"
#include "RavelinCommands.h"
#include "RavelinFrame.h"

#include <QTreeWidget>

using namespace Gadra;
using KObj::CUnicodeString;
using KObj::int32;

CMonitorTreeView::CMonitorTreeView()
{
    // The application object must exist before a tree is constructed, and must be a CRavelinApp;
    // the server getters used below are not in the base class.
    app = dynamic_cast<CRavelinApp*>(GetApp());
    KORVO_CHECK(app != nullptr, "MonitorTreeView");
}

CMonitorTreeView::~CMonitorTreeView() = default;

const CMessageMap* CMonitorTreeView::GetMessageMap() const
{
    // Built once, on the first call, as a copy of the base map with two handlers added, so the
    // base control's own handling stays in place.
    static const CMessageMap map = CMessageMap(CTreeCtrl::GetMessageMap())
                                       .NotifyReflect(TVN_SELCHANGED, &CMonitorTreeView::OnSelChanged)
                                       .NotifyReflect(NM_RCLICK, &CMonitorTreeView::OnRightClick);
    return &map;
}

void CMonitorTreeView::CreateTree(CRavelinFrame* owner)
{
    KORVO_CHECK(owner != nullptr, "MonitorTreeView");
    frame = owner;
    Create(*owner, QRect(),
           WS_CHILD | WS_CLIPSIBLINGS | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 0,
           WS_EX_CLIENTEDGE);
    GetTreeWidget()->setObjectName(QStringLiteral("monitorTree"));
    appIcon.LoadIcon(IDR_ZOL_MAINFRAME);
    images.LoadBitmap(QStringLiteral("IDB_ZOL_TREE_OBJECTS"), 16);
    // The icon is appended behind the pictures of the 16-pixel strip, so its image index follows
    // the last one there; adding pictures to the strip shifts it.
    images.Add(appIcon);
    SetImageList(images);
}

// Inserts the node in the control first and then appends its record. With TIM_Root, parent and
// after are ignored, which is why RebuildTree can pass -1 as parent; the other modes need a valid
// parent index.
int32 CMonitorTreeView::AddItem(int32 parent, const CUnicodeString& name, int image, TMonitorObjectKind kind,
                                MonitorSettingsUpdater* settingsUpdater, MonitorTasksUpdater* tasksUpdater,
                                MonitorStationsUpdater* stationsUpdater, TTreeInsertMode mode, int32 after)
{
    HTREEITEM parentHandle = TVI_ROOT;
    HTREEITEM insertAfter = TVI_LAST;
    switch (mode) {
    case TIM_Root:
        KORVO_CHECK(GetCount() == 0, "MonitorTreeView");
        break;
    case TIM_First:
    case TIM_Last:
    case TIM_Sorted:
    case TIM_After:
        parentHandle = GetItemAt(parent).handle;
        KORVO_CHECK(parentHandle != nullptr, "MonitorTreeView");
        if (mode == TIM_First)
            insertAfter = TVI_FIRST;
        else if (mode == TIM_Sorted)
            insertAfter = TVI_SORT;
        else if (mode == TIM_After) {
            insertAfter = GetItemAt(after).handle;
            KORVO_CHECK(insertAfter != nullptr, "MonitorTreeView");
        }
        break;
    default:
        KORVO_INTERNAL_ERROR("MonitorTreeView", QStringLiteral("insert mode %1").arg(mode));
    }
    HTREEITEM handle = InsertItem(name, image, image, parentHandle, insertAfter);
    KORVO_CHECK(handle != nullptr, "MonitorTreeView");
    const int32 index = static_cast<int32>(items.size());
    // Sorted insertion makes the display order differ from the order in items, so the index is
    // stored with the node. It stays valid until RebuildTree, because items is otherwise only
    // appended to.
    SetItemData(handle, index);
    MonitorTreeItem item;
    item.Init(handle, index, name, kind, settingsUpdater, tasksUpdater, stationsUpdater);
    items.append(item);
    return index;
}

// The reference points into items: copy what is needed before calling AddItem or RebuildTree.
const MonitorTreeItem& CMonitorTreeView::GetItemAt(int32 index) const
{
    KORVO_CHECK(index >= 0 && index < items.size(), "MonitorTreeView");
    return items.at(index);
}

const MonitorTreeItem& CMonitorTreeView::GetItem(HTREEITEM handle) const
{
    KORVO_CHECK(handle != nullptr, "MonitorTreeView");
    return GetItemAt(static_cast<int32>(GetItemData(handle)));
}

const MonitorTreeItem& CMonitorTreeView::GetSelectedTreeItem() const
{
    return GetItem(GetSelectedItem());
}

void CMonitorTreeView::RebuildTree()
{
    DeleteAllItems();
    items.clear();
    serverNodes.clear();
    // The -1 entries mark empty slots. The first selection moves the position from 0 to 1, so
    // selecting the root gives {-1, 0, -1}: the leading -1 stops CanGoBack and the trailing one
    // stops CanGoForward.
    history = {-1, -1};
    historyPos = 0;

    const int32 root = AddItem(-1, KObj::CMessage("MSG_ZOL_VELTRIX_SERVERS").GetText(), TREE_IMAGE_ROOT, MOK_Servers,
                               nullptr, nullptr, nullptr, TIM_Root);
    KORVO_CHECK(root == 0, "MonitorTreeView");
    HTREEITEM lastServer = nullptr;
    for (int i = 0; i < app->GetServerCount(); ++i)
        lastServer = AddServerNode(i);
    HTREEITEM select = items.at(0).handle;
    if (frame && frame->SelectsLastServerAfterRebuild() && lastServer)
        select = lastServer;
    Expand(items.at(0).handle, TVE_EXPAND);
    // A server's folders show at once: there is rarely more than one server.
    for (int32 node : serverNodes)
        Expand(items.at(node).handle, TVE_EXPAND);
    // Selected last, when items and serverNodes are complete, because OnSelChanged looks the node
    // up and has the frame update its view.
    SelectItem(select);
}

HTREEITEM CMonitorTreeView::AddServerNode(int serverIndex)
{
    MonitorSettingsUpdater* settingsUpdater = app->GetServerSettings(serverIndex);
    MonitorTasksUpdater* tasksUpdater = app->GetServerTasks(serverIndex);
    MonitorStationsUpdater* stationsUpdater = app->GetServerStations(serverIndex);
    settingsUpdater->Refresh();
    const int image = GetServerImage(settingsUpdater->serverClient->GetServerState());
    const int32 node = AddItem(0, settingsUpdater->GetDisplayName(), image, MOK_Server, settingsUpdater, tasksUpdater,
                               stationsUpdater, TIM_Sorted);
    // Servers must be added in index order, since the position in serverNodes is the server index.
    // With two servers the root is item 0, the first server 1 with its folders 2 to 4, and the
    // second server 5, giving {1, 5}.
    KORVO_CHECK(serverNodes.size() == serverIndex, "MonitorTreeView");
    serverNodes.append(node);
    AddItem(node, KObj::CMessage("MSG_ZOL_HOT_FOLDERS").GetText(), TREE_IMAGE_HOT_FOLDERS, MOK_HotFolders,
            settingsUpdater, tasksUpdater, stationsUpdater, TIM_Last);
    AddItem(node, KObj::CMessage("MSG_ZOL_STATIONS").GetText(), TREE_IMAGE_STATIONS, MOK_Stations, settingsUpdater,
            tasksUpdater, stationsUpdater, TIM_Last);
    AddItem(node, KObj::CMessage("MSG_ZOL_TASKS").GetText(), TREE_IMAGE_TASKS, MOK_Tasks, settingsUpdater, tasksUpdater,
            stationsUpdater, TIM_Last);
    return items.at(node).handle;
}

int CMonitorTreeView::GetServerImage(int32 serverState)
{
    return ServerStateImage(serverState);
}

int CMonitorTreeView::QueryServerImage(const MonitorTreeItem& item) const
{
    // Accepts records that carry a server; the root's null updater fails here.
    KORVO_CHECK(item.settingsUpdater != nullptr && item.settingsUpdater->serverClient, "MonitorTreeView");
    return GetServerImage(item.settingsUpdater->serverClient->GetServerState());
}

void CMonitorTreeView::RefreshServerNodes(bool withText)
{
    if (serverNodes.isEmpty())
        return;
    for (int i = 0; i < serverNodes.size(); ++i) {
        // Fails when the server list has shrunk without a rebuild: with one node left and no
        // servers, 0 < 0 is false.
        KORVO_CHECK(i < app->GetServerCount(), "MonitorTreeView");
        MonitorTreeItem& item = items[GetItemAt(serverNodes.at(i)).index];
        const int image = QueryServerImage(item);
        int shown = -1;
        int shownSelected = -1;
        GetItemImage(item.handle, shown, shownSelected);
        // The application calls this on idle passes, so an unchanged image is not set again.
        if (shown != image)
            SetItemImage(item.handle, image, image);
        if (withText) {
            item.settingsUpdater->Refresh();
            item.name = item.settingsUpdater->GetDisplayName();
            SetItemText(item.handle, item.name);
        }
    }
}

void CMonitorTreeView::SelectServerNode(int serverIndex)
{
    KORVO_CHECK(serverIndex >= 0 && serverIndex < serverNodes.size(), "MonitorTreeView");
    SelectItem(GetItemAt(serverNodes.at(serverIndex)).handle);
}

int CMonitorTreeView::GetSelectedServer() const
{
    HTREEITEM selected = GetSelectedItem();
    if (!selected)
        return -1;
    // The search compares item indexes, so the root and the folders below a server give -1 too.
    // With serverNodes {1, 5}, item 5 gives 1 and item 6 gives -1.
    return static_cast<int>(serverNodes.indexOf(GetItem(selected).index));
}

// The selection matters just for the first call; later calls follow the siblings of previous. When
// null is returned, name and image keep their old values.
HTREEITEM CMonitorTreeView::GetNextChild(HTREEITEM previous, CUnicodeString& name, int& image) const
{
    HTREEITEM child = nullptr;
    if (previous)
        child = GetNextSiblingItem(previous);
    else if (HTREEITEM selected = GetSelectedItem())
        child = GetChildItem(selected);
    if (child) {
        name = GetItemText(child);
        int selectedImage = -1;
        GetItemImage(child, image, selectedImage);
    }
    return child;
}

bool CMonitorTreeView::CanGoBack() const
{
    return historyPos > 0 && history.at(historyPos - 1) != -1;
}

bool CMonitorTreeView::CanGoForward() const
{
    return historyPos >= 0 && historyPos + 1 < history.size() && history.at(historyPos + 1) != -1;
}

int32 CMonitorTreeView::GetCurrentHistoryItem() const
{
    return historyPos >= 0 && historyPos < history.size() ? history.at(historyPos) : -1;
}

void CMonitorTreeView::GoBack()
{
    KORVO_CHECK(CanGoBack(), "MonitorTreeView");
    // The position moves before the selection does, so OnSelChanged finds the node already at the
    // current position and records no new visit. The other order would overwrite the history.
    // GoForward relies on the same order.
    --historyPos;
    SelectItem(GetItemAt(history.at(historyPos)).handle);
}

void CMonitorTreeView::GoForward()
{
    KORVO_CHECK(CanGoForward(), "MonitorTreeView");
    ++historyPos;
    SelectItem(GetItemAt(history.at(historyPos)).handle);
}

void CMonitorTreeView::OnSelChanged()
{
    HTREEITEM selected = GetSelectedItem();
    // Deleting all items reports a change to no selection.
    if (!selected || items.isEmpty())
        return;
    const int32 index = GetItem(selected).index;
    if (historyPos < 0 || historyPos >= history.size() || history.at(historyPos) != index) {
        ++historyPos;
        // One empty slot is kept at the end. A new visit from the middle drops the forward
        // entries: from {-1, 0, 2, -1} at position 1, selecting item 3 clears positions 2 and 3
        // and leaves {-1, 0, 3, -1}.
        if (historyPos == history.size() - 1)
            history.append(-1);
        else
            for (int i = historyPos; i < history.size(); ++i)
                history[i] = -1;
        history[historyPos] = index;
    }
    if (frame) {
        frame->OnTreeSelectionChanged();
        frame->UpdateCurrentView();
    }
}

void CMonitorTreeView::OnRightClick()
{
    const QPoint point = GadraGetMessagePos();
    OnContextMenu(point.x(), point.y());
}

CUnicodeString CMonitorTreeView::GetActionsMenuName(int32 kind)
{
    switch (kind) {
    case MOK_Server:
    case MOK_Servers:
        return QStringLiteral("IDR_ZOL_AM_SERVER");
    case MOK_Stations:
        return QStringLiteral("IDR_ZOL_AML_STATIONS");
    case MOK_Tasks:
        return QStringLiteral("IDR_ZOL_AML_TASKS");
    case MOK_HotFolders:
        return QStringLiteral("IDR_ZOL_AML_HOT_FOLDERS");
    // Kinds without a menu of their own share this one.
    default:
        return QStringLiteral("IDR_ZOL_AM_ADD_EXPORT");
    }
}

void CMonitorTreeView::OnContextMenu(int x, int y)
{
    // An x of -1 means there is no mouse position, and the menu is for the node already selected.
    // Otherwise the screen point is converted to the tree's coordinates, and a click beside the
    // nodes shows no menu.
    if (x != -1) {
        HTREEITEM hit = HitTest(GetTreeWidget()->mapFromGlobal(QPoint(x, y)));
        if (!hit)
            return;
        // The clicked node becomes the selection first, so the menu's kind and the frame, which
        // owns the menu, both refer to it.
        SelectItem(hit);
    }
    HTREEITEM selected = GetSelectedItem();
    if (!selected || !frame)
        return;
    TrackPopupMenu(GetActionsMenuName(GetItem(selected).kind), TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, *frame);
}
