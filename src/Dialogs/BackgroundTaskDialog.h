#pragma once
// The background task manager: one window over a background tasks manager
// service (the user's own in user mode, a processing station's in proc
// mode). It refreshes its task list every three seconds, shows the tasks'
// state in its icon and, in user mode, in a notification-area icon with
// balloons, removes finished tasks after their delay and carries the
// commands on the selected tasks. The application constructs it, calls
// Prepare and DoModal; when it ends, the program ends.

#include "CDialog.h"
#include "CIcon.h"
#include "CTrayIcon.h"
#include "KGuid.h"
#include "KTime.h"
#include "MonitorParser.h"
#include "Quellar.h"
#include "ReportView.h"
#include "TaskList.h"
#include "TaskRowCells.h"

#include <memory>
#include <vector>

class ControlsMover;
class CBackgroundTaskDialog;

// The task list: a plain report view whose menu requests and double clicks
// go to the manager window.
class CBackgroundTaskList : public CReportView {
public:
    explicit CBackgroundTaskList(CBackgroundTaskDialog& owner) : owner(owner) {}
    void OnContextMenu(int x, int y) override;
    void OnLButtonDblClk(int row) override;
    // No sort column, ascending, no arrows.
    void ClearSort();

private:
    CBackgroundTaskDialog& owner;
};

class CBackgroundTaskDialog : public Gadra::CDialog, public Quellar::IRemotingClientNotifySink {
public:
    enum : int {
        IDC_ZOL_TASK_LIST = 1009,
        ID_ZOL_SET_PRIORITY = 1010,
        ID_ZOL_QUIT = 1012,
        ID_ZOL_BG_REMOVE_TASKS = 1053,
        ID_ZOL_BG_SHOW_LOG = 1054,
        IDC_ZOL_SIZE_GRIP = 1055,
        ID_ZOL_BG_PRIORITY_HIGH = 40000,
        ID_ZOL_BG_PRIORITY_NORMAL = 40001,
        ID_ZOL_BG_PRIORITY_LOW = 40002,
        ID_ZOL_BG_IGNORED = 40008,
        ID_ZOL_CUSTOMIZE_COLUMNS = 40040,
        ID_ZOL_RESET_SORT = 40041,
        ID_ZOL_BG_SHOW_HIDE = 40046,
        ID_ZOL_COPY = 57634,
        ID_ZOL_SELECT_ALL_ROWS = 57642,
    };
    // Column tags.
    enum : KObj::int32 {
        COL_NAME = 0,
        COL_START_TIME = 1,
        COL_PROGRESS = 2,
        COL_STATUS = 3,
        COL_PRIORITY = 4,
        COL_STATION = 5,
        COL_CREATOR = 6,
        COL_PROJECT_PATH = 7,
        COL_BATCH_NAME = 8,
    };
    // Tray states.
    enum : KObj::int32 { TRAY_IDLE = 0, TRAY_WORKING = 8, TRAY_ERRORS = 16 };
    static constexpr int REFRESH_TIMER_ID = 321;
    static constexpr int RefreshMs = 3000;
    static constexpr int TRAY_ICON_ID = 1;
    static constexpr KObj::uint32 ResetAfterTasks = TaskList::SequenceLimit;
    static constexpr int BalloonTimeoutMs = 10000;
    // The balloon is taken down this long after it was shown (100 ns units).
    static constexpr KObj::int64 BalloonLifetime = 50000000;
    static constexpr const char* resourceName = "IDD_ZOL_BACKGROUND_TASK_MANAGER";
    static constexpr const char* layoutKey = "Ravelin\\BackgroundTaskDialog";

    CBackgroundTaskDialog(TRunMode mode, const KObj::CUnicodeString& stationAddress);
    ~CBackgroundTaskDialog() override;

    // Connects and creates the window; false (the user has been told) when
    // the service cannot be reached.
    bool Prepare();
    // Runs the window until it ends; hidden at first in user mode (unless
    // no tray host runs), shown in proc mode.
    int DoModal();
    // One refresh cycle; also restarts the three-second timer.
    void Refresh();

    // IRemotingClientNotifySink
    void OnClientClosed() override;

    const Gadra::CMessageMap* GetMessageMap() const override;
    KObj::CUnicodeString GetHelpTopic() const override;
    void OnTrayNotify(int trayId, unsigned event) override;
    void DoRecalcLayout() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnInitDialog() override;
    void DoUpdateUI() override;
    void OnTimer(int id) override;
    void OnShowWindow(bool show) override;
    void OnGetMinMaxInfo(Gadra::TMinMaxInfo& info) override;
    void OnContextMenu(int x, int y) override;
    void OnDestroy() override;

    // Commands (public for the window's tests).
    void ApplyPriority(KObj::int32 priority);
    void OnSetPriority();
    void RemoveSelected();
    void OpenLog();
    void OnQuit();
    void CopySelected();
    void SelectAllRows();
    void OnCustomizeColumns();
    void OnResetSort();
    // A menu request at a screen point; fromTaskList when the list sent it.
    void ShowContextMenu(int x, int y, bool fromTaskList);
    void OnTaskListDoubleClick();
    // The tray menu's Show/Hide.
    void OnShowHide();

    // What the window shows and keeps.
    TRunMode GetMode() const { return mode; }
    const KObj::CUnicodeString& GetWindowTitle() const { return windowTitle; }
    bool IsClosing() const { return closing; }
    CReportView& GetTaskList() { return taskList; }
    Gadra::CTrayIcon& GetTrayIcon() { return trayIcon; }
    KObj::int32 GetTrayState() const { return trayState; }
    KObj::int32 GetBalloonSequence() const { return balloonSequence; }
    KObj::uint32 GetNextSequence() const { return KObj::uint32(records.nextSequence); }
    KObj::uint32 GetOptions() const { return options; }
    bool IsHiddenId(const KObj::CGuid& id) const { return records.IsHidden(id); }
    int GetRecordCount() const { return int(records.tasks.size()); }
    // The record of a row, or of an id; null when there is none.
    TaskData* FindRecord(const KObj::CGuid& id) const;
    TaskData& RowRecord(int row) const;
    // Whether the platform's tray is used (a tray host runs): without one a
    // hidden window could not be reached again.
    bool UsesTray() const { return trayUsed; }
    Quellar::IBackgroundTasksManagerClient* GetManager() const { return manager.get(); }

protected:
    // The manager client by its class name; a missing class is an internal
    // error (the remoting module is not there).
    virtual KObj::CPtr<Quellar::IBackgroundTasksManagerClient> CreateManager();

private:
    // The column of each of a task's texts; no finish time here.
    static constexpr TTaskColumnTags columnTags = {COL_NAME,         COL_START_TIME, -1,          COL_PROGRESS,
                                                   COL_STATUS,       COL_PRIORITY,   COL_STATION, COL_CREATOR,
                                                   COL_PROJECT_PATH, COL_BATCH_NAME};
    struct TBalloonLine {
        KObj::int32 sequence = 0;
        KObj::CUnicodeString text;
    };
    // What a refresh leaves for the list and the tray, made where the
    // records were updated.
    struct TRefreshWork {
        std::vector<TTaskChangingCells> changed;
        Gadra::CListModel::CPreparedRows newRows;
        std::vector<TBalloonLine> balloons;
    };

    bool ConnectManager();
    void ReadOptions();
    void UpdateTasks();
    void SyncList(TRefreshWork& work);
    void UpdateTray();
    // Every record gets a row again.
    void AddEveryRecordRow();
    void SortAgain();
    KObj::CArray<int> SelectedRows() const;
    KObj::CArray<KObj::int32> SelectedSequences() const;
    bool AnySelectedActive() const;
    bool CanShowLog() const;
    void EndWindow();
    const Gadra::CIcon& TrayStateIcon(KObj::int32 state) const;

    void OnOKCommand();
    void OnPriorityHigh() { ApplyPriorityToSelection(TP_High); }
    void OnPriorityNormal() { ApplyPriorityToSelection(TP_Normal); }
    void OnPriorityLow() { ApplyPriorityToSelection(TP_Low); }
    void ApplyPriorityToSelection(KObj::int32 priority);
    void ApplyPriorityTo(const KObj::CArray<KObj::CGuid>& ids, KObj::int32 priority);
    void OnIgnored() {}
    void OnUpdateAlways(Gadra::CCmdUI& ui);
    void OnUpdateAnySelected(Gadra::CCmdUI& ui);
    void OnUpdateSetPriority(Gadra::CCmdUI& ui);
    void OnUpdateShowLog(Gadra::CCmdUI& ui);
    void OnUpdateShowHide(Gadra::CCmdUI& ui);

    KObj::CPtr<Quellar::IBackgroundTasksManagerClient> manager;
    TRunMode mode;
    CBackgroundTaskList taskList;
    KObj::uint32 options = 0;
    bool closing = false;
    KObj::CUnicodeString windowTitle;
    KObj::CUnicodeString stationAddress;
    // A row's item data is its record's sequence number. Fifty thousand
    // tasks seen start the list afresh, removed tasks included.
    TaskList records{TaskList::TR_DropAll};
    KObj::int32 shownTrayState = TRAY_IDLE;
    KObj::int32 trayState = TRAY_IDLE;
    KObj::int32 balloonSequence = -1;
    KObj::CUnicodeString balloonText;
    KObj::CTime balloonShownAt = KObj::ZeroTime;
    bool firstNetErrorQuiet = true;
    Gadra::CTrayIcon trayIcon;
    Gadra::CIcon appIcon;
    Gadra::CIcon workingIcon;
    Gadra::CIcon idleIcon;
    Gadra::CIcon errorsIcon;
    std::unique_ptr<ControlsMover> mover;
    QRect initialRect;
    bool trayUsed = false;
    // When a single click last toggled the window: the double click that
    // follows it is the same gesture.
    KObj::uint32 lastClickToggle = 0;
    bool clickToggled = false;
};
