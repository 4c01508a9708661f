#pragma once
// The log of one background task: its entries in pages of 10000, filtered by
// kind, searched, stepped through by errors and warnings, copied and
// exported. It reads the log through the task's record, so a finished task
// whose record has detached still shows its cached first page; while the
// window is open the record keeps its remote task and new entries are
// appended every 20 seconds.

#include "CDialog.h"
#include "CIcon.h"
#include "ReportView.h"
#include "TaskData.h"

#include <memory>

class ControlsMover;
class MonitorSettings;

class CTaskLogDlg : public Gadra::CDialog {
public:
    // The page of the help file that F1 opens.
    KObj::CUnicodeString GetHelpTopic() const override { return QStringLiteral("Dialogs/TaskLog"); }
    enum : int {
        IDC_ZOL_SEARCH_TEXT = 1019,
        IDC_ZOL_LOG_FILTER = 1102,
        IDC_ZOL_FILTER_COUNT = 1103,
        IDC_ZOL_LOG_LIST = 1021,
        IDC_ZOL_SEARCH_LABEL = 1043,
        IDC_ZOL_SEARCH_DOWN = 1045,
        IDC_ZOL_SIZE_GRIP = 1055,
        ID_ZOL_LOG_FIND_NEXT = 1059,
        ID_ZOL_LOG_EXPORT = 1060,
        IDC_ZOL_PAGE = 1063,
        IDC_ZOL_PAGE_COUNT = 1064,
        IDC_ZOL_SHOW_ERRORS = 1065,
        IDC_ZOL_SHOW_WARNINGS = 1066,
        IDC_ZOL_SHOW_INFO = 1067,
        ID_ZOL_NEXT_PAGE = 1068,
        ID_ZOL_PREV_PAGE = 1069,
        IDC_ZOL_PAGE_LABEL = 1070,
        IDC_ZOL_PAGE_COUNT_LABEL = 1071,
        ID_ZOL_LOG_COPY = 40035,
        ID_ZOL_NEXT_ERROR = 40036,
        ID_ZOL_NEXT_WARNING = 40037,
        ID_ZOL_PREV_ERROR = 40038,
        ID_ZOL_PREV_WARNING = 40039,
        ID_ZOL_REFRESH_LOG = 40043,
    };
    static constexpr int LOG_TIMER_ID = 321;
    static constexpr int LogTimerMs = 20000;
    static constexpr const char* resourceName = "IDD_ZOL_TASK_LOG";

    // Column tags of the list.
    enum : KObj::int32 { COL_NUMBER = 0, COL_TIME = 1, COL_TEXT = 2 };

    // The run mode chooses where the kind switches are kept (MonitorParser.h).
    // The record must outlive the window.
    CTaskLogDlg(TaskData& record, KObj::int32 runMode);
    // The window keeps the record alive while it shows it.
    CTaskLogDlg(std::shared_ptr<TaskData> record, KObj::int32 runMode);
    ~CTaskLogDlg() override;

    // Creates the window over parent for the record and runs it modally.
    static void Run(Gadra::CWnd* parent, TaskData& record, KObj::int32 runMode);
    static void Run(Gadra::CWnd* parent, const std::shared_ptr<TaskData>& record, KObj::int32 runMode);

    const TaskData& GetRecord() const { return record; }

    const Gadra::CMessageMap* GetMessageMap() const override;
    bool OnInitDialog() override;
    void DoRecalcLayout() override;
    void OnOK() override;
    void DoUpdateUI() override;
    void OnTimer(int id) override;
    void OnContextMenu(int x, int y) override;
    void OnGetMinMaxInfo(Gadra::TMinMaxInfo& info) override;
    void OnDestroy() override;

    CReportView& GetLogList() { return logList; }
    KObj::int32 GetPage() const { return page; }
    KObj::int32 GetPageCount();
    const KObj::CArray<KObj::CPtr<Quellar::ITaskLogEntry>>& GetEntries() const { return entries; }

    // Commands and notifications (public for the window's tests).
    void LoadNewEntries();
    void FindText(int start);
    void FindKind(int kind, bool forward, int start);
    void CopySelected();
    void Export();
    void RefreshLog();
    void KindSwitchChanged();
    void PreviousPage();
    void NextPage();
    void PageTyped();

    // The line breaks of a message text become spaces.
    static KObj::CUnicodeString OneLine(const KObj::CUnicodeString& text);
    // The kind icon of an entry kind: 0 error, 1 warning, 2 anything else.
    static int KindImage(KObj::int32 kind);

private:
    // The filter's "N of M shown" beside the kind switches.
    void ShowFilterCount();
    struct TKindSwitch {
        int control;
        KObj::CCacheSetup<bool>* setting;
    };
    // The three switches of the run mode, errors first.
    KObj::CArray<TKindSwitch> KindSwitches() const;
    KObj::CArray<KObj::int32> ReadKinds() const;
    void UpdatePageControls();
    void ReloadFromStart();
    void ShowPage(KObj::int32 newPage);
    // Selects the row alone, focused, as the selection mark, in view.
    void SelectFound(int row);
    // Asks whether to go on from the other end; true on Yes.
    bool AskWrapAround(bool forward);
    bool IsAtBottom() const;
    KObj::CArray<KObj::CUnicodeString> KindTexts() const;

    void OnFindNext();
    void OnNextError() { FindKind(0, true, logList.GetSelectionMark()); }
    void OnNextWarning() { FindKind(1, true, logList.GetSelectionMark()); }
    void OnPrevError() { FindKind(0, false, logList.GetSelectionMark()); }
    void OnPrevWarning() { FindKind(1, false, logList.GetSelectionMark()); }
    void OnUpdateCopy(Gadra::CCmdUI& ui);
    void OnUpdateRefreshLog(Gadra::CCmdUI& ui);

    MonitorSettings& settings;
    KObj::int32 runMode;
    std::shared_ptr<TaskData> sharedRecord;
    TaskData& record;
    CReportView logList;
    std::unique_ptr<ControlsMover> mover;
    QRect minTrackRect;
    Gadra::CIcon icon;
    KObj::int32 page = 0;
    KObj::CArray<KObj::CPtr<Quellar::ITaskLogEntry>> entries;
    // Set while the page edit is written by the window, not typed.
    bool settingPage = false;
};
