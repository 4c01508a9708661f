#pragma once
// Editing the settings of one or several stations at once: the settings are
// merged into one editable object with a record of which values are the same
// everywhere; on apply only uniform values and the user's edits are written.

#include "Quellar.h"

class MonitorStationsUpdater;

enum TMultiStationField : KObj::uint32 {
    MSF_Name = 0x1,
    MSF_MaxExecutors = 0x2,
    MSF_Priority = 0x4,
    MSF_AutoStart = 0x8,
    MSF_NumericOption = 0x10,
};

class MultiStationSettings {
public:
    static constexpr KObj::uint32 AllTaskTypes = 0x7fff; // task types 0..14
    static constexpr KObj::uint32 AllFields = 0x1f;

    MultiStationSettings(MonitorStationsUpdater* stationsUpdater, const KObj::CArray<KObj::CGuid>& stationIds);

    void MergeStation(const KObj::CGuid& id);

    // 2 mixed, 1 allowed, 0 not allowed.
    int GetTaskGroupState(KObj::uint32 groupMask) const;
    void SetTaskGroupState(KObj::uint32 groupMask, int state);

    // Marks the field as set by the user and returns the object to call its
    // setter on.
    KObj::CPtr<Quellar::IStationSettings> EditSettings(KObj::uint32 field);
    void SetPriority(KObj::int32 priority);

    void CheckAllowedTasks() const;
    void ApplyAll();

    // An empty array allows every type.
    static KObj::uint32 TaskTypesToMask(const KObj::CArray<KObj::int32>& taskTypes);
    static KObj::CArray<KObj::int32> MaskToTaskTypes(KObj::uint32 mask);

    MonitorStationsUpdater* stationsUpdater = nullptr;
    KObj::CArray<KObj::CGuid> stationIds;
    KObj::uint32 sameFields = 0;
    KObj::CPtr<Quellar::IStationSettings> mergedSettings;
    KObj::CPtr<Quellar::IStationInfo> mergedInfo;
    KObj::uint32 uniformTaskTypes = 0;
    KObj::uint32 commonTaskTypes = 0;
    bool firstStation = true;

private:
    KObj::uint32 ResultMask(KObj::uint32 stationMask) const;
};
