/*
 * Holds what a list shows about one station and turns it into display texts. SetInfo swaps in
 * newly received objects, Update copies their values into plain fields and notes whether one
 * differed, and the text getters read those fields. After SetInfo the texts therefore stay as they
 * were until Update runs.
 */
#include "StationRecord.h"

#include "KException.h"
#include "KMessage.h"
#include "NetworkFailure.h"

using namespace KObj;
using namespace Quellar;

namespace {
constexpr const char* Unit = "StationRecord";

CPtr<IStationSettings> SettingsOf(const CPtr<IStationInfo>& info)
{
    if (!info)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("no station info"));
    CPtr<IStationSettings> settings = info->GetSettings();
    if (!settings)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("station info without settings"));
    return settings;
}

// Only ever raises the flag, so one flag can collect the outcome of several assignments.
template <class T> void Assign(T& member, const T& value, bool& changed)
{
    if (!(member == value)) {
        member = value;
        changed = true;
    }
}
} // namespace

// The location is read through the settings member, so settings must be declared before location
// in the class. SetInfo does not refresh id or location.
StationRecord::StationRecord(const CPtr<IStationInfo>& info_, int32 position_)
    : info(info_), settings(SettingsOf(info_)), id(info_->GetId()), location(settings->GetLocation()),
      position(position_)
{
}

void StationRecord::SetInfo(const CPtr<IStationInfo>& info_)
{
    // Checked before either member is replaced, so a failure leaves the old info and settings
    // together.
    CPtr<IStationSettings> newSettings = SettingsOf(info_);
    info = info_;
    settings = std::move(newSettings);
}

// A settings name that merely repeats the location does not count as chosen: name "host1" at
// location "host1" with "Node A" reported shows "Node A". Any other non-empty settings name wins
// over the reported one.
CUnicodeString StationRecord::DisplayName(const CUnicodeString& settingsName, const CUnicodeString& location,
                                          const CUnicodeString& reportedName)
{
    if (reportedName.isEmpty() || (!settingsName.isEmpty() && settingsName != location))
        return settingsName;
    return reportedName;
}

// Makes the text a single line: CR is dropped and LF becomes a space, so CR LF leaves one space,
// not two.
CUnicodeString StationRecord::CleanDetails(const CUnicodeString& details)
{
    if (!details.contains(QChar(10)) && !details.contains(QChar(13)))
        return details; // shared, no copy on every poll
    CUnicodeString result;
    result.reserve(details.size());
    for (QChar c : details) {
        if (c == QChar(13))
            continue;
        result.append(c == QChar(10) ? QChar(' ') : c);
    }
    return result;
}

void StationRecord::Update()
{
    // Reset on each call, so the flag speaks of the latest update alone.
    changed = false;
    Assign(name, DisplayName(settings->GetName(), location, CleanDetails(info->GetReportedName())), changed);
    Assign(status, info->GetStatus(), changed);
    Assign(statusDetails, CleanDetails(info->GetStatusDetails()), changed);
    Assign(maxExecutors, settings->GetMaxExecutors(), changed);
    Assign(allowedExecutors, info->GetAllowedExecutors(), changed);
    Assign(autoStart, settings->GetAutoStart(), changed);
    Assign(priority, settings->GetPriority(), changed);
}

CUnicodeString StationRecord::GetStatusText() const
{
    // Indexed by status, so the order must follow the status values; a new status needs an entry
    // here and a new upper bound in the check below.
    static const char* const ids[] = {QT_TRID_NOOP("MSG_ZOL_STARTED"), QT_TRID_NOOP("MSG_ZOL_STOPPED"),
                                      QT_TRID_NOOP("MSG_ZOL_STOPPING"), QT_TRID_NOOP("MSG_ZOL_RESTARTING"),
                                      QT_TRID_NOOP("MSG_ZOL_STARTING")};
    if (status < 0 || status > SS_Starting)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("station status %1").arg(status));
    CUnicodeString text = CMessage(ids[status]);
    // The details get their readable cause inside the brackets, as in " [cause: technical text]".
    if (!statusDetails.isEmpty())
        text += QStringLiteral(" [") + NetworkFailure::Readable(statusDetails) + QLatin1Char(']');
    return text;
}

CUnicodeString StationRecord::GetLocationText() const
{
    // Compares the exact text; other spellings of the local machine are shown as they are.
    if (location == QLatin1String("127.0.0.1"))
        return CMessage("MSG_ZOL_LOCALHOST");
    return location;
}

CUnicodeString StationRecord::GetAutoStartText() const
{
    return CMessage(autoStart ? QT_TRID_NOOP("MSG_ZOL_YES") : QT_TRID_NOOP("MSG_ZOL_NO"));
}

CUnicodeString StationRecord::GetMaxExecutorsText() const
{
    // -1 stands for no set number and is shown as the undefined text.
    if (maxExecutors == -1)
        return CMessage("MSG_ZOL_UNDEFINED_EXEC_NUMBER");
    return QString::number(maxExecutors);
}

CUnicodeString StationRecord::GetAllowedExecutorsText() const
{
    // The count is shown only for a started station; in other states the field keeps its value but
    // the text is undefined.
    if (status != SS_Started)
        return CMessage("MSG_ZOL_UNDEFINED_EXEC_NUMBER");
    return QString::number(allowedExecutors);
}

CUnicodeString StationRecord::GetPriorityText() const
{
    switch (priority) {
    case PriorityBelowNormal:
        return CMessage("MSG_ZOL_PRIORITY5_BELOW_NORMAL");
    case PriorityAboveNormal:
        return CMessage("MSG_ZOL_PRIORITY5_ABOVE_NORMAL");
    // Every value other than the two named ones reads as normal.
    default:
        return CMessage("MSG_ZOL_PRIORITY5_NORMAL");
    }
}
