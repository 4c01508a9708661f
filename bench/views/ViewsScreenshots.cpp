// Screenshots of the monitor window for a look at the views and dialogs:
// connects to the server given as the first argument, selects the root, the
// server, its hot folders, stations and tasks, opens the properties of the
// first two stations and every other dialog of the monitor and the log of a
// task, and runs `import -window root <folder>/<name>.png` for each (run under
// Xvfb, in the interface language of the settings or, with none, of LANG).
// Run by hand: ViewsScreenshots <server address> <folder>.

#include "AddStationsDlg.h"
#include "AppSettings.h"
#include "BackgroundStationsView.h"
#include "BackgroundTasksView.h"
#include "CGadraApplication.h"
#include "CHelpWindow.h"
#include "ChooseComputersDlg.h"
#include "KMessage.h"
#include "MonitorConnectDlg.h"
#include "MonitorSettingsDlg.h"
#include "MonitorTreeItem.h"
#include "RavelinApp.h"
#include "RavelinCommands.h"
#include "ServerPropertiesDlg.h"
#include "SetPriorityDialog.h"
#include "SizableEnterTextDlg.h"
#include "StartupSteps.h"
#include "StationPropertiesDlg.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTextStream>
#include <QThread>
#include <QTimer>

namespace {

// Keeps the event loop turning for at least ms milliseconds, so timers, painting and queued events
// still run; a plain sleep would leave the windows half drawn. The 10 ms naps keep the wait from
// using a whole processor, at the price of overrunning by about one pass.
void Settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

// Captures the whole screen, so whatever lies on top ends up in the picture; callers place their
// windows first. The result is printed per picture and the callers ignore the returned value, so
// one failed capture does not stop the run.
bool Shoot(const QString& folder, const QString& name)
{
    // The capture below blocks this thread until import exits, and nothing is repainted meanwhile.
    // All drawing has to be finished by then.
    Settle(400);
    // A negative code means that import could not be started or crashed; it counts as failed like
    // any other non-zero exit code.
    const int rc = QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                                QDir(folder).filePath(name + QStringLiteral(".png"))});
    QTextStream(stdout) << name << (rc == 0 ? " saved" : " failed") << Qt::endl;
    return rc == 0;
}

// A dialog as its command shows it, without waiting for the user.
void ShootDialog(Gadra::CDialog& dialog, const char* resource, Gadra::CWnd* parent, const QString& folder,
                 const QString& name)
{
    // A dialog that cannot be created is passed over without a picture or a line of output.
    if (!dialog.Create(QLatin1String(resource), parent))
        return;
    dialog.ShowWindow(Gadra::SW_SHOW);
    dialog.GetWidget()->move(300, 120);
    Shoot(folder, name);
    // Only the window goes here; the dialog object stays with the caller.
    dialog.DestroyWindow();
}

// A modal window that a command opens: shot and cancelled from inside its loop.
void ShootModal(CRavelinFrame& frame, int command, const QString& folder, const QString& name)
{
    // The timer has to be set before the command, which does not return while its modal loop runs.
    // The name is copied because the caller's string is a temporary, which would be gone if the
    // timer fired after this function returned; folder belongs to main and outlives both.
    QTimer::singleShot(600, [&folder, name] {
        Shoot(folder, name);
        // Rejecting the dialog ends the modal loop and lets ExecuteCommand return; otherwise the
        // run would wait here for a user.
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    frame.ExecuteCommand(command);
}

} // namespace

int main(int argc, char** argv)
{
    // Declared before app and therefore destroyed after it.
    Gadra::CGadraApplication qapp(argc, argv);
    // The program's own name counts too, so 3 stands for both arguments. Exit codes: 2 for wrong
    // usage, 1 for a KObj exception, 0 otherwise, even if single captures failed.
    if (argc < 3) {
        QTextStream(stderr) << "usage: ViewsScreenshots <server address> <folder>" << Qt::endl;
        return 2;
    }
    const QString address = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    CRavelinApp app;
    try {
        app.RunCommonSteps({QCoreApplication::applicationFilePath()});
        // "none": the first start, no server remembered.
        const bool firstStart = address == QLatin1String("none");
        // Stored before StartServerMode, in the same order as StartConsole in ConsoleStart.h.
        AppSettings::RememberedServer().Set(firstStart ? QString() : address);
        app.StartServerMode();
        // A fixed size and place give comparable pictures from run to run, and keep the dialogs'
        // corner at 300,120 over the frame.
        app.GetFrame().GetWidget()->resize(1280, 760);
        app.GetFrame().GetWidget()->move(0, 0);
        Settle(1500);
        if (firstStart) {
            Shoot(folder, QStringLiteral("first-start"));
            app.OnAppExit();
            return 0;
        }
        CRavelinFrame& frame = app.GetFrame();
        CMonitorTreeView& tree = frame.GetTree();
        // The name is also the picture's file name. Tasks come last, so their views get the extra
        // wait and pictures at the end of the loop.
        const struct {
            TMonitorObjectKind kind;
            const char* name;
        } shots[] = {{MOK_Servers, "servers"},
                     {MOK_Server, "server"},
                     {MOK_HotFolders, "hot-folders"},
                     {MOK_Stations, "stations"},
                     {MOK_Tasks, "tasks"}};
        for (const auto& shot : shots) {
            // The first item of the kind is taken. If the tree has none, the selection stays as it
            // was and the picture is taken all the same.
            for (const MonitorTreeItem& item : tree.GetItems())
                if (item.kind == shot.kind) {
                    tree.SelectItem(item.handle);
                    break;
                }
            if (shot.kind == MOK_Tasks) {
                // Let some tasks get under way.
                Settle(3000);
                // Fetches the states reached during the wait instead of relying on the refresh
                // timer.
                frame.UpdateCurrentView();
            }
            Shoot(folder, QLatin1String(shot.name));
            if (shot.kind == MOK_Tasks)
                if (auto* tasks = dynamic_cast<CBackgroundTasksView*>(frame.GetView(MOK_Tasks))) {
                    // As the first click on the start-time header sorts: the latest on top.
                    tasks->Sort(tasks->GetColumnIndex(CBackgroundTasksView::COL_START_TIME), false, true);
                    Shoot(folder, QStringLiteral("tasks-by-start-time"));
                    // The filter box in use: the tasks whose cells say "running".
                    frame.GetFilterBox()->setText(QStringLiteral("running"));
                    Shoot(folder, QStringLiteral("tasks-filtered"));
                    // A filter left in place would still limit the tasks view when the task log
                    // below needs a row to select.
                    frame.GetFilterBox()->clear();
                }
        }
        // The loop above ended on the tasks node, so the stations are selected again before their
        // view is used.
        for (const MonitorTreeItem& item : tree.GetItems())
            if (item.kind == MOK_Stations)
                tree.SelectItem(item.handle);
        auto* stations = dynamic_cast<CBackgroundStationsView*>(frame.GetView(MOK_Stations));
        // With fewer than two stations both property pictures are skipped.
        if (stations && stations->GetItemCount() > 1) {
            stations->SelectAll();
            // The dialog gets the keys selected at this moment, so the selection must come first.
            // SelectAll takes every row: with five stations the dialog is given five keys,
            // whatever the picture's name says.
            CStationPropertiesDlg several(stations->CollectSelectedKeys(), stations->GetStationsUpdater());
            several.Create(QStringLiteral("IDD_ZOL_STATION_PROPERTIES"), &frame);
            several.ShowWindow(Gadra::SW_SHOW);
            several.GetWidget()->move(300, 120);
            Shoot(folder, QStringLiteral("station-properties-two"));
            several.DestroyWindow();
            // Replaces the selection, so that the second dialog is built for a single station.
            stations->SelectOnly(0);
            CStationPropertiesDlg one(stations->CollectSelectedKeys(), stations->GetStationsUpdater());
            one.Create(QStringLiteral("IDD_ZOL_STATION_PROPERTIES"), &frame);
            one.ShowWindow(Gadra::SW_SHOW);
            one.GetWidget()->move(300, 120);
            Shoot(folder, QStringLiteral("station-properties-one"));
            one.DestroyWindow();
        }
        CMonitorConnectDlg connect(KObj::CMessage("MSG_ZOL_ADD_SERVER_TITLE"),
                                   KObj::CMessage("MSG_ZOL_ADD_SERVER_COMMENT"));
        ShootDialog(connect, CMonitorConnectDlg::resourceName, &frame, folder, QStringLiteral("connect"));
        CMonitorSettingsDlg settings(app.GetMonitorSettings());
        ShootDialog(settings, CMonitorSettingsDlg::resourceName, &frame, folder, QStringLiteral("settings"));
        CServerPropertiesDlg server(app.GetServer(0));
        ShootDialog(server, CServerPropertiesDlg::resourceName, &frame, folder, QStringLiteral("server-properties"));
        CSizableEnterTextDlg appServer(KObj::CMessage("MSG_ZOL_CHANGE_APPL_SERVER_TITLE"),
                                       KObj::CMessage("MSG_ZOL_CHANGE_APPL_SERVER_COMMENT"), true,
                                       QStringLiteral("https://apps.example.com"), false, true);
        ShootDialog(appServer, CSizableEnterTextDlg::resourceName, &frame, folder,
                    QStringLiteral("change-application-server"));
        KObj::CArray<KObj::CUnicodeString> names;
        CAddStationsDlg addStations(names);
        // ShootDialog does not fit here: the name list must be attached between creating and
        // showing, and the window must stay open as the parent of the computer chooser.
        if (addStations.Create(QLatin1String(CAddStationsDlg::resourceName), &frame)) {
            // The control to attach to exists only once Create has succeeded.
            addStations.stationNames.AttachToDlgItem(addStations, CAddStationsDlg::IDC_STATION_NAMES);
            addStations.ShowWindow(Gadra::SW_SHOW);
            addStations.GetWidget()->move(300, 120);
            Shoot(folder, QStringLiteral("add-stations"));
            CChooseComputersDlg browser(addStations.stationNames);
            ShootDialog(browser, CChooseComputersDlg::resourceName, &addStations, folder,
                        QStringLiteral("choose-computers"));
            // Closed after the chooser, whose window ShootDialog has already destroyed.
            addStations.DestroyWindow();
        }
        CSetPriorityDialog priority(1);
        ShootDialog(priority, CSetPriorityDialog::resourceName, &frame, folder, QStringLiteral("set-priority"));
        if (stations) {
            // The same steps as in ShootModal, but the dialog is opened by the view itself and not
            // by a frame command. Again the timer comes first.
            QTimer::singleShot(600, [&folder] {
                Shoot(folder, QStringLiteral("customize-columns"));
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    dialog->reject();
            });
            stations->CustomizeColumns();
        }
        for (const MonitorTreeItem& item : tree.GetItems())
            if (item.kind == MOK_Tasks)
                tree.SelectItem(item.handle);
        if (auto* tasks = dynamic_cast<CBackgroundTasksView*>(frame.GetView(MOK_Tasks));
            tasks && tasks->GetItemCount() > 0) {
            // The log command works on the selected task, so an empty view is skipped above.
            tasks->SelectOnly(0);
            ShootModal(frame, ID_ZOL_SHOW_TASK_LOG, folder, QStringLiteral("task-log"));
        }
        // The help window, opened at the monitor's topic.
        frame.ExecuteCommand(ID_ZOL_HELP);
        // The command hands back no window, so the help window is looked for by type. The list is
        // a copy, which lets the loop close a window while walking it.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window != frame.GetWidget() && dynamic_cast<Gadra::CHelpWindow*>(window)) {
                // At 140,60 this size reaches to 1140 and 760, so the help window stays within the
                // 1280 by 760 frame.
                window->resize(1000, 700);
                window->move(140, 60);
                Shoot(folder, QStringLiteral("help"));
                window->close();
            }
        app.OnAppExit();
    } catch (const KObj::CException& e) {
        // An exception from any step ends the run here; pictures already saved remain.
        QTextStream(stderr) << e.GetText() << Qt::endl;
        return 1;
    }
    return 0;
}
