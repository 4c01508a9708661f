#include "RavelinApp.h"

#include "AppSettings.h"
#include "CCmdUI.h"
#include "GadraGuard.h"
#include "GadraPrompt.h"
#include "KBlocking.h"
#include "KCommandLine.h"
#include "KException.h"
#include "KMessage.h"
#include "KSetup.h"
#include "MonitorSettingsUpdater.h"
#include "ProcServersView.h"
#include "RavelinCommands.h"
#include "StartupSteps.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QTimer>

using namespace Gadra;
using KObj::CMessage;
using KObj::CUnicodeString;

CRavelinApp::CRavelinApp()
{
    // The previous registration is kept for the destructor to restore, so nested application
    // objects must go in the reverse order of their making.
    previousMonitorApp = SetMonitorApp(this);
}

CRavelinApp::~CRavelinApp()
{
    SetMonitorApp(previousMonitorApp);
}

const CMessageMap* CRavelinApp::GetMessageMap() const
{
    static const CMessageMap map = CMessageMap(CWinApp::GetMessageMap())
                                       .Command(ID_ZOL_HELP, &CRavelinApp::OnHelp)
                                       .Update(ID_ZOL_HELP, &CRavelinApp::OnUpdateAlways)
                                       .Command(ID_ZOL_EXIT, &CRavelinApp::OnExit)
                                       .Update(ID_ZOL_EXIT, &CRavelinApp::OnUpdateAlways)
                                       .Command(ID_ZOL_ADD_SERVER, &CRavelinApp::OnAddServer)
                                       .Update(ID_ZOL_ADD_SERVER, &CRavelinApp::OnUpdateAddServer)
                                       .Command(ID_ZOL_MONITOR_SETTINGS, &CRavelinApp::OnMonitorSettings)
                                       .Update(ID_ZOL_MONITOR_SETTINGS, &CRavelinApp::OnUpdateAlways);
    return &map;
}

bool CRavelinApp::OnAppStart()
{
    try {
        RunCommonSteps(KObj::ParseCommandLine());
        startupNotices.reset();
        if (runMode != RM_Server) {
            StartBackgroundTaskManager();
            // The background window has already run to its end here, so there is no frame to keep
            // a main loop going for.
            return false;
        }
        StartServerMode();
        return true;
    } catch (const KObj::CException& e) {
        KObj::Warning(e);
        return false;
    }
}

TRunMode CRavelinApp::RunCommonSteps(const KObj::CArray<CUnicodeString>& args)
{
    const TStartupState state = StartupSteps::Run(args);
    GadraSetAppTitle(state.appTitle);
    runMode = state.runMode;
    helpTopic = state.helpTopic;
    help.SetHelpFile(state.helpFile);
    return state.runMode;
}

void CRavelinApp::StartServerMode()
{
    LoadServerList();
    mainFrame.CreateFrame();
    SetMainWnd(&mainFrame);
    mainFrame.ShowWindow(SW_SHOWDEFAULT);
    mainFrame.UpdateWindow();
    mainFrame.RestoreFrameLayout();
}

void CRavelinApp::StartBackgroundTaskManager()
{
    CUnicodeString stationAddress;
    if (runMode == RM_Proc && !RunConnectDialog(nullptr, QT_TRID_NOOP("MSG_ZOL_CONNECT_STATION_TITLE"),
                                                QT_TRID_NOOP("MSG_ZOL_CONNECT_STATION_COMMENT"), stationAddress))
        return;
    RunBackgroundTaskDialog(runMode, stationAddress);
}

int CRavelinApp::Run()
{
    try {
        return CWinApp::Run();
    } catch (const KObj::CException& e) {
        KObj::Warning(e);
    }
    return 0;
}

void CRavelinApp::OnAppExit()
{
    {
        // The layouts and the remembered server reach the settings file in one write.
        KObj::CSetupBatch settingsBatch;
        // The window is destroyed first, so that the layouts fall into the batch, and the address
        // is saved while servers still has its entry. Other run modes skip that save: their start
        // loads no server list, so it would replace the remembered address with an empty one.
        if (mainFrame.IsWindow())
            mainFrame.DestroyWindow();
        if (runMode == RM_Server)
            SaveServerList();
        try {
            settingsBatch.Commit();
        } catch (const KObj::CException& e) {
            KObj::Warning(e);
        }
    }
    for (MonitorServerData& server : servers)
        server.Disconnect();
    servers.clear();
}

void CRavelinApp::OnLongWait(bool waiting)
{
    if (mainFrame.IsWindow())
        mainFrame.ShowWaitingText(waiting);
}

bool CRavelinApp::OnIdle(int idleCount)
{
    // A lost connection waited for the dialogs over the frame; they are gone.
    CloseMenusForTheLostBox();
    if (connectionLostPending && !connectionLostScheduled && !IsServerInUse()) {
        connectionLostScheduled = true;
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [this] { GadraGuard(&mainFrame, WM_NULL, [this] { FinishDeferredConnectionLost(); }); });
    }
    try {
        if (mainFrame.IsWindow()) {
            mainFrame.GetTree().RefreshServerNodes(false);
            if (auto* serversView = dynamic_cast<CProcServersView*>(mainFrame.GetCurrentView()))
                serversView->UpdateServerRows(false);
        }
    } catch (const KObj::CException& failure) {
        NoticeLostServer(failure);
    } catch (...) {
    }
    return CWinApp::OnIdle(idleCount);
}

void CRavelinApp::WindowProcExceptionHandler(const KObj::CException& exception, CWnd* wnd, unsigned message,
                                             std::uintptr_t wParam, std::intptr_t lParam)
{
    // Once the user has asked to quit, no box would show (its loop ends at
    // once): the server stays, and the exit remembers it.
    if (GadraIsQuitRequested())
        return;
    SuspendRefresh();
    try {
        CUnicodeString errorText;
        const bool answers = servers.isEmpty() || servers[0].CheckConnection(errorText, &exception);
        if (!answers) {
            connectionLostPending = true;
            CloseMenusForTheLostBox();
        }
        if (answers) {
            CWinApp::WindowProcExceptionHandler(exception, wnd, message, wParam, lParam);
        } else if (IsServerInUse()) {
            // The dialogs over the frame (or the work the GUI thread waits
            // for) still point into the server's updaters: the teardown waits
            // until they are done. A failure
            // of the dialog's own is reported now, the frame's refresh is not.
            lostConnectionText = errorText;
            connectionLostPending = true;
            if (wnd && wnd->GetTopLevelWnd() != &mainFrame)
                CWinApp::WindowProcExceptionHandler(exception, wnd, message, wParam, lParam);
            return; // refreshing stays off until then
        } else {
            ConnectionLost(errorText);
        }
    } catch (const KObj::CInternalError&) {
        // A defect goes on to the library's report, not into an ordinary box.
        ResumeRefresh();
        throw;
    } catch (const KObj::CException& e) {
        MessageBox(mainFrame.IsWindow() ? static_cast<CWnd*>(&mainFrame) : wnd, e.GetText(), {}, MB_OK | MB_ICONERROR);
    }
    ResumeRefresh();
}

void CRavelinApp::NoticeLostServer(const KObj::CException& failure)
{
    // Any other failure is reported by the next command or timer tick. A
    // server that stopped answering is noticed now: every idle pass would
    // otherwise wait for it again, and the check answers at once when the
    // watch saw it go silent during the call that failed.
    if (servers.isEmpty() || GadraIsQuitRequested())
        return;
    try {
        CUnicodeString errorText;
        if (servers[0].CheckConnection(errorText, &failure))
            return;
        lostConnectionText = errorText;
        connectionLostPending = true;
        CloseMenusForTheLostBox();
        if (!IsServerInUse())
            FinishDeferredConnectionLost();
    } catch (const KObj::CInternalError&) {
        throw;
    } catch (const KObj::CException&) {
    }
}

void CRavelinApp::CloseMenusForTheLostBox()
{
    // A box over an open menu closes the menu, as on Windows: a menu holds
    // nothing of the server, and the user would otherwise keep the box away
    // for as long as menus are opened.
    if (!connectionLostPending)
        return;
    while (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        menu->close();
}

bool CRavelinApp::IsServerInUse() const
{
    return (mainFrame.IsWindow() && mainFrame.OwnsEnabledPopup()) || KObj::IsBlockingWorkPending();
}

void CRavelinApp::ConnectionLost(const CUnicodeString& errorText)
{
    connectionLostPending = false;
    // Its box is the only way a server leaves the list; after a quit request
    // the box would not show.
    if (servers.isEmpty() || GadraIsQuitRequested())
        return;
    CUnicodeString name = servers[0].address;
    if (servers[0].settingsUpdater)
        name = servers[0].settingsUpdater->GetDisplayName();
    servers[0].Disconnect();
    servers.clear();
    mainFrame.RebuildServerNodes();
    MessageBox(mainFrame.IsWindow() ? static_cast<CWnd*>(&mainFrame) : nullptr,
               CMessage("MSG_ZOL_CONNECTION_LOST", name).GetText() + errorText, {}, MB_OK);
}

void CRavelinApp::FinishDeferredConnectionLost()
{
    connectionLostScheduled = false;
    CloseMenusForTheLostBox();
    if (!connectionLostPending || IsServerInUse())
        return;
    SuspendRefresh();
    try {
        ConnectionLost(lostConnectionText);
    } catch (const KObj::CInternalError&) {
        ResumeRefresh();
        throw;
    } catch (const KObj::CException& e) {
        MessageBox(mainFrame.IsWindow() ? static_cast<CWnd*>(&mainFrame) : nullptr, e.GetText(), {},
                   MB_OK | MB_ICONERROR);
    }
    ResumeRefresh();
}

void CRavelinApp::CheckIndex(int index) const
{
    KORVO_CHECK(index >= 0 && index < servers.size(), "RavelinApp");
}

const MonitorServerData& CRavelinApp::GetServer(int index) const
{
    CheckIndex(index);
    return servers.at(index);
}

MonitorSettingsUpdater* CRavelinApp::GetServerSettings(int index) const
{
    return GetServer(index).settingsUpdater;
}

MonitorTasksUpdater* CRavelinApp::GetServerTasks(int index) const
{
    return GetServer(index).tasksUpdater;
}

MonitorStationsUpdater* CRavelinApp::GetServerStations(int index) const
{
    return GetServer(index).stationsUpdater;
}

bool CRavelinApp::CheckServerConnection(int index, CUnicodeString& errorText) const
{
    return GetServer(index).CheckConnection(errorText);
}

void CRavelinApp::RemoveServer(int index)
{
    CheckIndex(index);
    servers[index].Disconnect();
    servers.removeAt(index);
    mainFrame.SelectAfterRebuild(false);
    mainFrame.RebuildServerNodes();
}

void CRavelinApp::LoadServerList()
{
    const CUnicodeString address = AppSettings::RememberedServer().Get();
    if (address.isEmpty())
        return;
    CWaitCursor wait;
    MonitorServerData server;
    // A failed connect has shown its own box; the console starts without the server.
    if (server.Connect(address))
        servers.append(server);
}

void CRavelinApp::SaveServerList() const
{
    // An empty list, also after a removal or a lost connection, stores an empty address, and
    // LoadServerList then connects to nothing at the next start.
    AppSettings::RememberedServer().Set(servers.isEmpty() ? CUnicodeString() : servers.at(0).address);
}

void CRavelinApp::OnHelp()
{
    if (CHtmlHelp* current = CHtmlHelp::GetCurrent())
        current->ShowTopic(&mainFrame, helpTopic);
}

void CRavelinApp::OnExit()
{
    GadraQuitApp(0);
}

void CRavelinApp::OnAddServer()
{
    CUnicodeString address;
    if (!RunConnectDialog(&mainFrame, QT_TRID_NOOP("MSG_ZOL_ADD_SERVER_TITLE"),
                          QT_TRID_NOOP("MSG_ZOL_ADD_SERVER_COMMENT"), address))
        return;
    CWaitCursor wait;
    MonitorServerData server;
    if (!server.Connect(address))
        return;
    servers.append(server);
    mainFrame.SelectAfterRebuild(true);
    mainFrame.RebuildServerNodes();
}

void CRavelinApp::OnMonitorSettings()
{
    // Values read before the dialog may be cached, so OK drops them and later reads see the new
    // ones.
    if (RunSettingsDialog(&mainFrame))
        settings.ResetCache();
}

void CRavelinApp::OnUpdateAlways(CCmdUI& ui)
{
    ui.Enable(true);
}

void CRavelinApp::OnUpdateAddServer(CCmdUI& ui)
{
    // Adding is offered only while the list is empty, which keeps it at one server; the connection
    // checks after a failure look at servers[0] alone.
    ui.Enable(servers.isEmpty());
}
