// The application object's commands, the remembered server, the lost
// connection.

#include "AppFixture.h"
#include "AppSettings.h"
#include "BlockingRunner.h"
#include "CHelpWindow.h"
#include "CHtmlHelp.h"
#include "DaemonProcess.h"
#include "GadraGuard.h"
#include "KBlocking.h"
#include "KMessage.h"
#include "MonitorServerData.h"
#include "MonitorSettingsUpdater.h"
#include "MonitorTasksUpdater.h"
#include "MonitorTreeItem.h"
#include "RavelinCommands.h"
#include "ServerPropertiesDlg.h"
#include "testing/CModalScript.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

using namespace apptest;

namespace {

// Shortcuts are delivered to the active window, so tests call this before sending F1 or F5. The
// ASSERT leaves this helper alone: a window that never becomes active fails the test, but the test
// body goes on.
void Activate(QWidget* window)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// Looks one level deep, at the entries directly inside each menu of the bar and not at their
// submenus. The text must match exactly, so callers pass the same message text the menu is built
// from. Returns null when nothing matches.
QAction* FindMenuAction(QMainWindow* window, const QString& text)
{
    for (QAction* top : window->menuBar()->actions())
        if (top->menu())
            for (QAction* action : top->menu()->actions())
                if (action->text() == text)
                    return action;
    return nullptr;
}

} // namespace

TEST_F(AppFixture, AddServerIsEnabledOnlyWhileNoServerIsConnected)
{
    StartServer();
    StartConsole(false);
    EXPECT_TRUE(IsEnabled(ID_ZOL_ADD_SERVER));
    for (int id : {ID_ZOL_HELP, ID_ZOL_EXIT, ID_ZOL_MONITOR_SETTINGS})
        EXPECT_TRUE(IsEnabled(id)) << id;

    // Cancelled: nothing changes.
    Frame().ExecuteCommand(ID_ZOL_ADD_SERVER);
    // No answer has been set for the connect dialog yet, which counts as cancelling it. The single
    // caption shows that the dialog was nevertheless asked for.
    EXPECT_EQ(app->GetServerCount(), 0);
    EXPECT_EQ(app->connectCaptions, KObj::CArray<QString>{QStringLiteral("MSG_ZOL_ADD_SERVER_TITLE")});

    // From here the dialog answers with a live server's address, so the same command now adds it.
    app->connectAnswer = server->GetAddress();
    Frame().ExecuteCommand(ID_ZOL_ADD_SERVER);
    ASSERT_EQ(app->GetServerCount(), 1);
    EXPECT_EQ(Tree().GetSelectedServer(), 0) << "the new server's node is selected";
    EXPECT_FALSE(IsEnabled(ID_ZOL_ADD_SERVER));

    app->RemoveServer(0);
    EXPECT_EQ(app->GetServerCount(), 0);
    // One item is left, the one the tree has without any server, and the selection falls back to
    // it.
    EXPECT_EQ(Tree().GetItems().size(), 1);
    EXPECT_EQ(Tree().GetSelectedTreeItem().index, 0);
    EXPECT_TRUE(IsEnabled(ID_ZOL_ADD_SERVER));
    EXPECT_EQ(prompts.GetCount(), 0);
}

TEST_F(AppFixture, AnUnreachableServerIsNotAddedAndTheUserIsTold)
{
    StartConsole(false);
    // Starting a daemon and killing it yields a well-formed address where nothing listens any
    // more. The address is read while the daemon still runs.
    DaemonProcess gone(DaemonProcess::DR_Server);
    ASSERT_TRUE(gone.Start());
    app->connectAnswer = gone.GetAddress();
    gone.Kill();
    Frame().ExecuteCommand(ID_ZOL_ADD_SERVER);
    EXPECT_EQ(app->GetServerCount(), 0);
    EXPECT_EQ(prompts.GetCount(), 1);
    EXPECT_TRUE(IsEnabled(ID_ZOL_ADD_SERVER));
}

TEST_F(AppFixture, ServerIsRememberedOnExitAndReconnectedOnTheNextStart)
{
    StartConsole();
    const QString address = server->GetAddress();
    // Cleared after connecting, so the address found later can only have been written by the exit.
    AppSettings::RememberedServer().Set({});
    ExitConsole();
    EXPECT_EQ(AppSettings::RememberedServer().Get(), address);

    // A second application object stands for the next start; the server keeps running in between,
    // so the remembered address can be reached.
    app = std::make_unique<CTestRavelinApp>();
    app->StartServerMode();
    ASSERT_EQ(app->GetServerCount(), 1);
    EXPECT_EQ(app->GetServer(0).address, address);
    // A connected server brings the tree to five items, against one without a server.
    EXPECT_EQ(Tree().GetItems().size(), 5);
}

TEST_F(AppFixture, ExitRightAfterTheServerDiedRemembersIt)
{
    qputenv("RAVELIN_REMOTING_CALL_TIMEOUT_MS", "1000");
    StartConsole();
    qunsetenv("RAVELIN_REMOTING_CALL_TIMEOUT_MS");
    const QString address = server->GetAddress();
    // The list of servers: the idle pass asks the server for its rows, once
    // the state it read at the start is old.
    Select(0);
    server->Kill();
    QTest::qWait(1100);
    // Exit at once; an idle pass still runs before the loop ends and finds
    // the server gone. No box can be shown any more, so the server stays.
    Frame().ExecuteCommand(ID_ZOL_EXIT);
    app->RunIdle();
    EXPECT_EQ(app->GetServerCount(), 1);
    EXPECT_EQ(prompts.GetCount(), 0) << (prompts.GetCount() ? prompts.Last().text.toStdString() : "");
    ExitConsole();
    EXPECT_EQ(AppSettings::RememberedServer().Get(), address) << "the next start reconnects when it is back";
}

TEST_F(AppFixture, MenuCommandAndAcceleratorReachTheirHandlers)
{
    StartConsole();
    Activate(Frame().GetMainWindow());

    QAction* settings =
        FindMenuAction(Frame().GetMainWindow(), KObj::CMessage("MSG_ZOL_MENU_MONITOR_SETTINGS").GetText());
    ASSERT_NE(settings, nullptr);
    settings->trigger();
    // The test application counts the settings dialogs it is asked for, so reaching the handler
    // shows as 1.
    EXPECT_EQ(app->settingsDialogs, 1);

    // F5 refreshes the server nodes with their names.
    auto client = app->GetServerSettings(0)->serverClient;
    // The name is changed on the server through the client, behind the tree's back, so the new
    // text can only come from the F5 refresh. Item 1 is the server's node, below the top item.
    auto serverSettings = client->GetServerSettings();
    serverSettings->SetName(QStringLiteral("Renamed"));
    client->SetServerSettings(serverSettings);
    QTest::keyClick(Frame().GetMainWindow(), Qt::Key_F5);
    EXPECT_EQ(Tree().GetItemText(Tree().GetItemAt(1).handle), QStringLiteral("Renamed"));
    EXPECT_EQ(prompts.GetCount(), 0);
}

TEST_F(AppFixture, LostConnectionRemovesTheServerTellsWhyAndForgetsItOnExit)
{
    StartConsole();
    Tree().SelectServerNode(0);
    Activate(Frame().GetMainWindow());
    server->Kill();

    QTest::keyClick(Frame().GetMainWindow(), Qt::Key_F5);

    ASSERT_EQ(prompts.GetCount(), 1);
    const QString lost = KObj::CMessage("MSG_ZOL_CONNECTION_LOST", QStringLiteral("Demo Office")).GetText();
    EXPECT_TRUE(prompts.Last().text.startsWith(lost)) << prompts.Last().text.toStdString();
    EXPECT_GT(prompts.Last().text.size(), lost.size()) << "the check's error text follows";
    EXPECT_EQ(prompts.Last().flags, Gadra::MB_OK);
    EXPECT_EQ(prompts.Last().owner, &Frame());
    EXPECT_EQ(app->GetServerCount(), 0);
    EXPECT_EQ(Tree().GetItems().size(), 1);
    EXPECT_EQ(Tree().GetSelectedTreeItem().index, 0);
    EXPECT_EQ(Frame().GetWindowText(), KObj::CMessage("MSG_ZOL_FRAME_MONITOR_TITLE").GetText());
    EXPECT_TRUE(app->IsRefreshEnabled());
    EXPECT_TRUE(IsEnabled(ID_ZOL_ADD_SERVER));

    ExitConsole();
    EXPECT_EQ(AppSettings::RememberedServer().Get(), QString());
}

TEST_F(AppFixture, ALostConnectionWaitsUntilTheDialogsOverTheFrameHaveClosed)
{
    StartConsole();
    for (const MonitorTreeItem& item : Tree().GetItems())
        if (item.kind == MOK_Server)
            Tree().SelectItem(item.handle);
    int serversUnderDialog = -1;
    int boxesUnderDialog = -1;
    Gadra::CModalScript script([&](QWidget* modal) {
        auto* dialog = dynamic_cast<CServerPropertiesDlg*>(Gadra::CWnd::FromWidget(modal));
        ASSERT_NE(dialog, nullptr);
        server->Kill();
        // The frame's refresh tick notices the lost server under the dialog.
        Gadra::GadraGuard(&Frame(), Gadra::WM_TIMER, [this] { Frame().OnTimer(REFRESH_TIMER_ID); });
        app->RunIdle();
        QCoreApplication::processEvents();
        serversUnderDialog = app->GetServerCount();
        boxesUnderDialog = prompts.GetCount();
        // OK reads the settings updater the dialog was opened on.
        dialog->OnOK();
    });
    // As the menu runs it: inside the library's guard.
    Gadra::GadraGuard(&Frame(), Gadra::WM_COMMAND, [this] { Frame().ExecuteCommand(ID_ZOL_PROPERTIES); });
    EXPECT_EQ(serversUnderDialog, 1) << "nothing is torn down under an open dialog";
    EXPECT_EQ(boxesUnderDialog, 0);
    app->RunIdle();
    QCoreApplication::processEvents();

    ASSERT_EQ(prompts.GetCount(), 1);
    EXPECT_TRUE(prompts.Last().text.startsWith(
        KObj::CMessage("MSG_ZOL_CONNECTION_LOST", QStringLiteral("Demo Office")).GetText()));
    EXPECT_EQ(app->GetServerCount(), 0);
    EXPECT_EQ(Tree().GetItems().size(), 1);
    EXPECT_TRUE(app->IsRefreshEnabled());
}

// A box over an open menu closes the menu, as on Windows: the user who
// opens menus does not keep the connection-lost box away.
TEST_F(AppFixture, ALostConnectionClosesAnOpenMenuForItsBox)
{
    StartConsole();
    Tree().SelectServerNode(0);
    Activate(Frame().GetMainWindow());
    QMenu* menu = Frame().GetMainWindow()->menuBar()->actions().value(0)->menu();
    ASSERT_NE(menu, nullptr);
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(menu->isVisible());
    server->KillKeepingThePort();
    // The frame's refresh tick, as the timer runs it while the menu is open.
    Gadra::GadraGuard(&Frame(), Gadra::WM_TIMER, [this] { Frame().OnTimer(REFRESH_TIMER_ID); });
    app->RunIdle();
    QCoreApplication::processEvents();

    EXPECT_FALSE(menu->isVisible());
    ASSERT_EQ(prompts.GetCount(), 1);
    EXPECT_TRUE(prompts.Last().text.startsWith(
        KObj::CMessage("MSG_ZOL_CONNECTION_LOST", QStringLiteral("Demo Office")).GetText()));
    EXPECT_EQ(app->GetServerCount(), 0);
}

TEST_F(AppFixture, AFailureWhileTheServerAnswersGetsTheStandardReport)
{
    StartConsole();
    Gadra::GadraGuard(&Frame(), Gadra::WM_COMMAND,
                      [] { throw KObj::CException(QStringLiteral("the operation failed")); });
    ASSERT_EQ(prompts.GetCount(), 1);
    EXPECT_EQ(prompts.Last().text, QStringLiteral("the operation failed"));
    EXPECT_EQ(app->GetServerCount(), 1);
    EXPECT_TRUE(app->IsRefreshEnabled());
}

TEST_F(AppFixture, F1OpensTheServerModeTopicOfTheHelpFileBesideTheProgram)
{
    // Runs the start-up steps with just a program name, which selects server mode and sets the
    // title checked next.
    ASSERT_EQ(app->RunCommonSteps({QStringLiteral("ravelin")}), RM_Server);
    EXPECT_EQ(Gadra::GadraGetAppTitle(), KObj::CMessage("MSG_EN_BP_LORIMAR").GetText());
    StartConsole(false);
    EXPECT_EQ(Frame().GetHelpTopic(), QStringLiteral("Architecture/ProcServer"));
    Activate(Frame().GetMainWindow());

    // The help file beside the program, in the help window at the topic.
    QTest::keyClick(Frame().GetMainWindow(), Qt::Key_F1);
    EXPECT_EQ(prompts.GetCount(), 0);
    ASSERT_NE(Gadra::CHtmlHelp::GetCurrent()->GetWindow(), nullptr);
    EXPECT_TRUE(Gadra::CHtmlHelp::GetCurrent()->GetWindow()->GetCurrentPage().path().endsWith(
        QLatin1String("/Architecture/ProcServer.html")));

    // Missing: the user is told which file.
    QTemporaryDir folder;
    // The help file is set under its .chm name, but the message must name the .qch file with the
    // same base name, which is the one looked for. The temporary folder is empty, so it is
    // missing.
    const QString file = folder.filePath(QStringLiteral("DocuvaneDistributed1033.chm"));
    Gadra::CHtmlHelp::GetCurrent()->SetHelpFile(file);
    QTest::keyClick(Frame().GetMainWindow(), Qt::Key_F1);
    ASSERT_EQ(prompts.GetCount(), 1);
    EXPECT_TRUE(prompts.Last().text.contains(folder.filePath(QStringLiteral("DocuvaneDistributed1033.qch"))))
        << prompts.Last().text.toStdString();

    // Opening for writing creates an empty file, which is enough: the launcher below replaces the
    // real help window, so the content is never read.
    QFile(folder.filePath(QStringLiteral("DocuvaneDistributed1033.qch"))).open(QIODevice::WriteOnly);
    QString shownTopic;
    // The launcher records the topic and returns true. It captures a local by reference, so the
    // previous launcher is put back before this test ends.
    const auto previous = Gadra::CHtmlHelp::SetLauncher([&shownTopic](const QUrl&, const QString& topic) {
        shownTopic = topic;
        return true;
    });
    QTest::keyClick(Frame().GetMainWindow(), Qt::Key_F1);
    Gadra::CHtmlHelp::SetLauncher(previous);
    EXPECT_EQ(shownTopic, QStringLiteral("Architecture/ProcServer"));
    // Still the one message from the missing file: the second F1 added none.
    EXPECT_EQ(prompts.GetCount(), 1);
}

// The console with a short call deadline, and a watch that notices a silent
// server before the deadline runs out.
class HungServerTest : public AppFixture {
protected:
    void StartConsoleWithShortDeadline()
    {
        const std::pair<const char*, const char*> settings[] = {{"RAVELIN_REMOTING_CALL_TIMEOUT_MS", "1500"},
                                                                {"RAVELIN_REMOTING_HEARTBEAT_MS", "100"},
                                                                {"RAVELIN_REMOTING_WATCH_SILENCE_MS", "500"}};
        for (const auto& [name, value] : settings)
            qputenv(name, value);
        StartConsole();
        for (const auto& [name, value] : settings)
            qunsetenv(name);
    }
    // The connection-lost box with the failed call's own cause: the watch saw
    // the server silent during that call, so no probe waited for it again.
    void ExpectLostAsTheWatchTellsIt()
    {
        ASSERT_EQ(prompts.GetCount(), 1);
        const QString lost = KObj::CMessage("MSG_ZOL_CONNECTION_LOST", QStringLiteral("Demo Office")).GetText();
        EXPECT_TRUE(prompts.Last().text.startsWith(lost + QStringLiteral("The processing server at ")))
            << prompts.Last().text.toStdString();
        EXPECT_TRUE(prompts.Last().text.contains(QStringLiteral("no answer within 1.5 seconds")))
            << prompts.Last().text.toStdString();
        EXPECT_EQ(app->GetServerCount(), 0);
    }
};

TEST_F(HungServerTest, AnIdlePassThatCannotReachTheServerStartsTheConnectionLostProcedure)
{
    StartConsoleWithShortDeadline();
    // The list of servers: the idle pass refreshes its rows from the server.
    Select(0);
    // A stopped process keeps its connections open but answers nothing, so calls wait for their
    // deadline; a killed one makes them fail at once.
    StopAndWaitUntilStopped(server->GetPid());
    Gadra::CBlockingRunner* runner = Gadra::CBlockingRunner::Current();
    ASSERT_NE(runner, nullptr);
    // The runner's count is cumulative, so the test compares the difference around the idle pass.
    const int waitsBefore = runner->GetLoopWaitCount();
    app->RunIdle();
    ::kill(pid_t(server->GetPid()), SIGCONT);
    ExpectLostAsTheWatchTellsIt();
    // The first call that ran into the deadline was the last: nothing else
    // of the idle pass waited for the silent server again.
    EXPECT_EQ(runner->GetLoopWaitCount() - waitsBefore, 1);
}

TEST_F(HungServerTest, AKilledServerIsAskedAgainAndTheCheckNamesTheRefusal)
{
    StartConsoleWithShortDeadline();
    const MonitorServerData& record = app->GetServer(0);
    ASSERT_NE(record.tasksUpdater, nullptr);
    server->Kill();
    // The list call runs on a worker; its connection is refused, and the
    // fresh one too until the deadline. The watch saw the stream break, not a
    // silence: the check asks the address again and says why it failed.
    try {
        record.tasksUpdater->Refresh({});
        ADD_FAILURE() << "the refresh succeeded on a killed server";
    } catch (const KorvoNet::CKorvoNetException& failure) {
        EXPECT_EQ(failure.GetCause(), KorvoNet::CKorvoNetException::NC_Refused) << failure.GetText().toStdString();
        EXPECT_FALSE(failure.WasServiceSilent());
        QString error;
        EXPECT_FALSE(record.CheckConnection(error, &failure));
        EXPECT_TRUE(error.contains(QStringLiteral("connection refused"))) << error.toStdString();
    }
}

TEST_F(HungServerTest, TheWindowStaysLiveRunsNoCommandAndTheServerIsThenLost)
{
    StartConsoleWithShortDeadline();
    Tree().SelectServerNode(0);
    Activate(Frame().GetMainWindow());
    QAction* settingsAction =
        FindMenuAction(Frame().GetMainWindow(), KObj::CMessage("MSG_ZOL_MENU_MONITOR_SETTINGS").GetText());
    ASSERT_NE(settingsAction, nullptr);

    StopAndWaitUntilStopped(server->GetPid());
    int ticks = 0;
    QTimer ticker;
    // Counts the timer events handled while the refresh waits. At 10 ms each, the 30 expected
    // below need just 300 ms of a wait that lasts much longer, which leaves room for a slow
    // machine.
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    // The starting values of the flags are the failing ones, so the checks do not pass if the
    // timer callback never runs.
    bool waiting = false;
    bool settingsEnabled = true;
    bool menuShown = false;
    QStringList enabledInMenu;
    // Both single shots must be set up before the refresh, which does not return until its wait is
    // over. At 200 ms the silence limit has not run out yet and the call is still pending.
    QTimer::singleShot(200, [&] {
        waiting = KObj::IsBlockingWorkPending();
        // The user picks a menu command, presses F5 and asks for another
        // refresh tick while the first refresh still waits.
        settingsAction->trigger();
        QTest::keyClick(Frame().GetMainWindow(), Qt::Key_F5);
        settingsEnabled = IsEnabled(ID_ZOL_MONITOR_SETTINGS);
        // A menu opens and shows its commands disabled.
        QMenu* menu = nullptr;
        // The action knows the widgets that show it, so this finds the menu holding the settings
        // command without relying on its place in the bar.
        for (QObject* user : settingsAction->associatedObjects())
            if (auto* candidate = qobject_cast<QMenu*>(user))
                menu = candidate;
        if (menu) {
            // Popup returns at once, so the menu can be inspected and closed within this callback.
            // Separators and submenu entries are skipped because they run no command.
            menu->popup(QPoint(0, 0));
            menuShown = menu->isVisible();
            for (QAction* action : menu->actions())
                if (!action->isSeparator() && !action->menu() && action->isEnabled())
                    enabledInMenu.append(action->text());
            menu->close();
        }
    });
    // Once the wait is long, the status bar says whom the console waits for.
    QString statusDuring;
    // At 900 ms the watch's silence limit has passed, but the call still waits for its 1500 ms
    // deadline, so the waiting text should be showing.
    QTimer::singleShot(900, [&] { statusDuring = Frame().GetStatusBar().GetShownText(0); });
    // The frame's refresh tick, as the timer runs it.
    Gadra::GadraGuard(&Frame(), Gadra::WM_TIMER, [this] { Frame().OnTimer(REFRESH_TIMER_ID); });
    ticker.stop();
    ::kill(pid_t(server->GetPid()), SIGCONT);

    EXPECT_TRUE(waiting);
    EXPECT_GE(ticks, 30) << "the GUI thread went on handling its timers during the hung call";
    // The menu pick made during the wait must not have opened the dialog.
    EXPECT_EQ(app->settingsDialogs, 0);
    EXPECT_FALSE(settingsEnabled);
    EXPECT_EQ(statusDuring, KObj::CMessage("MSG_ZOL_STATUS_WAITING", QStringLiteral("Demo Office")).GetText());
    // The waiting text has to be gone once the call has ended.
    EXPECT_NE(Frame().GetStatusBar().GetShownText(0), statusDuring);
    EXPECT_TRUE(menuShown);
    EXPECT_TRUE(enabledInMenu.isEmpty()) << enabledInMenu.join(QStringLiteral(", ")).toStdString();
    ExpectLostAsTheWatchTellsIt();

    // Afterwards the menu command runs again.
    settingsAction->trigger();
    // Exactly one dialog: the pick made during the wait was dropped, not kept to run later.
    EXPECT_EQ(app->settingsDialogs, 1);
}
