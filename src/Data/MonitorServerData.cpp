#include "MonitorServerData.h"

#include "GadraPrompt.h"
#include "KBlocking.h"
#include "KException.h"
#include "KFactory.h"
#include "KMessage.h"
#include "MonitorParser.h"
#include "MonitorSettingsUpdater.h"
#include "MonitorStationsUpdater.h"
#include "MonitorTasksUpdater.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <thread>

using namespace KObj;
using namespace Quellar;

namespace {
constexpr const char* Unit = "MonitorServerData";
// Between two connects to a server that refused the last one.
constexpr int64 ProbePauseMs = 150;

// Never returns null, so callers use the result without a test.
CPtr<IRemotingClient> AsRemoting(const CPtr<CObject>& client)
{
    CPtr<IRemotingClient> remoting = PtrCast<IRemotingClient>(client);
    if (!remoting)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("client is not a remoting client"));
    return remoting;
}

// Turns a failed allocation into the library's own exception type; anything else the constructor
// throws passes through unchanged.
template <class T, class... A> T* NewUpdater(A&&... args)
{
    try {
        return new T(std::forward<A>(args)...);
    } catch (const std::bad_alloc&) {
        throw CMemoryException();
    }
}
} // namespace

bool MonitorServerData::Connect(const CUnicodeString& serverAddress)
{
    // Checked before anything is stored, so that a defective call leaves a
    // connected record as it was.
    if (serverAddress.isEmpty())
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("empty server address"));
    if (serverClient || tasksManagerClient)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("already connected"));
    address = serverAddress;

    serverClient = CreateObjectAs<IDVProcessingServerClient>(ServerClientClass);
    tasksManagerClient = CreateObjectAs<IBackgroundTasksManagerClient>(TasksManagerClientClass);

    // The tasks manager is only tried once the server answered, so one
    // attempt shows at most one box.
    if (!ConnectClient(AsRemoting(serverClient))) {
        serverClient.reset();
        tasksManagerClient.reset();
        address.clear();
        return false;
    }
    if (!ConnectClient(AsRemoting(tasksManagerClient))) {
        AsRemoting(serverClient)->Disconnect();
        serverClient.reset();
        tasksManagerClient.reset();
        address.clear();
        return false;
    }
    CreateUpdaters();
    return true;
}

// False means that the user has already seen the error box, so the caller need not report it
// again.
bool MonitorServerData::ConnectClient(const CPtr<IRemotingClient>& client)
{
    if (!client)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("no client"));
    if (address.isEmpty())
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("empty server address"));
    try {
        const int32 protocol = GetRemotingProtocol(0);
        client->Connect(address, protocol);
        // The connection is left open; closing it is up to Connect on a later failure, or to
        // Disconnect.
        return true;
    } catch (const CInternalError&) {
        // Caught ahead of CException, so that a programming error travels on instead of being
        // shown as a failed connection.
        throw;
    } catch (const CException& e) {
        const CUnicodeString text = CMessage("MSG_ZOL_CANT_CONNECT_TO_SERVER", address).GetText() + e.GetText();
        Gadra::GetPromptService().MessageBox(nullptr, text, CMessage("MSG_EN_BP_LORIMAR"), Gadra::MB_ICONERROR);
        return false;
    }
}

// Needs both clients connected and the address set. The updaters are plain pointers, deleted in
// Disconnect.
void MonitorServerData::CreateUpdaters()
{
    settingsUpdater = NewUpdater<MonitorSettingsUpdater>(serverClient, CUnicodeString(address));
    tasksUpdater = NewUpdater<MonitorTasksUpdater>(tasksManagerClient);
    stationsUpdater = NewUpdater<MonitorStationsUpdater>(serverClient);
}

namespace {

// The box names what ended the call that failed, as the status bar does; the
// probe's own failure only when no call's transport failure led to the check.
CUnicodeString LostText(const CException& probeFailure, const KorvoNet::CKorvoNetException* callFailure)
{
    return callFailure ? callFailure->GetText() : probeFailure.GetText();
}

} // namespace

bool MonitorServerData::CheckConnection(CUnicodeString& errorText, const CException* failure) const
{
    if (address.isEmpty())
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("not connected"));
    errorText.clear();
    const auto* netFailure = dynamic_cast<const KorvoNet::CKorvoNetException*>(failure);
    if (netFailure && netFailure->WasServiceSilent()) {
        errorText = netFailure->GetText();
        return false;
    }
    // A server that restarts refuses connections for a moment.
    const int64 comeBackByMs = netFailure && (netFailure->GetCause() == KorvoNet::CKorvoNetException::NC_Refused ||
                                              netFailure->GetCause() == KorvoNet::CKorvoNetException::NC_Reset)
                                   ? netFailure->GetDeadlineMs()
                                   : 0;
    for (;;) {
        CPtr<IDVProcessingServerClient> probe = CreateObjectAs<IDVProcessingServerClient>(ServerClientClass);
        CPtr<IRemotingClient> remoting = AsRemoting(probe);
        try {
            remoting->Connect(address, GetRemotingProtocol(0));
            remoting->Disconnect();
            // The record's own connection must answer too.
            if (settingsUpdater && settingsUpdater->serverClient)
                settingsUpdater->serverClient->GetServerState();
            return true;
        } catch (const CInternalError&) {
            throw;
        } catch (const KorvoNet::CKorvoNetException& e) {
            if (e.GetCause() != KorvoNet::CKorvoNetException::NC_Refused || KorvoNet::SteadyNowMs() >= comeBackByMs) {
                errorText = LostText(e, netFailure);
                return false;
            }
        } catch (const CException& e) {
            errorText = LostText(e, netFailure);
            return false;
        }
        // Not before the next try of a fresh connection would make sense.
        const int64 pauseMs = std::min<int64>(ProbePauseMs, comeBackByMs - KorvoNet::SteadyNowMs());
        RunBlocking([pauseMs] { std::this_thread::sleep_for(std::chrono::milliseconds(std::max<int64>(0, pauseMs))); });
    }
}

void MonitorServerData::Disconnect()
{
    delete settingsUpdater;
    settingsUpdater = nullptr;
    delete tasksUpdater;
    tasksUpdater = nullptr;
    delete stationsUpdater;
    stationsUpdater = nullptr;
    if (serverClient) {
        AsRemoting(serverClient)->Disconnect();
        serverClient.reset();
    }
    if (tasksManagerClient) {
        AsRemoting(tasksManagerClient)->Disconnect();
        tasksManagerClient.reset();
    }
    address.clear();
}
