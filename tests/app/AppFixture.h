#pragma once
// The console's application object over a real processing server daemon,
// with scripted prompts, recorded pop-up menus and scripted dialogs.

#include "DaemonProcess.h"
#include "RavelinApp.h"
#include "testing/CPopupMenuRecorder.h"
#include "testing/CScriptedPromptService.h"

#include <gtest/gtest.h>

#include <memory>

namespace apptest {

// The application with its two dialogs replaced by answers from the test.
class CTestRavelinApp : public CRavelinApp {
public:
    bool RunConnectDialog(Gadra::CWnd* parent, const char* captionId, const char* commentId,
                          KObj::CUnicodeString& address) override;
    bool RunSettingsDialog(Gadra::CWnd* parent) override;

    // Empty: the user cancels the connect dialog.
    KObj::CUnicodeString connectAnswer;
    KObj::CArray<QString> connectCaptions;
    int settingsDialogs = 0;
};

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A server daemon named "Demo Office"; extra arguments as docuvaned takes them.
    void StartServer(const QStringList& extraArgs = {});
    // Server mode start-up, remembering the daemon when withServer.
    void StartConsole(bool withServer = true);
    // OnAppExit and the object's end, as the program's exit does.
    void ExitConsole();

    CRavelinFrame& Frame() { return app->GetFrame(); }
    CMonitorTreeView& Tree() { return app->GetFrame().GetTree(); }
    // Selects the tree item with that index.
    void Select(int itemIndex);
    // Whether the command's update handler (along the frame's route) enables it.
    bool IsEnabled(int id);
    // The commands of the frame menu's Actions popup.
    KObj::CArray<int> ActionsCommands();

    Gadra::CScriptedPromptService prompts;
    Gadra::CPopupMenuRecorder popups;
    std::unique_ptr<DaemonProcess> server;
    std::unique_ptr<CTestRavelinApp> app;
};

} // namespace apptest
