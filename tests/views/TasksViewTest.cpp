// The tasks view inside the console's frame against a reference server's
// tasks manager: refreshes that touch nothing, the time columns' order, a
// due removal held back by the selection, the sequence restart, the task
// commands and the progress bar.

#include "DaemonTestSupport.h"
#include "DataTestSupport.h"
#include "KMessage.h"
#include "KSetup.h"
#include "MonitorTasksUpdater.h"
#include "RavelinCommands.h"
#include "TaskLogDlg.h"
#include "TaskProgressDelegate.h"
#include "ViewsFixture.h"
#include "testing/CModalScript.h"

#include <QApplication>
#include <QElapsedTimer>

#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <new>

using namespace viewstest;
using KObj::CArray;
using KObj::CGuid;
using V = CBackgroundTasksView;

namespace {

// Republishes the header click handler so that a pointer to it can be taken. No object of this
// type is made.
struct ClickAccess : Gadra::CListCtrl {
    using Gadra::CListCtrl::OnColumnClick;
};
// The pointer named through ClickAccess has the type of a CListCtrl member, because a
// using-declaration doesn't change the class a member belongs to. It can therefore be called on a
// report view without casting the view to ClickAccess. The column is a column index, as
// GetColumnIndex returns it, and not a column tag.
void ClickHeader(CReportView& view, int column)
{
    void (Gadra::CListCtrl::*click)(int) = &ClickAccess::OnColumnClick;
    (view.*click)(column);
}

// SetUp starts the server alone, and Start brings up the console with the tasks view selected.
// They are separate so that a test can submit tasks or write settings before the console reads
// them. Tasks go straight to the server, and the updater holds a record for each one it has read.
// A row is tied to its record by the record's sequence, kept as the row's item data, so the
// pairing holds in any sort order.
class TasksViewTest : public ViewsFixture {
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        StartServer();
    }
    void Start()
    {
        StartConsole();
        SelectKind(MOK_Tasks);
    }
    MonitorTasksUpdater& Updater() { return *app->GetServerTasks(0); }
    // Goes to the server and not through the updater, so a running console learns of the task at
    // its next refresh.
    CGuid Submit(const QString& name) { return daemontest::SubmitTask(server->GetAddress(), name); }
    TaskData& Record(const CGuid& id) { return Updater().GetTask(id); }
    // Finds the row whose item data equals the record's sequence, or -1 when the record has no
    // row. The result holds until the rows are next sorted or rebuilt, so callers ask for it just
    // before they use it.
    int RowOf(const CGuid& id)
    {
        const int32_t sequence = Record(id).sequence;
        for (int row = 0; row < Tasks().GetItemCount(); ++row)
            if (Tasks().GetItemParam(row) == sequence)
                return row;
        return -1;
    }
    CArray<QString> Names() { return ColumnTexts(Tasks(), V::COL_NAME); }
    // Null when the list uses another kind of delegate; the tests assert on that before they use
    // it.
    CTaskProgressDelegate* ProgressDelegate()
    {
        return dynamic_cast<CTaskProgressDelegate*>(Tasks().GetListView()->itemDelegate());
    }
    QModelIndex ProgressCell(int row) { return Tasks().GetModel().index(row, Tasks().GetColumnIndex(V::COL_PROGRESS)); }
    // Refreshes until the record has the status.
    bool WaitForStatus(const CGuid& id, KObj::int32 status)
    {
        // The record is looked up only after the id is known to be present, because a refresh may
        // drop a task. After ten seconds the result is false.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000) {
            Frame().UpdateCurrentView();
            if (Updater().tasks.contains(id) && Record(id).status == status)
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    // Time for the code under test: a test moves the tick by hand instead of waiting, and reads
    // back the sleeps that were asked for.
    FakeClock clock;
};

TEST_F(TasksViewTest, ARefreshWithoutChangesTouchesNoRowAndDoesNotSortAgain)
{
    // Submitted as b, a, so the order a, b below can come only from the click on the header.
    Submit(QStringLiteral("b"));
    Submit(QStringLiteral("a"));
    Start();
    V& view = Tasks();
    ASSERT_EQ(Frame().GetCurrentView(), &view);
    ASSERT_EQ(view.GetItemCount(), 2);
    ClickHeader(view, view.GetColumnIndex(V::COL_NAME));
    EXPECT_EQ(Names(), (CArray<QString>{"a", "b"}));

    RowRecorder recorder(view);
    Frame().UpdateCurrentView();
    EXPECT_TRUE(recorder.Untouched());

    // "0" sorts before both names, so its place in row 0 shows that the arrival was sorted in and
    // not just appended.
    const CGuid c = Submit(QStringLiteral("0"));
    Frame().UpdateCurrentView();
    EXPECT_EQ(recorder.inserted, 1);
    EXPECT_EQ(recorder.layouts, 1) << "sorted again after the arrival";
    EXPECT_EQ(Names(), (CArray<QString>{"0", "a", "b"}));
    EXPECT_EQ(view.GetCellText(0, V::COL_CREATOR), Record(c).Creator());
    EXPECT_EQ(view.GetCellText(0, V::COL_PROJECT_PATH), QStringLiteral("/projects/test"));
    EXPECT_EQ(view.GetCellText(0, V::COL_STATUS), KObj::CMessage("MSG_ZOL_STATUS_PENDING").GetText());
    EXPECT_EQ(view.GetCellImage(0, V::COL_NAME), 0);
}

TEST_F(TasksViewTest, AnUpdaterAtTheAddressOfAGoneOneGetsRowsOfItsOwn)
{
    Submit(QStringLiteral("old"));
    Start();
    V& view = Tasks();
    // Both updaters share this client, so they read the same server and differ only in being
    // separate objects.
    const auto client = Updater().tasksManagerClient;
    // A new updater where the last one lived, as the allocator may place it
    // after a server is removed and connected again.
    alignas(MonitorTasksUpdater) unsigned char storage[sizeof(MonitorTasksUpdater)];
    auto* first = new (storage) MonitorTasksUpdater(client);
    view.Update(nullptr, first, nullptr);
    ASSERT_EQ(view.GetItemCount(), 1);
    // The view is not told that this updater is gone, so it still knows its address when the next
    // one is built there.
    first->~MonitorTasksUpdater();

    Submit(QStringLiteral("new"));
    auto* second = new (storage) MonitorTasksUpdater(client);
    // The test means nothing unless the addresses match: a view that compared pointers alone would
    // then take the second updater for the first and keep its rows.
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
    view.Update(nullptr, second, nullptr);
    EXPECT_EQ(view.GetItemCount(), 2);
    KObj::CArray<QString> names = Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (KObj::CArray<QString>{"new", "old"})) << "every row from the new updater, none left over";
    // The view lets go of the updater before it is destroyed. Its storage is local to this test,
    // while the view lives on in the fixture.
    view.Update(nullptr, nullptr, nullptr);
    second->~MonitorTasksUpdater();
}

TEST_F(TasksViewTest, OnlyAChangedSortKeySortsTheRowsAgain)
{
    const CGuid a = Submit(QStringLiteral("a"));
    Submit(QStringLiteral("b"));
    Start();
    V& view = Tasks();
    ClickHeader(view, view.GetColumnIndex(V::COL_NAME));
    ASSERT_EQ(Names(), (CArray<QString>{"a", "b"}));
    RowRecorder recorder(view);
    SelectRows(view, {RowOf(a)});
    // The command rewrites the row itself, without a frame update: row 0 is recorded as changed.
    // The rows are sorted by name and no name changed, so no layout follows.
    view.SetSelectedTasksPriority(TP_Low);
    EXPECT_EQ(recorder.changedRows, QSet<int>{0});
    EXPECT_EQ(recorder.layouts, 0) << "the names did not change";

    SelectRows(view, {1});
    view.SetSelectedTasksPriority(TP_Normal);
    EXPECT_EQ(recorder.layouts, 0);

    ClickHeader(view, view.GetColumnIndex(V::COL_PRIORITY));
    EXPECT_EQ(Names(), (CArray<QString>{"a", "b"})) << "Low before Normal as text";
    // The click on the priority header sorted the rows, and that layout must not count towards the
    // next expectation.
    recorder.Clear();
    SelectRows(view, {1});
    // Row 1 is b. Its text goes from Normal to High, and High sorts before Low, so b moves above a
    // with a single layout.
    view.SetSelectedTasksPriority(TP_High);
    EXPECT_EQ(recorder.layouts, 1);
    EXPECT_EQ(Names(), (CArray<QString>{"b", "a"})) << "High before Low";
}

TEST_F(TasksViewTest, TimeColumnsPutTheLatestFirstOnTheFirstClick)
{
    for (const char* name : {"early", "late", "middle"})
        Submit(QLatin1String(name));
    Start();
    V& view = Tasks();
    // The records' times as the data layer would have read them.
    const KObj::int64 base = 133000000000000000;
    // Start times run early 0, middle 1, late 2 in steps of 10000000 above the base. Finish times
    // run the other way, early 2, middle 1, late 0, so sorting by the wrong one of the two columns
    // would show.
    for (TaskData& record : Updater().tasks) {
        const KObj::int64 offset = record.name == QLatin1String("early")  ? 0
                                   : record.name == QLatin1String("late") ? 2
                                                                          : 1;
        record.startTime = KObj::CTime(base + offset * 10000000);
        record.finishTime = KObj::CTime(base + (2 - offset) * 10000000);
    }
    const int start = view.GetColumnIndex(V::COL_START_TIME);
    // For a time column the first click means latest first, and the header carries the up mark for
    // it. The second click turns both round.
    ClickHeader(view, start);
    EXPECT_EQ(Names(), (CArray<QString>{"late", "middle", "early"}));
    EXPECT_TRUE(view.GetHeaderItemFormat(start) & Gadra::HDF_SORTUP);
    ClickHeader(view, start);
    EXPECT_EQ(Names(), (CArray<QString>{"early", "middle", "late"}));
    EXPECT_TRUE(view.GetHeaderItemFormat(start) & Gadra::HDF_SORTDOWN);
    ClickHeader(view, view.GetColumnIndex(V::COL_FINISH_TIME));
    EXPECT_EQ(Names(), (CArray<QString>{"early", "middle", "late"})) << "finish times run the other way";
    // Sorting by name fixes the rows as early, late, middle, which the row numbers below depend
    // on.
    ClickHeader(view, view.GetColumnIndex(V::COL_NAME));
    EXPECT_EQ(Names(), (CArray<QString>{"early", "late", "middle"}));

    // Outside a sort the comparison reads the records as they are now.
    view.FindRowTask(0)->startTime = KObj::CTime(base + 5 * 10000000);
    const TSortParams params{start, &view, 0};
    // Row 0 (early) now starts at step 5 and row 1 (late) at step 2. The later start sorts first,
    // so the result is negative, although no refresh has run since the record was written.
    EXPECT_LT(V::CompareTaskTimes(0, 1, params), 0) << "the first row starts latest now";
    // A row without its record stops the sort and leaves the order as it was.
    view.SetItemData(2, 9999);
    EXPECT_THROW(ClickHeader(view, start), KObj::CInternalError);
    EXPECT_EQ(Names(), (CArray<QString>{"early", "late", "middle"}));
}

TEST_F(TasksViewTest, TimeCellsReadAsTheRecordsTimeTextsEverywhere)
{
    // Shown, filtered and exported, the time cells are the records' own texts.
    for (const char* name : {"never", "started", "done"})
        Submit(QLatin1String(name));
    Start();
    V& view = Tasks();
    const KObj::int64 base = 133000000000000000;
    // The three names cover the three states: no times at all, a start alone, and a start with a
    // finish three steps later.
    for (TaskData& record : Updater().tasks) {
        if (record.name != QLatin1String("never"))
            record.startTime = KObj::CTime(base);
        if (record.name == QLatin1String("done"))
            record.finishTime = KObj::CTime(base + 3 * 10000000);
    }
    // The records were written behind the view's back, so the rows are made again from them before
    // any cell is read.
    view.Reload();
    ASSERT_EQ(view.GetItemCount(), 3);
    const int start = view.GetColumnIndex(V::COL_START_TIME);
    const int finish = view.GetColumnIndex(V::COL_FINISH_TIME);
    for (int row = 0; row < view.GetItemCount(); ++row) {
        const TaskData& record = *view.FindRowTask(row);
        SCOPED_TRACE(record.name.toStdString());
        const QString startText = record.GetStartTimeText();
        const QString finishText = record.GetFinishTimeText();
        EXPECT_EQ(startText.isEmpty(), record.name == QLatin1String("never"));
        EXPECT_EQ(view.GetCellText(row, V::COL_START_TIME), startText);
        EXPECT_EQ(view.GetCellText(row, V::COL_FINISH_TIME), finishText);
        // FindRowTask, GetCellText and GetExportFields take the list's row, while a model index
        // takes the row as shown. ToViewRow turns the first into the second.
        const int viewRow = view.GetModel().ToViewRow(row);
        EXPECT_EQ(view.GetModel().data(view.GetModel().index(viewRow, start), Qt::DisplayRole).toString(), startText);
        EXPECT_EQ(view.GetModel().data(view.GetModel().index(viewRow, finish), Qt::DisplayRole).toString(), finishText);
        const CArray<QString> fields = view.GetExportFields(row, -1, {});
        EXPECT_EQ(fields.value(start), startText);
        EXPECT_EQ(fields.value(finish), finishText);
    }

    // The filter matches the texts shown; the finish time only one row has.
    view.SetFilter(TaskData::TimeText(KObj::CTime(base + 3 * 10000000)));
    view.ApplyFilter();
    EXPECT_EQ(view.GetModel().GetShownCount(), 1);
    view.SetFilter({});
    view.ApplyFilter();
    EXPECT_EQ(view.GetModel().GetShownCount(), 3);
}

TEST_F(TasksViewTest, WithTheStartTimeHiddenTheFinishTimeStillSortsByTime)
{
    // A saved layout without the start-time column.
    for (KObj::int32 tag = 0; tag < V::COLUMN_COUNT; ++tag) {
        const QString section = QStringLiteral("Ravelin\\BackgroundTasksView\\Column%1").arg(tag);
        KObj::CSetup<KObj::int32>(section, QStringLiteral("Tag"), 1, -1).Set(tag);
        // The start time gets -1, which hides it. Tags below it keep their number as index and
        // tags above it move down by one, so the visible indexes have no gap. The layout is
        // written before Start because the view takes up its columns when the console comes up.
        KObj::CSetup<KObj::int32>(section, QStringLiteral("VisibleIndex"), 1, -1)
            .Set(tag == V::COL_START_TIME  ? -1
                 : tag < V::COL_START_TIME ? tag
                                           : tag - 1);
        KObj::CSetup<KObj::int32>(section, QStringLiteral("Width"), 1, -1).Set(80);
    }
    for (const char* name : {"first", "second"})
        Submit(QLatin1String(name));
    Start();
    V& view = Tasks();
    ASSERT_EQ(view.GetColumnIndex(V::COL_START_TIME), -1);
    const int finish = view.GetColumnIndex(V::COL_FINISH_TIME);
    ASSERT_EQ(finish, 1);
    const CArray<QString> before = Names();
    // Empty finish texts would compare equal; the times put the last row first.
    for (TaskData& record : Updater().tasks)
        record.finishTime = KObj::CTime(133000000000000000 + (record.name == before.last() ? 10000000 : 0));
    ClickHeader(view, finish);
    EXPECT_EQ(Names(), (CArray<QString>{before.last(), before.first()}));
}

TEST_F(TasksViewTest, ADueRemovalWaitsWhileTheRowIsSelected)
{
    app->GetMonitorSettings().removeCompletedTasksFromList.Set(true);
    const CGuid done = Submit(QStringLiteral("done"));
    Submit(QStringLiteral("other"));
    Start();
    V& view = Tasks();
    Updater().CancelTask(done);
    ASSERT_TRUE(WaitForStatus(done, TS_Canceled));
    // The row is selected before the clock moves. Otherwise the next update would find the removal
    // due and nothing holding it back.
    SelectRows(view, {RowOf(done)});

    // One past the delay, so the removal is due at the next update without any waiting.
    clock.tick += TaskData::RemovalDelayMs + 1;
    Frame().UpdateCurrentView();
    ASSERT_EQ(view.GetItemCount(), 2) << "selected: kept";
    EXPECT_TRUE(Updater().tasks.contains(done));

    // The removal was put off and not dropped: the first update after the deselection takes away
    // the row and the record together.
    view.DeselectAll();
    Frame().UpdateCurrentView();
    EXPECT_EQ(Names(), CArray<QString>{"other"});
    EXPECT_FALSE(Updater().tasks.contains(done));
}

TEST_F(TasksViewTest, ASequenceRestartBringsEveryTaskBackAsANewRow)
{
    for (int i = 0; i < 4; ++i)
        Submit(QStringLiteral("task %1").arg(i));
    Start();
    V& view = Tasks();
    ASSERT_EQ(view.GetItemCount(), 4);
    const CArray<QString> order = Names();
    SelectRows(view, {1});
    // As if 50,000 tasks had come and gone.
    Updater().nextSequence = MonitorTasksUpdater::SequenceLimit;
    RowRecorder recorder(view);
    Frame().UpdateCurrentView();
    EXPECT_TRUE(Updater().sequencesRestarted);
    // The number of removal signals depends on how the rows are cleared, so one is enough here,
    // while the insertions are counted exactly.
    EXPECT_GE(recorder.removed, 1);
    EXPECT_EQ(recorder.inserted, 4);
    ASSERT_EQ(view.GetItemCount(), 4);
    QSet<KObj::int32> sequences;
    for (int row = 0; row < 4; ++row) {
        sequences.insert(view.GetItemParam(row));
        EXPECT_NE(view.FindRowTask(row), nullptr);
    }
    EXPECT_EQ(sequences, (QSet<KObj::int32>{0, 1, 2, 3}));
    // The selected row went with the old rows, and the selection isn't carried over to the new
    // ones.
    EXPECT_EQ(view.GetSelectedCount(), 0);
    EXPECT_EQ(Names(), order) << "in the order the tasks arrived";
    view.DeleteAllItems();
    view.Reload();
    EXPECT_EQ(Names(), order) << "a reload too";
}

TEST_F(TasksViewTest, RemovingAnActiveTaskKeepsItsRowOnlyWhenItsLogIsKept)
{
    const struct {
        bool keepIfWarnings;
        int rowsAfter;
    } cases[] = {{true, 2}, {false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keepIfWarnings);
        // The old application is destroyed before the next is built. Assigning the new one
        // directly would construct it while the old one still existed.
        app.reset();
        app = std::make_unique<apptest::CTestRavelinApp>();
        app->GetMonitorSettings().leaveTaskIfLogContainsWarnings.Set(c.keepIfWarnings);
        app->GetMonitorSettings().removeCompletedTasksFromList.Set(true);
        // Each case has a server of its own, so the tasks of the case before don't count among its
        // rows.
        server = std::make_unique<DaemonProcess>(DaemonProcess::DR_Server);
        ASSERT_TRUE(server->Start());
        const CGuid warned = Submit(QStringLiteral("warned"));
        Submit(QStringLiteral("other"));
        Start();
        V& view = Tasks();
        // The log's warnings as the record last read them.
        Record(warned).hasWarnings = true;
        SelectRows(view, {RowOf(warned)});
        // The task is still active, so removing it cancels it. When logs with warnings are to be
        // kept its row stays and there are 2 rows; otherwise the row goes at once and 1 is left.
        view.RemoveSelectedTasks();
        EXPECT_EQ(view.GetItemCount(), c.rowsAfter);
        EXPECT_EQ(view.GetSelectedCount(), 0);
        EXPECT_EQ(clock.sleeps.back(), 20u);
        ASSERT_TRUE(WaitForStatus(warned, TS_Canceled)) << "cancelled either way";
        EXPECT_EQ(view.GetItemCount(), c.rowsAfter) << "a record without a row gets none until a reload";
        // A reload makes rows from the records, and the cancelled task still has one. Both cases
        // therefore end with 2 rows, also the one where the row had gone.
        view.Reload();
        EXPECT_EQ(view.GetItemCount(), 2);
        // Ends this case's console before the next pass destroys the application under it.
        ExitConsole();
    }
}

TEST_F(TasksViewTest, PriorityOfTheSelectedTasksAndTheCombo)
{
    const CGuid a = Submit(QStringLiteral("a"));
    const CGuid b = Submit(QStringLiteral("b"));
    Start();
    V& view = Tasks();
    Gadra::CComboBox& combo = Frame().GetPriorityCombo();
    SelectRows(view, {RowOf(a), RowOf(b)});
    EXPECT_TRUE(view.AnySelectedTaskActive());
    view.SetSelectedTasksPriority(TP_High);
    EXPECT_EQ(Record(a).priority, TP_High);
    EXPECT_EQ(Record(b).priority, TP_High);
    view.UpdatePriorityCombo();
    // The entry is checked by its item data, which holds the priority, so the order of the entries
    // in the combo doesn't matter.
    EXPECT_EQ(combo.GetItemData(combo.GetCurSel()), TP_High);
    EXPECT_TRUE(combo.IsWindowEnabled());

    SelectRows(view, {RowOf(a)});
    view.SetSelectedTasksPriority(TP_Low);
    // Now a is Low and b is still High, so there is no single priority to show and the combo
    // selects nothing. With no row selected it is disabled as well.
    SelectRows(view, {RowOf(a), RowOf(b)});
    view.UpdatePriorityCombo();
    EXPECT_EQ(combo.GetCurSel(), -1) << "two priorities";
    view.DeselectAll();
    view.UpdatePriorityCombo();
    EXPECT_EQ(combo.GetCurSel(), -1);
    EXPECT_FALSE(combo.IsWindowEnabled());
}

TEST_F(TasksViewTest, LogAndTaskCommandNeedExactlyOneRow)
{
    Submit(QStringLiteral("a"));
    Submit(QStringLiteral("b"));
    Start();
    V& view = Tasks();
    // The log windows a double-click opens, each closed at once.
    CArray<QString> logs;
    // The script is set up before the click, because it has to close the log that the click opens.
    // It keeps the record's name first, since that tells which task's log came up.
    const auto doubleClickForLog = [&](int row) {
        Gadra::CModalScript script([&](QWidget* modal) {
            if (auto* log = dynamic_cast<CTaskLogDlg*>(Gadra::CWnd::FromWidget(modal))) {
                EXPECT_EQ(log->GetParentWnd(), &Frame());
                logs.append(log->GetRecord().name);
                log->EndDialog(Gadra::IDC_CANCEL);
            }
        });
        DoubleClick(view, row);
        QCoreApplication::processEvents();
    };
    // Each call asks with a fresh command object, so an answer from an earlier selection can't
    // linger in it.
    const auto enabled = [&] {
        Gadra::CCmdUI ui(V::ID_ZOL_EXECUTE_TASK_COMMAND);
        view.UpdateCommandUI(ui);
        return ui.IsEnabled();
    };

    SelectRows(view, {0, 1});
    doubleClickForLog(0);
    EXPECT_TRUE(logs.isEmpty());
    EXPECT_FALSE(enabled());
    SelectRows(view, {1});
    doubleClickForLog(1);
    EXPECT_EQ(logs, CArray<QString>{view.GetCellText(1, V::COL_NAME)});
    EXPECT_TRUE(enabled());
    // The command counts as handled, although its name says that it is ignored.
    EXPECT_TRUE(view.ExecuteCommand(V::ID_ZOL_TASK_COMMAND_IGNORED));
    view.DeselectAll();
    EXPECT_THROW(view.ShowTaskLog(), KObj::CInternalError);
}

TEST_F(TasksViewTest, ProgressBarsForTasksUnderWayOnly)
{
    Submit(QStringLiteral("a"));
    Start();
    V& view = Tasks();
    CTaskProgressDelegate* delegate = ProgressDelegate();
    ASSERT_NE(delegate, nullptr);
    TaskData& record = *view.FindRowTask(0);
    const QModelIndex progress = ProgressCell(0);
    // A percentage above 100 is cut to 100, so 130 draws a full bar. A pending task has a bar only
    // once it has progress: 0 gives -1, for no bar, and 5 gives 5. Finished tasks have none,
    // whatever their percentage.
    const struct {
        KObj::int32 status;
        KObj::int32 percent;
        int bar;
    } cases[] = {{TS_Running, 40, 40}, {TS_Running, 130, 100},  {TS_Suspended, 10, 10}, {TS_Pending, 0, -1},
                 {TS_Pending, 5, 5},   {TS_Succeeded, 100, -1}, {TS_Failed, 30, -1}};
    for (const auto& c : cases) {
        // The record is written directly, with no refresh, so each answer shows that the delegate
        // reads the record itself and not the cell's text.
        record.status = c.status;
        record.progress = c.percent;
        EXPECT_EQ(delegate->BarPercentage(progress), c.bar) << c.status << " " << c.percent;
    }
    EXPECT_EQ(delegate->BarPercentage(view.GetModel().index(0, view.GetColumnIndex(V::COL_NAME))), -1);
}

} // namespace

namespace {

// Every cell of every row, with each row's image and item data.
QStringList RowTable(const V& view)
{
    QStringList table;
    for (int row = 0; row < view.GetItemCount(); ++row) {
        // Item data and image come first, then the texts in the order of the tags, so two tables
        // are equal only if the rows match in order, identity and content.
        QStringList cells{QString::number(view.GetItemParam(row)),
                          QString::number(view.GetCellImage(row, V::COL_NAME))};
        for (int32_t tag = 0; tag < V::COLUMN_COUNT; ++tag)
            cells.append(view.GetCellText(row, tag));
        table.append(cells.join(u'|'));
    }
    return table;
}

TEST_F(TasksViewTest, RowsMadeOnAWorkerAreTheRowsMadeHere)
{
    for (const char* name : {"b", "a", "c"})
        Submit(QString::fromLatin1(name));
    Start();
    V& view = Tasks();
    ClickHeader(view, view.GetColumnIndex(V::COL_NAME));
    const QStringList here = RowTable(view);
    ASSERT_EQ(here.size(), 3);

    QStringList arrived;
    {
        // While the runner is in scope it carries the work that makes the rows and counts its
        // runs. The table above was taken before it existed, and the one at the end is taken after
        // it is gone, so the two ways are compared in both directions.
        WorkerBlockingRunner runner;
        // The view is emptied first so that the reload has to make every row anew.
        view.DeleteAllItems();
        view.Reload();
        EXPECT_EQ(runner.runs, 1);
        EXPECT_EQ(RowTable(view), here) << "every row";
        Submit(QStringLiteral("0"));
        Frame().UpdateCurrentView();
        // The update after the arrival takes one more run, which makes two with the reload.
        EXPECT_EQ(runner.runs, 2);
        arrived = RowTable(view);
    }
    ASSERT_EQ(arrived.size(), 4);
    view.DeleteAllItems();
    view.Reload();
    EXPECT_EQ(RowTable(view), arrived) << "an arrival's row, sorted in";
}

// What paints or asks for a command's state while the refresh fills the
// records finds none, and the progress bars painted last stay until the rows
// change.
TEST_F(TasksViewTest, WhileTheRefreshRunsTheViewReadsNoRecord)
{
    Submit(QStringLiteral("a"));
    Start();
    V& view = Tasks();
    CTaskProgressDelegate* delegate = ProgressDelegate();
    ASSERT_NE(delegate, nullptr);
    TaskData& record = *view.FindRowTask(0);
    record.status = TS_Running;
    record.progress = 40;
    const QModelIndex progress = ProgressCell(0);
    // Asked once before the refresh, so the delegate has a last bar to fall back on while no
    // record can be read.
    ASSERT_EQ(delegate->BarPercentage(progress), 40);

    WorkerBlockingRunner runner;
    bool asked = false;
    // Runs while the refresh is under way. The flag shows that it ran at all: without it, the
    // expectations inside could be skipped and the test would still pass.
    runner.whileWaiting = [&] {
        asked = true;
        EXPECT_EQ(view.FindRowTask(0), nullptr);
        EXPECT_FALSE(view.AnySelectedTaskActive());
        EXPECT_EQ(delegate->BarPercentage(progress), 40) << "as painted last";
        // Writing a cell counts as a change of the row and drops the remembered bar. With no
        // record to read either, the answer is -1.
        view.GetModel().SetText(0, view.GetColumnIndex(V::COL_PROGRESS), QStringLiteral("changed"));
        EXPECT_EQ(delegate->BarPercentage(progress), -1) << "the row changed since";
    };
    Frame().UpdateCurrentView();
    EXPECT_TRUE(asked);
    EXPECT_NE(view.FindRowTask(0), nullptr);
}

TEST_F(TasksViewTest, TheTimerRefreshesTheHiddenTasksViewToo)
{
    Submit(QStringLiteral("first"));
    StartConsole();
    SelectKind(MOK_Stations);
    ASSERT_NE(Frame().GetCurrentView(), &Tasks());
    // Submitted while the stations view is in front, so its row can get there only through a
    // refresh of the hidden view.
    Submit(QStringLiteral("second"));
    // The handler is called directly, so the test doesn't wait for the timer's interval.
    Frame().OnTimer(REFRESH_TIMER_ID);
    EXPECT_EQ(Tasks().GetItemCount(), 2) << "records and rows stay in step while hidden";
    EXPECT_EQ(Tasks().GetTasksUpdater(), app->GetServerTasks(0));
}

} // namespace

// The worker sorts every row as the view would (texts that are numbers as
// numbers, times as times), so the GUI thread takes them over without a sort;
// a click on a column while they are made sorts them again.
TEST_F(TasksViewTest, EveryRowComesFromTheWorkerSortedAsTheViewSortsIt)
{
    // The names mix numbers with letters and hold "a" twice. Compared as text, "10" would come
    // before "9", and the two equal names show whether ties fall the same way in both sorts.
    for (const char* name : {"b", "10", "a", "9", "c", "a"})
        Submit(QString::fromLatin1(name));
    Start();
    V& view = Tasks();
    const int name = view.GetColumnIndex(V::COL_NAME);
    const int start = view.GetColumnIndex(V::COL_START_TIME);
    // The same way in as ClickAccess: the using-declaration opens the member, and the pointer
    // keeps the type of the class that declares it.
    struct ResetAccess : V {
        using V::OnResetSort;
    };
    void (CUpdateListView::*resetSort)() = &ResetAccess::OnResetSort;
    for (const auto& [column, descending] : {std::pair{name, false}, {name, true}, {start, false}, {start, true}}) {
        // One number for each case, as the direction adds 0 or 1 to twice the column: column 3
        // descending would read 7.
        SCOPED_TRACE(column * 2 + int(descending));
        // As the GUI thread sorted them: the rows in arrival order, then the sort.
        (view.*resetSort)();
        view.Sort(column, descending, true);
        const QStringList sortedHere = RowTable(view);
        WorkerBlockingRunner runner;
        view.DeleteAllItems();
        // Created after the rows are deleted, so it sees the reload alone. No layout there means
        // that the rows arrived already in order.
        RowRecorder recorder(view);
        view.Reload();
        EXPECT_EQ(RowTable(view), sortedHere);
        EXPECT_EQ(recorder.layouts, 0) << "sorted again on the GUI thread";
    }

    view.Sort(name, false, true);
    {
        WorkerBlockingRunner runner;
        // The view is sorted by name ascending, so this click turns it to descending while the
        // rows are still being made in the old order.
        runner.whileWaiting = [&] { ClickHeader(view, name); };
        view.DeleteAllItems();
        view.Reload();
        // The click doesn't start the work over; the rows from the one run are put into the new
        // order.
        EXPECT_EQ(runner.runs, 1);
    }
    EXPECT_TRUE(view.IsSortDescending());
    const QStringList shown = RowTable(view);
    // Sorting once more by the order the header now claims must change nothing, which shows that
    // the rows really were in it. Descending, the letters come before the numbers, so "c" is
    // first.
    view.Sort(name, true, false);
    EXPECT_EQ(RowTable(view), shown);
    EXPECT_EQ(Names().first(), QStringLiteral("c"));
}
