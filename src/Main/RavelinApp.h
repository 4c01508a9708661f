#pragma once
// The application object: start-up in every run mode, the connected servers
// (in practice at most one), the four application commands, idle refresh of
// the tree and the handling of a lost server connection.

#include "CHtmlHelp.h"
#include "CWinApp.h"
#include "KSetup.h"
#include "MonitorApp.h"
#include "MonitorParser.h"
#include "MonitorServerData.h"
#include "MonitorSettings.h"
#include "RavelinFrame.h"

#include <memory>

class CRavelinApp : public Gadra::CWinApp, public IMonitorApp {
    // First, so that they are built before and destroyed after the rest.
    CRavelinFrame mainFrame;
    Gadra::CHtmlHelp help;
    KObj::CArray<MonitorServerData> servers;

public:
    CRavelinApp();
    ~CRavelinApp() override;

    const Gadra::CMessageMap* GetMessageMap() const override;
    void WindowProcExceptionHandler(const KObj::CException& exception, Gadra::CWnd* wnd, unsigned message,
                                    std::uintptr_t wParam, std::intptr_t lParam) override;
    bool OnAppStart() override;
    int Run() override;
    void OnAppExit() override;
    bool OnIdle(int idleCount) override;
    void OnLongWait(bool waiting) override;

    // The steps of OnAppStart that all run modes share, over the arguments
    // (element 0 the program). Returns the run mode.
    TRunMode RunCommonSteps(const KObj::CArray<KObj::CUnicodeString>& args);
    // Server mode: the remembered server, the frame shown with its layout.
    void StartServerMode();
    // Proc and user modes: the station to manage, then its window.
    void StartBackgroundTaskManager();

    int GetServerCount() const override { return static_cast<int>(servers.size()); }
    MonitorSettings& GetMonitorSettings() override { return settings; }
    Gadra::CWnd* GetMainWnd() const override { return CWinApp::GetMainWnd(); }
    MonitorSettingsUpdater* GetServerSettings(int index) const;
    MonitorTasksUpdater* GetServerTasks(int index) const;
    MonitorStationsUpdater* GetServerStations(int index) const;
    const MonitorServerData& GetServer(int index) const;
    void RemoveServer(int index);
    bool CheckServerConnection(int index, KObj::CUnicodeString& errorText) const;
    KObj::CUnicodeString GetHelpTopic() const { return helpTopic; }
    CRavelinFrame& GetFrame() { return mainFrame; }
    TRunMode GetRunMode() const { return runMode; }
    // What the command line chose; tests choose it themselves.
    void SetRunMode(TRunMode mode) { runMode = mode; }

    // The frame's periodic refresh does nothing while it is suspended: while
    // a box reporting a failure is on screen.
    void SuspendRefresh() { refreshEnabled = false; }
    void ResumeRefresh() { refreshEnabled = true; }
    bool IsRefreshEnabled() const { return refreshEnabled; }

    void LoadServerList();
    void SaveServerList() const;
    // Notices about the settings found before the window library runs (a
    // broken file copied aside) wait until the start has chosen the language
    // and the prompts are on screen.
    void HoldSetupNoticesUntilStarted(std::unique_ptr<KObj::CSetupNoticeHold> hold)
    {
        startupNotices = std::move(hold);
    }

protected:
    // The connect dialog; true with the address on OK. Tests replace it.
    virtual bool RunConnectDialog(Gadra::CWnd* parent, const char* captionId, const char* commentId,
                                  KObj::CUnicodeString& address);
    // The background task manager window, to its end. Tests replace it.
    virtual void RunBackgroundTaskDialog(TRunMode mode, const KObj::CUnicodeString& stationAddress);
    // The monitor settings dialog; true on OK.
    virtual bool RunSettingsDialog(Gadra::CWnd* parent);

private:
    void OnHelp();
    void OnExit();
    void OnAddServer();
    void OnMonitorSettings();
    void OnUpdateAlways(Gadra::CCmdUI& ui);
    void OnUpdateAddServer(Gadra::CCmdUI& ui);
    void CheckIndex(int index) const;

    // The connection-lost procedure: remove the server, rebuild, tell the user.
    void ConnectionLost(const KObj::CUnicodeString& errorText);
    // Whether something still holds the server's updaters: a dialog over the
    // frame, or work the GUI thread waits for (an event handled during that
    // wait must not tear down what the work goes on with).
    bool IsServerInUse() const;
    void FinishDeferredConnectionLost();
    // With a lost connection pending, closes the open menus that keep its box away.
    void CloseMenusForTheLostBox();
    // After the idle pass failed to reach the server: the connection-lost
    // procedure when the server no longer answers.
    void NoticeLostServer(const KObj::CException& failure);

    MonitorSettings settings;
    std::unique_ptr<KObj::CSetupNoticeHold> startupNotices;
    TRunMode runMode = RM_Server;
    bool refreshEnabled = true;
    KObj::CUnicodeString helpTopic;
    // A lost connection noticed while a dialog was open over the frame: the
    // server is removed once the dialogs have closed.
    bool connectionLostPending = false;
    bool connectionLostScheduled = false;
    KObj::CUnicodeString lostConnectionText;
    IMonitorApp* previousMonitorApp = nullptr;
};
