// The task log window against a reference server whose workload tasks write
// every kind of log entry: pages and the page edit, the kind switches of both
// settings records, entries appended while the task runs, search, copy and
// export, a detached record, and the window opened from the tasks view.

#include "TaskLogDlg.h"
#include "KFactory.h"
#include "KMessage.h"
#include "MonitorParser.h"
#include "MonitorTasksUpdater.h"
#include "TestWait.h"
#include "ViewsFixture.h"
#include "XvfbSession.h"
#include "testing/CModalScript.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeView>

using namespace viewstest;
using KObj::CArray;
using KObj::int32;
using D = CTaskLogDlg;

namespace {

// Runs a station, a server that knows it and the console, and feeds them with tasks from the
// daemon's workload command. A test submits a task, waits for its record in the updater and opens
// the window on that record. The window refers to the record, so the record has to outlive it.
class TaskLogDlgTest : public ViewsFixture {
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        // Tasks run on a station of the server.
        station = std::make_unique<DaemonProcess>(DaemonProcess::DR_Station,
                                                  QStringList{QStringLiteral("--name"), QStringLiteral("log-a")});
        // The server gets the station's address on its command line, so the station must be up
        // first.
        ASSERT_TRUE(station->Start()) << station->GetError().toStdString();
        StartServer({QStringLiteral("--station"), station->GetAddress()});
        StartConsole();
        SelectKind(MOK_Tasks);
    }
    void TearDown() override
    {
        // The window goes first, since it hangs on the frame and a record that the base class
        // takes down; the station goes last, after the server that uses it.
        dialog.reset();
        ViewsFixture::TearDown();
        station.reset();
    }

    MonitorTasksUpdater& Updater() { return *app->GetServerTasks(0); }

    // One task submitted by the daemon's workload command.
    void Workload(const QString& name, const QStringList& options)
    {
        // A separate process does the submitting, and the wait covers only the submission: the
        // task itself may still be running when this returns.
        QProcess process;
        process.start(KObj::GetEXEDir() + QStringLiteral("docuvaned"),
                      QStringList{QStringLiteral("workload"), QStringLiteral("--server"), server->GetAddress(),
                                  QStringLiteral("--count"), QStringLiteral("1"), QStringLiteral("--name"), name,
                                  QStringLiteral("--log-level"), QStringLiteral("error")} +
                          options);
        ASSERT_TRUE(process.waitForFinished(20000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }
    // The record of the workload task "<prefix> 1", refreshed until done() holds.
    TaskData* WaitForRecord(const QString& prefix, const std::function<bool(const TaskData&)>& done)
    {
        // Up to 30 seconds for the record to appear and satisfy done(). The test thread sleeps
        // between rounds, so nothing but these explicit refreshes brings the records up to date.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 30000) {
            Frame().UpdateCurrentView();
            // The pointer goes into the updater's own container, and tests keep it across later
            // refreshes; that works only as long as records stay where they are.
            for (TaskData& record : Updater().tasks)
                if (record.name == prefix + QStringLiteral(" 1") && done(record))
                    return &record;
            QThread::msleep(20);
        }
        // On a timeout the names and states of the records that did arrive are reported too;
        // callers must check for the null pointer.
        ADD_FAILURE() << "no record for " << prefix.toStdString() << " among " << Updater().tasks.size();
        for (const TaskData& record : Updater().tasks)
            ADD_FAILURE() << record.name.toStdString() << " " << record.status;
        return nullptr;
    }
    TaskData* Finished(const QString& prefix)
    {
        // Finished covers failed tasks as well, which the export test relies on.
        return WaitForRecord(prefix, [](const TaskData& r) { return IsTaskFinished(r.status); });
    }
    D& Open(TaskData& record)
    {
        // The new window is constructed before the assignment destroys the previous one. The run
        // mode decides which set of switch settings it uses.
        dialog = std::make_unique<D>(record, app->GetRunMode());
        dialog->Create(QLatin1String(D::resourceName), &Frame());
        return *dialog;
    }
    static CArray<QString> Column(D& d, int32 tag) { return ColumnTexts(d.GetLogList(), tag); }
    // The image in the number column is the entry's kind: 0 error, 1 warning, 2 information.
    static int CountImage(D& d, int image)
    {
        int n = 0;
        for (int row = 0; row < d.GetLogList().GetItemCount(); ++row)
            n += d.GetLogList().GetCellImage(row, D::COL_NUMBER) == image;
        return n;
    }
    // Asks the server past the window and its settings. A maximum of 0 returns no entries, only
    // the total for the given kinds.
    static int Remote(TaskData& record, const CArray<int32>& kinds)
    {
        CArray<KObj::CPtr<Quellar::ITaskLogEntry>> none;
        return record.task->GetLogEntries(none, &kinds, 0, 0);
    }

    static bool Enabled(D& d, int id)
    {
        // Sends a fresh command state through the window's update handler, as a menu or toolbar
        // would before showing the item.
        Gadra::CCmdUI ui(id);
        d.UpdateCommandUI(ui);
        return ui.IsEnabled();
    }

    std::unique_ptr<DaemonProcess> station;
    std::unique_ptr<D> dialog;
};

// 2500 pages: 10000 errors, 7500 warnings, 7502 information messages.
const QStringList bigLog = {
    QStringLiteral("--pages"),      QStringLiteral("2500"), QStringLiteral("--page-millis"),  QStringLiteral("0"),
    QStringLiteral("--error-rate"), QStringLiteral("400"),  QStringLiteral("--warning-rate"), QStringLiteral("300"),
    QStringLiteral("--info-rate"),  QStringLiteral("300")};

// The log has 10000 + 7500 + 7502 = 25002 entries, which makes two full pages of 10000 and a third
// of 5002.
TEST_F(TaskLogDlgTest, PagesOfTenThousandAndThePageEdit)
{
    Workload(QStringLiteral("big"), bigLog);
    TaskData* record = Finished(QStringLiteral("big"));
    ASSERT_NE(record, nullptr);
    D& d = Open(*record);
    // While the window is open the record may not be detached; the end of the test checks that
    // closing lifts this.
    EXPECT_FALSE(record->detachAllowed);
    EXPECT_EQ(d.GetPageCount(), 3);
    EXPECT_EQ(d.GetDlgItemText(D::IDC_ZOL_PAGE_COUNT), QStringLiteral("3"));
    EXPECT_EQ(d.GetLogList().GetItemCount(), 10000);
    EXPECT_FALSE(d.IsDlgItemEnabled(D::ID_ZOL_PREV_PAGE));
    EXPECT_TRUE(d.IsDlgItemEnabled(D::ID_ZOL_NEXT_PAGE));

    d.NextPage();
    d.NextPage();
    // Pages count from 0 inside and from 1 in the edit, so index 2 shows as 3.
    EXPECT_EQ(d.GetPage(), 2);
    EXPECT_EQ(d.GetDlgItemText(D::IDC_ZOL_PAGE), QStringLiteral("3"));
    const CArray<QString> numbers = Column(d, D::COL_NUMBER);
    ASSERT_EQ(numbers.size(), 5002);
    // Numbers run through the whole log and do not restart on a page: the third begins at 2 *
    // 10000 + 1.
    EXPECT_EQ(numbers.first(), QStringLiteral("20001"));
    EXPECT_EQ(numbers.last(), QStringLiteral("25002"));
    EXPECT_EQ(Column(d, D::COL_TEXT).last(), QStringLiteral("Processing finished"));
    EXPECT_TRUE(d.IsDlgItemEnabled(D::ID_ZOL_PREV_PAGE));
    EXPECT_FALSE(d.IsDlgItemEnabled(D::ID_ZOL_NEXT_PAGE));

    // Out of range or not a number: the current page comes back, nothing reloads.
    for (const char* typed : {"0", "4", "x", "-1", ""}) {
        // Setting the text acts like typing. 0 and 4 are the nearest values outside 1 to 3, and
        // the others are no valid page number at all.
        d.SetDlgItemText(D::IDC_ZOL_PAGE, QLatin1String(typed));
        EXPECT_EQ(d.GetPage(), 2) << typed;
        EXPECT_EQ(d.GetDlgItemText(D::IDC_ZOL_PAGE), QStringLiteral("3")) << typed;
        EXPECT_EQ(d.GetLogList().GetItemCount(), 5002) << typed;
    }
    // A valid number loads its page at once, without a button.
    d.SetDlgItemText(D::IDC_ZOL_PAGE, QStringLiteral("2"));
    EXPECT_EQ(d.GetPage(), 1);
    EXPECT_EQ(Column(d, D::COL_NUMBER).first(), QStringLiteral("10001"));
    d.PreviousPage();
    EXPECT_EQ(d.GetPage(), 0);
    EXPECT_EQ(Column(d, D::COL_NUMBER).first(), QStringLiteral("1"));
    // The button is disabled on the first page, so a call made there anyway is treated as an error
    // in the program and not ignored.
    EXPECT_THROW(d.PreviousPage(), KObj::CInternalError);

    d.DestroyWindow();
    dialog.reset();
    EXPECT_TRUE(record->detachAllowed);
}

TEST_F(TaskLogDlgTest, KindSwitchesFilterAndAreStoredPerRunMode)
{
    Workload(QStringLiteral("kinds"), bigLog);
    TaskData* record = Finished(QStringLiteral("kinds"));
    ASSERT_NE(record, nullptr);
    MonitorSettings& settings = app->GetMonitorSettings();
    {
        D& d = Open(*record);
        // Leaves the first page, so that the return to page 0 after the switch can be seen.
        d.NextPage();
        // The test sets the check mark and then calls the handler itself; the handler applies the
        // filter and stores the switches.
        d.CheckDlgButton(D::IDC_ZOL_SHOW_WARNINGS, Gadra::BST_UNCHECKED);
        d.KindSwitchChanged();
        EXPECT_EQ(d.GetPage(), 0);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_ZOL_PAGE), QStringLiteral("1"));
        // 25002 entries without the 7500 warnings leave 17502, so three pages become two.
        EXPECT_EQ(d.GetPageCount(), 2);
        // The same number from the server shows that it does the filtering, not the list on the
        // entries it already has.
        EXPECT_EQ(Remote(*record, {0, 2}), 17502);
        EXPECT_EQ(d.GetLogList().GetItemCount(), 10000);
        EXPECT_EQ(CountImage(d, 1), 0);
        EXPECT_GT(CountImage(d, 0), 0);
        EXPECT_GT(CountImage(d, 2), 0);
        d.NextPage();
        // What remains after the first 10000 of 17502.
        EXPECT_EQ(d.GetLogList().GetItemCount(), 7502);
        EXPECT_EQ(CountImage(d, 1), 0);
    }
    // Drops the values held in memory, so that the checks below see what was written.
    settings.ResetCache();
    EXPECT_FALSE(settings.logWarningMessages.Get());
    EXPECT_TRUE(settings.logWarnings.Get()) << "user mode's switches are other settings";
    {
        D& d = Open(*record);
        // A window opened anew takes its switches from the settings and not from the window before
        // it.
        EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_ZOL_SHOW_WARNINGS), Gadra::BST_UNCHECKED);
        EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_ZOL_SHOW_ERRORS), Gadra::BST_CHECKED);
        EXPECT_EQ(CountImage(d, 1), 0);
    }

    // User mode reads and writes "Shell\Options".
    app->SetRunMode(RM_User);
    // Set before the window opens, because the window reads its switches at that time.
    settings.logErrors.Set(false);
    {
        D& d = Open(*record);
        EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_ZOL_SHOW_ERRORS), Gadra::BST_UNCHECKED);
        EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_ZOL_SHOW_WARNINGS), Gadra::BST_CHECKED);
        EXPECT_EQ(d.GetPageCount(), 2); // 7500 warnings and 7502 information messages
        EXPECT_EQ(CountImage(d, 0), 0);
        d.CheckDlgButton(D::IDC_ZOL_SHOW_INFO, Gadra::BST_UNCHECKED);
        d.KindSwitchChanged();
        // With errors and information both off only the 7500 warnings are left, which fit on one
        // page.
        EXPECT_EQ(d.GetLogList().GetItemCount(), 7500);
        EXPECT_EQ(CountImage(d, 1), 7500);
    }
    settings.ResetCache();
    // The mirror of the check above: now the user mode's switch has changed and the server mode's
    // is untouched.
    EXPECT_FALSE(settings.logInfo.Get());
    EXPECT_TRUE(settings.logInfoMessages.Get());
    app->SetRunMode(RM_Server);
}

TEST_F(TaskLogDlgTest, NewEntriesAreAppendedWhileTheTaskRuns)
{
    // 100 pages of 60 ms take about six seconds, so both half-second waits below fall well within
    // the run.
    Workload(QStringLiteral("slow"), {QStringLiteral("--pages"), QStringLiteral("100"), QStringLiteral("--page-millis"),
                                      QStringLiteral("60"), QStringLiteral("--info-rate"), QStringLiteral("100"),
                                      QStringLiteral("--warning-rate"), QStringLiteral("50")});
    // From the third page on there is something in the log, yet most of the task is still to come.
    TaskData* record = WaitForRecord(QStringLiteral("slow"), [](const TaskData& r) { return r.doneCount >= 3; });
    ASSERT_NE(record, nullptr);
    D& d = Open(*record);
    ASSERT_TRUE(d.HasTimer(D::LOG_TIMER_ID));
    const int first = d.GetLogList().GetItemCount();
    ASSERT_GT(first, 0);
    QThread::msleep(500);
    // The test runs no event loop while it sleeps, so it calls the timer's handler itself. In 500
    // ms about eight more pages are done.
    d.OnTimer(D::LOG_TIMER_ID);
    const int second = d.GetLogList().GetItemCount();
    EXPECT_GT(second, first);
    EXPECT_TRUE(d.HasTimer(D::LOG_TIMER_ID));
    QThread::msleep(500);
    EXPECT_TRUE(Enabled(d, D::ID_ZOL_REFRESH_LOG));
    // The command must add entries just as the timer does, without waiting for a tick.
    d.RefreshLog();
    EXPECT_GT(d.GetLogList().GetItemCount(), second);

    // Let the task finish, then the rows are the whole log once, in order.
    ASSERT_NE(Finished(QStringLiteral("slow")), nullptr);
    // One more tick fetches what was written after the last read, the closing entry included.
    d.OnTimer(D::LOG_TIMER_ID);
    const CArray<QString> numbers = Column(d, D::COL_NUMBER);
    ASSERT_EQ(numbers.size(), 152); // started, 100 pages, 50 warnings, finished
    // Row 0 must say 1, row 151 must say 152: an entry appended twice or left out breaks the
    // sequence at that row.
    for (int row = 0; row < numbers.size(); ++row)
        ASSERT_EQ(numbers[row], QString::number(row + 1));
    EXPECT_EQ(d.GetEntries().size(), 152);
}

TEST_F(TaskLogDlgTest, SearchAndKindStepsWrapAroundOnYes)
{
    // A rate is per 100 pages, so 50 puts an error and a warning on every second page, here 2 and
    // 4.
    Workload(QStringLiteral("search"),
             {QStringLiteral("--pages"), QStringLiteral("4"), QStringLiteral("--page-millis"), QStringLiteral("0"),
              QStringLiteral("--error-rate"), QStringLiteral("50"), QStringLiteral("--warning-rate"),
              QStringLiteral("50"), QStringLiteral("--info-rate"), QStringLiteral("100")});
    TaskData* record = Finished(QStringLiteral("search"));
    ASSERT_NE(record, nullptr);
    D& d = Open(*record);
    // Rows: started; page 1 info; page 2 error, warning, info; page 3 info;
    // page 4 error, warning, info; finished.
    ASSERT_EQ(d.GetLogList().GetItemCount(), 10);
    CReportView& list = d.GetLogList();
    auto mark = [&list] { return list.GetSelectionMark(); };

    // Written in capitals to show that the search ignores case. It matches the text of both
    // errors, in rows 2 and 6.
    d.SetDlgItemText(D::IDC_ZOL_SEARCH_TEXT, QStringLiteral("IMAGE COULD"));
    // -1 lies before the first row, so the search begins at the top.
    d.FindText(-1);
    EXPECT_EQ(mark(), 2);
    // The search starts behind the given row; otherwise it would find row 2 again.
    d.FindText(mark());
    EXPECT_EQ(mark(), 6);
    // The answer has to be queued before the call, because the question comes up and is answered
    // inside it.
    prompts.Answer(Gadra::IDYES);
    d.FindText(mark());
    EXPECT_EQ(prompts.Last().text, KObj::CMessage("MSG_ZOL_END_OF_LOG_REACHED").GetText());
    EXPECT_EQ(mark(), 2) << "on Yes the search goes on from the top";
    // The earlier match must be deselected when the search moves on.
    EXPECT_EQ(list.GetSelectedCount(), 1);
    // With the box off the search goes upwards; above row 2 nothing matches, so it asks at the
    // beginning of the log.
    d.CheckDlgButton(D::IDC_ZOL_SEARCH_DOWN, Gadra::BST_UNCHECKED);
    prompts.Answer(Gadra::IDNO);
    d.FindText(mark());
    EXPECT_EQ(prompts.Last().text, KObj::CMessage("MSG_ZOL_BEG_OF_LOG_REACHED").GetText());
    EXPECT_EQ(mark(), 2) << "No leaves the selection";

    // Errors are in rows 2 and 6, warnings in rows 3 and 7. Going backwards, a start of -1 means
    // from the end, so the first error found is row 6.
    struct {
        int kind;
        bool forward;
        int start;
        int found;
    } steps[] = {{1, true, -1, 3}, {1, true, 3, 7}, {0, false, -1, 6}, {0, false, 6, 2}, {1, false, 7, 3}};
    for (const auto& s : steps) {
        d.FindKind(s.kind, s.forward, s.start);
        EXPECT_EQ(mark(), s.found) << s.kind << " from " << s.start;
        EXPECT_EQ(list.GetSelectedCount(), 1);
    }
    prompts.Answer(Gadra::IDYES);
    // No error follows row 6, so the step asks, and after Yes it goes on from the top to row 2.
    d.FindKind(0, true, 6);
    EXPECT_EQ(mark(), 2);
    // An answer left over would mean that one of the expected questions was never asked.
    EXPECT_EQ(prompts.GetPendingAnswers(), 0);
}

TEST_F(TaskLogDlgTest, CopyAndExportWriteKindNumberTimeAndText)
{
    // Page 2 is the only one of the two to get an error and a warning. The information rate of 0
    // leaves just the starting entry, and the failed outcome adds an error as the last.
    Workload(QStringLiteral("export"),
             {QStringLiteral("--pages"), QStringLiteral("2"), QStringLiteral("--page-millis"), QStringLiteral("0"),
              QStringLiteral("--error-rate"), QStringLiteral("50"), QStringLiteral("--warning-rate"),
              QStringLiteral("50"), QStringLiteral("--info-rate"), QStringLiteral("0"), QStringLiteral("--outcome"),
              QStringLiteral("fail")});
    TaskData* record = Finished(QStringLiteral("export"));
    ASSERT_NE(record, nullptr);
    D& d = Open(*record);
    // started (info); page 2: error, warning; failed (error).
    ASSERT_EQ(d.GetLogList().GetItemCount(), 4);
    // The times differ with each run, so the expected lines take them from the list.
    const CArray<QString> times = Column(d, D::COL_TIME);
    const QString error = KObj::CMessage("MSG_ZOL_ERROR").GetText();
    const QString warning = KObj::CMessage("MSG_ZOL_WARNING").GetText();
    const QString info = KObj::CMessage("MSG_ZOL_INFO").GetText();
    // One line per entry: kind, number, time and text with tabs between them. Copy and export
    // share this form.
    const QStringList lines = {
        info + QStringLiteral("\t1\t") + times[0] + QStringLiteral("\tProcessing started: 2 pages"),
        error + QStringLiteral("\t2\t") + times[1] + QStringLiteral("\tPage 2: the image could not be read"),
        warning + QStringLiteral("\t3\t") + times[2] + QStringLiteral("\tPage 2: unknown page size, A4 assumed"),
        error + QStringLiteral("\t4\t") + times[3] + QStringLiteral("\tProcessing failed"),
    };

    // A known text that shows whether an empty selection overwrites the clipboard.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    d.CopySelected();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before")) << "nothing selected, clipboard untouched";
    // Two rows that do not touch: row 2 between them must be left out, and each copied line, the
    // last included, ends with a line break.
    SelectRows(d.GetLogList(), {1, 3});
    d.CopySelected();
    EXPECT_EQ(QApplication::clipboard()->text(), lines[1] + QStringLiteral("\r\n") + lines[3] + QStringLiteral("\r\n"));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("log.txt"));
    // Queued in advance, because Export asks for the file name while it runs.
    prompts.AnswerSaveFile(path);
    d.Export();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Accepts either line ending, so the check does not depend on how the file was opened for
    // writing.
    QStringList written = text.split(QRegularExpression(QStringLiteral("\r?\n")));
    // Removes only empty lines at the end; the empty line under the header lies in the middle and
    // stays part of the comparison.
    while (!written.isEmpty() && written.last().isEmpty())
        written.removeLast();
    const QString header = KObj::CMessage("MSG_ZOL_ICON_EXPORT_LOG").GetText() + QStringLiteral("\t#\t") +
                           KObj::CMessage("MSG_ZOL_TASK_LOG_LIST_COL_TIME").GetText() + QStringLiteral("\t") +
                           KObj::CMessage("MSG_ZOL_TASK_LOG_LIST_COL_TEXT").GetText();
    EXPECT_EQ(written, QStringList({header, QString()}) + lines);
}

TEST_F(TaskLogDlgTest, TheListShowsWholeTimesKeepsItsFirstColumnAndEnterFindsNext)
{
    Workload(QStringLiteral("look"), {QStringLiteral("--pages"), QStringLiteral("3"), QStringLiteral("--page-millis"),
                                      QStringLiteral("0"), QStringLiteral("--warning-rate"), QStringLiteral("100")});
    TaskData* record = Finished(QStringLiteral("look"));
    ASSERT_NE(record, nullptr);
    D& d = Open(*record);
    CReportView& list = d.GetLogList();
    ASSERT_GT(list.GetItemCount(), 2);
    QTreeView* view = list.GetListView();
    d.GetWidget()->show();
    // Focus and key presses below need a window that is really up.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.GetWidget()));

    // The whole time text fits its column.
    const int timeColumn = list.GetColumnIndex(D::COL_TIME);
    const QString time = list.GetItemText(0, timeColumn);
    // Text width, the style's margin on both sides and 8 pixels more: a column narrower than that
    // would cut the time off.
    const int needed =
        view->fontMetrics().horizontalAdvance(time) + 2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
    EXPECT_GE(list.GetColumnWidth(timeColumn), needed) << time.toStdString();

    // The selection shows as clearly without the focus.
    const QPalette palette = view->palette();
    // A style may paint the selection paler when the window is inactive; here both colours must be
    // the same.
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Highlight),
              palette.color(QPalette::Active, QPalette::Highlight));

    // Bringing a wide cell into view never scrolls the first column away.
    list.SetColumnWidth(list.GetColumnIndex(D::COL_TEXT), 4000);
    // Lets the view lay itself out, so that the scroll bar knows the new width.
    QCoreApplication::processEvents();
    // Without a range to scroll in, a value of 0 below would prove nothing.
    ASSERT_GT(view->horizontalScrollBar()->maximum(), 0);
    view->scrollTo(view->model()->index(1, list.GetColumnIndex(D::COL_TEXT)));
    EXPECT_EQ(view->horizontalScrollBar()->value(), 0);

    // Enter in the search box runs Find Next.
    list.DeselectAll();
    // Clears the mark, so that any row number afterwards comes from the search that Enter starts.
    list.SetSelectionMark(-1);
    // The first six characters of row 1, so at least one row is bound to match.
    d.SetDlgItemText(D::IDC_ZOL_SEARCH_TEXT, list.GetItemText(1, list.GetColumnIndex(D::COL_TEXT)).left(6));
    QWidget* search = d.GetDlgItem(D::IDC_ZOL_SEARCH_TEXT);
    d.GetWidget()->activateWindow();
    search->setFocus();
    // A key sent before the focus has arrived would not test the box's own handling.
    ASSERT_TRUE(QTest::qWaitFor([search] { return search->hasFocus(); }, 2000));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_GE(list.GetSelectionMark(), 0) << "a row matched";
    EXPECT_TRUE(d.IsWindow()) << "Enter in the search box does not close the window";

    // The filter box narrows the entries; Esc in it clears it and leaves the window open.
    auto* filterBox = qobject_cast<QLineEdit*>(d.GetDlgItem(D::IDC_ZOL_LOG_FILTER));
    ASSERT_NE(filterBox, nullptr);
    // While it is in use the window says how many of how many it shows.
    const auto countShown = [&] { return d.GetDlgItemText(D::IDC_ZOL_FILTER_COUNT); };
    // An unused filter shows no count at all, not "all of all".
    EXPECT_TRUE(countShown().isEmpty());
    const QString all = QString::number(list.GetItemCount());
    filterBox->setText(QStringLiteral("NO ENTRY SAYS THIS"));
    // The filter only hides rows: the shown count falls to 0 while the item count, used as the
    // total in the text, stays.
    EXPECT_EQ(list.GetShownCount(), 0);
    EXPECT_EQ(countShown(), KObj::CMessage("MSG_ZOL_FILTER_COUNT", QStringLiteral("0"), all).GetText());
    // The first entry's own text in capitals: it must match itself whatever the case, but not the
    // entries of the pages.
    filterBox->setText(list.GetItemText(0, list.GetColumnIndex(D::COL_TEXT)).toUpper());
    EXPECT_GE(list.GetShownCount(), 1);
    EXPECT_LT(list.GetShownCount(), list.GetItemCount());
    EXPECT_EQ(countShown(),
              KObj::CMessage("MSG_ZOL_FILTER_COUNT", QString::number(list.GetShownCount()), all).GetText());
    EXPECT_TRUE(d.GetDlgItem(D::IDC_ZOL_FILTER_COUNT)->isVisible());
    filterBox->setFocus();
    // Esc normally closes a dialog, so the box has to use the key up itself for the window to stay
    // open.
    QTest::keyClick(filterBox, Qt::Key_Escape);
    EXPECT_TRUE(filterBox->text().isEmpty());
    EXPECT_EQ(list.GetShownCount(), list.GetItemCount());
    EXPECT_TRUE(countShown().isEmpty());
    EXPECT_TRUE(d.IsWindow());

    // Its title names the task, so that several open windows can be told apart.
    EXPECT_EQ(d.GetWindowText(), KObj::CMessage("MSG_ZOL_TASK_LOG_TITLE_OF_TASK", record->name).GetText());
    EXPECT_TRUE(d.GetWindowText().contains(QStringLiteral("look 1")));
}

TEST_F(TaskLogDlgTest, ADetachedRecordShowsItsCacheWithoutPagingOrSwitches)
{
    Workload(QStringLiteral("gone"), {QStringLiteral("--pages"), QStringLiteral("3"), QStringLiteral("--page-millis"),
                                      QStringLiteral("0"), QStringLiteral("--warning-rate"), QStringLiteral("100")});
    TaskData* record = Finished(QStringLiteral("gone"));
    ASSERT_NE(record, nullptr);
    // From here on the record has to live on its cached entries, without the server's paging and
    // filtering.
    record->Detach();
    ASSERT_TRUE(record->detached);
    const qsizetype cached = record->logCache.size();
    // 1 + 3 * 2 + 1 entries.
    ASSERT_EQ(cached, 8); // started, three pages of a warning and an information, finished
    D& d = Open(*record);
    EXPECT_EQ(d.GetLogList().GetItemCount(), 8);
    // Paging and kind switches ask the server for another selection of the log, which a detached
    // record cannot do; search works on the rows and stays.
    for (int id : {D::IDC_ZOL_PAGE_COUNT_LABEL, D::IDC_ZOL_PAGE, D::IDC_ZOL_PAGE_LABEL, D::IDC_ZOL_PAGE_COUNT,
                   D::ID_ZOL_PREV_PAGE, D::ID_ZOL_NEXT_PAGE, D::IDC_ZOL_SHOW_ERRORS, D::IDC_ZOL_SHOW_WARNINGS,
                   D::IDC_ZOL_SHOW_INFO})
        EXPECT_TRUE(d.GetDlgItem(id)->isHidden()) << id;
    EXPECT_FALSE(d.GetDlgItem(D::IDC_ZOL_SEARCH_TEXT)->isHidden());
    // Comparing with a hidden control works because hiding leaves its geometry as it was.
    EXPECT_EQ(d.GetLogList().GetListView()->y(), d.GetDlgItem(D::IDC_ZOL_SHOW_ERRORS)->y())
        << "the list takes the row of the hidden controls: no empty band";
    // A late timer tick must neither empty the list nor append the cache a second time.
    d.OnTimer(D::LOG_TIMER_ID);
    EXPECT_EQ(d.GetLogList().GetItemCount(), 8);
    EXPECT_FALSE(Enabled(d, D::ID_ZOL_REFRESH_LOG));
    EXPECT_EQ(record->logCache.size(), cached);
}

TEST_F(TaskLogDlgTest, TheTasksViewOpensTheWindowModallyForTheSelectedTask)
{
    Workload(QStringLiteral("view"), {QStringLiteral("--pages"), QStringLiteral("2"), QStringLiteral("--page-millis"),
                                      QStringLiteral("0"), QStringLiteral("--info-rate"), QStringLiteral("100")});
    TaskData* record = Finished(QStringLiteral("view"));
    ASSERT_NE(record, nullptr);
    const int row = FindRow(Tasks(), CBackgroundTasksView::COL_NAME, QStringLiteral("view 1"));
    ASSERT_GE(row, 0);
    SelectRows(Tasks(), {row});
    // Stays false when no window opens; without it the checks inside the script could be passed
    // over unnoticed.
    bool shown = false;
    // Must exist before ShowTaskLog, which returns only when the window has closed; the script
    // gets its turn while that call is running.
    Gadra::CModalScript script([&shown, record](QWidget* modal) {
        auto* d = dynamic_cast<D*>(Gadra::CWnd::FromWidget(modal));
        ASSERT_NE(d, nullptr);
        shown = true;
        EXPECT_FALSE(record->detachAllowed);
        // Started, one information entry for each of the two pages, finished.
        EXPECT_EQ(d->GetLogList().GetItemCount(), 4);
        EXPECT_EQ(d->GetLogList().GetCellText(0, D::COL_TEXT), QStringLiteral("Processing started: 2 pages"));
        // Ends the modal loop, so that ShowTaskLog can return to the test.
        d->EndDialog(Gadra::IDC_CANCEL);
    });
    Tasks().ShowTaskLog();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(record->detachAllowed);
}

TEST_F(TaskLogDlgTest, RefreshesThatAddManyTasksLeaveTheOpenWindowsRecordInPlace)
{
    Workload(QStringLiteral("kept"), {QStringLiteral("--pages"), QStringLiteral("2"), QStringLiteral("--page-millis"),
                                      QStringLiteral("0"), QStringLiteral("--info-rate"), QStringLiteral("100")});
    TaskData* record = Finished(QStringLiteral("kept"));
    ASSERT_NE(record, nullptr);
    // A copy, so that the record can be looked up again at the end without going through the
    // pointer under test.
    const KObj::CGuid id = record->id;
    const int row = FindRow(Tasks(), CBackgroundTasksView::COL_NAME, QStringLiteral("kept 1"));
    ASSERT_GE(row, 0);
    SelectRows(Tasks(), {row});
    bool shown = false;
    Gadra::CModalScript script([&](QWidget* modal) {
        auto* d = dynamic_cast<D*>(Gadra::CWnd::FromWidget(modal));
        ASSERT_NE(d, nullptr);
        shown = true;
        // Enough arrivals that a table of records grows several times under
        // the window, with the log read again after each refresh.
        for (int round = 0; round < 3; ++round) {
            QProcess process;
            process.start(KObj::GetEXEDir() + QStringLiteral("docuvaned"),
                          {QStringLiteral("workload"), QStringLiteral("--server"), server->GetAddress(),
                           QStringLiteral("--count"), QStringLiteral("150"), QStringLiteral("--pages"),
                           QStringLiteral("1"), QStringLiteral("--log-level"), QStringLiteral("error")});
            ASSERT_TRUE(process.waitForFinished(30000));
            // Takes the new tasks into the updater's records while the window holds a reference to
            // one of them.
            Frame().UpdateCurrentView();
            d->OnTimer(D::LOG_TIMER_ID);
            d->RefreshLog();
            // If the records had moved, the window's reference would no longer lead to this task.
            EXPECT_EQ(d->GetRecord().name, QStringLiteral("kept 1"));
            EXPECT_FALSE(d->GetRecord().detachAllowed);
            // The log is complete, so repeated ticks and refreshes must not add a row.
            EXPECT_EQ(d->GetLogList().GetItemCount(), 4);
        }
        // Three rounds of 150 and the first task make 451, enough to show that the refreshes
        // really took the arrivals in.
        EXPECT_GT(Updater().tasks.size(), 400);
        d->EndDialog(Gadra::IDC_CANCEL);
    });
    Tasks().ShowTaskLog();
    ASSERT_TRUE(shown);
    // Compares addresses, not contents: an equal copy in another place would not do.
    EXPECT_EQ(&Updater().GetTask(id), record) << "the record never moved";
    EXPECT_TRUE(Updater().GetTask(id).detachAllowed) << "the closed window gave the record back";
}

// What the X server shows of a rectangle of the window (window coordinates):
// the pixels on screen, not a fresh rendering of the widgets.
QImage OnScreen(QWidget* window, const QRect& rect)
{
    // Reads the area back from the screen. The fixed pixel format lets two pictures be compared
    // with ==, whatever format each came in.
    return QGuiApplication::primaryScreen()
        ->grabWindow(window->winId(), rect.x(), rect.y(), rect.width(), rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// One colour all over: nothing but the window's background, or nothing at all.
bool Blank(const QImage& image)
{
    // A grab that gave nothing counts as blank, which also keeps pixel(0, 0) from being asked of
    // an empty image.
    if (image.isNull())
        return true;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

// Shows the program's own pop-up menus while it lives, instead of the
// fixture's recorder.
class RealMenus {
public:
    // Setting the hook hands back the previous one; an empty hook lets the real menus open, and
    // the destructor puts the fixture's back.
    RealMenus() : recorder(Gadra::SetTrackPopupMenuHook({})) {}
    ~RealMenus() { Gadra::SetTrackPopupMenuHook(std::move(recorder)); }

private:
    Gadra::TTrackPopupMenuHook recorder;
};

// Once the next pop-up menu is on screen, clicks its item of the command, or
// closes it with Esc for command 0.
class MenuChooser {
public:
    // A pop-up menu runs an event loop of its own and blocks the code that opened it, so the
    // choice comes from a timer that fires inside that loop. Create the chooser before opening the
    // menu.
    explicit MenuChooser(int command) : command(command)
    {
        QObject::connect(&poll, &QTimer::timeout, [this] { Choose(); });
        poll.start(20);
    }
    bool Chose() const { return chosen; }

private:
    void Choose()
    {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // A click before the menu is exposed could be lost, so the next tick tries again.
        if (!menu || !menu->isVisible() || !menu->windowHandle() || !menu->windowHandle()->isExposed())
            return;
        // Stopped before the click, because handling the click may process events and let the
        // timer call this again.
        poll.stop();
        chosen = true;
        if (command == 0) {
            QTest::keyClick(menu, Qt::Key_Escape);
            return;
        }
        // Each item carries its command ID as the action's data, so the choice does not depend on
        // texts or positions.
        for (QAction* action : menu->actions())
            if (action->data().toInt() == command) {
                QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        // The menu is closed in this case too; left open, it would keep the test waiting inside
        // its loop.
        ADD_FAILURE() << "no item " << command << " in the menu";
        QTest::keyClick(menu, Qt::Key_Escape);
    }

    int command;
    QTimer poll;
    bool chosen = false;
};

// The window's task, with a look at the screen each time the window asks it
// to read its log again: what the user sees while the window waits.
class WatchedTask : public Quellar::IBackgroundTask {
public:
    // Takes the place of the record's task for a while. Everything is passed on to the real task,
    // so the window behaves as before.
    WatchedTask(KObj::CPtr<Quellar::IBackgroundTask> real, std::function<void()> watch)
        : real(std::move(real)), watch(std::move(watch))
    {
    }
    const KObj::CGuid& GetId() const override { return real->GetId(); }
    KObj::CUnicodeString GetName() override { return real->GetName(); }
    KObj::CUnicodeString GetProjectPath() override { return real->GetProjectPath(); }
    KObj::CUnicodeString GetBatchName() override { return real->GetBatchName(); }
    void SetPriority(int32 priority) override { real->SetPriority(priority); }
    void Cancel(const KObj::CUnicodeString& reason) override { real->Cancel(reason); }
    int32 GetLogEntries(CArray<KObj::CPtr<Quellar::ITaskLogEntry>>& entries, const CArray<int32>* kinds, int32 first,
                        int32 maxCount) override
    {
        return real->GetLogEntries(entries, kinds, first, maxCount);
    }
    void GetState(KObj::CPtr<Quellar::IBackgroundTaskState>& state) override { real->GetState(state); }
    KObj::uint64 GetStateRevision() const override { return real->GetStateRevision(); }
    KObj::CPtr<Quellar::IAccountInfo> GetCreator() override { return real->GetCreator(); }
    void ExecuteCommand() override { real->ExecuteCommand(); }
    void RefreshLog() override
    {
        // The picture is taken before the call is passed on, while the window has not yet received
        // anything new.
        watch();
        real->RefreshLog();
    }

private:
    KObj::CPtr<Quellar::IBackgroundTask> real;
    std::function<void()> watch;
};

// Keeps the two pictures of a failed comparison for a look.
QString KeepPictures(const QImage& expected, const QImage& shown, const char* name)
{
    // A fixed folder: a later failure of the same case replaces its pictures.
    const QString folder = QDir::temp().filePath(QStringLiteral("ravelin-tasklog-bar"));
    QDir().mkpath(folder);
    // Case names contain spaces, which become hyphens in the file names.
    const QString base =
        folder + QLatin1Char('/') + QString::fromLatin1(name).replace(QLatin1Char(' '), QLatin1Char('-'));
    expected.save(base + QStringLiteral("-plain.png"));
    shown.save(base + QStringLiteral("-shown.png"));
    return base + QStringLiteral("-{plain,shown}.png");
}

TEST_F(TaskLogDlgTest, TheKindAndPageBarIsOnScreenAfterAMenuAndARefresh)
{
    // Only a real X server can show what is left on screen after a menu, so the checks run in the
    // next test inside a session.
    xvfbtest::RunInXvfb("TaskLogDlgTest", "BarOnScreenAfterMenusAndRefresh");
}

TEST_F(TaskLogDlgTest, BarOnScreenAfterMenusAndRefresh)
{
    if (!xvfbtest::InSession("BarOnScreenAfterMenusAndRefresh"))
        GTEST_SKIP() << "runs inside the Xvfb session of TheKindAndPageBarIsOnScreenAfterAMenuAndARefresh";
    // With three pages the page controls are in use and not just an idle row.
    Workload(QStringLiteral("bar"), bigLog);
    TaskData* record = Finished(QStringLiteral("bar"));
    ASSERT_NE(record, nullptr);
    const int row = FindRow(Tasks(), CBackgroundTasksView::COL_NAME, QStringLiteral("bar 1"));
    ASSERT_GE(row, 0);
    SelectRows(Tasks(), {row});
    Frame().GetWidget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame().GetWidget()));
    // Must stay for all cases; it gives the fixture's hook back before TearDown.
    const RealMenus menus;

    enum TOpenedFrom { OF_Bar, OF_ListMouse, OF_ListKeyboard };
    const struct {
        const char* name;
        TOpenedFrom from;
        int command; // 0: the menu is closed with Esc
    } cases[] = {
        {"window menu closed", OF_Bar, 0},
        {"window menu next error", OF_Bar, D::ID_ZOL_NEXT_ERROR},
        {"list menu next warning", OF_ListMouse, D::ID_ZOL_NEXT_WARNING},
        {"window menu refresh", OF_Bar, D::ID_ZOL_REFRESH_LOG},
        {"list menu refresh", OF_ListMouse, D::ID_ZOL_REFRESH_LOG},
        {"keyboard menu previous error", OF_ListKeyboard, D::ID_ZOL_PREV_ERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Tells at the end of each case whether the window opened at all.
        bool ran = false;
        // The steps inside the modal window; it ends whatever they found.
        auto steps = [&](D* d) {
            QWidget* window = d->GetWidget();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            // F5 is a shortcut of the window, so it only works while the window is the active one.
            // The X server hands that over in its own time, and a closing menu can take it away
            // for a moment.
            const auto activate = [window] {
                window->activateWindow();
                return QTest::qWaitForWindowActive(window, 10000);
            };
            ASSERT_TRUE(activate()) << "the window did not become the active one";
            // Starts empty and grows to the smallest rectangle around all nine controls.
            QRect bar;
            for (int id : {D::IDC_ZOL_SHOW_ERRORS, D::IDC_ZOL_SHOW_WARNINGS, D::IDC_ZOL_SHOW_INFO,
                           D::IDC_ZOL_PAGE_LABEL, D::IDC_ZOL_PAGE, D::IDC_ZOL_PAGE_COUNT_LABEL, D::IDC_ZOL_PAGE_COUNT,
                           D::ID_ZOL_PREV_PAGE, D::ID_ZOL_NEXT_PAGE})
                bar |= d->GetDlgItem(id)->geometry();
            // A plain open: whatever the screen shows once it has settled.
            const QImage rendered = window->grab(bar).toImage().convertToFormat(QImage::Format_RGB32);
            // The result is not checked: the rendering only tells when drawing has settled. The
            // reference is what the screen itself shows afterwards.
            WaitFor([&] { return OnScreen(window, bar) == rendered; }, 10000);
            const QImage plain = OnScreen(window, bar);
            // A blank reference would make every later comparison with a blank bar succeed.
            ASSERT_FALSE(Blank(plain)) << "a plain open shows the bar";
            // The screen as the window starts each read of the log.
            QList<QImage> waiting;
            const KObj::CPtr<Quellar::IBackgroundTask> real = record->task;
            // Put in after the window has opened, so the reads made while opening are not counted.
            record->task = std::make_shared<WatchedTask>(real, [&] { waiting.append(OnScreen(window, bar)); });
            // Runs on each way out, a failed assertion included. The wrapper refers to locals of
            // this function and must not remain in the record.
            const auto restore = qScopeGuard([&] { record->task = real; });

            QTreeView* list = d->GetLogList().GetListView();
            {
                // Started before the menu is asked for; the inner scope ends its timer before the
                // key press below.
                MenuChooser chooser(c.command);
                if (c.from == OF_ListKeyboard) {
                    // Sent to the list directly with the keyboard as its reason, which is how a
                    // menu key request differs from a right click.
                    list->setFocus();
                    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(1, 1),
                                              list->viewport()->mapToGlobal(QPoint(1, 1)));
                    QCoreApplication::sendEvent(list, &request);
                } else {
                    // Between the kind switches and the page label, or amid the rows.
                    const QPoint at = c.from == OF_Bar
                                          ? QPoint((d->GetDlgItem(D::IDC_ZOL_SHOW_INFO)->geometry().right() +
                                                    d->GetDlgItem(D::IDC_ZOL_PAGE_LABEL)->geometry().left()) /
                                                       2,
                                                   bar.center().y())
                                          : list->viewport()->mapTo(window, list->viewport()->rect().center());
                    // Goes through the window handle, so the click takes the same way as one from
                    // the user and reaches whatever lies at that point.
                    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, at);
                }
                // Waits for the menu to be gone as well, since it covers part of the screen and
                // holds the input while it is open.
                WaitFor([&] { return chooser.Chose() && !QApplication::activePopupWidget(); }, 10000);
                ASSERT_TRUE(chooser.Chose()) << "no menu came up";
            }
            ASSERT_TRUE(activate()) << "the window is not the active one again after the menu";
            // Each case ends with a refresh by shortcut, so the bar is also checked after a menu
            // and a refresh in a row.
            QTest::keyClick(window->windowHandle(), Qt::Key_F5);

            // Gives the screen up to ten seconds to look as it did at first; the picture taken
            // next is the one that is judged.
            WaitFor([&] { return OnScreen(window, bar) == plain; }, 10000);
            const QImage shown = OnScreen(window, bar);
            EXPECT_FALSE(Blank(shown)) << KeepPictures(plain, shown, c.name).toStdString();
            EXPECT_EQ(shown, plain) << KeepPictures(plain, shown, c.name).toStdString();
            // F5 reads once in each case, and the menu's refresh adds a second read. A wrong count
            // means that a key or command did not arrive or that something read twice.
            const qsizetype reads = c.command == D::ID_ZOL_REFRESH_LOG ? 2 : 1;
            ASSERT_EQ(waiting.size(), reads) << "the menu's refresh and F5 read the log again";
            // The bar must also be whole at the moment a read begins, not only after the window
            // has been drawn again.
            for (const QImage& seen : std::as_const(waiting))
                EXPECT_EQ(seen, plain) << "while the window waits for the log: "
                                       << KeepPictures(plain, seen, c.name).toStdString();
        };
        Gadra::CModalScript script([&](QWidget* modal) {
            auto* d = dynamic_cast<D*>(Gadra::CWnd::FromWidget(modal));
            ASSERT_NE(d, nullptr);
            ran = true;
            // The steps are a function of their own because a failed assertion returns from it;
            // the lines below still run and end the modal window.
            steps(d);
            // After a failed step a menu may still be open; it has to go before the dialog is
            // ended.
            while (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            d->EndDialog(Gadra::IDC_CANCEL);
        });
        Tasks().ShowTaskLog();
        ASSERT_TRUE(ran);
    }
}

TEST(TaskLogDlgTextTest, LineBreaksBecomeSpaces)
{
    // A line feed becomes one space together with the carriage return right before it. In
    // "a\r\r\nb" only the second \r belongs to the break, so the first stays in the text.
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {{"one", "one"}, {"a\r\nb", "a b"}, {"a\nb\r\nc", "a b c"}, {"a\r\r\nb", "a\r b"}, {"\n", " "}};
    for (const auto& c : cases)
        EXPECT_EQ(CTaskLogDlg::OneLine(QLatin1String(c.text)), QLatin1String(c.shown)) << c.text;
}

} // namespace
