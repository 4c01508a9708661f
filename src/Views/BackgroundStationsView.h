#pragma once
// The stations of a server: one row per station record of the server's
// stations updater, refreshed in place while the set of stations stays the
// same, and the station commands of the frame on the selected rows.

#include "CCmdUI.h"
#include "CImageList.h"
#include "KGuid.h"
#include "StationRecord.h"
#include "UpdateListView.h"

#include <functional>

class CBackgroundStationsView : public CUpdateListView {
public:
    enum : KObj::int32 {
        COL_POSITION = 0,
        COL_NAME = 1,
        COL_STATUS = 2,
        COL_LOCATION = 3,
        COL_START_AUTO = 4,
        COL_MAX_EXEC_NUM = 5,
        COL_ALLOWED_EXEC_NUM = 6,
        COL_EXEC_PRIORITY = 7,
    };
    // Images of "IDB_ZOL_STATIONS".
    enum : int { IMAGE_STARTED = 0, IMAGE_NOT_STARTED = 1 };

    CBackgroundStationsView();
    ~CBackgroundStationsView() override;

    void Create(Gadra::CWnd* frame, QWidget* viewParent = nullptr, const QRect& viewRect = {}) override;
    void Update(MonitorSettingsUpdater* settingsUpdater, MonitorTasksUpdater* tasksUpdater,
                MonitorStationsUpdater* stationsUpdater) override;
    void Reload() override;

    // The frame's station commands.
    void RemoveSelectedStations();
    void StartSelectedStations();
    void StopSelectedStations(bool immediate);
    bool CanStartSelected() const;
    bool CanSoftStopSelected() const;
    bool CanStopSelected() const;
    void ToggleStartAutomatically();
    // Enabled for exactly one marked row, checked when that station starts by itself.
    void UpdateStartAutomatically(Gadra::CCmdUI& ui) const;
    void SetExecNumberFromCombo();
    void UpdateExecNumberCombo();
    void ShowStationProperties();

    // The identifiers of the selected rows, top to bottom.
    KObj::CArray<KObj::CGuid> CollectSelectedKeys() const;

    MonitorStationsUpdater* GetStationsUpdater() const { return stationsUpdater; }
    const KObj::CArray<KObj::CGuid>& GetStationKeys() const { return stationKeys; }

protected:
    void OnLButtonDblClk(int row) override;

private:
    void Rebuild();
    void AddStationRow(const StationRecord& record);
    void FillStationRow(int row, const StationRecord& record, bool force);
    void RestorePendingSelection();
    const KObj::CGuid& KeyOfRow(int row) const;
    // The record of the selection mark's row; without a mark an internal error.
    const StationRecord& MarkedStation() const;
    void ApplyToMarkedStation(const std::function<void(Quellar::IStationSettings&)>& edit);
    MonitorStationsUpdater& Updater() const;

    MonitorStationsUpdater* stationsUpdater = nullptr;
    KObj::CArray<KObj::CGuid> stationKeys;
    Gadra::CImageList images;
};
