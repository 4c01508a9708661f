#include "BackgroundTaskDialog.h"

#include "AppSettings.h"
#include "CCmdUI.h"
#include "CImageList.h"
#include "CMenu.h"
#include "ControlsMover.h"
#include "GadraPrompt.h"
#include "KBlocking.h"
#include "KException.h"
#include "KFactory.h"
#include "KMessage.h"
#include "SetPriorityDialog.h"
#include "StartupSteps.h"
#include "TaskLogDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QWidget>

#include <algorithm>
#include <cstdio>

using namespace KObj;
using Gadra::CCmdUI;

namespace {

const char* const unitName = "BackgroundTaskDialog";

// The buttons hold to the right edge, while the list is tied to all four sides and so takes up the
// growth of the window. The size grip is not in the table; OnInitDialog adds it separately.
const TAnchorEntry moverTable[] = {
    {CBackgroundTaskDialog::ID_ZOL_BG_REMOVE_TASKS, AF_Right | AF_Top},
    {CBackgroundTaskDialog::ID_ZOL_SET_PRIORITY, AF_Right | AF_Top},
    {CBackgroundTaskDialog::ID_ZOL_BG_SHOW_LOG, AF_Right | AF_Top},
    {CBackgroundTaskDialog::ID_ZOL_QUIT, AF_Right | AF_Top},
    {CBackgroundTaskDialog::IDC_ZOL_TASK_LIST, AF_Left | AF_Right | AF_Top | AF_Bottom},
    {0, 0},
};

// Tray messages that show or toggle the window.
enum : unsigned {
    TN_RBUTTONDBLCLK = 0x0206,
    TN_MBUTTONDBLCLK = 0x0209,
};

// Names the active states one by one, so a status outside the table, say 9, is neither active here
// nor finished for IsTaskFinished, and RemoveSelected does not cancel such a task.
bool IsActiveStatus(int32 status)
{
    return status == TS_Suspended || status == TS_Pending || status == TS_Running;
}

} // namespace

void CBackgroundTaskList::OnContextMenu(int x, int y)
{
    owner.ShowContextMenu(x, y, true);
}

void CBackgroundTaskList::OnLButtonDblClk(int)
{
    owner.OnTaskListDoubleClick();
}

// A sort column of -1 is what SortAgain takes as "not sorted". The rows stay in their sorted order
// here; OnResetSort rebuilds them afterwards.
void CBackgroundTaskList::ClearSort()
{
    sortColumn = -1;
    sortDescending = false;
    UpdateSortIndicator(-1, false);
}

CBackgroundTaskDialog::CBackgroundTaskDialog(TRunMode runMode, const CUnicodeString& address)
    : mode(runMode), taskList(*this), stationAddress(address)
{
    if (mode == RM_User) {
        windowTitle = CMessage("MSG_ZOL_ST_TASK_ICON_TIP_USER");
    } else {
        const CUnicodeString station =
            stationAddress == QLatin1String("127.0.0.1") ? CMessage("MSG_ZOL_LOCALHOST").GetText() : stationAddress;
        windowTitle = CMessage("MSG_ZOL_ST_TASK_ICON_TIP_PROCESSING").GetText() + station;
    }
    appIcon.LoadIcon(100);
    workingIcon.LoadIcon(QStringLiteral("IDI_ZOL_TASK_WORKING"));
    idleIcon.LoadIcon(QStringLiteral("IDI_ZOL_TASK_IDLE"));
    errorsIcon.LoadIcon(QStringLiteral("IDI_ZOL_TASK_ERRORS"));
    taskList.SetRegistryKey(QLatin1String(layoutKey));
}

CBackgroundTaskDialog::~CBackgroundTaskDialog()
{
    // The window has to go while this class is still whole: from the base destructor, the virtual
    // calls would no longer reach OnDestroy and the other overrides here.
    if (IsWindow())
        DestroyWindow();
    // Covers a dialog that connected but never got a window, where OnDestroy did not run. The
    // manager would otherwise keep a pointer to a destroyed object.
    if (auto* source = dynamic_cast<Quellar::INotifySource*>(manager.get()))
        source->Unsubscribe(this);
}

const Gadra::CMessageMap* CBackgroundTaskDialog::GetMessageMap() const
{
    using D = CBackgroundTaskDialog;
    static const Gadra::CMessageMap map = Gadra::CMessageMap(CDialog::GetMessageMap())
                                              .Command(Gadra::IDC_OK, &D::OnOKCommand)
                                              .Update(Gadra::IDC_OK, &D::OnUpdateAlways)
                                              .Command(ID_ZOL_SET_PRIORITY, &D::OnSetPriority)
                                              .Update(ID_ZOL_SET_PRIORITY, &D::OnUpdateSetPriority)
                                              .Command(ID_ZOL_BG_REMOVE_TASKS, &D::RemoveSelected)
                                              .Update(ID_ZOL_BG_REMOVE_TASKS, &D::OnUpdateAnySelected)
                                              .Command(ID_ZOL_BG_SHOW_LOG, &D::OpenLog)
                                              .Update(ID_ZOL_BG_SHOW_LOG, &D::OnUpdateShowLog)
                                              .Command(ID_ZOL_BG_SHOW_HIDE, &D::OnShowHide)
                                              .Update(ID_ZOL_BG_SHOW_HIDE, &D::OnUpdateShowHide)
                                              .Command(ID_ZOL_QUIT, &D::OnQuit)
                                              .Update(ID_ZOL_QUIT, &D::OnUpdateAlways)
                                              .Command(ID_ZOL_BG_PRIORITY_HIGH, &D::OnPriorityHigh)
                                              .Update(ID_ZOL_BG_PRIORITY_HIGH, &D::OnUpdateAnySelected)
                                              .Command(ID_ZOL_BG_PRIORITY_NORMAL, &D::OnPriorityNormal)
                                              .Update(ID_ZOL_BG_PRIORITY_NORMAL, &D::OnUpdateAnySelected)
                                              .Command(ID_ZOL_BG_PRIORITY_LOW, &D::OnPriorityLow)
                                              .Update(ID_ZOL_BG_PRIORITY_LOW, &D::OnUpdateAnySelected)
                                              .Command(ID_ZOL_BG_IGNORED, &D::OnIgnored)
                                              .Update(ID_ZOL_BG_IGNORED, &D::OnUpdateAlways)
                                              .Command(ID_ZOL_CUSTOMIZE_COLUMNS, &D::OnCustomizeColumns)
                                              .Update(ID_ZOL_CUSTOMIZE_COLUMNS, &D::OnUpdateAlways)
                                              .Command(ID_ZOL_RESET_SORT, &D::OnResetSort)
                                              .Update(ID_ZOL_RESET_SORT, &D::OnUpdateAlways)
                                              .Command(ID_ZOL_COPY, &D::CopySelected)
                                              .Update(ID_ZOL_COPY, &D::OnUpdateAlways)
                                              .Command(ID_ZOL_SELECT_ALL_ROWS, &D::SelectAllRows)
                                              .Update(ID_ZOL_SELECT_ALL_ROWS, &D::OnUpdateAlways);
    return &map;
}

CUnicodeString CBackgroundTaskDialog::GetHelpTopic() const
{
    // The application's topic, which the run mode decides.
    CUnicodeString helpFile;
    CUnicodeString helpTopic;
    StartupSteps::ChooseHelp(mode, helpFile, helpTopic);
    return helpTopic;
}

CPtr<Quellar::IBackgroundTasksManagerClient> CBackgroundTaskDialog::CreateManager()
{
    return CreateObjectAs<Quellar::IBackgroundTasksManagerClient>(QLatin1String(Quellar::TasksManagerClientClass));
}

bool CBackgroundTaskDialog::ConnectManager()
{
    manager = CreateManager();
    try {
        if (mode == RM_User) {
            const auto protocol = CreateObjectAs<Quellar::IStationRemotingProtocolSettings>(
                QLatin1String(Quellar::ProtocolSettingsClass));
            manager->ConnectLocal({}, protocol->GetUserEndpoint(), 32);
        } else {
            int32 protocolValue = 0;
            {
                const auto protocol = CreateObjectAs<Quellar::IStationRemotingProtocolSettings>(
                    QLatin1String(Quellar::ProtocolSettingsClass));
                protocolValue = protocol->GetStationProtocol();
            }
            manager->Connect(stationAddress, protocolValue);
        }
        auto* source = dynamic_cast<Quellar::INotifySource*>(manager.get());
        if (!source)
            KORVO_INTERNAL_ERROR(unitName, QStringLiteral("the manager client has no notifications"));
        source->Subscribe(this, 0);
    } catch (const CInternalError&) {
        throw;
    } catch (const CException& e) {
        const CUnicodeString text = CMessage("ERR_ZOL_CANT_CONNECT").GetText() + e.GetText();
        // Started with the session (the autostart entry sets RAVELIN_AUTOSTART):
        // a login shows no box; the reason goes to the session's log.
        if (mode == RM_User && qEnvironmentVariableIsSet("RAVELIN_AUTOSTART")) {
            std::fprintf(stderr, "ravelin: %s\n", text.toLocal8Bit().constData());
            return false;
        }
        Gadra::MessageBox(nullptr, text, windowTitle, Gadra::MB_ICONERROR);
        return false;
    }
    return true;
}

bool CBackgroundTaskDialog::Prepare()
{
    // Connecting comes first because OnInitDialog ends with a Refresh, which reads the tasks
    // through manager.
    if (!ConnectManager())
        return false;
    trayUsed = mode == RM_User && Gadra::CTrayIcon::IsTrayAvailable();
    // Noted before Create, since the new window may take the activation; it is handed back below.
    QWidget* foreground = QApplication::activeWindow();
    Create(QLatin1String(resourceName), nullptr);
    Gadra::CImageList images;
    images.LoadBitmap(QStringLiteral("IDB_ZOL_BACKGROUND_TASKS"), 16);
    taskList.SetImageList(images);
    // The user's own application keeps the focus.
    if (mode == RM_User && foreground && foreground != GetWidget()) {
        foreground->raise();
        foreground->activateWindow();
    }
    return true;
}

bool CBackgroundTaskDialog::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("base initialisation failed"));
    SetWindowText(windowTitle);
    QWidget* quit = Gadra::GetDlgItemChecked(*this, ID_ZOL_QUIT);
    QWidget* setPriority = Gadra::GetDlgItemChecked(*this, ID_ZOL_SET_PRIORITY);
    QWidget* showLog = Gadra::GetDlgItemChecked(*this, ID_ZOL_BG_SHOW_LOG);
    quit->setVisible(true);
    setPriority->setVisible(mode == RM_User);
    EnableDlgItem(ID_ZOL_SET_PRIORITY, false);
    EnableDlgItem(ID_ZOL_BG_SHOW_LOG, false);
    EnableDlgItem(ID_ZOL_BG_REMOVE_TASKS, false);
    if (mode == RM_Proc) {
        const QPoint logAt = showLog->pos();
        showLog->move(setPriority->pos());
        quit->move(logAt);
    }
    QWidget* window = GetWidget();
    // The program's main window: it can be minimised (and must, without a tray host).
    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                           Qt::WindowCloseButtonHint);
    window->resize(window->width(), window->height() - 40);
    initialRect = GetWindowRect();

    const QRect client = GetClientRect();
    QWidget* grip = Gadra::GetDlgItemChecked(*this, IDC_ZOL_SIZE_GRIP);
    if (!client.isEmpty())
        grip->setGeometry(client.right() - 15, client.bottom() - 15, 16, 16);
    mover = std::make_unique<ControlsMover>(moverTable, *this);
    mover->AddControl(IDC_ZOL_SIZE_GRIP, AF_Right | AF_Bottom);

    const Gadra::CIcon& windowIcon = mode == RM_Proc ? appIcon : idleIcon;
    SetIcon(windowIcon, Gadra::ICON_SMALL);
    SetIcon(windowIcon, Gadra::ICON_BIG);
    trayIcon.Create(*this, TRAY_ICON_ID, idleIcon, windowTitle);
    // Hosts that ask for a menu on a right click get the window's own commands.
    if (mode == RM_User) {
        const std::shared_ptr<Gadra::CMenu> trayMenu = Gadra::CMenu::Load(QStringLiteral("IDR_ZOL_TRAY_MENU"));
        const Gadra::CMenu* items = trayMenu->GetSubMenu(0);
        trayIcon.SetContextMenu(items ? *items : *trayMenu);
    }

    taskList.AttachToDlgItem(this, IDC_ZOL_TASK_LIST);
    taskList.ModifyListStyle(0, Gadra::LVS_SHOWSELALWAYS);
    taskList.SetExtendedStyle(Gadra::LVS_EX_FULLROWSELECT | Gadra::LVS_EX_HEADERDRAGDROP | Gadra::LVS_EX_SUBITEMIMAGES |
                              Gadra::LVS_EX_LABELTIP);
    taskList.SetRegistryKey(QLatin1String(layoutKey));
    const struct {
        int32 tag;
        const char* title;
        double width;
    } columns[] = {
        {COL_NAME, QT_TRID_NOOP("MSG_ZOL_TASK_NAME_COL"), 0.35},
        {COL_START_TIME, QT_TRID_NOOP("MSG_ZOL_TASK_START_TIME_COL"), 0.21},
        {COL_PROGRESS, QT_TRID_NOOP("MSG_ZOL_TASK_PROGRESS_COL"), 0.2},
        {COL_STATUS, QT_TRID_NOOP("MSG_ZOL_TASK_STATUS_COL"), 0.12},
        {COL_PRIORITY, QT_TRID_NOOP("MSG_ZOL_TASK_PRIORITY_COL"), 0.12},
        {COL_STATION, QT_TRID_NOOP("MSG_ZOL_TASK_STATION_NAME_COL"), 0.2},
        {COL_CREATOR, QT_TRID_NOOP("MSG_ZOL_TASK_CREATOR_COL"), 0.2},
        {COL_PROJECT_PATH, QT_TRID_NOOP("MSG_ZOL_TASK_PROJECT_PATH_COL"), 0.2},
        {COL_BATCH_NAME, QT_TRID_NOOP("MSG_ZOL_TASK_BATCH_NAME_COL"), 0.2},
    };
    for (const auto& column : columns)
        taskList.AddColumn(column.tag, CMessage(column.title), CA_Left, column.width);
    taskList.LoadLayout();

    AddAccelerators(QStringLiteral("IDR_ZOL_LOG_LIST"));

    Refresh();
    DoUpdateUI();
    DoRecalcLayout();
    return true;
}

// Runs the message loop until the window quits or is destroyed. In RM_Proc the loop shows the
// window; in user mode with a tray the window stays hidden until the tray icon is used.
int CBackgroundTaskDialog::DoModal()
{
    if (!IsWindow())
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("DoModal without a window"));
    uint32 flags = Gadra::MLF_ENDONQUIT | Gadra::MLF_ENDONDESTROY;
    if (mode == RM_Proc)
        flags |= Gadra::MLF_SHOWWINDOW;
    else if (!trayUsed)
        ShowWindow(Gadra::SW_SHOWNOACTIVATE); // nothing else would bring it up
    const int result = DoModalLoop(flags);
    if (IsWindow())
        DestroyWindow();
    return result;
}

void CBackgroundTaskDialog::OnTimer(int id)
{
    if (id == REFRESH_TIMER_ID)
        Refresh();
    else
        CDialog::OnTimer(id);
}

// One polling pass. The timer is stopped first and armed again only after the tray is updated, so
// passes do not overlap, and the next one starts RefreshMs after this one is done. In user mode
// the first network error that arrives while closing is swallowed; other errors go to Warning.
void CBackgroundTaskDialog::Refresh()
{
    KillTimer(REFRESH_TIMER_ID);
    try {
        if (!closing) {
            ReadOptions();
            UpdateTasks();
            UpdateTray();
            SetTimer(REFRESH_TIMER_ID, RefreshMs);
        }
    } catch (const CInternalError&) {
        throw;
    } catch (const KorvoNet::CKorvoNetException& e) {
        // The service went away in user mode: the window ends without a word.
        if (firstNetErrorQuiet && mode == RM_User && closing)
            firstNetErrorQuiet = false;
        else
            Warning(e);
    } catch (const CException& e) {
        Warning(e);
    }
}

// Read again on each pass, so a changed setting takes effect at the next refresh without a
// restart.
void CBackgroundTaskDialog::ReadOptions()
{
    options = BackgroundTaskSettings().GetTaskListFlags();
}

void CBackgroundTaskDialog::UpdateTasks()
{
    if (closing)
        return;
    // Selected rows keep their records however due; the selection is read
    // before the work, which sees no window.
    const CArray<int32> selected = SelectedSequences();
    const TTaskRowLayout layout = TTaskRowLayout::Of(taskList, columnTags);
    TRefreshWork work;
    RunBlocking([&] {
        records.RefreshRecords(*manager, selected, options, [&work](const TaskData& record, uint32 changes) {
            if (changes & TCH_Balloon)
                work.balloons.push_back({record.sequence, record.GetBalloonText()});
        });
        TaskRowChanges(records, columnTags, layout, work.changed, work.newRows);
    });

    const uint32 status = records.GetStatusChanges();
    trayState = (status & TCH_Failed) ? TRAY_ERRORS : (status & TCH_Running) ? TRAY_WORKING : TRAY_IDLE;
    // One balloon for every task that reached a balloon status, in arrival
    // order; a click on it selects the last of them.
    std::sort(work.balloons.begin(), work.balloons.end(),
              [](const TBalloonLine& a, const TBalloonLine& b) { return a.sequence < b.sequence; });
    balloonText.clear();
    for (const TBalloonLine& line : work.balloons)
        balloonText += line.text;
    if (!work.balloons.empty())
        balloonSequence = work.balloons.back().sequence;
    if (records.anyChange || !records.addedIds.isEmpty())
        SyncList(work);
}

TaskData* CBackgroundTaskDialog::FindRecord(const CGuid& id) const
{
    return records.tasks.Get(id);
}

TaskData& CBackgroundTaskDialog::RowRecord(int row) const
{
    const int32 sequence = taskList.GetItemData(row);
    TaskData* record =
        sequence >= 0 && sequence < records.taskIds.size() ? FindRecord(records.taskIds.at(sequence)) : nullptr;
    if (!record || record->sequence != sequence)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no record for row %1 (sequence %2)").arg(row).arg(sequence));
    return *record;
}

void CBackgroundTaskDialog::SyncList(TRefreshWork& work)
{
    // Only the rows of changed and dropped records are looked at, found by
    // their sequence numbers. A record without a row was removed by the
    // user and waits for its delay.
    if (records.sequencesRestarted) {
        taskList.DeleteAllItems();
    } else {
        for (const TTaskChangingCells& cells : work.changed)
            if (const int row = taskList.FindItemData(cells.sequence); row >= 0)
                cells.WriteTo(taskList, row, columnTags);
        CArray<int> gone;
        gone.reserve(records.droppedSequences.size());
        for (int32 sequence : std::as_const(records.droppedSequences))
            if (const int row = taskList.FindItemData(sequence); row >= 0)
                gone.append(row);
        taskList.DeleteItems(gone);
    }
    taskList.AppendItems(std::move(work.newRows));
    SortAgain();
}

// Cells and rows have changed since the last sort, so the same order is applied once more. An
// unsorted list, or a sort column that no longer exists, is left as it is.
void CBackgroundTaskDialog::SortAgain()
{
    const int column = taskList.GetSortColumn();
    if (column >= 0 && column < taskList.GetColumnCount())
        taskList.Sort(column, taskList.IsSortDescending(), false);
}

const Gadra::CIcon& CBackgroundTaskDialog::TrayStateIcon(int32 state) const
{
    return state == TRAY_ERRORS ? errorsIcon : state == TRAY_WORKING ? workingIcon : idleIcon;
}

// Shows the state UpdateTasks worked out. A balloonSequence other than -1 means that a balloon is
// still up, and it keeps the icon visible even when the list is empty.
void CBackgroundTaskDialog::UpdateTray()
{
    if (mode == RM_Proc)
        return;
    if (trayState != shownTrayState) {
        const Gadra::CIcon& icon = TrayStateIcon(trayState);
        SetIcon(icon, Gadra::ICON_SMALL);
        SetIcon(icon, Gadra::ICON_BIG);
        trayIcon.SetIcon(icon);
        shownTrayState = trayState;
    }
    const bool alwaysShow = options & TLF_AlwaysShowTrayIcon;
    // The icon is shown before the balloon, which needs an icon to belong to.
    if (balloonSequence != -1 || taskList.GetItemCount() > 0 || alwaysShow)
        trayIcon.Show(true);
    const CTime now = CTime::GetCurrentTime();
    if (!balloonText.isEmpty()) {
        trayIcon.ShowBalloon(balloonText, windowTitle, BalloonTimeoutMs, Gadra::NIIF_INFO);
        balloonShownAt = now;
    }
    // A balloon shown in this pass has just set balloonShownAt to now, so it is not taken down
    // here at once; a later pass ends it after BalloonLifetime.
    if (balloonSequence != -1 && now >= balloonShownAt + CTimeSpan(BalloonLifetime)) {
        trayIcon.HideBalloon();
        balloonShownAt = ZeroTime;
        balloonSequence = -1;
    }
    // Tested last, so that an icon kept only for its balloon goes in the same pass in which the
    // balloon expires.
    if (balloonSequence == -1 && taskList.GetItemCount() == 0 && !alwaysShow)
        trayIcon.Show(false);
}

void CBackgroundTaskDialog::OnTrayNotify(int trayId, unsigned event)
{
    if (trayId != TRAY_ICON_ID)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("tray message of icon %1").arg(trayId));
    const bool doubleClick = event == Gadra::TN_LBUTTONDBLCLK || event == TN_RBUTTONDBLCLK || event == TN_MBUTTONDBLCLK;
    // Some tray hosts report no double click: a single left click toggles
    // too, and the double click that completes it is the same gesture.
    const bool singleClick = event == Gadra::TN_LBUTTONUP;
    if (!doubleClick && !singleClick && event != Gadra::TN_BALLOONUSERCLICK) {
        CDialog::OnTrayNotify(trayId, event);
        return;
    }
    const uint32 now = GetTickCount();
    // With an interval of 400 ms, a click that toggled the window at tick 1000 and a double click
    // at 1250 count as one gesture, and the second event is ignored. One at 1500 is acted on.
    if (event == Gadra::TN_LBUTTONDBLCLK && clickToggled &&
        now - lastClickToggle <= uint32(QApplication::doubleClickInterval())) {
        clickToggled = false;
        return;
    }
    // While a dialog of this window is open, the window is neither hidden nor shown from the tray.
    if (OwnsEnabledPopup())
        return;
    // A minimized window is restored first of all. A click on the balloon can bring the window up
    // but never hides it.
    if (IsIconic())
        ShowWindow(Gadra::SW_RESTORE);
    else if (IsWindowVisible() && (doubleClick || singleClick))
        ShowWindow(Gadra::SW_HIDE);
    else
        ShowWindow(Gadra::SW_SHOW);
    clickToggled = singleClick;
    lastClickToggle = now;
    if (!IsWindowVisible())
        return;
    SetForegroundWindow();
    if (event == Gadra::TN_BALLOONUSERCLICK && balloonSequence != -1) {
        // Looks for the sequence, not a row number, since sorting may have moved the row. If the
        // task has left the list meanwhile, the selection stays as it is.
        for (int row = 0; row < taskList.GetItemCount(); ++row) {
            if (taskList.GetItemData(row) == balloonSequence) {
                taskList.SelectOnly(row);
                taskList.SetSelectionMark(row);
                taskList.EnsureVisible(row);
                break;
            }
        }
    }
}

void CBackgroundTaskDialog::OnOKCommand()
{
    OnCancel();
}

void CBackgroundTaskDialog::OnOK()
{
    OnCancel();
}

// In user mode, closing only puts the window away, and polling goes on behind it. In RM_Proc it
// means quitting, with the question OnQuit asks. OnOK and the OK command lead here too, so Enter
// does not end the loop.
void CBackgroundTaskDialog::OnCancel()
{
    if (mode == RM_Proc) {
        OnQuit();
        return;
    }
    if (OwnsEnabledPopup())
        return;
    // Without a tray host nothing could bring a hidden window back.
    ShowWindow(trayUsed ? Gadra::SW_HIDE : Gadra::SW_MINIMIZE);
}

// The flag is set before the loop ends, so a refresh still on its way neither asks the manager nor
// arms the timer.
void CBackgroundTaskDialog::OnClientClosed()
{
    closing = true;
    EndModalLoop(0);
}

void CBackgroundTaskDialog::EndWindow()
{
    closing = true;
    ShowWindow(Gadra::SW_HIDE);
    trayIcon.Show(false);
    EndModalLoop(0);
}

void CBackgroundTaskDialog::OnShowWindow(bool show)
{
    if (show)
        return;
    // A hidden selection would keep finished tasks from leaving the list.
    taskList.DeselectAll();
    taskList.SetSelectionMark(-1);
}

void CBackgroundTaskDialog::OnGetMinMaxInfo(Gadra::TMinMaxInfo& info)
{
    CDialog::OnGetMinMaxInfo(info);
    info.minTrackWidth = initialRect.width();
    info.minTrackHeight = initialRect.height();
}

void CBackgroundTaskDialog::DoRecalcLayout()
{
    // There is no mover before OnInitDialog has made it, nor after OnDestroy has released it, and
    // layout calls may come at both times.
    if (mover)
        mover->MoveControls();
    CDialog::DoRecalcLayout();
}

void CBackgroundTaskDialog::OnDestroy()
{
    // The timer stops first, so that no refresh runs on controls and a connection being taken
    // down. The subscription ends before Disconnect, so this window is no longer a listener by
    // then.
    KillTimer(REFRESH_TIMER_ID);
    mover.reset();
    trayIcon.Destroy();
    if (manager) {
        if (auto* source = dynamic_cast<Quellar::INotifySource*>(manager.get()))
            source->Unsubscribe(this);
        manager->Disconnect();
    }
    CDialog::OnDestroy();
}

// The rows come in ascending order, since each search starts after the row found before.
// RemoveSelected depends on that when it deletes from the back.
CArray<int> CBackgroundTaskDialog::SelectedRows() const
{
    CArray<int> rows;
    for (int row = taskList.GetNextItem(-1, Gadra::LVNI_SELECTED); row != -1;
         row = taskList.GetNextItem(row, Gadra::LVNI_SELECTED))
        rows.append(row);
    return rows;
}

CArray<int32> CBackgroundTaskDialog::SelectedSequences() const
{
    CArray<int32> sequences;
    for (int row : SelectedRows())
        sequences.append(taskList.GetItemData(row));
    return sequences;
}

// The log opens for the row of the selection mark, so one selected row is not enough: the mark has
// to be set as well.
bool CBackgroundTaskDialog::CanShowLog() const
{
    return taskList.GetSelectedCount() == 1 && taskList.GetSelectionMark() != -1;
}

void CBackgroundTaskDialog::DoUpdateUI()
{
    if (closing)
        return;
    const bool any = taskList.GetSelectedCount() > 0;
    EnableDlgItem(ID_ZOL_BG_SHOW_LOG, CanShowLog());
    EnableDlgItem(ID_ZOL_BG_REMOVE_TASKS, any);
    if (mode == RM_User)
        EnableDlgItem(ID_ZOL_SET_PRIORITY, any);
}

void CBackgroundTaskDialog::OnUpdateAlways(CCmdUI& ui)
{
    ui.Enable(true);
}

void CBackgroundTaskDialog::OnUpdateAnySelected(CCmdUI& ui)
{
    ui.Enable(taskList.GetSelectedCount() > 0);
}

void CBackgroundTaskDialog::OnUpdateSetPriority(CCmdUI& ui)
{
    ui.Enable(mode == RM_User && taskList.GetSelectedCount() > 0);
}

void CBackgroundTaskDialog::OnUpdateShowLog(CCmdUI& ui)
{
    ui.Enable(CanShowLog());
}

void CBackgroundTaskDialog::ApplyPriority(int32 priority)
{
    CArray<CGuid> ids;
    for (int row : SelectedRows())
        ids.append(RowRecord(row).id);
    ApplyPriorityTo(ids, priority);
}

// Works on ids, not rows, since refreshes may move or delete rows between the choice and this
// call. The closing Refresh reads the new priorities back from the tasks.
void CBackgroundTaskDialog::ApplyPriorityTo(const CArray<CGuid>& ids, int32 priority)
{
    // From the bottom row up; a record gone meanwhile or detached is skipped.
    for (qsizetype i = ids.size() - 1; i >= 0; --i) {
        TaskData* record = FindRecord(ids.at(i));
        // A detached record has released its remote task, so its pointer is null and must not be
        // used.
        if (record && !record->detached)
            record->task->SetPriority(priority);
    }
    Refresh();
}

void CBackgroundTaskDialog::ApplyPriorityToSelection(int32 priority)
{
    if (taskList.GetSelectedCount() > 0)
        ApplyPriority(priority);
}

void CBackgroundTaskDialog::OnSetPriority()
{
    const CArray<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    // The tasks chosen before the dialog opened, whatever refreshes under it
    // do to the rows.
    CArray<CGuid> ids;
    for (int row : rows)
        ids.append(RowRecord(row).id);
    // With several rows selected, the dialog starts from the priority of the topmost one.
    CSetPriorityDialog dialog(RowRecord(rows.first()).priority);
    dialog.Create(QLatin1String(CSetPriorityDialog::resourceName), this);
    if (dialog.DoModal() != Gadra::IDC_OK)
        return;
    ApplyPriorityTo(ids, dialog.priorityValue);
}

void CBackgroundTaskDialog::RemoveSelected()
{
    const CArray<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    for (int row : rows) {
        TaskData& record = RowRecord(row);
        if (IsActiveStatus(record.status))
            record.CancelIfActive();
        records.StartTaskRemoval(record.id);
    }
    taskList.DeselectAll();
    taskList.SetSelectionMark(-1);
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        taskList.DeleteItem(rows.at(i));
    Refresh();
}

void CBackgroundTaskDialog::OpenLog()
{
    const int row = taskList.GetSelectionMark();
    if (row < 0 || !CanShowLog() || !(taskList.GetItemState(row, Gadra::LVIS_SELECTED) & Gadra::LVIS_SELECTED))
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("show log without exactly one selected row"));
    // The window holds the record while it is open, whatever refreshes do
    // to the map under it.
    const std::shared_ptr<TaskData> record = records.ShareTask(RowRecord(row).id);
    CTaskLogDlg dialog(*record, mode);
    dialog.Create(QLatin1String(CTaskLogDlg::resourceName), this);
    dialog.DoModal();
}

void CBackgroundTaskDialog::OnTaskListDoubleClick()
{
    if (CanShowLog())
        OpenLog();
}

bool CBackgroundTaskDialog::AnySelectedActive() const
{
    for (int row : SelectedRows())
        if (IsActiveStatus(RowRecord(row).status))
            return true;
    return false;
}

void CBackgroundTaskDialog::OnShowHide()
{
    if (OwnsEnabledPopup())
        return;
    if (IsWindowVisible() && !IsIconic()) {
        ShowWindow(Gadra::SW_HIDE);
        return;
    }
    ShowWindow(IsIconic() ? Gadra::SW_RESTORE : Gadra::SW_SHOW);
    SetForegroundWindow();
}

void CBackgroundTaskDialog::OnUpdateShowHide(Gadra::CCmdUI& ui)
{
    const bool shown = IsWindowVisible() && !IsIconic();
    ui.Enable(!OwnsEnabledPopup());
    ui.SetText(
        CMessage(shown ? QT_TRID_NOOP("MSG_ZOL_MENU_TRAY_HIDE") : QT_TRID_NOOP("MSG_ZOL_MENU_TRAY_SHOW")).GetText());
}

// In user mode, quitting removes the listed tasks and hides the window, while the program stays in
// the tray. In RM_Proc the tasks are left alone and only this window ends.
void CBackgroundTaskDialog::OnQuit()
{
    if (mode == RM_User) {
        const char* question =
            AnySelectedActive() ? QT_TRID_NOOP("MSG_ZOL_END_ALL_RUNNING_TASKS") : QT_TRID_NOOP("MSG_ZOL_CONFIRM_QUIT");
        if (Gadra::MessageBox(this, CMessage(question), windowTitle, Gadra::MB_YESNO | Gadra::MB_ICONQUESTION) ==
            Gadra::IDNO)
            return;
        // RemoveSelected works on the selection, so selecting everything makes it cancel and
        // remove all listed tasks.
        taskList.SelectAll();
        RemoveSelected();
        // Without a tray host the program would live on unreachable.
        if (trayUsed)
            ShowWindow(Gadra::SW_HIDE);
        else
            EndWindow();
        return;
    }
    if (Gadra::MessageBox(this, CMessage("MSG_ZOL_CONFIRM_QUIT"), windowTitle,
                          Gadra::MB_YESNO | Gadra::MB_ICONQUESTION) == Gadra::IDNO)
        return;
    EndWindow();
}

void CBackgroundTaskDialog::CopySelected()
{
    CUnicodeString text;
    for (int row : SelectedRows())
        text += taskList.GetExportLine(row, -1, {}) + QStringLiteral("\r\n");
    // With nothing selected, the clipboard keeps what it held.
    if (text.isEmpty())
        return;
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no clipboard"));
    clipboard->setText(text);
}

void CBackgroundTaskDialog::SelectAllRows()
{
    if (taskList.GetItemCount() == 0)
        return;
    taskList.SelectAll();
    // CanShowLog needs a mark: in a list of one row, this lets the log be opened right after
    // selecting all.
    taskList.SetSelectionMark(0);
}

void CBackgroundTaskDialog::AddEveryRecordRow()
{
    // Newest first, as a refresh adds the tasks of one list.
    const TTaskRowLayout layout = TTaskRowLayout::Of(taskList, columnTags);
    Gadra::CListModel::CPreparedRows rows = EveryTaskRow(records, layout);
    taskList.AppendItems(std::move(rows));
}

void CBackgroundTaskDialog::OnCustomizeColumns()
{
    if (!taskList.CustomizeColumns())
        return;
    AddEveryRecordRow();
    SortAgain();
}

void CBackgroundTaskDialog::OnResetSort()
{
    // A sort has reordered the rows themselves, so forgetting the sort column is not enough; the
    // rows are rebuilt from taskIds to get their order of arrival back. The selection is lost with
    // them.
    taskList.ClearSort();
    taskList.DeleteAllItems();
    AddEveryRecordRow();
}

void CBackgroundTaskDialog::OnContextMenu(int x, int y)
{
    ShowContextMenu(x, y, false);
}

// Takes screen coordinates. Over the header it opens the column menu in either mode; the task menu
// opens only in user mode, from the list, with at least one row selected. The dialog's own handler
// passes false, so it can open only the column menu.
void CBackgroundTaskDialog::ShowContextMenu(int x, int y, bool fromTaskList)
{
    if (!taskList.GetHeaderWidget())
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no header control"));
    const QRect header = taskList.GetHeaderScreenRect();
    if (header.contains(x, y)) {
        taskList.SetFocus();
        Gadra::TrackPopupMenu(QStringLiteral("IDR_ZOL_COLUMNS_POPUP_MENU"), Gadra::TPM_RIGHTBUTTON, x, y, *this);
        return;
    }
    if (mode != RM_User || !fromTaskList || taskList.GetSelectedCount() == 0)
        return;
    if (x == -1 && y == -1) {
        // From the keyboard: at the list's top left corner.
        const QPoint at = taskList.GetWidget()->mapToGlobal(QPoint(0, 0));
        x = at.x();
        y = at.y();
    }
    SetFocus();
    Gadra::CMenu menu;
    if (!menu.LoadMenu(QStringLiteral("IDR_ZOL_TASK_LOCAL_MENU")))
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no menu IDR_ZOL_TASK_LOCAL_MENU"));
    const Gadra::CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("IDR_ZOL_TASK_LOCAL_MENU has no submenu"));
    Gadra::TrackPopupMenu(*popup, Gadra::TPM_RIGHTBUTTON, x, y, *this);
}
