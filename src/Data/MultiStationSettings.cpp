/*
 * Builds one editable copy out of the settings of several stations and later writes the outcome
 * back to each of them through the updater. Construction merges station by station; the setters
 * then touch only the merged state, and ApplyAll reads every station again before writing. A field
 * is written only while its bit is in sameFields. Task types use two masks instead:
 * uniformTaskTypes marks the types with one answer for all stations, commonTaskTypes holds that
 * answer. CheckAllowedTasks belongs before ApplyAll, which treats a station left without types as
 * an internal error.
 */
#include "MultiStationSettings.h"

#include "KException.h"
#include "MonitorStationsUpdater.h"

using namespace KObj;
using namespace Quellar;

namespace {
constexpr const char* Unit = "MultiStationSettings";

CPtr<IStationSettings> AllowedTypesSource(const CPtr<IStationSettings>& settings)
{
    if (!settings)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("station without settings"));
    return settings;
}

uint32 MaskOf(const IStationSettings& settings)
{
    CArray<int32> types;
    settings.GetAllowedTaskTypes(types);
    return MultiStationSettings::TaskTypesToMask(types);
}
} // namespace

// Types 0 and 3 give 0x9. A list that holds nothing but unknown numbers gives 0, not the full
// mask, because only an empty list stands for all types.
uint32 MultiStationSettings::TaskTypesToMask(const CArray<int32>& taskTypes)
{
    if (taskTypes.isEmpty())
        return AllTaskTypes;
    uint32 mask = 0;
    for (int32 type : taskTypes)
        if (type >= 0 && type < 15) // numbers outside 0..14 name no type
            mask |= 1u << type;
    return mask;
}

// The full mask goes back to the empty list. A mask of 0 would give an empty list too and so read
// as all types, which is why ApplyAll stops on 0 before calling this.
CArray<int32> MultiStationSettings::MaskToTaskTypes(uint32 mask)
{
    CArray<int32> types;
    if ((mask & AllTaskTypes) == AllTaskTypes)
        return types;
    for (int32 type = 0; type < 15; ++type)
        if (mask & (1u << type))
            types.append(type);
    return types;
}

MultiStationSettings::MultiStationSettings(MonitorStationsUpdater* stationsUpdater_, const CArray<CGuid>& stationIds_)
    : stationsUpdater(stationsUpdater_), stationIds(stationIds_)
{
    if (!stationsUpdater)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("no stations updater"));
    if (stationIds.isEmpty())
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("no stations"));
    for (const CGuid& id : std::as_const(stationIds))
        MergeStation(id);
}

void MultiStationSettings::MergeStation(const CGuid& id)
{
    const int index = stationsUpdater->FindStation(id);
    if (index < 0)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("unknown station %1").arg(id.ToHex()));
    const CPtr<IStationInfo> info = stationsUpdater->stations.at(index).info;
    if (!info)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("station without info"));
    const CPtr<IStationSettings> settings = AllowedTypesSource(info->GetSettings());

    // The first station supplies the duplicates that later stations are compared with. All field
    // bits start set, and further merges only clear them.
    if (!mergedInfo) {
        mergedInfo = DuplicateAs(info);
        mergedSettings = DuplicateAs(settings);
        sameFields = AllFields;
    } else {
        // With a second station the name stops being uniform even if both are equal; the merged
        // name becomes a joined list such as "A; B".
        sameFields &= ~uint32(MSF_Name);
        mergedSettings->SetName(mergedSettings->GetName() + QStringLiteral("; ") + settings->GetName());
        // A cleared bit stays cleared, and the merged value remains the first station's, so
        // comparing each station with that one value finds every difference.
        if ((sameFields & MSF_MaxExecutors) && mergedSettings->GetMaxExecutors() != settings->GetMaxExecutors())
            sameFields &= ~uint32(MSF_MaxExecutors);
        if ((sameFields & MSF_Priority) && mergedSettings->GetPriority() != settings->GetPriority())
            sameFields &= ~uint32(MSF_Priority);
        if ((sameFields & MSF_AutoStart) && mergedSettings->GetAutoStart() != settings->GetAutoStart())
            sameFields &= ~uint32(MSF_AutoStart);
        if ((sameFields & MSF_NumericOption) && mergedSettings->GetNumericOption() != settings->GetNumericOption())
            sameFields &= ~uint32(MSF_NumericOption);
        // Keeps the lowest count; a station whose status is not 0 cannot lower it.
        if (info->GetStatus() == 0 && mergedInfo->GetAllowedExecutors() > info->GetAllowedExecutors())
            mergedInfo->SetAllowedExecutors(info->GetAllowedExecutors());
    }

    const uint32 mask = MaskOf(*settings);
    if (firstStation) {
        commonTaskTypes = mask;
        uniformTaskTypes = AllTaskTypes;
        firstStation = false;
    } else {
        // The XOR yields the types on which this station differs from the common ones. With 0x7
        // merged and 0x5 arriving it is 0x2, so uniform becomes 0x7ffd and common 0x5. Narrowing
        // commonTaskTypes first would hide that difference.
        uniformTaskTypes &= ~(mask ^ commonTaskTypes) & AllTaskTypes;
        commonTaskTypes &= mask;
    }
}

// One type without a uniform answer makes the whole group mixed. Otherwise a single allowed type
// is enough for 1: group 0x3 with common 0x1 gives 1.
int MultiStationSettings::GetTaskGroupState(uint32 groupMask) const
{
    if ((groupMask & ~uniformTaskTypes) & AllTaskTypes)
        return 2;
    return (groupMask & commonTaskTypes) ? 1 : 0;
}

// A state other than 0 or 1 changes neither mask, so a mixed group stays mixed and each station
// keeps its own types there. Setting the uniform bits is what makes the choice override every
// station.
void MultiStationSettings::SetTaskGroupState(uint32 groupMask, int state)
{
    groupMask &= AllTaskTypes;
    if (state == 1)
        commonTaskTypes |= groupMask;
    else if (state == 0)
        commonTaskTypes &= ~groupMask & AllTaskTypes;
    else
        return;
    uniformTaskTypes |= groupMask;
}

// The bit is set before any setter runs. Calling this without then setting a value would spread
// the merged object's present value to all stations.
CPtr<IStationSettings> MultiStationSettings::EditSettings(uint32 field)
{
    sameFields |= field;
    return mergedSettings;
}

void MultiStationSettings::SetPriority(int32 priority)
{
    EditSettings(MSF_Priority)->SetPriority(priority);
}

// Mixed types come from the station, uniform ones from the merged answer. With uniform 0x7ffd and
// common 0x5, a station at 0x7 gets 0x2 | 0x5 = 0x7 and one at 0x5 keeps 0x5, so an unedited merge
// alters nobody's types.
uint32 MultiStationSettings::ResultMask(uint32 stationMask) const
{
    return ((stationMask & ~uniformTaskTypes) | (commonTaskTypes & uniformTaskTypes)) & AllTaskTypes;
}

// Collects all failing stations before raising, so that one error names them together. Stations no
// longer known are skipped, as in ApplyAll.
void MultiStationSettings::CheckAllowedTasks() const
{
    QStringList failing;
    for (const CGuid& id : stationIds) {
        const int index = stationsUpdater->FindStation(id);
        if (index < 0)
            continue;
        const CPtr<IStationSettings> settings = AllowedTypesSource(stationsUpdater->stations.at(index).settings);
        if (ResultMask(MaskOf(*settings)) == 0)
            failing.append(settings->GetName());
    }
    if (!failing.isEmpty())
        GenerateCheck(CError(QStringLiteral(QT_TRID_NOOP("ERR_ZOL_STATION_HAS_NO_ALLOWED_TASKS")),
                             {QString::number(failing.size()), failing.join(QStringLiteral("; ")), CUnicodeString()}));
}

void MultiStationSettings::ApplyAll()
{
    if ((sameFields & MSF_Name) && stationIds.size() != 1)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("a name for several stations"));
    for (const CGuid& id : std::as_const(stationIds)) {
        const int index = stationsUpdater->FindStation(id);
        if (index < 0)
            continue;
        const CPtr<IStationInfo> info = stationsUpdater->stations.at(index).info;
        if (!info)
            KORVO_INTERNAL_ERROR(Unit, QStringLiteral("station without info"));
        // Starts from the station's present settings, so fields that differ between stations keep
        // their own values.
        CPtr<IStationSettings> copy = DuplicateAs(AllowedTypesSource(info->GetSettings()));
        if (sameFields & MSF_MaxExecutors)
            copy->SetMaxExecutors(mergedSettings->GetMaxExecutors());
        if (sameFields & MSF_Priority)
            copy->SetPriority(mergedSettings->GetPriority());
        if (sameFields & MSF_AutoStart)
            copy->SetAutoStart(mergedSettings->GetAutoStart());
        if (sameFields & MSF_NumericOption)
            copy->SetNumericOption(mergedSettings->GetNumericOption());
        if (sameFields & MSF_Name)
            copy->SetName(mergedSettings->GetName());
        // The copy still carries the station's own types here; they must be read before
        // SetAllowedTaskTypes replaces them.
        const uint32 mask = ResultMask(MaskOf(*copy));
        if (mask == 0)
            KORVO_INTERNAL_ERROR(Unit, QStringLiteral("station left without task types"));
        copy->SetAllowedTaskTypes(MaskToTaskTypes(mask));
        stationsUpdater->ApplyStationSettings(id, copy);
    }
}
