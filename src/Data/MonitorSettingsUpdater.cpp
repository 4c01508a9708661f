#include "MonitorSettingsUpdater.h"

#include "GadraPrompt.h"
#include "KException.h"
#include "KMessage.h"
#include "MonitorApp.h"

using namespace KObj;
using namespace Quellar;

namespace {
constexpr const char* Unit = "MonitorSettingsUpdater";
}

// With no server in the application's list this Refresh returns at once, so serverSettings stays
// null and GetAppServer or a setter raises an internal error until a later Refresh. With one
// server already listed, the next one reads its settings here.
MonitorSettingsUpdater::MonitorSettingsUpdater(const CPtr<IDVProcessingServerClient>& serverClient_,
                                               const CUnicodeString& address_)
    : serverClient(serverClient_), address(address_)
{
    Refresh();
}

IDVProcessingServerClient& MonitorSettingsUpdater::Client() const
{
    if (!serverClient)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("no server client"));
    return *serverClient;
}

IProcessingServerSettings& MonitorSettingsUpdater::Settings() const
{
    if (!serverSettings)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("no server settings"));
    return *serverSettings;
}

// Valid indexes run from 0 to size - 1; with three folders, 3 and -1 both end in the internal
// error, and so does a null entry.
IHotFolder& MonitorSettingsUpdater::HotFolder(int index) const
{
    if (index < 0 || index >= hotFolders.size() || !hotFolders.at(index))
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("hot folder index %1").arg(index));
    return *hotFolders.at(index);
}

void MonitorSettingsUpdater::Refresh()
{
    // While connecting, the server is not in the application's list yet; the
    // first periodic refresh reads the settings.
    if (GetMonitorApp().GetServerCount() == 0)
        return;
    CPtr<IProcessingServerSettings> remote = Client().GetServerSettings();
    if (!remote)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("no settings from the server"));
    // Edits go to this duplicate, so the object the client returned stays as it was until
    // SetServerSettings.
    serverSettings = DuplicateAs(remote);
    name = serverSettings->GetName();
    description = serverSettings->GetDescription();
    // An index a caller took before this point may name another folder afterwards, or none.
    hotFolders.clear();
    serverSettings->GetHotFolders(hotFolders);
}

CUnicodeString MonitorSettingsUpdater::GetLocationText() const
{
    // Only this exact text gets the local wording; a host name or another loopback address is
    // shown as entered.
    if (address == QLatin1String("127.0.0.1"))
        return CMessage("MSG_ZOL_LOCALHOST");
    return address;
}

CUnicodeString MonitorSettingsUpdater::GetAppServer() const
{
    return Settings().GetAppServer();
}

// Reading back after the store makes the cached name and description show what the server reports,
// not what was typed.
void MonitorSettingsUpdater::StoreAndRefresh()
{
    Client().SetServerSettings(serverSettings);
    Refresh();
}

void MonitorSettingsUpdater::SetServerName(const CUnicodeString& newName)
{
    // Checked before the local copy is touched, so an empty name leaves nothing to undo.
    if (newName.isEmpty())
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("empty server name"));
    Settings().SetName(newName);
    StoreAndRefresh();
}

void MonitorSettingsUpdater::SetDescription(const CUnicodeString& newDescription)
{
    Settings().SetDescription(newDescription);
    StoreAndRefresh();
}

void MonitorSettingsUpdater::SaveHotFolders()
{
    Settings().SetHotFolders(hotFolders);
    StoreAndRefresh();
}

CUnicodeString MonitorSettingsUpdater::GetHotFolderText(int index) const
{
    IHotFolder& folder = HotFolder(index);
    if (folder.IsTestProject())
        return CMessage("MSG_ZOL_TEST_PROJECT_NAME_PATTERN", folder.GetProjectName());
    return folder.GetProjectName();
}

CUnicodeString MonitorSettingsUpdater::GetHotFolderProblem(int index) const
{
    return HotFolder(index).GetProblem();
}

bool MonitorSettingsUpdater::IsHotFolderEnabled(int index) const
{
    return HotFolder(index).IsEnabled();
}

// Changes the entry in hotFolders only. Several folders can be switched this way and sent by one
// SaveHotFolders; a Refresh in between fills the list anew.
void MonitorSettingsUpdater::SetHotFolderEnabled(int index, bool enabled)
{
    HotFolder(index).SetEnabled(enabled);
}

void MonitorSettingsUpdater::StartServer()
{
    Gadra::CWaitCursor wait;
    try {
        Client().StartServer();
    } catch (const CInternalError&) {
        // Internal errors must leave here, or the handler below could show them as an ordinary
        // warning.
        throw;
    } catch (const CException& e) {
        Gadra::GetPromptService().MessageBox(GetMonitorApp().GetMainWnd(), e.GetText(), CUnicodeString(),
                                             Gadra::MB_ICONWARNING);
    }
    Refresh();
}

void MonitorSettingsUpdater::StopServer(bool hard)
{
    // The ids are picked at run time, so QT_TRID_NOOP marks both for the translation tools.
    const CUnicodeString text = CMessage(hard ? QT_TRID_NOOP("MSG_ZOL_STOP_SERVER_CONFIRMATION")
                                              : QT_TRID_NOOP("MSG_ZOL_SOFT_STOP_SERVER_CONFIRMATION"));
    const int answer = Gadra::GetPromptService().MessageBox(
        GetMonitorApp().GetMainWnd(), text, CMessage("MSG_EN_BP_LORIMAR"), Gadra::MB_YESNO | Gadra::MB_ICONQUESTION);
    if (answer == Gadra::IDYES) {
        Gadra::CWaitCursor wait;
        // A hard stop passes 0 and a soft one -1. The Refresh below runs after a No as well.
        Client().StopServer(hard ? 0 : -1);
    }
    Refresh();
}

void MonitorSettingsUpdater::SetAppServer(const CUnicodeString& newAddress)
{
    Gadra::IPromptService& prompt = Gadra::GetPromptService();
    if (newAddress == QLatin1String("http://localhost") || newAddress == QLatin1String("http://127.0.0.1")) {
        const int answer = prompt.MessageBox(GetMonitorApp().GetMainWnd(), CMessage("MSG_ZOL_LOCAL_APP_SERVER"),
                                             CUnicodeString(), Gadra::MB_YESNO | Gadra::MB_ICONWARNING);
        if (answer != Gadra::IDYES)
            return;
    }
    // Both questions come before the first edit, so a No to either leaves the local copy and the
    // server unchanged.
    if (Client().GetServerState() == 0) {
        const int answer =
            prompt.MessageBox(GetMonitorApp().GetMainWnd(), CMessage("MSG_ZOL_CHANGE_APPL_SERVER_CONFIRMATION"),
                              CMessage("MSG_EN_BP_LORIMAR"), Gadra::MB_YESNO | Gadra::MB_ICONQUESTION);
        if (answer != Gadra::IDYES)
            return;
    }
    Settings().SetAppServer(newAddress);
    try {
        Client().SetServerSettings(serverSettings);
    } catch (const CInternalError&) {
        throw;
    } catch (const CException& e) {
        prompt.MessageBox(GetMonitorApp().GetMainWnd(), e.GetText(), CUnicodeString(), Gadra::MB_ICONWARNING);
    }
    // The refresh replaces the local copy, so a change the server refused is
    // discarded.
    Refresh();
}
