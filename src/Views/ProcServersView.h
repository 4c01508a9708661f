#pragma once
// The connected processing servers with their state, location and
// description, shown for the root of the monitor tree. Rebuilt when the
// frame marks the server list as changed, refreshed in place otherwise.

#include "CImageList.h"
#include "UpdateListView.h"

class IViewFrame;

class CProcServersView : public CUpdateListView {
public:
    enum : KObj::int32 { COL_NAME = 0, COL_STATUS = 1, COL_LOCATION = 2, COL_DESCRIPTION = 3 };

    CProcServersView();
    ~CProcServersView() override;

    void Create(Gadra::CWnd* frame, QWidget* viewParent = nullptr, const QRect& viewRect = {}) override;
    // The arguments are not used: every server of the application is shown.
    void Update(MonitorSettingsUpdater* settingsUpdater, MonitorTasksUpdater* tasksUpdater,
                MonitorStationsUpdater* stationsUpdater) override;
    void Reload() override;

    // State and image of every row; with texts also name and description.
    void UpdateServerRows(bool withTexts);

    static KObj::CUnicodeString GetStateText(KObj::int32 state);
    // Line breaks become single spaces.
    static KObj::CUnicodeString FlattenDescription(const KObj::CUnicodeString& description);

    const KObj::CArray<MonitorSettingsUpdater*>& GetServerUpdaters() const { return serverUpdaters; }

protected:
    void OnLButtonDblClk(int row) override;

private:
    void RebuildServerRows();
    MonitorSettingsUpdater& RowUpdater(int row) const;
    IViewFrame& Frame() const;

    KObj::CArray<MonitorSettingsUpdater*> serverUpdaters;
    Gadra::CImageList images;
};
