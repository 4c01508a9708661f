/*
 * Gives each test a fresh console application over an optional real daemon, with dialogs answered
 * from fields instead of shown. SetUp empties the stored server and layout before the application
 * is built, StartConsole may store the daemon's address and then enters server mode, and TearDown
 * exits an application that is still there. The address is read from a started daemon, so a test
 * that needs extra daemon arguments calls StartServer before StartConsole.
 */
#include "AppFixture.h"

#include "AppSettings.h"
#include "CCmdUI.h"
#include "CMenu.h"
#include "StartupSteps.h"

#include <QTreeWidget>

namespace apptest {

bool CTestRavelinApp::RunConnectDialog(Gadra::CWnd*, const char* captionId, const char*, KObj::CUnicodeString& address)
{
    connectCaptions.append(QLatin1String(captionId));
    address = connectAnswer;
    return !connectAnswer.isEmpty();
}

bool CTestRavelinApp::RunSettingsDialog(Gadra::CWnd*)
{
    ++settingsDialogs;
    return true;
}

void AppFixture::SetUp()
{
    StartupSteps::LoadRemotingModule();
    AppSettings::RememberedServer().Set({});
    AppSettings::ServerMonitorLayout().Set({});
    app = std::make_unique<CTestRavelinApp>();
}

void AppFixture::TearDown()
{
    // A test may already have called ExitConsole, which leaves app null.
    if (app)
        ExitConsole();
}

void AppFixture::StartServer(const QStringList& extraArgs)
{
    server = std::make_unique<DaemonProcess>(
        DaemonProcess::DR_Server, QStringList{QStringLiteral("--name"), QStringLiteral("Demo Office")} + extraArgs);
    ASSERT_TRUE(server->Start()) << server->GetError().toStdString();
}

void AppFixture::StartConsole(bool withServer)
{
    if (withServer) {
        // A daemon the test started itself is kept, with its arguments.
        if (!server)
            StartServer();
        AppSettings::RememberedServer().Set(server->GetAddress());
    }
    app->StartServerMode();
    ASSERT_TRUE(Frame().IsWindow());
}

void AppFixture::ExitConsole()
{
    app->OnAppExit();
    app.reset();
}

void AppFixture::Select(int itemIndex)
{
    Tree().SelectItem(Tree().GetItemAt(itemIndex).handle);
}

bool AppFixture::IsEnabled(int id)
{
    Gadra::CCmdUI ui(id);
    Frame().UpdateCommandUI(ui);
    return ui.IsEnabled();
}

KObj::CArray<int> AppFixture::ActionsCommands()
{
    KObj::CArray<int> ids;
    const Gadra::CMenu* actions = Frame().GetMenu()->GetSubMenu(1);
    // Without a submenu at position 1 the loop is skipped and the result is empty; entries whose
    // id is not positive are left out.
    for (int i = 0; actions && i < actions->GetMenuItemCount(); ++i)
        if (actions->GetMenuItemID(i) > 0)
            ids.append(actions->GetMenuItemID(i));
    return ids;
}

} // namespace apptest
