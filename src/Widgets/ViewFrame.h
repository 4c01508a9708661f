#pragma once
// What a right-hand view of the monitor window asks of the frame it lives in:
// the servers, the combos of the toolbars, the tree, the windows the frame
// opens for it. The frame implements it; a view created in another window
// has none (CUpdateListView::GetViewFrame is null) and does without.

#include "CComboBox.h"
#include "CTreeCtrl.h"
#include "KGuid.h"
#include "KTypes.h"

#include <memory>

class MonitorSettingsUpdater;
class MonitorStationsUpdater;
class TaskData;

class IViewFrame {
public:
    virtual ~IViewFrame();

    // The connected servers in the application's order.
    virtual int GetServerCount() const = 0;
    virtual MonitorSettingsUpdater* GetServerSettings(int index) const = 0;

    // The combos embedded in the station and the task toolbars.
    virtual Gadra::CComboBox& GetExecNumberCombo() = 0;
    virtual Gadra::CComboBox& GetPriorityCombo() = 0;

    // Updates the view shown with the selected node's updaters.
    virtual void UpdateCurrentView() = 0;

    // The tree: a server's node; the children of the selected node (the first
    // after null, null after the last) and selecting one of them.
    virtual void SelectServerNode(int serverIndex) = 0;
    virtual Gadra::HTREEITEM GetNextChild(Gadra::HTREEITEM previous, KObj::CUnicodeString& name, int& image) const = 0;
    virtual void SelectTreeItem(Gadra::HTREEITEM item) = 0;

    // Whether the server list changed since the servers view built its rows.
    virtual bool IsServerListChanged() const = 0;
    virtual void SetServerListChanged(bool changed) = 0;
    // The station added last, once: true and its id when one waits to be
    // selected, and then no more.
    virtual bool TakeStationToSelect(KObj::CGuid& id) = 0;

    // The station properties of the stations, modal over the frame; true on OK.
    virtual bool ShowStationProperties(const KObj::CArray<KObj::CGuid>& stationIds,
                                       MonitorStationsUpdater& stationsUpdater) = 0;
    // The log window of the task, modal over the frame; the window shares
    // the record, which refreshes under it may drop from its updater.
    virtual void ShowTaskLog(const std::shared_ptr<TaskData>& task) = 0;
};
