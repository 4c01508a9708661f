#pragma once
// One processing station as the stations view shows it.

#include "Quellar.h"

enum TStationStatus : KObj::int32 {
    SS_Started = 0,
    SS_Stopped = 1,
    SS_Stopping = 2,
    SS_Restarting = 3,
    SS_Starting = 4,
};

class StationRecord {
public:
    StationRecord() = default; // an empty slot for containers; not a usable record
    StationRecord(const KObj::CPtr<Quellar::IStationInfo>& info, KObj::int32 position);

    // Takes this poll's info object and its settings.
    void SetInfo(const KObj::CPtr<Quellar::IStationInfo>& info);
    // Re-reads the shown values; sets changed when one of them differs.
    void Update();

    KObj::CUnicodeString GetName() const { return name; }
    KObj::CUnicodeString GetLocation() const { return location; }
    KObj::CPtr<Quellar::IStationSettings> GetSettings() const { return settings; }

    KObj::CUnicodeString GetStatusText() const;
    KObj::CUnicodeString GetLocationText() const;
    KObj::CUnicodeString GetAutoStartText() const;
    KObj::CUnicodeString GetMaxExecutorsText() const;
    KObj::CUnicodeString GetAllowedExecutorsText() const;
    KObj::CUnicodeString GetPriorityText() const;

    // The name to show: the station's own name while the administrator has
    // not renamed it (its settings name is still the location it was added
    // by), otherwise the settings name.
    static KObj::CUnicodeString DisplayName(const KObj::CUnicodeString& settingsName,
                                            const KObj::CUnicodeString& location,
                                            const KObj::CUnicodeString& reportedName);

    // Line feeds become spaces, carriage returns are dropped.
    static KObj::CUnicodeString CleanDetails(const KObj::CUnicodeString& details);

    KObj::CPtr<Quellar::IStationInfo> info;
    KObj::CPtr<Quellar::IStationSettings> settings;
    KObj::CGuid id;
    KObj::CUnicodeString name;
    KObj::CUnicodeString location;
    KObj::int32 status = SS_Stopped;
    KObj::CUnicodeString statusDetails;
    bool autoStart = false;
    KObj::int32 maxExecutors = -1;
    KObj::int32 allowedExecutors = 0;
    KObj::int32 priority = Quellar::PriorityBelowNormal;
    KObj::int32 position = 0;
    bool changed = false;
    bool seen = true;
};
