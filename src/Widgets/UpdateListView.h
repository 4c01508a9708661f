#pragma once
// The base of the right-hand views of the monitor window: a report view that
// lives in the frame, is refreshed by it from the data layer, offers the
// actions menu of its kind on the rows and the columns menu on the header,
// and turns its own accelerators into commands for the frame.

#include "ReportView.h"

class IViewFrame;
class MonitorSettingsUpdater;
class MonitorTasksUpdater;
class MonitorStationsUpdater;

enum : int {
    ID_ZOL_CUSTOMIZE_COLUMNS = 40040,
    ID_ZOL_RESET_SORT = 40041,
};

class CUpdateListView : public CReportView {
public:
    CUpdateListView();
    ~CUpdateListView() override;

    // Creates the hidden list as a child of the frame: inside viewParent
    // (default: the frame's window) in viewRect (default: all of it).
    virtual void Create(Gadra::CWnd* frame, QWidget* viewParent = nullptr, const QRect& viewRect = {});
    // Refreshes the rows from the data layer; each view uses the updater of
    // its own kind, any of them may be null.
    virtual void Update(MonitorSettingsUpdater* settingsUpdater, MonitorTasksUpdater* tasksUpdater,
                        MonitorStationsUpdater* stationsUpdater) = 0;
    // Fills all rows again (they have been deleted) from what the view has.
    virtual void Reload() = 0;
    // Screen coordinates.
    virtual void ShowActionsMenu(int x, int y);

    Gadra::CWnd* GetFrame() const { return frame; }
    // The frame as the monitor window's frame; null in any other window.
    IViewFrame* GetViewFrame() const { return viewFrame; }
    int GetViewType() const { return viewType; }
    bool IsAutoRefresh() const { return autoRefresh; }
    bool IsColumnsMenuEnabled() const { return columnsMenuEnabled; }

    const Gadra::CMessageMap* GetMessageMap() const override;
    void OnContextMenu(int x, int y) override;

protected:
    // The accelerator table of that name: its keys work while the list has
    // the focus, and their commands go to the frame.
    void LoadAccelerators(const KObj::CUnicodeString& resourceName);

    void OnCustomizeColumns();
    void OnResetSort();

    Gadra::CWnd* frame = nullptr;
    IViewFrame* viewFrame = nullptr;
    bool autoRefresh = false;
    int viewType = 0;
    KObj::CUnicodeString accelerators;
    bool columnsMenuEnabled = false;
};
