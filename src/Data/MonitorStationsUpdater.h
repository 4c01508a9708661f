#pragma once
// The view model of the processing stations of one connected server: polls
// the station list, keeps one record per station in the order the stations
// first appeared, and carries out the station commands.

#include "StationRecord.h"

#include <QHash>

class MonitorStationsUpdater {
public:
    explicit MonitorStationsUpdater(const KObj::CPtr<Quellar::IDVProcessingServerClient>& serverClient);
    MonitorStationsUpdater(const MonitorStationsUpdater&) = delete;
    MonitorStationsUpdater& operator=(const MonitorStationsUpdater&) = delete;

    // Polls the server; true when a record was added or removed.
    bool Refresh();
    // Index in stations, or -1.
    int FindStation(const KObj::CGuid& id) const;
    StationRecord& GetStation(const KObj::CGuid& id);
    const StationRecord& GetStation(const KObj::CGuid& id) const;

    KObj::CGuid AddStation(const KObj::CUnicodeString& stationName);
    void RemoveStations(const KObj::CArray<KObj::CGuid>& ids);
    void StartStations(const KObj::CArray<KObj::CGuid>& ids);
    void StopStations(const KObj::CArray<KObj::CGuid>& ids, bool immediate);
    bool HasStationWithStatus(const KObj::CArray<KObj::CGuid>& ids, KObj::int32 status) const;
    bool HasStationNotStopped(const KObj::CArray<KObj::CGuid>& ids) const;
    void ApplyStationSettings(const KObj::CGuid& id, const KObj::CPtr<Quellar::IStationSettings>& settings);
    bool CheckStationConnection(const KObj::CGuid& id, KObj::CUnicodeString& errorText) const;

    KObj::CPtr<Quellar::IDVProcessingServerClient> serverClient;
    KObj::CArray<StationRecord> stations;

private:
    Quellar::IDVProcessingServerClient& Client() const;
    int IndexOf(const KObj::CGuid& id) const; // internal error when missing
    void RebuildIndex();

    // id -> index in stations, so that a poll of many stations stays linear.
    QHash<KObj::CGuid, int> stationIndex;
};
