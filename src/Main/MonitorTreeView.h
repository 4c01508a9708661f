#pragma once
// The left pane of the monitor window: the root for all servers, one node
// per connected server and under each its hot folders, stations and tasks.
// It keeps the history of visited nodes for back, forward and up, shows
// each server's running state as its image and offers the actions menu of
// the node's kind.

#include "CIcon.h"
#include "CTreeCtrl.h"
#include "MonitorTreeItem.h"

class CRavelinApp;
class CRavelinFrame;

class CMonitorTreeView : public Gadra::CTreeCtrl {
public:
    CMonitorTreeView();
    ~CMonitorTreeView() override;

    const Gadra::CMessageMap* GetMessageMap() const override;

    // The control inside the frame, hidden until the splitter shows it.
    void CreateTree(CRavelinFrame* owner);

    // Returns the new item's index. after is an item index, used by TIM_After.
    KObj::int32 AddItem(KObj::int32 parent, const KObj::CUnicodeString& name, int image, TMonitorObjectKind kind,
                        MonitorSettingsUpdater* settingsUpdater, MonitorTasksUpdater* tasksUpdater,
                        MonitorStationsUpdater* stationsUpdater, TTreeInsertMode mode, KObj::int32 after = -1);
    const MonitorTreeItem& GetItem(Gadra::HTREEITEM handle) const;
    // The selected node; a tree without a selection is a defect.
    const MonitorTreeItem& GetSelectedTreeItem() const;

    // The root and one node per server of the application; the history
    // starts again.
    void RebuildTree();
    Gadra::HTREEITEM AddServerNode(int serverIndex);
    // Server images from the servers' states; with withText also the names.
    void RefreshServerNodes(bool withText);
    void SelectServerNode(int serverIndex);
    // The server index of the selected server node, or -1.
    int GetSelectedServer() const;
    // The child after previous (the first when previous is null) of the
    // selected node, or null after the last.
    Gadra::HTREEITEM GetNextChild(Gadra::HTREEITEM previous, KObj::CUnicodeString& name, int& image) const;

    void GoBack();
    void GoForward();
    bool CanGoBack() const;
    bool CanGoForward() const;
    // The item index at the history position (-1 when none).
    KObj::int32 GetCurrentHistoryItem() const;
    const KObj::CArray<KObj::int32>& GetHistory() const { return history; }
    KObj::int32 GetHistoryPos() const { return historyPos; }
    const KObj::CArray<MonitorTreeItem>& GetItems() const { return items; }
    const KObj::CArray<KObj::int32>& GetServerNodes() const { return serverNodes; }
    // The item with that index; out of range is a defect.
    const MonitorTreeItem& GetItemAt(KObj::int32 index) const;

    void OnContextMenu(int x, int y) override;

    // The menu resource of the node kind's actions (tree and frame).
    static KObj::CUnicodeString GetActionsMenuName(KObj::int32 kind);
    // The tree image of a server state (started and stopping count as running).
    static int GetServerImage(KObj::int32 serverState);

private:
    void OnSelChanged();
    void OnRightClick();
    int QueryServerImage(const MonitorTreeItem& item) const;

    KObj::CArray<MonitorTreeItem> items;
    KObj::CArray<KObj::int32> serverNodes;
    CRavelinFrame* frame = nullptr;
    CRavelinApp* app = nullptr;
    Gadra::CImageList images;
    Gadra::CIcon appIcon;
    KObj::CArray<KObj::int32> history;
    KObj::int32 historyPos = -1;
};
