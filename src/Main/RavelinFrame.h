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
#include "ViewFrame.h"

#include <QDateTime>

class QLineEdit;

#include <functional>

class CRavelinApp;
class CBackgroundStationsView;
class CBackgroundTasksView;
class CHotFoldersView;

class CRavelinFrame : public Gadra::CSplitterWindow, public Gadra::CDocking, public IViewFrame {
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
    // The servers or their names changed: the servers view rebuilds its
    // rows, the tree is built again and the view shown updates.
    void RebuildServerNodes();
    // Which node the rebuilds of the tree select from now on: the last
    // server node once a server has been added, the root once one has been
    // removed (and at the start).
    void SelectAfterRebuild(bool lastServer) { selectNewServer = lastServer; }
    bool SelectsLastServerAfterRebuild() const { return selectNewServer; }
    // The stations view selects that station at its next update (a station
    // just added).
    void SelectStationAtNextUpdate(const KObj::CGuid& id);
    bool IsStationSelectionPending() const { return selectStationPending; }
    // The station added last.
    const KObj::CGuid& GetStationToSelect() const { return stationToSelect; }
    // The updaters of the selected tree node.
    MonitorSettingsUpdater* GetSelectedSettingsUpdater() const { return settingsUpdater; }
    // The Actions menu and the toolbar bands of a node kind.
    void SwitchActions(KObj::int32 kind);
    // Update of the view shown, with the selected node's updaters.
    void UpdateCurrentView() override;
    // The timer's refresh: the current view when it refreshes by itself, and
    // the tasks view of the first server while another view is shown.
    void RefreshViews();
    // The view of the kind shown; null before the first selection.
    CUpdateListView* GetCurrentView() const;
    // The registered view of a kind, or null.
    CUpdateListView* GetView(KObj::int32 kind) const;

    // The status bar's text: the connected server, its running and failed
    // tasks and the time of the last refresh, or what failed in it; then the
    // list's own part. Nothing to say leaves the default "Ready".
    void UpdateStatusText();
    // While the GUI thread waits long for the server: the status bar says so;
    // false puts the usual text back.
    void ShowWaitingText(bool waiting);
    // The list's part of the status text (a filter's "12 of 3,400"), empty for none.
    void SetListStatusText(const KObj::CUnicodeString& text);
    // The filter box over the lists: its text narrows the view shown.
    QLineEdit* GetFilterBox() const { return filterBox; }
    // Applies the current view's filter after its rows changed and says how many it shows.
    void ApplyListFilter();
    // The hint how to connect, shown over the servers list while no server is connected.
    QWidget* GetConnectHint() const { return connectHint; }

    CMonitorTreeView& GetTree() { return tree; }
    Gadra::CStatusBar& GetStatusBar() { return statusBar; }
    Gadra::CReBar& GetReBar() { return reBar; }
    Gadra::CToolBar& GetMainToolBar() { return mainToolBar; }
    Gadra::CComboBox& GetPriorityCombo() override { return priorityCombo; }
    Gadra::CComboBox& GetExecNumberCombo() override { return execNumberCombo; }
    KObj::int32 GetCurrentKind() const { return currentKind; }

    // The server of a selected server node or of the servers view's one
    // selected row, or -1.
    int GetSelectedServerIndex() const;

    void OnTimer(int id) override;
    void OnDestroy() override;
    void OnNcDestroy() override;

    // What the views ask of the frame.
    int GetServerCount() const override;
    MonitorSettingsUpdater* GetServerSettings(int index) const override;
    void SelectServerNode(int serverIndex) override;
    Gadra::HTREEITEM GetNextChild(Gadra::HTREEITEM previous, KObj::CUnicodeString& name, int& image) const override;
    void SelectTreeItem(Gadra::HTREEITEM item) override;
    bool IsServerListChanged() const override { return serverListChanged; }
    void SetServerListChanged(bool changed) override { serverListChanged = changed; }
    bool TakeStationToSelect(KObj::CGuid& id) override;
    bool ShowStationProperties(const KObj::CArray<KObj::CGuid>& stationIds,
                               MonitorStationsUpdater& stationsUpdater) override;
    void ShowTaskLog(const std::shared_ptr<TaskData>& task) override;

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

    // List commands on the current view.
    void OnSelectAll();
    void OnExportList();
    void OnCopyRows();
    void OnUpdateHasSelection(Gadra::CCmdUI& ui);
    void OnUpdateHasRows(Gadra::CCmdUI& ui);

    // Server commands on the selected server.
    void OnRemoveServer();
    void OnStartServer();
    void OnSoftStopServer();
    void OnStopServer();
    void OnChangeAppServer();
    void OnProperties();
    void OnUpdateServerSelected(Gadra::CCmdUI& ui);
    void OnUpdateStartServer(Gadra::CCmdUI& ui);
    void OnUpdateSoftStopServer(Gadra::CCmdUI& ui);
    void OnUpdateStopServer(Gadra::CCmdUI& ui);
    void OnUpdateProperties(Gadra::CCmdUI& ui);
    // The state of the selected server (0 started, 1 stopped, 2 stopping), or
    // -1 when no server is selected.
    KObj::int32 SelectedServerState() const;
    // The selected server's index; none selected is a defect.
    int CheckedSelectedServer() const;
    void ShowServerProperties();

    // Station commands on the stations view.
    void OnRemoveStations();
    void OnStartStations();
    void OnSoftStopStations();
    void OnStopStations();
    void OnAutoStart();
    void OnExecNumberChanged();
    void OnAddStations();
    void OnUpdateAddStations(Gadra::CCmdUI& ui);
    void OnUpdateRemoveStations(Gadra::CCmdUI& ui);
    void OnUpdateStartStations(Gadra::CCmdUI& ui);
    void OnUpdateSoftStopStations(Gadra::CCmdUI& ui);
    void OnUpdateStopStations(Gadra::CCmdUI& ui);
    void OnUpdateAutoStart(Gadra::CCmdUI& ui);
    void OnUpdateExecNumber(Gadra::CCmdUI& ui);
    // The stations view while it is shown, or null.
    CBackgroundStationsView* ShownStationsView() const;
    CBackgroundStationsView& CheckedStationsView() const;
    // Runs a start or stop of the view; a failure is shown over the frame and
    // followed by a refresh instead of the update.
    void GuardStationOperation(const std::function<void(CBackgroundStationsView&)>& operation);

    // Task commands on the tasks view.
    void OnTaskPriority(int id);
    void OnPriorityComboChanged();
    void OnRemoveTasks();
    void OnShowTaskLog();
    void OnUpdateTaskPriority(Gadra::CCmdUI& ui);
    void OnUpdatePriorityCombo(Gadra::CCmdUI& ui);
    void OnUpdateRemoveTasks(Gadra::CCmdUI& ui);
    void OnUpdateShowTaskLog(Gadra::CCmdUI& ui);
    CBackgroundTasksView* ShownTasksView() const;
    CBackgroundTasksView& CheckedTasksView() const;

    // Hot-folder switches on the hot folders view.
    void OnEnableHotFolders();
    void OnDisableHotFolders();
    void OnUpdateEnableHotFolders(Gadra::CCmdUI& ui);
    void OnUpdateDisableHotFolders(Gadra::CCmdUI& ui);
    CHotFoldersView* ShownHotFoldersView() const;
    CHotFoldersView& CheckedHotFoldersView() const;
    // Whether a selected row of the hot folders view shows the switched-off mark (or, with
    // off false, the other one).
    bool AnySelectedHotFolder(bool off) const;

    // Refresh: the server nodes with their names, then the current view.
    void RefreshAll();
    // Runs a refresh and notes its time and, when it throws, what failed.
    void RefreshAndNote(const std::function<void()>& refresh);

    void CreateToolBar(Gadra::CToolBar& toolBar, const char* name);

    KObj::int32 currentKind = 0;
    MonitorSettingsUpdater* settingsUpdater = nullptr;
    MonitorTasksUpdater* tasksUpdater = nullptr;
    MonitorStationsUpdater* stationsUpdater = nullptr;
    bool serverListChanged = false;
    bool selectNewServer = false;
    bool selectStationPending = false;
    KObj::CGuid stationToSelect;
    KObj::int32 savedTreeWidth = 0;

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
    QWidget* connectHint = nullptr;
    QLineEdit* filterBox = nullptr;
    Gadra::CWnd filterBoxWnd;
    QDateTime lastRefresh;
    KObj::CUnicodeString lastRefreshError;
    KObj::CUnicodeString listStatusText;
    // The server's name as the status bar shows it, taken outside any wait:
    // the wait's notice reads no record the work may be replacing.
    KObj::CUnicodeString statusServerName;
};
