#pragma once
// One node of the monitor tree.

#include "CTreeCtrl.h"
#include "MonitorTreeKinds.h"

class MonitorSettingsUpdater;
class MonitorTasksUpdater;
class MonitorStationsUpdater;

// Where AddItem puts a node.
enum TTreeInsertMode : KObj::int32 {
    TIM_Root = 0, // top level, only into an empty tree
    TIM_First = 1,
    TIM_Last = 2,
    TIM_Sorted = 3,
    TIM_After = 4,
};

struct MonitorTreeItem {
    // A record that has a handle already, or a null handle, is a defect.
    void Init(Gadra::HTREEITEM newHandle, KObj::int32 newIndex, const KObj::CUnicodeString& newName,
              TMonitorObjectKind newKind, MonitorSettingsUpdater* newSettingsUpdater,
              MonitorTasksUpdater* newTasksUpdater, MonitorStationsUpdater* newStationsUpdater);

    Gadra::HTREEITEM handle = nullptr;
    KObj::int32 index = -1; // position in the tree's items, also the tree item's data
    KObj::CUnicodeString name;
    TMonitorObjectKind kind = MOK_Servers;
    // The server's updaters; null in the root.
    MonitorSettingsUpdater* settingsUpdater = nullptr;
    MonitorTasksUpdater* tasksUpdater = nullptr;
    MonitorStationsUpdater* stationsUpdater = nullptr;
};
