#pragma once
// The console's start as the console benchmarks run it: the application
// object and its frame against a server, then the user opens the server's
// tasks node.

#include "AppSettings.h"
#include "MonitorTreeKinds.h"
#include "RavelinApp.h"

#include <memory>

namespace consolebench {

// Server mode start-up against the server at address, with the default layout.
inline std::unique_ptr<CRavelinApp> StartConsole(const QString& address)
{
    AppSettings::RememberedServer().Set(address);
    AppSettings::ServerMonitorLayout().Set({});
    auto app = std::make_unique<CRavelinApp>();
    app->StartServerMode();
    return app;
}

inline void OpenTasksNode(CRavelinApp& app)
{
    CMonitorTreeView& tree = app.GetFrame().GetTree();
    for (const MonitorTreeItem& item : tree.GetItems())
        if (item.kind == MOK_Tasks) {
            tree.SelectItem(item.handle);
            return;
        }
}

// Whether the tasks view is shown with a row for each of count tasks.
inline bool ShowsEveryTask(CRavelinApp& app, int count)
{
    CUpdateListView* view = app.GetFrame().GetCurrentView();
    return view && view == app.GetFrame().GetView(MOK_Tasks) && view->GetItemCount() == count;
}

} // namespace consolebench
