/*
 * Fills in a freshly made tree node record in one step, and only once, before CMonitorTreeView
 * appends it to its items.
 */
#include "MonitorTreeItem.h"

#include "KException.h"

void MonitorTreeItem::Init(Gadra::HTREEITEM newHandle, KObj::int32 newIndex, const KObj::CUnicodeString& newName,
                           TMonitorObjectKind newKind, MonitorSettingsUpdater* newSettingsUpdater,
                           MonitorTasksUpdater* newTasksUpdater, MonitorStationsUpdater* newStationsUpdater)
{
    // A default-constructed record has a null handle, which marks it as not yet filled.
    KORVO_CHECK(handle == nullptr, "MonitorTreeItem");
    KORVO_CHECK(newHandle != nullptr, "MonitorTreeItem");
    handle = newHandle;
    index = newIndex;
    name = newName;
    kind = newKind;
    settingsUpdater = newSettingsUpdater;
    tasksUpdater = newTasksUpdater;
    stationsUpdater = newStationsUpdater;
}
