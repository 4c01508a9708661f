/*
 * Polls a server's station list into one record per station and runs the station commands on ids
 * chosen by the caller. Refresh merges the list into stations, and stationIndex maps each id to
 * its place there, so the two must change together. Commands find their records through IndexOf,
 * which raises an internal error for an unknown id, while ApplyStationSettings ignores one. Adding
 * and removing only tell the server; the records follow at the next Refresh. Ordinary failures to
 * start or stop a station are shown one by one and the loop goes on.
 */
#include "MonitorStationsUpdater.h"

#include "GadraPrompt.h"
#include "KException.h"
#include "KFactory.h"
#include "KMessage.h"
#include "KTime.h"
#include "MonitorApp.h"
#include "MonitorParser.h"

#include <algorithm>

using namespace KObj;
using namespace Quellar;

namespace {
constexpr const char* Unit = "MonitorStationsUpdater";
// Flags of the window library's question with a check mark: Yes/No, question icon, modal to the frame.
constexpr unsigned StopQuestionFlags = Gadra::MBC_OWNERMODAL | Gadra::MBC_ICONQUESTION | Gadra::MBC_YESNO;
// Stops the build if the library's constants ever combine to another value.
static_assert(StopQuestionFlags == 0x300c);
// Lets the server begin the state change before the caller refreshes.
constexpr uint32 StartSettleMs = 100;
} // namespace

MonitorStationsUpdater::MonitorStationsUpdater(const CPtr<IDVProcessingServerClient>& serverClient_)
    : serverClient(serverClient_)
{
    if (!serverClient)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("no server client"));
}

IDVProcessingServerClient& MonitorStationsUpdater::Client() const
{
    if (!serverClient)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("no server client"));
    return *serverClient;
}

int MonitorStationsUpdater::FindStation(const CGuid& id) const
{
    // The default of -1 lets callers tell a missing id from index 0.
    return stationIndex.value(id, -1);
}

int MonitorStationsUpdater::IndexOf(const CGuid& id) const
{
    const int index = FindStation(id);
    if (index < 0)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("unknown station %1").arg(id.ToHex()));
    return index;
}

// The reference points into stations, so it must not be kept across a Refresh, which may append,
// move or erase records.
StationRecord& MonitorStationsUpdater::GetStation(const CGuid& id)
{
    return stations[IndexOf(id)];
}

const StationRecord& MonitorStationsUpdater::GetStation(const CGuid& id) const
{
    return stations.at(IndexOf(id));
}

// Needed after records have moved, since each later index shifts. An append needs only its own
// insert.
void MonitorStationsUpdater::RebuildIndex()
{
    stationIndex.clear();
    stationIndex.reserve(stations.size());
    for (int i = 0; i < stations.size(); ++i)
        stationIndex.insert(stations.at(i).id, i);
}

// Works in three passes: merge the polled list, update every record and note those not seen, then
// drop these. The result tells only of records added or removed; a changed status or position
// alone gives false.
bool MonitorStationsUpdater::Refresh()
{
    CArray<CPtr<IStationInfo>> infos;
    Client().GetStations(infos);
    bool listChanged = false;

    for (int i = 0; i < infos.size(); ++i) {
        const CPtr<IStationInfo>& info = infos.at(i);
        if (!info)
            KORVO_INTERNAL_ERROR(Unit, QStringLiteral("null station in the list"));
        const CGuid& id = info->GetId();
        const int index = FindStation(id);
        if (index < 0) {
            stations.append(StationRecord(info, i));
            // Indexed at once, so an id that comes twice in one list finds this record the second
            // time instead of adding another.
            stationIndex.insert(id, int(stations.size() - 1));
            listChanged = true;
        } else {
            StationRecord& record = stations[index];
            // The place in the server's list can change from poll to poll, while the record keeps
            // its own place in stations.
            record.position = i;
            record.SetInfo(info);
            record.seen = true;
        }
    }

    // Every record is read, including those about to go.
    CArray<bool> gone(stations.size(), false);
    bool anyGone = false;
    for (qsizetype i = 0; i < stations.size(); ++i) {
        StationRecord& record = stations[i];
        record.Update();
        if (!record.seen)
            gone[i] = anyGone = true;
        // Cleared for the next poll, where only a station that is listed again gets it set.
        record.seen = false;
    }
    if (anyGone) {
        // One compacting pass keeps the order of the remaining records.
        qsizetype kept = 0;
        for (qsizetype i = 0; i < stations.size(); ++i) {
            if (gone.at(i))
                continue;
            // With four records and number 1 gone, record 2 moves to 1 and 3 to 2, kept ends at 3
            // and the last slot is erased. The test avoids moving a record onto itself.
            if (kept != i)
                stations[kept] = std::move(stations[i]);
            ++kept;
        }
        stations.erase(stations.begin() + kept, stations.end());
        RebuildIndex();
        listChanged = true;
    }
    return listChanged;
}

CGuid MonitorStationsUpdater::AddStation(const CUnicodeString& stationName)
{
    return Client().AddStation(stationName, 0);
}

void MonitorStationsUpdater::RemoveStations(const CArray<CGuid>& ids)
{
    for (qsizetype i = ids.size() - 1; i >= 0; --i) {
        // Called for its check alone: an unknown id raises the internal error before the server is
        // asked to remove it.
        IndexOf(ids.at(i));
        Client().RemoveStation(ids.at(i));
    }
}

void MonitorStationsUpdater::StartStations(const CArray<CGuid>& ids)
{
    for (qsizetype i = ids.size() - 1; i >= 0; --i) {
        const StationRecord& record = stations.at(IndexOf(ids.at(i)));
        // A station already started is skipped without a message, so a mixed selection can be
        // started as a whole.
        if (record.status == SS_Started)
            continue;
        try {
            Client().StartStation(ids.at(i));
        } catch (const CInternalError&) {
            throw;
        } catch (const CException& e) {
            Gadra::GetPromptService().MessageBox(nullptr,
                                                 CMessage("MSG_ZOL_CANNOT_START_STATION", record.name, e.GetText()),
                                                 CUnicodeString(), Gadra::MB_OK);
        }
    }
    // Waits once for the whole batch, not once per station, and also when none had to be started.
    Sleep(StartSettleMs);
}

// One question covers the whole selection, and anything but Yes leaves every station as it is. The
// check mark's answer counts only after a Yes.
void MonitorStationsUpdater::StopStations(const CArray<CGuid>& ids, bool immediate)
{
    bool disableAutoStart = true;
    const int answer = Gadra::GetPromptService().MessageBoxWithCheck(
        GetMonitorApp().GetMainWnd(), CMessage("MSG_ZOL_STOP_STATIONS_CONFIRMATION"), CUnicodeString(),
        StopQuestionFlags, CMessage("MSG_ZOL_DISABLE_AUTO_START"), disableAutoStart);
    if (answer != Gadra::IDYES)
        return;

    for (qsizetype i = ids.size() - 1; i >= 0; --i) {
        const CGuid id = ids.at(i);
        const StationRecord& record = stations.at(IndexOf(id));
        // A station that is already stopping gets a second call only for an immediate stop, which
        // passes 0 instead of -1. With immediate false it is left to finish.
        if (record.status == SS_Started || (record.status == SS_Stopping && immediate)) {
            try {
                Client().StopStation(id, immediate ? 0 : -1);
            } catch (const CInternalError&) {
                throw;
            } catch (const CException& e) {
                Gadra::GetPromptService().MessageBox(nullptr,
                                                     CMessage("MSG_ZOL_STOP_STATION_ERROR", record.name, e.GetText()),
                                                     CUnicodeString(), Gadra::MB_OK);
            }
        }
        // Applies to each chosen station, including one that was already stopped or whose stop
        // failed with a message.
        if (disableAutoStart) {
            // The change is made on a duplicate, so the record keeps its old settings if the
            // server call throws.
            CPtr<IStationSettings> copy = DuplicateAs(stations.at(IndexOf(id)).settings);
            copy->SetAutoStart(false);
            ApplyStationSettings(id, copy);
        }
    }
}

// An empty selection gives false. The search runs from the end and stops at the first match, so
// ids before it are not checked for being known.
bool MonitorStationsUpdater::HasStationWithStatus(const CArray<CGuid>& ids, int32 status) const
{
    for (qsizetype i = ids.size() - 1; i >= 0; --i)
        if (stations.at(IndexOf(ids.at(i))).status == status)
            return true;
    return false;
}

bool MonitorStationsUpdater::HasStationNotStopped(const CArray<CGuid>& ids) const
{
    for (qsizetype i = ids.size() - 1; i >= 0; --i)
        if (stations.at(IndexOf(ids.at(i))).status != SS_Stopped)
            return true;
    return false;
}

// A station that has gone since the caller took its id is passed over quietly, even with null
// settings; for a known station null is an internal error.
void MonitorStationsUpdater::ApplyStationSettings(const CGuid& id, const CPtr<IStationSettings>& settings)
{
    const int index = FindStation(id);
    if (index < 0)
        return;
    if (!settings)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("no settings to apply"));
    Client().SetStationSettings(id, settings);
    // Set after the server call has returned, so the record never shows settings the call failed
    // to deliver.
    stations[index].settings = settings;
}

bool MonitorStationsUpdater::CheckStationConnection(const CGuid& id, CUnicodeString& errorText) const
{
    const CUnicodeString location = stations.at(IndexOf(id)).location;
    if (location.isEmpty())
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("station without location"));
    errorText.clear();
    // The test uses a client of its own, connected and closed again at once, so no connection is
    // kept.
    CPtr<IDVProcessingStationClient> client = CreateObjectAs<IDVProcessingStationClient>(StationClientClass);
    CPtr<IRemotingClient> remoting = PtrCast<IRemotingClient>(client);
    if (!remoting)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("station client is not a remoting client"));
    try {
        remoting->Connect(location, GetRemotingProtocol(1));
        remoting->Disconnect();
        return true;
    } catch (const CInternalError&) {
        throw;
    } catch (const CException& e) {
        // A failure in Disconnect lands here too and counts as a failed check. On success
        // errorText stays empty.
        errorText = e.GetText();
        return false;
    }
}
