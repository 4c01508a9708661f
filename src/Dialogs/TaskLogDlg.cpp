/*
 * Shows one page of a task's log in a list and keeps it growing while the window is open.
 * LoadNewEntries is the one way in: it asks the record for the entries after those already held,
 * appends them to entries and adds a row for each. The timer and the refresh command call it to
 * continue the page, while a change of page or kind switches first empties list, entries and the
 * record's cache through ReloadFromStart. Searches work on the rows of the loaded page and start
 * from the list's selection mark, which each hit moves.
 */
#include "TaskLogDlg.h"

#include "CCmdUI.h"
#include "CMenu.h"
#include "ControlsMover.h"
#include "GadraLineEdit.h"
#include "GadraPrompt.h"
#include "KException.h"
#include "KMessage.h"
#include "KString.h"
#include "MonitorApp.h"
#include "MonitorParser.h"
#include "MonitorSettings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>

using namespace KObj;

namespace {

const char* const unitName = "TaskLogDlg";

// The list is tied to all four sides and so grows with the window, while the other controls keep
// their size and move with their edges. The zero entry closes the table.
const TAnchorEntry moverTable[] = {
    {CTaskLogDlg::IDC_ZOL_LOG_LIST, AF_Left | AF_Right | AF_Top | AF_Bottom},
    {CTaskLogDlg::IDC_ZOL_PAGE_COUNT_LABEL, AF_Right},
    {CTaskLogDlg::IDC_ZOL_PAGE, AF_Right},
    {CTaskLogDlg::IDC_ZOL_PAGE_LABEL, AF_Right},
    {CTaskLogDlg::IDC_ZOL_PAGE_COUNT, AF_Right},
    {CTaskLogDlg::ID_ZOL_PREV_PAGE, AF_Right},
    {CTaskLogDlg::ID_ZOL_NEXT_PAGE, AF_Right},
    {CTaskLogDlg::IDC_ZOL_SEARCH_TEXT, AF_Left | AF_Bottom},
    {CTaskLogDlg::ID_ZOL_LOG_FIND_NEXT, AF_Left | AF_Bottom},
    {CTaskLogDlg::IDC_ZOL_SEARCH_LABEL, AF_Left | AF_Bottom},
    {CTaskLogDlg::IDC_ZOL_SEARCH_DOWN, AF_Left | AF_Bottom},
    {CTaskLogDlg::IDC_ZOL_LOG_FILTER, AF_Left | AF_Bottom},
    {CTaskLogDlg::ID_ZOL_LOG_EXPORT, AF_Right | AF_Bottom},
    {Gadra::IDC_CANCEL, AF_Right | AF_Bottom},
    {CTaskLogDlg::IDC_ZOL_SIZE_GRIP, AF_Right | AF_Bottom},
    {0, 0},
};

// Controls a detached task's window hides: it has no paging and no kind
// switches, it shows its cached entries.
const int pagingControls[] = {
    CTaskLogDlg::IDC_ZOL_PAGE_COUNT_LABEL, CTaskLogDlg::IDC_ZOL_PAGE,          CTaskLogDlg::IDC_ZOL_PAGE_LABEL,
    CTaskLogDlg::IDC_ZOL_PAGE_COUNT,       CTaskLogDlg::ID_ZOL_PREV_PAGE,      CTaskLogDlg::ID_ZOL_NEXT_PAGE,
    CTaskLogDlg::IDC_ZOL_SHOW_ERRORS,      CTaskLogDlg::IDC_ZOL_SHOW_WARNINGS, CTaskLogDlg::IDC_ZOL_SHOW_INFO,
};

// Checks the pointer before the delegated constructor binds its reference to the record, as a
// check in the constructor's body would come too late.
TaskData& SharedRecord(const std::shared_ptr<TaskData>& record)
{
    if (!record)
        KORVO_INTERNAL_ERROR("TaskLogDlg", QStringLiteral("no task record"));
    return *record;
}

} // namespace

CTaskLogDlg::CTaskLogDlg(TaskData& record, int32 runMode)
    : settings(GetMonitorApp().GetMonitorSettings()), runMode(runMode), record(record)
{
    icon.LoadIcon(100);
    logList.SetRegistryKey(QStringLiteral("Ravelin\\TaskLogDialog"));
    // Keeps the record from detaching from its task while the window reads through it; the
    // destructor allows it again.
    record.detachAllowed = false;
}

CTaskLogDlg::CTaskLogDlg(std::shared_ptr<TaskData> shared, int32 runMode_) : CTaskLogDlg(SharedRecord(shared), runMode_)
{
    // The record reference was bound by the delegated constructor. Moving the pointer does not
    // move the record, so the reference stays valid and is now kept alive by sharedRecord.
    sharedRecord = std::move(shared);
}

CTaskLogDlg::~CTaskLogDlg()
{
    // The record is still alive here even if this window is its last owner, because sharedRecord
    // is released only after the destructor's body has run.
    record.detachAllowed = true;
    entries.clear();
}

void CTaskLogDlg::Run(Gadra::CWnd* parent, TaskData& record, int32 runMode)
{
    CTaskLogDlg dialog(record, runMode);
    dialog.Create(QLatin1String(resourceName), parent);
    dialog.DoModal();
}

void CTaskLogDlg::Run(Gadra::CWnd* parent, const std::shared_ptr<TaskData>& record, int32 runMode)
{
    // The dialog takes its own share of the record, so the caller's pointer may be reset while the
    // modal window is open.
    CTaskLogDlg dialog(record, runMode);
    dialog.Create(QLatin1String(resourceName), parent);
    dialog.DoModal();
}

const Gadra::CMessageMap* CTaskLogDlg::GetMessageMap() const
{
    // Built once, on the first call, on top of the base class's map. The page edit reports each
    // change of its text, including those the window makes, which is why PageTyped looks at
    // settingPage.
    static const Gadra::CMessageMap map = Gadra::CMessageMap(CDialog::GetMessageMap())
                                              .Command(ID_ZOL_LOG_EXPORT, &CTaskLogDlg::Export)
                                              .Command(ID_ZOL_LOG_FIND_NEXT, &CTaskLogDlg::OnFindNext)
                                              .Command(ID_ZOL_LOG_COPY, &CTaskLogDlg::CopySelected)
                                              .Update(ID_ZOL_LOG_COPY, &CTaskLogDlg::OnUpdateCopy)
                                              .Command(ID_ZOL_NEXT_ERROR, &CTaskLogDlg::OnNextError)
                                              .Command(ID_ZOL_NEXT_WARNING, &CTaskLogDlg::OnNextWarning)
                                              .Command(ID_ZOL_PREV_ERROR, &CTaskLogDlg::OnPrevError)
                                              .Command(ID_ZOL_PREV_WARNING, &CTaskLogDlg::OnPrevWarning)
                                              .Command(ID_ZOL_REFRESH_LOG, &CTaskLogDlg::RefreshLog)
                                              .Update(ID_ZOL_REFRESH_LOG, &CTaskLogDlg::OnUpdateRefreshLog)
                                              .Command(IDC_ZOL_SHOW_ERRORS, &CTaskLogDlg::KindSwitchChanged)
                                              .Command(IDC_ZOL_SHOW_WARNINGS, &CTaskLogDlg::KindSwitchChanged)
                                              .Command(IDC_ZOL_SHOW_INFO, &CTaskLogDlg::KindSwitchChanged)
                                              .Command(ID_ZOL_PREV_PAGE, &CTaskLogDlg::PreviousPage)
                                              .Command(ID_ZOL_NEXT_PAGE, &CTaskLogDlg::NextPage)
                                              .Notify(Gadra::EN_CHANGE, IDC_ZOL_PAGE, &CTaskLogDlg::PageTyped);
    return &map;
}

void CTaskLogDlg::ShowFilterCount()
{
    SetDlgItemText(IDC_ZOL_FILTER_COUNT, logList.GetFilterCountText());
}

bool CTaskLogDlg::OnInitDialog()
{
    // Several log windows may be open at once: each names its task.
    SetWindowText(CMessage("MSG_ZOL_TASK_LOG_TITLE_OF_TASK", record.name).GetText());
    if (!icon.IsNull())
        SetIcon(icon, Gadra::ICON_SMALL);
    AddAccelerators(QStringLiteral("IDR_ZOL_TASK_LOG"));
    mover = std::make_unique<ControlsMover>(moverTable, *this);
    // The size at opening becomes the smallest the user can drag the window to, see
    // OnGetMinMaxInfo.
    minTrackRect = GetWindowRect();

    logList.AttachToDlgItem(this, IDC_ZOL_LOG_LIST);
    logList.ModifyListStyle(0, Gadra::LVS_SHOWSELALWAYS);
    logList.GetListView()->setAccessibleName(CMessage("MSG_ZOL_ACC_TASK_LOG_LIST").GetText());
    // The filter box narrows the entries shown; Esc there clears it instead of closing the window.
    if (auto* filterBox = qobject_cast<QLineEdit*>(GetDlgItem(IDC_ZOL_LOG_FILTER))) {
        filterBox->setPlaceholderText(CMessage("MSG_ZOL_FILTER_PLACEHOLDER").GetText());
        filterBox->setAccessibleName(CMessage("MSG_ZOL_ACC_LIST_FILTER").GetText());
        filterBox->setClearButtonEnabled(true);
        Gadra::ClearOnEscape(*filterBox);
        // The edit is also the context object of the connection, so the connection ends with it.
        QObject::connect(filterBox, &QLineEdit::textChanged, filterBox, [this](const QString& text) {
            logList.SetFilter(text);
            ShowFilterCount();
        });
    }
    logList.SetExtendedStyle(Gadra::LVS_EX_FULLROWSELECT | Gadra::LVS_EX_SUBITEMIMAGES | Gadra::LVS_EX_LABELTIP);
    logList.AddColumn(COL_NUMBER, QStringLiteral("#"), CA_Left, 0.1);
    logList.AddColumn(COL_TIME, CMessage("MSG_ZOL_TASK_LOG_LIST_COL_TIME"), CA_Left, 0.2);
    logList.AddColumn(COL_TEXT, CMessage("MSG_ZOL_TASK_LOG_LIST_COL_TEXT"), CA_Left, 0.8);
    // The columns must exist before a stored layout can be applied to them.
    logList.LoadLayout();
    Gadra::CImageList images;
    images.LoadBitmap(QStringLiteral("IDB_ZOL_TASK_LOG"), 16);
    logList.SetImageList(images);

    CheckDlgButton(IDC_ZOL_SEARCH_DOWN, Gadra::BST_CHECKED);
    for (const TKindSwitch& s : KindSwitches())
        CheckDlgButton(s.control, s.setting->Get() ? Gadra::BST_CHECKED : Gadra::BST_UNCHECKED);

    logList.DeleteAllItems();
    entries.clear();
    page = 0;
    // Writing the edit raises the same notification as typing, and PageTyped would act on it in
    // the middle of the setup.
    settingPage = true;
    SetDlgItemText(IDC_ZOL_PAGE, QStringLiteral("1"));
    settingPage = false;
    // A live task's log is read afresh. A detached record keeps its cache, since that is what the
    // window shows.
    if (!record.detached) {
        record.logPage = -1;
        record.logCache.clear();
    }
    LoadNewEntries();
    SetTimer(LOG_TIMER_ID, LogTimerMs);
    if (record.detached) {
        // Finds the highest top edge among the hidden controls, with -1 meaning that none was
        // found.
        int freedTop = -1;
        for (int id : pagingControls)
            if (QWidget* control = GetDlgItem(id)) {
                control->hide();
                freedTop = freedTop < 0 ? control->y() : std::min(freedTop, control->y());
            }
        // The list takes the row the hidden controls leave; the mover keeps its top from here on.
        if (QWidget* list = logList.GetListView(); list && freedTop >= 0 && freedTop < list->y())
            list->setGeometry(list->x(), freedTop, list->width(), list->height() + list->y() - freedTop);
    }
    return CDialog::OnInitDialog();
}

// The order matters: ReadKinds takes a switch's position as its kind number, so errors must stay
// 0, warnings 1 and information 2.
CArray<CTaskLogDlg::TKindSwitch> CTaskLogDlg::KindSwitches() const
{
    if (runMode == RM_User)
        return {{IDC_ZOL_SHOW_ERRORS, &settings.logErrors},
                {IDC_ZOL_SHOW_WARNINGS, &settings.logWarnings},
                {IDC_ZOL_SHOW_INFO, &settings.logInfo}};
    return {{IDC_ZOL_SHOW_ERRORS, &settings.logErrorMessages},
            {IDC_ZOL_SHOW_WARNINGS, &settings.logWarningMessages},
            {IDC_ZOL_SHOW_INFO, &settings.logInfoMessages}};
}

// Lists the kinds switched on: with errors and information on and warnings off the result is 0 and
// 2.
CArray<int32> CTaskLogDlg::ReadKinds() const
{
    CArray<int32> kinds;
    int32 kind = 0;
    for (const TKindSwitch& s : KindSwitches()) {
        if (s.setting->Get())
            kinds.append(kind);
        ++kind;
    }
    return kinds;
}

int32 CTaskLogDlg::GetPageCount()
{
    const CArray<int32> kinds = ReadKinds();
    const int32 count = record.GetLogEntryCount(&kinds);
    // Rounds up without adding to count, so it cannot overflow. With pages of 10000 entries, 10000
    // make one page and 10001 make two; an empty log has none.
    return count <= 0 ? 0 : (count - 1) / TaskData::LogPageSize + 1;
}

// page counts from 0, so with three pages the last one is 2 and the next button goes off there.
// NextPage checks no bound itself and relies on this.
void CTaskLogDlg::UpdatePageControls()
{
    const int32 pages = GetPageCount();
    SetDlgItemText(IDC_ZOL_PAGE_COUNT, UnicodeStr(pages));
    EnableDlgItem(ID_ZOL_PREV_PAGE, page > 0);
    EnableDlgItem(ID_ZOL_NEXT_PAGE, page < pages - 1);
    EnableDlgItem(IDC_ZOL_PAGE, pages > 0);
}

// Tells whether the end of the list is in view, give or take a row, so that LoadNewEntries follows
// the log only for a user who is reading its end. An empty list counts as at the bottom, so a
// freshly loaded page opens at its last entry.
bool CTaskLogDlg::IsAtBottom() const
{
    // The rows the view shows: a filter's hidden rows are none of its rows.
    const int count = logList.GetModel().GetShownCount();
    QTreeView* view = logList.GetListView();
    if (!view || count == 0)
        return true;
    const QModelIndex top = view->indexAt(QPoint(1, 1));
    const int topRow = top.isValid() ? top.row() : 0;
    // The view gives no usable height when it has no row to measure, so 1 is the least; it also
    // keeps the division below from failing.
    const int rowHeight = std::max(1, view->sizeHintForRow(0));
    const int perPage = std::max(1, view->viewport()->height() / rowHeight);
    // With 100 rows and 20 to a view, a top row of 79 or more counts as the bottom.
    return topRow + perPage >= count - 1;
}

CUnicodeString CTaskLogDlg::OneLine(const CUnicodeString& text)
{
    CUnicodeString line = text;
    // The pair is replaced before the single line feed; the other way round, each pair would leave
    // a stray carriage return in front of the space.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

int CTaskLogDlg::KindImage(int32 kind)
{
    // FindKind recognises a row's kind by this number, so changing the icons changes the search as
    // well.
    return kind == 0 ? 0 : kind == 1 ? 1 : 2;
}

// Appends what the log has gained on the current page. The size of entries is the offset to read
// from, so entries and the list must be emptied together and a second call without new entries
// adds no row.
void CTaskLogDlg::LoadNewEntries()
{
    UpdatePageControls();
    // Must be asked before rows are added, since new rows push the end out of view.
    const bool atBottom = IsAtBottom();
    const CArray<int32> kinds = ReadKinds();
    const qsizetype old = entries.size();
    CArray<CPtr<Quellar::ITaskLogEntry>> added;
    record.GetLogEntries(page, &kinds, added, int32(old));
    entries.append(added);
    for (qsizetype i = old; i < entries.size(); ++i) {
        const CPtr<Quellar::ITaskLogEntry>& entry = entries.at(i);
        if (!entry)
            KORVO_INTERNAL_ERROR(unitName, QStringLiteral("log entry %1 missing").arg(i));
        const int row = logList.InsertItem(logList.GetItemCount(), {}, -1, int32(i));
        logList.SetCellText(row, COL_TIME, entry->GetTime().UnicodeFormat(QStringLiteral("%c")));
        logList.SetCellText(row, COL_TEXT, OneLine(entry->GetText()));
        // Numbers run on across pages: with 10000 to a page, index 4 on page 2 shows 20005. The
        // sum is made in 64 bits so that a high page cannot overflow it.
        logList.SetCellTextAndImage(row, COL_NUMBER, UnicodeStr(int64(page) * TaskData::LogPageSize + int64(i) + 1),
                                    KindImage(entry->GetKind()));
    }
    // Applied once after the loop, so the new rows obey the filter too and the count shown
    // includes them.
    logList.ApplyFilter();
    ShowFilterCount();
    if (atBottom && logList.GetItemCount() > 0)
        logList.EnsureVisible(logList.GetItemCount() - 1);
}

void CTaskLogDlg::OnTimer(int id)
{
    if (id != LOG_TIMER_ID) {
        CDialog::OnTimer(id);
        return;
    }
    // Stopped during the load and started again afterwards, so the 20 seconds run from the end of
    // one load and a slow one is not overtaken by the next tick.
    KillTimer(LOG_TIMER_ID);
    settings.ResetCache();
    if (!record.detached)
        LoadNewEntries();
    SetTimer(LOG_TIMER_ID, LogTimerMs);
}

// Clears the record's cache, which is all a detached task has left to show. The paging and kind
// controls that lead here are hidden for such a task.
void CTaskLogDlg::ReloadFromStart()
{
    logList.DeleteAllItems();
    entries.clear();
    record.logPage = -1;
    record.logCache.clear();
    LoadNewEntries();
}

// newPage counts from 0, the edit from 1. Callers must pass a page within the log.
void CTaskLogDlg::ShowPage(int32 newPage)
{
    page = newPage;
    settingPage = true;
    SetDlgItemText(IDC_ZOL_PAGE, UnicodeStr(page + 1));
    settingPage = false;
    ReloadFromStart();
}

void CTaskLogDlg::KindSwitchChanged()
{
    for (const TKindSwitch& s : KindSwitches())
        s.setting->Set(IsDlgButtonChecked(s.control) == Gadra::BST_CHECKED);
    // Other kinds mean other pages, so the old page number would no longer point to the same
    // entries.
    ShowPage(0);
}

void CTaskLogDlg::PreviousPage()
{
    if (page < 1)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("previous page of page %1").arg(page));
    ShowPage(page - 1);
}

void CTaskLogDlg::NextPage()
{
    ShowPage(page + 1);
}

// Runs on every change of the edit. With three pages and the first one shown, typing 2 loads page
// index 1, while 5, a letter or an emptied field puts the 1 back.
void CTaskLogDlg::PageTyped()
{
    if (settingPage)
        return;
    int32 n = 0;
    if (!Value(GetDlgItemText(IDC_ZOL_PAGE).trimmed(), n))
        n = 0;
    const int32 pages = GetPageCount();
    if (n < 1 || n > pages) {
        settingPage = true;
        SetDlgItemText(IDC_ZOL_PAGE, UnicodeStr(page + 1));
        settingPage = false;
    } else if (n != page + 1) {
        ShowPage(n - 1);
    }
}

void CTaskLogDlg::SelectFound(int row)
{
    logList.SelectOnly(row);
    logList.SetItemState(row, Gadra::LVIS_FOCUSED | Gadra::LVIS_SELECTED, Gadra::LVIS_FOCUSED | Gadra::LVIS_SELECTED);
    // The mark is where the next search starts, so repeated searches move on from this hit.
    logList.SetSelectionMark(row);
    logList.EnsureVisible(row);
}

bool CTaskLogDlg::AskWrapAround(bool forward)
{
    // QT_TRID_NOOP marks the identifiers for the translation tools; the text itself is looked up
    // by CMessage.
    const char* question =
        forward ? QT_TRID_NOOP("MSG_ZOL_END_OF_LOG_REACHED") : QT_TRID_NOOP("MSG_ZOL_BEG_OF_LOG_REACHED");
    return Gadra::MessageBox(this, CMessage(question), {}, Gadra::MB_YESNO | Gadra::MB_ICONQUESTION) == Gadra::IDYES;
}

// Looks for the text without regard to case, beginning next to start and leaving start itself out.
// From row 4 of 10 downwards it tries 5 to 9; after a Yes to the question start is -1 and it tries
// 0 to 9. Without a match the question returns after each pass until the user declines.
void CTaskLogDlg::FindText(int start)
{
    const bool down = IsDlgButtonChecked(IDC_ZOL_SEARCH_DOWN) == Gadra::BST_CHECKED;
    const CUnicodeString wanted = ToLower(GetDlgItemText(IDC_ZOL_SEARCH_TEXT));
    for (;;) {
        // Read again on each pass, as the timer may add rows while the question is open.
        const int count = logList.GetItemCount();
        // For an upward search -1 means beginning behind the last row.
        if (start == -1 && !down)
            start = count;
        if (down) {
            for (int row = start + 1; row < count; ++row)
                if (ToLower(logList.GetCellText(row, COL_TEXT)).contains(wanted)) {
                    SelectFound(row);
                    return;
                }
        } else {
            for (int row = std::min(start, count) - 1; row >= 0; --row)
                if (ToLower(logList.GetCellText(row, COL_TEXT)).contains(wanted)) {
                    SelectFound(row);
                    return;
                }
        }
        if (!AskWrapAround(down))
            return;
        start = -1;
    }
}

// The same walk as in FindText, but it compares the icon KindImage gave the row. Any kind other
// than 0 searches for warnings.
void CTaskLogDlg::FindKind(int kind, bool forward, int start)
{
    const int wanted = kind == 0 ? 0 : 1;
    for (;;) {
        const int count = logList.GetItemCount();
        if (forward) {
            for (int row = start + 1; row < count; ++row)
                if (logList.GetCellImage(row, COL_NUMBER) == wanted) {
                    SelectFound(row);
                    return;
                }
        } else {
            const int from = start == -1 ? count : std::min(start, count);
            for (int row = from - 1; row >= 0; --row)
                if (logList.GetCellImage(row, COL_NUMBER) == wanted) {
                    SelectFound(row);
                    return;
                }
        }
        if (!AskWrapAround(forward))
            return;
        start = -1;
    }
}

void CTaskLogDlg::OnFindNext()
{
    // Checked here as well as in DoUpdateUI, because OnOK calls this without going through the
    // button. An empty text would match every row.
    if (logList.GetItemCount() > 0 && !GetDlgItemText(IDC_ZOL_SEARCH_TEXT).isEmpty())
        FindText(logList.GetSelectionMark());
}

CArray<CUnicodeString> CTaskLogDlg::KindTexts() const
{
    // The order follows KindImage: error 0, warning 1, anything else 2.
    return {CMessage("MSG_ZOL_ERROR").GetText(), CMessage("MSG_ZOL_WARNING").GetText(),
            CMessage("MSG_ZOL_INFO").GetText()};
}

void CTaskLogDlg::CopySelected()
{
    logList.CopySelectedRows(COL_NUMBER, KindTexts());
}

void CTaskLogDlg::Export()
{
    logList.ExportToTextFile(COL_NUMBER, CMessage("MSG_ZOL_ICON_EXPORT_LOG"), KindTexts());
}

void CTaskLogDlg::RefreshLog()
{
    // Only a record with a live task can have its log refreshed; otherwise what the record holds
    // is read.
    if (!record.detached && record.task)
        record.task->RefreshLog();
    LoadNewEntries();
}

void CTaskLogDlg::OnUpdateCopy(Gadra::CCmdUI& ui)
{
    ui.Enable(logList.IsListWindow() && logList.GetSelectedCount() > 0);
}

void CTaskLogDlg::OnUpdateRefreshLog(Gadra::CCmdUI& ui)
{
    ui.Enable(!record.detached && record.task != nullptr);
}

void CTaskLogDlg::DoUpdateUI()
{
    const bool rows = logList.IsListWindow() && logList.GetItemCount() > 0;
    EnableDlgItem(ID_ZOL_LOG_EXPORT, rows);
    EnableDlgItem(ID_ZOL_LOG_FIND_NEXT, rows && !GetDlgItemText(IDC_ZOL_SEARCH_TEXT).isEmpty());
}

void CTaskLogDlg::OnOK()
{
    QWidget* search = GetDlgItem(IDC_ZOL_SEARCH_TEXT);
    // Enter in the search field finds the next match instead of closing the window.
    if (search && QApplication::focusWidget() == search) {
        OnFindNext();
        return;
    }
    CDialog::OnOK();
}

void CTaskLogDlg::OnContextMenu(int x, int y)
{
    Gadra::TrackPopupMenu(QStringLiteral("IDR_ZOL_LOG_POPUP_MENU"), Gadra::TPM_RIGHTBUTTON, x, y, *this);
}

void CTaskLogDlg::DoRecalcLayout()
{
    // The mover exists only from OnInitDialog to OnDestroy, and a layout may be asked for outside
    // that time.
    if (mover)
        mover->MoveControls();
    CDialog::DoRecalcLayout();
}

void CTaskLogDlg::OnGetMinMaxInfo(Gadra::TMinMaxInfo& info)
{
    info.minTrackWidth = minTrackRect.width();
    info.minTrackHeight = minTrackRect.height();
    CDialog::OnGetMinMaxInfo(info);
}

void CTaskLogDlg::OnDestroy()
{
    // The timer goes first, so that no tick loads entries into a window being taken down.
    KillTimer(LOG_TIMER_ID);
    mover.reset();
    CDialog::OnDestroy();
}
