#pragma once
// The monitor console's main window: the monitor tree on the left, the list
// view of the selected node on the right, four toolbars in a rebar on top and
// a status bar below. It follows the tree's selection with the Actions menu
// and the toolbar bands, refreshes the tree every 20 seconds and keeps its
// layout between runs.

#include "CComboBox.h"
#include "CDocking.h"
#include "CReBar.h"
#include "CSplitterWindow.h"
#include "CStatusBar.h"
#include "CToolBar.h"
#include "KGuid.h"
#include "MonitorTreeView.h"
#include "UpdateListView.h"

class CRavelinApp;

class CRavelinFrame : public Gadra::CSplitterWindow, public Gadra::CDocking {
public:
    CRavelinFrame();
    ~CRavelinFrame() override;

    const Gadra::CMessageMap* GetMessageMap() const override;
    KObj::CUnicodeString GetHelpTopic() const override;
    bool PreTranslateMessage(Gadra::TMsg& msg) override;

    // The window with its bars, the tree and the refresh timer (not shown yet).
    void CreateFrame();
    // The saved layout, or the default tree width.
    void RestoreFrameLayout();

    // The tree's selection changed: updaters, view, actions and title follow.
    void OnTreeSelectionChanged();
    // The Actions menu and the toolbar bands of a node kind.
    void SwitchActions(KObj::int32 kind);
    // Update of the view shown, with the selected node's updaters.
    void UpdateCurrentView();
    // The timer's refresh: the current view when it refreshes by itself, and
    // the tasks view of the first server while another view is shown.
    void RefreshViews();
    // The view of the kind shown; null before the first selection.
    CUpdateListView* GetCurrentView() const;
    // The registered view of a kind, or null.
    CUpdateListView* GetView(KObj::int32 kind) const;

    CMonitorTreeView& GetTree() { return tree; }
    Gadra::CStatusBar& GetStatusBar() { return statusBar; }
    Gadra::CReBar& GetReBar() { return reBar; }
    Gadra::CToolBar& GetMainToolBar() { return mainToolBar; }
    Gadra::CComboBox& GetPriorityCombo() { return priorityCombo; }
    Gadra::CComboBox& GetExecNumberCombo() { return execNumberCombo; }
    KObj::int32 GetCurrentKind() const { return currentKind; }

    // The server of a selected server node or of the servers view's one
    // selected row, or -1.
    int GetSelectedServerIndex() const;

    void OnTimer(int id) override;
    void OnDestroy() override;
    void OnNcDestroy() override;

    KObj::int32 currentKind = 0;
    MonitorSettingsUpdater* settingsUpdater = nullptr;
    MonitorTasksUpdater* tasksUpdater = nullptr;
    MonitorStationsUpdater* stationsUpdater = nullptr;
    bool serverListChanged = false;
    bool selectNewServer = false;
    bool selectStationPending = false;
    KObj::CGuid stationToSelect;
    KObj::int32 savedTreeWidth = 0;

private:
    void OnBack();
    void OnForward();
    void OnUp();
    void OnToggleTree();
    void OnRefresh();
    void OnUpdateBack(Gadra::CCmdUI& ui);
    void OnUpdateForward(Gadra::CCmdUI& ui);
    void OnUpdateUp(Gadra::CCmdUI& ui);
    void OnUpdateAlways(Gadra::CCmdUI& ui);
    void CreateToolBar(Gadra::CToolBar& toolBar, const char* name);

    Gadra::CStatusBar statusBar;
    CMonitorTreeView tree;
    // The right pane until the first selection shows a view.
    Gadra::CWnd emptyPane;
    // One list view per node kind, owned.
    KObj::CMap<KObj::int32, CUpdateListView*> views;
    Gadra::CReBar reBar;
    Gadra::CToolBar mainToolBar;
    Gadra::CToolBar serverToolBar;
    Gadra::CToolBar stationToolBar;
    Gadra::CToolBar taskToolBar;
    Gadra::CComboBox priorityCombo;
    Gadra::CComboBox execNumberCombo;
    CRavelinApp* app = nullptr;
};
