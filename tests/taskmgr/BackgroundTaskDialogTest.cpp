// The background task manager window against the user's service and a
// station: balloons and the tray icon, the removal rules, the commands on
// the selected tasks, the proc mode's caption, menus and lost connection,
// and the task log window opened from it while refreshes go on.

#include "TaskManagerFixture.h"
#include "testing/CModalScript.h"

#include "CComboBox.h"
#include "KLanguage.h"
#include "KMessage.h"
#include "SetPriorityDialog.h"
#include "TaskLogDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

using namespace taskmgrtest;
using D = CBackgroundTaskDialog;
using KObj::CArray;
using KObj::CGuid;
using KObj::CMessage;

namespace {

// Short tasks: three pages of 30 ms.
const QStringList quick = {QStringLiteral("--pages"), QStringLiteral("3"), QStringLiteral("--page-millis"),
                           QStringLiteral("30")};
// Tasks that run for minutes.
const QStringList slow = {QStringLiteral("--pages"), QStringLiteral("2000"), QStringLiteral("--page-millis"),
                          QStringLiteral("100")};

// Runs f once the next modal window is up (a dialog the command opened),
// while the script lives.
template <class F> [[nodiscard]] std::unique_ptr<Gadra::CModalScript> WhenModal(F f)
{
    // The functor is captured by copy, so it may be a temporary, but whatever it captures by
    // reference must outlive the script. The caller has to hold the returned pointer in a local: a
    // discarded result would die at the end of the statement, before any dialog opens.
    return std::make_unique<Gadra::CModalScript>([f](QWidget* modal) { f(Gadra::CWnd::FromWidget(modal)); });
}

// Runs f once the manager's own modal loop runs and no long work is pending
// (its DoModal may ask the service before it enters the loop), while the
// script lives.
template <class F> [[nodiscard]] std::unique_ptr<Gadra::CModalScript> WhenInLoop(const D& d, F f)
{
    // The first function is the condition the script waits for, the second the action. The widget
    // passed to the action is ignored because the callers already hold the manager by reference.
    // That manager must stay alive as long as the script does.
    return std::make_unique<Gadra::CModalScript>([&d] { return d.IsInModalLoop(); }, [f](QWidget*) { f(); });
}

// Names come back in row order, not in the order in which the rows were selected, so a result can
// be compared directly with a literal list.
CArray<QString> Selected(CReportView& list)
{
    CArray<QString> names;
    for (int row = 0; row < list.GetItemCount(); ++row)
        if (list.GetItemState(row, Gadra::LVIS_SELECTED) & Gadra::LVIS_SELECTED)
            names.append(list.GetCellText(row, D::COL_NAME));
    return names;
}

} // namespace

class UserModeTrayTest : public TaskManagerFixture {};

TEST_F(UserModeTrayTest, TwoTasksFinishingInOneRefreshShareOneBalloonWhoseClickSelectsTheLastOne)
{
    StartUserService();
    SetPreferences(false, true, false);
    // Both tasks are finished before the window exists, so its first refresh meets them together.
    // Were they to finish under an open window, two refreshes could each report one and the single
    // shared balloon would not be tested.
    Workload(QStringLiteral("pair"), 2, quick);
    ASSERT_TRUE(WaitServiceFinished(2));

    D& d = Open(RM_User);
    EXPECT_FALSE(d.IsWindowVisible()) << "user mode starts in the tray";
    ASSERT_EQ(List().GetItemCount(), 2);
    Gadra::CTrayIcon& tray = d.GetTrayIcon();
    EXPECT_TRUE(tray.IsShown());
    ASSERT_EQ(tray.GetBalloonCount(), 1);
    const TaskData& first = RowRecord(0);
    const TaskData& second = RowRecord(1);
    // The row order is not taken for granted: the sequence numbers decide which task came last.
    // The balloon text runs from the lower sequence to the higher, and the higher one is what the
    // window remembers for the click.
    const TaskData& last = first.sequence > second.sequence ? first : second;
    const TaskData& earlier = first.sequence > second.sequence ? second : first;
    EXPECT_EQ(tray.GetBalloonText(), earlier.GetBalloonText() + last.GetBalloonText());
    EXPECT_EQ(tray.GetBalloonText().count(QLatin1Char('\n')), 2);
    EXPECT_EQ(tray.GetBalloonTitle(), d.GetWindowTitle());
    EXPECT_EQ(tray.GetBalloonIcon(), Gadra::NIIF_INFO);
    EXPECT_EQ(d.GetBalloonSequence(), last.sequence);

    // Nothing new: no second balloon.
    d.Refresh();
    EXPECT_EQ(tray.GetBalloonCount(), 1);

    // The notification is handed to the handler directly, so the test needs no real tray to click
    // on. The click both shows the window and moves the selection and its mark to the row with the
    // remembered sequence.
    d.OnTrayNotify(D::TRAY_ICON_ID, Gadra::TN_BALLOONUSERCLICK);
    EXPECT_TRUE(d.IsWindowVisible());
    EXPECT_EQ(Selected(List()), CArray<QString>{last.name});
    EXPECT_EQ(List().GetItemData(List().GetSelectionMark()), last.sequence);

    // The balloon goes five seconds after it was shown, and the icon stays for the rows.
    clock.now = clock.now + KObj::CTimeSpan(D::BalloonLifetime - 1);
    d.Refresh();
    EXPECT_EQ(d.GetBalloonSequence(), last.sequence);
    clock.now = clock.now + KObj::CTimeSpan(1);
    d.Refresh();
    // A sequence of -1 means that no balloon is up. The icon outlives it here because two rows are
    // still in the list.
    EXPECT_EQ(d.GetBalloonSequence(), -1);
    EXPECT_FALSE(tray.IsBalloonShown());
    EXPECT_TRUE(tray.IsShown());
}

TEST_F(UserModeTrayTest, TheIconShowsOnlyForRowsBalloonsOrTheAlwaysSetting)
{
    StartUserService();
    // With no tasks at all, the last preference alone decides whether the icon shows. The
    // preferences are set before each window opens, and the window is discarded before the next
    // round.
    for (bool always : {false, true}) {
        SetPreferences(true, true, false, always);
        D& d = Open(RM_User);
        EXPECT_EQ(d.GetTrayIcon().IsShown(), always) << always;
        EXPECT_EQ(d.GetTrayState(), D::TRAY_IDLE);
        dialog.reset();
    }

    SetPreferences(true, true, false, false);
    D& d = Open(RM_User);
    ASSERT_FALSE(d.GetTrayIcon().IsShown());
    Workload(QStringLiteral("slow"), 1, slow);
    // The row lookup comes first so that RowRecord is not asked for row 0 of an empty list. Row 0
    // is the right one because this is the only task so far.
    ASSERT_TRUE(RefreshUntil([&] { return Row(QStringLiteral("slow 1")) >= 0 && RowRecord(0).status == TS_Running; }));
    EXPECT_TRUE(d.GetTrayIcon().IsShown());
    EXPECT_EQ(d.GetTrayState(), D::TRAY_WORKING);
    EXPECT_TRUE(d.GetTrayIcon().GetBalloonText().contains(QStringLiteral("slow 1")));

    // The slow task has 2000 pages of 100 ms, about 200 seconds, so it is still running when this
    // one fails. Both states are then present at once, which is what the ranking of the tray
    // states needs.
    Workload(QStringLiteral("broken"), 1, quick + QStringList{QStringLiteral("--outcome"), QStringLiteral("fail")});
    ASSERT_TRUE(RefreshUntil([&] {
        const int row = Row(QStringLiteral("broken 1"));
        return row >= 0 && RowRecord(row).status == TS_Failed;
    }));
    EXPECT_EQ(d.GetTrayState(), D::TRAY_ERRORS) << "a failure outranks a running task";

    // Every row removed and the balloon gone: the icon goes too.
    d.SelectAllRows();
    d.RemoveSelected();
    // The failure and the running task may have left a balloon up, and a balloon alone keeps the
    // icon visible. Moving the clock by the full lifetime leaves the empty list as the deciding
    // condition.
    clock.now = clock.now + KObj::CTimeSpan(D::BalloonLifetime);
    d.Refresh();
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_FALSE(d.GetTrayIcon().IsShown());
}

TEST_F(UserModeTrayTest, TrayClicksToggleTheWindowButNotOverItsOwnDialogs)
{
    StartUserService();
    D& d = Open(RM_User);
    ASSERT_FALSE(d.IsWindowVisible());
    // The steps build on each other, each starting from the visibility the one before left. Double
    // clicks and single clicks toggle, while a balloon click only shows: the last two rows are the
    // same event, and the window stays visible after both.
    const struct {
        unsigned event;
        bool visibleAfter;
    } steps[] = {
        {Gadra::TN_LBUTTONDBLCLK, true}, {Gadra::TN_LBUTTONDBLCLK, false},   {Gadra::TN_LBUTTONUP, true},
        {Gadra::TN_LBUTTONUP, false},    {Gadra::TN_BALLOONUSERCLICK, true}, {Gadra::TN_BALLOONUSERCLICK, true},
    };
    for (const auto& step : steps) {
        clock.tick += 5000; // apart: separate gestures
        d.OnTrayNotify(D::TRAY_ICON_ID, step.event);
        EXPECT_EQ(d.IsWindowVisible(), step.visibleAfter) << step.event;
    }
    // A double click that completes a single click is one gesture.
    d.OnTrayNotify(D::TRAY_ICON_ID, Gadra::TN_LBUTTONUP);
    EXPECT_FALSE(d.IsWindowVisible());
    clock.tick += 100;
    d.OnTrayNotify(D::TRAY_ICON_ID, Gadra::TN_LBUTTONDBLCLK);
    EXPECT_FALSE(d.IsWindowVisible());

    // Closing hides (the tray brings it back); not while a dialog is open over it.
    d.ShowWindow(Gadra::SW_SHOW);
    bool stillShownUnderDialog = false;
    // The script must exist before DoModal below, which does not return until the dialog ends. It
    // tries closing and a tray double click while the dialog is up, notes the visibility, and then
    // ends the dialog so that the test can go on.
    const auto script = WhenModal([&](Gadra::CWnd* modal) {
        d.OnCancel();
        d.OnTrayNotify(D::TRAY_ICON_ID, Gadra::TN_LBUTTONDBLCLK);
        stillShownUnderDialog = d.IsWindowVisible();
        dynamic_cast<Gadra::CDialog&>(*modal).EndDialog(Gadra::IDC_CANCEL);
    });
    CSetPriorityDialog over(TP_Normal);
    // The manager is passed as the parent, which makes this a dialog over its window and not an
    // unrelated one.
    over.Create(QLatin1String(CSetPriorityDialog::resourceName), &d);
    over.DoModal();
    EXPECT_TRUE(stillShownUnderDialog);
    d.OnCancel();
    EXPECT_FALSE(d.IsWindowVisible());
    // An icon id other than the window's own is treated as a programming error and throws; it is
    // not silently ignored.
    EXPECT_THROW(d.OnTrayNotify(D::TRAY_ICON_ID + 1, Gadra::TN_LBUTTONDBLCLK), KObj::CInternalError);
}

TEST_F(UserModeTrayTest, ARightClickOnTheIconOffersShowHideAndQuitInTheInterfaceLanguage)
{
    StartUserService();
    for (const KObj::int32 language : {KObj::LANG_English, KObj::LANG_German}) {
        SCOPED_TRACE(language);
        // The language is switched before the window opens, and each round opens a new window, so
        // the menu is built and filled under the language being tested.
        KObj::SetCurrentLanguageCode(language);
        D& d = Open(RM_User);
        QMenu* menu = d.GetTrayIcon().GetContextMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(d.GetTrayIcon().GetSystemTrayIcon()->contextMenu(), menu);
        QList<QAction*> items;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                items.append(action);
        ASSERT_EQ(items.size(), 2);
        // The menu is never really popped up, so its signal is raised by name. The handler behind
        // it refreshes the texts; without this call the first item would not follow a change of
        // visibility.
        const auto open = [&] { QMetaObject::invokeMethod(menu, "aboutToShow"); };

        open();
        EXPECT_EQ(items[0]->text(), CMessage("MSG_ZOL_MENU_TRAY_SHOW").GetText());
        EXPECT_EQ(items[1]->text(), CMessage("MSG_ZOL_MENU_TRAY_QUIT").GetText());
        // The comparisons above look up the same message on both sides and would also hold if the
        // language had not changed. The literal text shows that the German wording is really in
        // use.
        if (language == KObj::LANG_German) {
            EXPECT_EQ(items[1]->text(), QStringLiteral("&Beenden"));
        }
        items[0]->trigger();
        EXPECT_TRUE(d.IsWindowVisible());
        open();
        EXPECT_EQ(items[0]->text(), CMessage("MSG_ZOL_MENU_TRAY_HIDE").GetText());
        items[0]->trigger();
        EXPECT_FALSE(d.IsWindowVisible());

        // Quit is the window's own: asked, and on Yes every task goes and the window hides.
        prompts.Answer(Gadra::IDNO);
        items[1]->trigger();
        EXPECT_EQ(prompts.Last().text, CMessage("MSG_ZOL_CONFIRM_QUIT").GetText());
        dialog.reset();
    }
    // The language setting outlives the dialogs, so it is put back before the rest of the test.
    KObj::SetCurrentLanguageCode(KObj::LANG_English);

    StartStation();
    D& p = Open(RM_Proc, station->GetAddress());
    EXPECT_EQ(p.GetTrayIcon().GetContextMenu(), nullptr) << "no tray in proc mode";
}

TEST_F(UserModeTrayTest, WithoutATrayHostTheWindowStaysReachable)
{
    // The tray is switched off before the window is opened, since the choice of how to start and
    // how to close depends on it.
    Gadra::CTrayIcon::SetTrayAvailableForTesting(0);
    StartUserService();
    D& d = Open(RM_User);
    EXPECT_FALSE(d.UsesTray());
    // DoModal blocks, so the checks have to run from inside its loop. The window is expected to be
    // visible there, in contrast to the hidden start with a tray, and the confirmed quit at the
    // end lets DoModal return.
    const auto script = WhenInLoop(d, [&] {
        EXPECT_TRUE(d.IsWindowVisible()) << "nothing else could bring it up";
        d.OnCancel();
        EXPECT_TRUE(d.IsIconic() || d.IsWindowVisible()) << "closing minimises instead of hiding";
        prompts.Answer(Gadra::IDYES);
        d.OnQuit();
    });
    // This is a guard against hanging: if quitting does not end the loop within 20 seconds,
    // DoModal returns 99 and the comparison with 0 fails. With the window's widget as context, the
    // timer cannot fire after the widget is gone.
    QTimer::singleShot(20000, d.GetWidget(), [&] { d.EndModalLoop(99); });
    EXPECT_EQ(d.DoModal(), 0) << "quit ends the program";
    EXPECT_FALSE(d.IsWindow());
}

class RemovalTest : public TaskManagerFixture {};

TEST_F(RemovalTest, ASelectedFinishedRowStaysUntilDeselectedOrHidden)
{
    StartUserService();
    SetPreferences(false, false, true);
    Workload(QStringLiteral("done"), 2, quick);
    ASSERT_TRUE(WaitServiceFinished(2));
    // Both rounds use the same two finished tasks. What was removed is remembered by the window
    // and not by the service, so the second window starts with both rows again.
    for (bool byHiding : {false, true}) {
        D& d = Open(RM_User);
        ASSERT_EQ(List().GetItemCount(), 2) << byHiding;
        d.ShowWindow(Gadra::SW_SHOW);
        const int kept = Row(QStringLiteral("done 1"));
        SelectRows(List(), {kept});
        const CGuid keptId = RowRecord(kept).id;

        // Both tasks are now old enough to be removed. The next refresh takes the unselected one
        // and leaves "done 1", which is protected by its selection alone and is not yet marked as
        // hidden.
        PassRemovalDelay();
        d.Refresh();
        EXPECT_EQ(ColumnTexts(List(), D::COL_NAME), CArray<QString>{QStringLiteral("done 1")});
        d.Refresh();
        EXPECT_EQ(List().GetItemCount(), 1) << "reported again, kept again";
        EXPECT_FALSE(d.IsHiddenId(keptId));

        if (byHiding) {
            // Hiding the window clears the selection and its mark, so it lifts the protection just
            // as deselecting does. Otherwise a row selected once would stay in a window nobody
            // sees.
            d.ShowWindow(Gadra::SW_HIDE);
            EXPECT_EQ(List().GetSelectedCount(), 0);
            EXPECT_EQ(List().GetSelectionMark(), -1);
        } else {
            List().DeselectAll();
        }
        d.Refresh();
        EXPECT_EQ(List().GetItemCount(), 0);
        // The id is remembered after the row has gone because the service goes on reporting the
        // task. Without that memory the next refresh would add the row again.
        EXPECT_TRUE(d.IsHiddenId(keptId));
        d.Refresh();
        EXPECT_EQ(List().GetItemCount(), 0) << "a removed task does not come back";
        dialog.reset();
    }
}

TEST_F(RemovalTest, RemovedTasksComeBackOnlyWhenReportedAfreshOrAfterFiftyThousand)
{
    StartUserService();
    Workload(QStringLiteral("finished"), 1, quick);
    ASSERT_TRUE(WaitServiceFinished(1));
    Workload(QStringLiteral("running"), 1, slow);
    D& d = Open(RM_User);
    ASSERT_TRUE(RefreshUntil([&] {
        const int row = Row(QStringLiteral("running 1"));
        return row >= 0 && RowRecord(row).status == TS_Running;
    }));
    const CGuid finishedId = RowRecord(Row(QStringLiteral("finished 1"))).id;
    const CGuid runningId = RowRecord(Row(QStringLiteral("running 1"))).id;

    // Removing both: the running one is cancelled, both rows go at once.
    d.SelectAllRows();
    d.RemoveSelected();
    EXPECT_EQ(List().GetItemCount(), 0);
    // The row is gone, but its record stays until the service confirms the cancellation, so
    // FindRecord can still be used here. The list must stay empty when that change of status
    // arrives.
    ASSERT_TRUE(RefreshUntil([&] { return d.FindRecord(runningId)->status == TS_Canceled; }));
    EXPECT_EQ(List().GetItemCount(), 0);
    PassRemovalDelay();
    d.Refresh();
    EXPECT_TRUE(d.IsHiddenId(finishedId));
    EXPECT_TRUE(d.IsHiddenId(runningId));
    // After the delay the records themselves are dropped and only the hidden ids remain. These are
    // enough to recognise the tasks when the service reports them again.
    EXPECT_EQ(d.GetRecordCount(), 0);
    d.Refresh();
    EXPECT_EQ(List().GetItemCount(), 0) << "still reported, still removed";

    // The service stops reporting one and reports it again: it is new then.
    dialog->probe->dropped = {finishedId};
    d.Refresh();
    EXPECT_FALSE(d.IsHiddenId(finishedId));
    dialog->probe->dropped.clear();
    d.Refresh();
    EXPECT_EQ(ColumnTexts(List(), D::COL_NAME), CArray<QString>{QStringLiteral("finished 1")});
    EXPECT_TRUE(d.IsHiddenId(runningId));

    // Fifty thousand tasks seen: everything starts again.
    for (int i = 0; i < int(D::ResetAfterTasks); ++i)
        dialog->probe->extra.append(std::make_shared<fakes::FakeTask>());
    d.Refresh();
    // The refresh that reaches the limit does not reset anything yet; the counter can still be
    // read at or above it. The reset takes place in the next refresh, which sees only the two real
    // tasks because the extra ones are cleared first.
    EXPECT_GE(d.GetNextSequence(), D::ResetAfterTasks);
    dialog->probe->extra.clear();
    d.Refresh();
    // Numbering has begun again from zero: the two remaining tasks take 0 and 1, so the next
    // number is 2. The hidden ids were emptied as well, which is why both rows are back.
    EXPECT_EQ(d.GetNextSequence(), 2u);
    EXPECT_FALSE(d.IsHiddenId(runningId));
    EXPECT_EQ(List().GetItemCount(), 2);
    EXPECT_GE(Row(QStringLiteral("running 1")), 0);
}

class RowsTest : public TaskManagerFixture {};

TEST_F(RowsTest, ATaskThatArrivesWithNothingToReportGetsItsRowAllTheSame)
{
    StartUserService();
    D& d = Open(RM_User);
    ASSERT_EQ(List().GetItemCount(), 0);
    // Suspended at normal priority without progress: its first update marks
    // no change, and nothing else changes in that refresh.
    auto quiet = std::make_shared<fakes::FakeTask>();
    quiet->name = QStringLiteral("quiet");
    dialog->probe->extra.append(quiet);
    d.Refresh();
    EXPECT_EQ(ColumnTexts(List(), D::COL_NAME), CArray<QString>{QStringLiteral("quiet")});
    EXPECT_EQ(List().GetCellText(0, D::COL_STATUS), CMessage("MSG_ZOL_STATUS_SUSPENDED").GetText());
    // The second refresh guards against the opposite mistake: a task whose row was added without a
    // reported change must not get another row each time it is seen.
    d.Refresh();
    EXPECT_EQ(List().GetItemCount(), 1);
}

class CommandsTest : public TaskManagerFixture {};

TEST_F(CommandsTest, OneClickOnTheTopRowLetsItsLogOpenAtOnceAlsoAfterHiding)
{
    StartUserService();
    Workload(QStringLiteral("single"), 1, slow);
    D& d = Open(RM_User);
    ASSERT_TRUE(RefreshUntil([&] { return List().GetItemCount() == 1; }));
    QTreeView* view = List().GetListView();
    // The point is worked out at the time of the click, in the coordinates of the viewport, which
    // is also the widget that receives the mouse event.
    const auto clickTopRow = [&](bool twice) {
        const QPoint at = view->visualRect(List().GetModel().index(0, 0)).center();
        if (twice)
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    };
    for (const char* when : {"freshly shown", "shown again after hiding"}) {
        SCOPED_TRACE(when);
        d.ShowWindow(Gadra::SW_SHOW);
        d.GetWidget()->activateWindow();
        view->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.GetWidget()));
        // This is the case the test exists for. The top row is already current though not
        // selected, so clicking it does not change the current row; code that waited for such a
        // change would leave the log button disabled.
        ASSERT_EQ(view->currentIndex().row(), 0) << "the top row is current before any click";
        // The update of the buttons is called directly so that the check does not depend on when
        // the event loop gets round to it.
        d.DoUpdateUI();
        EXPECT_FALSE(d.IsDlgItemEnabled(D::ID_ZOL_BG_SHOW_LOG));

        clickTopRow(false);
        d.DoUpdateUI();
        EXPECT_EQ(List().GetSelectionMark(), 0);
        EXPECT_TRUE(d.IsDlgItemEnabled(D::ID_ZOL_BG_SHOW_LOG));

        bool logOpened = false;
        // The double click opens the log inside the mouse event and does not return until that
        // window closes. The script must therefore be ready beforehand, and it has to end the
        // dialog itself.
        const auto script = WhenModal([&](Gadra::CWnd* modal) {
            logOpened = dynamic_cast<CTaskLogDlg*>(modal) != nullptr;
            dynamic_cast<Gadra::CDialog&>(*modal).EndDialog(Gadra::IDC_OK);
        });
        clickTopRow(true);
        EXPECT_TRUE(logOpened) << "a double click on the top row opens its log";
        // Hiding drops the selection, so the second round starts with a current but unselected top
        // row and a disabled button, like the first.
        d.ShowWindow(Gadra::SW_HIDE);
    }
}

TEST_F(CommandsTest, ThePriorityDialogOpensOnTheTopRowsPriorityAndAppliesToAllThree)
{
    StartUserService();
    for (const char* priority : {"low", "high", "normal"})
        Workload(QLatin1String(priority), 1, slow + QStringList{QStringLiteral("--priority"), QLatin1String(priority)});
    D& d = Open(RM_User);
    ASSERT_TRUE(RefreshUntil([&] { return List().GetItemCount() == 3; }));
    d.ShowWindow(Gadra::SW_SHOW);
    SelectRows(List(), {0, 1, 2});
    // The three tasks may arrive in any order, so the priority of the top row is read and not
    // assumed. It is kept from before the dialog opens, because the dialog changes it.
    const int32_t topPriority = RowRecord(0).priority;
    CArray<int32_t> before;
    for (int row = 0; row < 3; ++row)
        before.append(RowRecord(row).priority);
    // Sorting removes the arrival order from the comparison. The expected list also shows that the
    // constants rise from high to low: TP_High is the smallest value and TP_Low the largest.
    std::sort(before.begin(), before.end());
    EXPECT_EQ(before, (CArray<int32_t>{TP_High, TP_Normal, TP_Low}));

    int32_t shown = -1;
    CArray<std::intptr_t> values;
    const auto script = WhenModal([&](Gadra::CWnd* modal) {
        auto& priorityDialog = dynamic_cast<CSetPriorityDialog&>(*modal);
        Gadra::CComboBox& combo = priorityDialog.GetPriorityCombo();
        for (int i = 0; i < combo.GetCount(); ++i)
            values.append(combo.GetItemData(i));
        // The preselected value is read before the next line replaces it. Index 2 is the low
        // priority, as the collected values High, Normal, Low confirm after the dialog has closed.
        shown = int32_t(combo.GetItemData(combo.GetCurSel()));
        combo.SetCurSel(2);
        priorityDialog.OnOK();
    });
    d.OnSetPriority();
    EXPECT_EQ(shown, topPriority);
    EXPECT_EQ(values, (CArray<std::intptr_t>{TP_High, TP_Normal, TP_Low}));
    // The command goes to the service and the rows show what it reports back, so the new priority
    // is awaited over several refreshes. All three rows must have it, not just the one whose
    // priority the dialog opened with.
    ASSERT_TRUE(RefreshUntil([&] {
        for (int row = 0; row < 3; ++row)
            if (RowRecord(row).priority != TP_Low)
                return false;
        return true;
    }));
    EXPECT_EQ(ColumnTexts(List(), D::COL_PRIORITY), CArray<QString>(3, CMessage("MSG_ZOL_PRIORITY_LOW").GetText()));

    // Cancelled: nothing is sent.
    const auto cancelScript =
        WhenModal([](Gadra::CWnd* modal) { dynamic_cast<Gadra::CDialog&>(*modal).EndDialog(Gadra::IDC_CANCEL); });
    SelectRows(List(), {1});
    d.OnSetPriority();
    d.Refresh();
    EXPECT_EQ(RowRecord(1).priority, TP_Low);
}

TEST_F(CommandsTest, QuitInUserModeAsksThenCancelsAndRemovesEverything)
{
    StartUserService();
    Workload(QStringLiteral("done"), 1, quick);
    ASSERT_TRUE(WaitServiceFinished(1));
    Workload(QStringLiteral("busy"), 2, slow);
    D& d = Open(RM_User);
    ASSERT_TRUE(RefreshUntil([&] { return List().GetItemCount() == 3; }));
    d.ShowWindow(Gadra::SW_SHOW);

    // A running task selected and No: the stronger question, nothing happens.
    SelectRows(List(), {Row(QStringLiteral("busy 1"))});
    prompts.Answer(Gadra::IDNO);
    d.OnQuit();
    ASSERT_EQ(prompts.GetCount(), 1);
    EXPECT_EQ(prompts.Last().text, CMessage("MSG_ZOL_END_ALL_RUNNING_TASKS").GetText());
    EXPECT_EQ(List().GetItemCount(), 3);
    EXPECT_TRUE(d.IsWindowVisible());

    // No selection, running tasks: the plain question; Yes removes all.
    List().DeselectAll();
    // The ids are collected before quitting because the rows disappear at once, and a row number
    // could no longer lead to its record.
    CArray<CGuid> ids;
    for (int row = 0; row < 3; ++row)
        ids.append(RowRecord(row).id);
    const CGuid busyId = RowRecord(Row(QStringLiteral("busy 1"))).id;
    prompts.Answer(Gadra::IDYES);
    d.OnQuit();
    ASSERT_EQ(prompts.GetCount(), 2);
    EXPECT_EQ(prompts.Last().text, CMessage("MSG_ZOL_CONFIRM_QUIT").GetText());
    EXPECT_EQ(prompts.Last().caption, d.GetWindowTitle());
    EXPECT_EQ(prompts.Last().flags, Gadra::MB_YESNO | Gadra::MB_ICONQUESTION);
    EXPECT_EQ(prompts.Last().owner, &d);
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_FALSE(d.IsWindowVisible());
    EXPECT_FALSE(d.IsClosing()) << "the program lives on in the tray";
    // The rows went without waiting for the service; the cancellations are confirmed only in later
    // refreshes. The records can still be found by id until then, and "done 1" already counts as
    // finished.
    ASSERT_TRUE(RefreshUntil([&] {
        for (const CGuid& id : ids)
            if (!IsTaskFinished(d.FindRecord(id)->status))
                return false;
        return true;
    }));
    EXPECT_EQ(d.FindRecord(busyId)->status, TS_Canceled);
    EXPECT_EQ(List().GetItemCount(), 0);
}

TEST_F(CommandsTest, CopyPutsTheSelectedRowsTabSeparatedWithCarriageReturnLineFeed)
{
    StartUserService();
    Workload(QStringLiteral("copy"), 3, quick + QStringList{QStringLiteral("--batch"), QStringLiteral("b7")});
    ASSERT_TRUE(WaitServiceFinished(3));
    D& d = Open(RM_User);
    ASSERT_EQ(List().GetItemCount(), 3);

    // A known text is put on the clipboard first, so that copying with nothing selected can be
    // seen to leave it alone and not to clear it.
    QApplication::clipboard()->setText(QStringLiteral("untouched"));
    d.CopySelected();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("untouched"));

    SelectRows(List(), {0, 2});
    d.CopySelected();
    const QString text = QApplication::clipboard()->text();
    ASSERT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    // The last row also ends in a line break, which is cut off before splitting. With it, two rows
    // would give three parts, the last of them empty.
    const QStringList lines = text.chopped(2).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const int row = i == 0 ? 0 : 2;
        const QStringList cells = lines.at(i).split(QLatin1Char('\t'));
        // Nine cells mean eight tabs. The cells are checked by position: name at 0, status at 3
        // and the batch given to the workload at 8.
        ASSERT_EQ(cells.size(), 9) << lines.at(i).toStdString();
        EXPECT_EQ(cells.at(0), List().GetCellText(row, D::COL_NAME));
        EXPECT_EQ(cells.at(3), CMessage("MSG_ZOL_STATUS_SUCCEEDED").GetText());
        EXPECT_EQ(cells.at(8), QStringLiteral("b7"));
    }
    // Select all marks row 0; copy then has every row.
    d.SelectAllRows();
    EXPECT_EQ(List().GetSelectionMark(), 0);
    d.CopySelected();
    EXPECT_EQ(QApplication::clipboard()->text().count(QStringLiteral("\r\n")), 3);
}

TEST_F(CommandsTest, ResettingTheSortRebuildsTheRowsInArrivalOrder)
{
    StartUserService();
    Workload(QStringLiteral("sort"), 3, quick);
    ASSERT_TRUE(WaitServiceFinished(3));
    D& d = Open(RM_User);
    // The order is recorded before any sorting, since it is the one the reset has to bring back.
    // The descending order is computed separately from the same names and does not rely on the
    // list.
    const CArray<QString> arrival = ColumnTexts(List(), D::COL_NAME);
    List().Sort(List().GetColumnIndex(D::COL_NAME), true, true);
    CArray<QString> descending = arrival;
    std::sort(descending.begin(), descending.end(), std::greater<>());
    EXPECT_EQ(ColumnTexts(List(), D::COL_NAME), descending);
    d.Refresh();
    EXPECT_EQ(ColumnTexts(List(), D::COL_NAME), descending) << "a refresh keeps the sort";

    d.OnResetSort();
    EXPECT_EQ(List().GetSortColumn(), -1);
    EXPECT_EQ(ColumnTexts(List(), D::COL_NAME), arrival);
    // A reset has to clear the arrows too: neither the up nor the down bit may remain on any
    // column, or the header would show a sort that no longer applies.
    for (int column = 0; column < List().GetColumnCount(); ++column)
        EXPECT_EQ(List().GetHeaderItemFormat(column) & (Gadra::HDF_SORTUP | Gadra::HDF_SORTDOWN), 0);
}

class ProcModeTest : public TaskManagerFixture {};

TEST_F(ProcModeTest, TheCaptionNamesTheStationAndTheLocalHostByItsText)
{
    const struct {
        TRunMode mode;
        QString address;
        QString caption;
    } cases[] = {
        {RM_Proc, QStringLiteral("127.0.0.1"),
         CMessage("MSG_ZOL_ST_TASK_ICON_TIP_PROCESSING").GetText() + CMessage("MSG_ZOL_LOCALHOST").GetText()},
        {RM_Proc, QStringLiteral("localhost"),
         CMessage("MSG_ZOL_ST_TASK_ICON_TIP_PROCESSING").GetText() + QStringLiteral("localhost")},
        {RM_Proc, QStringLiteral("127.0.0.1:47101"),
         CMessage("MSG_ZOL_ST_TASK_ICON_TIP_PROCESSING").GetText() + QStringLiteral("127.0.0.1:47101")},
        {RM_User, {}, CMessage("MSG_ZOL_ST_TASK_ICON_TIP_USER").GetText()},
    };
    // The caption is taken from a temporary that is never prepared, so it must be complete after
    // construction, without a window or a connection.
    for (const auto& c : cases)
        EXPECT_EQ(D(c.mode, c.address).GetWindowTitle(), c.caption) << c.address.toStdString();

    // Nothing listening: the error box and no window.
    D unreachable(RM_Proc, QStringLiteral("127.0.0.1:1"));
    EXPECT_FALSE(unreachable.Prepare());
    ASSERT_EQ(prompts.GetCount(), 1);
    EXPECT_TRUE(prompts.Last().text.startsWith(CMessage("ERR_ZOL_CANT_CONNECT").GetText()));
    // The text begins with the fixed message and must be longer than it, so the box says more than
    // the message alone. It has no owner because the window was never created.
    EXPECT_GT(prompts.Last().text.size(), CMessage("ERR_ZOL_CANT_CONNECT").GetText().size());
    EXPECT_EQ(prompts.Last().flags, Gadra::MB_ICONERROR);
    EXPECT_EQ(prompts.Last().owner, nullptr);
    EXPECT_FALSE(unreachable.IsWindow());
}

// The user's service missing: started by hand the box says so; started with
// the session (the autostart entry) nothing shows, the program just ends.
TEST_F(ProcModeTest, AMissingUserServiceShowsTheBoxOnlyWhenStartedByHand)
{
    // An empty directory takes the place of the runtime directory, so no user service can be found
    // through it. The old value is saved because the environment belongs to the whole process and
    // is needed again after this test.
    QTemporaryDir runtime;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    {
        D byHand(RM_User, {});
        EXPECT_FALSE(byHand.Prepare());
        ASSERT_EQ(prompts.GetCount(), 1);
        EXPECT_TRUE(prompts.Last().text.startsWith(CMessage("ERR_ZOL_CANT_CONNECT").GetText()));
    }
    qputenv("RAVELIN_AUTOSTART", "1");
    {
        D atLogin(RM_User, {});
        EXPECT_FALSE(atLogin.Prepare());
        EXPECT_FALSE(atLogin.IsWindow());
    }
    qunsetenv("RAVELIN_AUTOSTART");
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    // The count is still the one from the start by hand, so the failed start at login added no
    // box.
    EXPECT_EQ(prompts.GetCount(), 1);
}

TEST_F(ProcModeTest, AStationsTasksWithTheButtonsOfTheModeAndNoRowMenu)
{
    StartStation();
    Workload(QStringLiteral("proc"), 2, slow, true);
    D& d = Open(RM_Proc, station->GetAddress());
    EXPECT_EQ(d.GetWindowText(), d.GetWindowTitle());
    ASSERT_TRUE(RefreshUntil([&] { return List().GetItemCount() == 2; }));
    EXPECT_EQ(List().GetCellText(0, D::COL_STATION), station->GetAddress()) << "where the station runs them";
    EXPECT_FALSE(d.GetTrayIcon().IsShown()) << "no tray in proc mode";

    // Quit takes the place of show log, show log that of the hidden priority button.
    QWidget* quit = d.GetDlgItem(D::ID_ZOL_QUIT);
    QWidget* log = d.GetDlgItem(D::ID_ZOL_BG_SHOW_LOG);
    QWidget* priority = d.GetDlgItem(D::ID_ZOL_SET_PRIORITY);
    EXPECT_TRUE(priority->isHidden());
    EXPECT_LT(log->y(), quit->y());
    // The hidden button keeps its place in the layout, so its position still tells where the log
    // button should have moved to.
    EXPECT_EQ(log->y(), priority->y());

    d.ShowWindow(Gadra::SW_SHOW);
    QTreeView* view = List().GetListView();
    const QRect header = List().GetHeaderScreenRect();
    // The menu request takes screen coordinates, so the middle of the row is mapped from the
    // viewport to the screen.
    const QPoint onRow = view->viewport()->mapToGlobal(view->visualRect(List().GetModel().index(0, 0)).center());
    // A row is selected so that the missing row menu can only be due to the mode. With an empty
    // selection it might be missing for that reason.
    SelectRows(List(), {0});
    const struct {
        QPoint at;
        QString menu;
    } clicks[] = {
        {header.center(), QStringLiteral("IDR_ZOL_COLUMNS_POPUP_MENU")},
        {onRow, {}},
    };
    for (const auto& click : clicks) {
        const int before = popups.GetCount();
        d.ShowContextMenu(click.at.x(), click.at.y(), true);
        if (click.menu.isEmpty()) {
            EXPECT_EQ(popups.GetCount(), before) << "no row menu in proc mode";
        } else {
            ASSERT_EQ(popups.GetCount(), before + 1);
            EXPECT_EQ(popups.GetRecords().last().menuName, click.menu);
            EXPECT_EQ(popups.GetRecords().last().flags, Gadra::TPM_RIGHTBUTTON);
        }
    }

    // The row menu in user mode, for comparison, comes from the list with a selection.
    dialog.reset();
    StartUserService();
    Workload(QStringLiteral("menu"), 1, slow);
    D& u = Open(RM_User);
    ASSERT_TRUE(RefreshUntil([&] { return List().GetItemCount() == 1; }));
    u.ShowWindow(Gadra::SW_SHOW);
    SelectRows(List(), {0});
    const QRect userRow = List().GetListView()->visualRect(List().GetModel().index(0, 0));
    const QPoint userAt = List().GetListView()->viewport()->mapToGlobal(userRow.center());
    u.ShowContextMenu(userAt.x(), userAt.y(), true);
    // The two popups are the column menu opened from the header in proc mode and this row menu.
    // The request that follows, marked as not coming from the list, must leave the count at two.
    ASSERT_EQ(popups.GetCount(), 2);
    EXPECT_TRUE(popups.GetRecords().last().commands.contains(D::ID_ZOL_BG_PRIORITY_HIGH));
    EXPECT_TRUE(popups.GetRecords().last().commands.contains(D::ID_ZOL_BG_REMOVE_TASKS));
    u.ShowContextMenu(userAt.x(), userAt.y(), false);
    EXPECT_EQ(popups.GetCount(), 2) << "only the list's own requests";

    // Proc mode quit: asked, and on Yes the loop ends.
    dialog.reset();
    D& p = Open(RM_Proc, station->GetAddress());
    const auto script = WhenInLoop(p, [&] {
        // In proc mode closing means quitting, so OnCancel asks. With No the window must stay
        // visible and the loop go on; the second call, answered with Yes, ends it.
        prompts.Answer(Gadra::IDNO);
        p.OnCancel();
        EXPECT_TRUE(p.IsWindowVisible());
        prompts.Answer(Gadra::IDYES);
        p.OnCancel();
    });
    QTimer::singleShot(20000, p.GetWidget(), [&] { p.EndModalLoop(99); });
    EXPECT_EQ(p.DoModal(), 0);
    EXPECT_EQ(prompts.Last().text, CMessage("MSG_ZOL_CONFIRM_QUIT").GetText());
    EXPECT_FALSE(p.IsWindow());
}

TEST_F(ProcModeTest, ClientClosedDuringAFailingRefreshIsSilentOnlyInUserMode)
{
    StartStation();
    const struct {
        TRunMode mode;
        int warningsExpected;
    } cases[] = {{RM_User, 0}, {RM_Proc, 1}};
    for (const auto& c : cases) {
        // The warnings are collected across the whole test, so they are emptied for each mode to
        // make the counts below belong to one case.
        warnings.clear();
        if (c.mode == RM_User)
            StartUserService();
        D& d = Open(c.mode, c.mode == RM_Proc ? station->GetAddress() : QString());
        DaemonProcess& service = c.mode == RM_User ? *userService : *station;
        // The hook runs inside the refresh, before the tasks are listed. It first asks for the
        // close and then kills the service, so the listing fails while the window is already
        // closing. That order separates this case from an ordinary lost connection.
        dialog->probe->beforeList = [&] {
            d.OnClientClosed();
            service.Kill();
        };
        const auto script = WhenInLoop(d, [&] { d.Refresh(); });
        QTimer::singleShot(20000, d.GetWidget(), [&] { d.EndModalLoop(99); });
        EXPECT_EQ(d.DoModal(), 0) << c.mode;
        EXPECT_TRUE(d.IsClosing());
        // The same failure is swallowed in user mode, giving 0 warnings, and reported in proc
        // mode, giving 1. In both the loop still ends with 0 and the window is gone.
        EXPECT_EQ(warnings.size(), c.warningsExpected) << c.mode;
        EXPECT_FALSE(d.IsWindow());
        dialog.reset();
    }
}

class LogFromManagerTest : public TaskManagerFixture {};

TEST_F(LogFromManagerTest, TheLogWindowKeepsItsRecordWhileRefreshesAddAndResetTasks)
{
    StartUserService();
    Workload(QStringLiteral("logged"), 1,
             {QStringLiteral("--pages"), QStringLiteral("200"), QStringLiteral("--page-millis"), QStringLiteral("0"),
              QStringLiteral("--info-rate"), QStringLiteral("100")});
    ASSERT_TRUE(WaitServiceFinished(1));
    D& d = Open(RM_User);
    d.ShowWindow(Gadra::SW_SHOW);
    ASSERT_EQ(List().GetItemCount(), 1);
    SelectRows(List(), {0});

    int entriesBefore = -1;
    int entriesAfter = -1;
    const auto script = WhenModal([&](Gadra::CWnd* modal) {
        auto& log = dynamic_cast<CTaskLogDlg&>(*modal);
        // The task had finished before the log was opened, so it gets no more entries. The count
        // taken now is therefore the exact number expected after the refreshes.
        entriesBefore = log.GetLogList().GetItemCount();
        // Refreshes under the window grow the map, and a reset empties it.
        Workload(QStringLiteral("more"), 40, quick);
        // One logged task and 40 new ones make 41 records. Growing the map this far would show if
        // the log window relied on the place where its record was first stored.
        RefreshUntil([&] { return d.GetRecordCount() >= 41; });
        for (int i = 0; i < int(D::ResetAfterTasks); ++i)
            dialog->probe->extra.append(std::make_shared<fakes::FakeTask>());
        // This refresh takes the counter past the limit, and the one after it, without the fake
        // tasks, carries out the reset. The log window's record must outlast both.
        d.Refresh();
        dialog->probe->extra.clear();
        d.Refresh();
        // Entries are loaded once directly and once through the timer, the two ways in which the
        // open window would use its record after the reset. Neither may lose entries or add them
        // twice.
        log.LoadNewEntries();
        log.OnTimer(CTaskLogDlg::LOG_TIMER_ID);
        entriesAfter = log.GetLogList().GetItemCount();
        log.EndDialog(Gadra::IDC_OK);
    });
    d.OpenLog();
    EXPECT_GT(entriesBefore, 0);
    EXPECT_EQ(entriesAfter, entriesBefore);
    // The reset leaves the logged task and the 40 others, 41 in all. None of the fake tasks
    // remain.
    EXPECT_EQ(d.GetRecordCount(), 41) << "everything the service reports, after the reset";
}

TEST_F(ProcModeTest, TheApplicationRunsTheWindowOfTheModeToItsEnd)
{
    StartStation();
    StartUserService();
    // An empty answer to the connect question in proc mode means that no window is run. User mode
    // needs no address, so the same empty answer does not stop it.
    const struct {
        TRunMode mode;
        QString connectAnswer;
        bool runs;
    } cases[] = {
        {RM_Proc, {}, false},
        {RM_Proc, station->GetAddress(), true},
        {RM_User, {}, true},
    };
    for (const auto& c : cases) {
        app->SetRunMode(c.mode);
        app->connectAnswer = c.connectAnswer;
        D* seen = nullptr;
        // The application creates the manager itself, so the test has no reference to it and looks
        // through the top level windows. Only a manager already in its modal loop counts, because
        // closing it earlier would not end a loop.
        const auto findManager = [&seen] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* manager = dynamic_cast<D*>(Gadra::CWnd::FromWidget(top)))
                    if (manager->IsInModalLoop())
                        seen = manager;
            return seen != nullptr;
        };
        const Gadra::CModalScript script(findManager, [&seen](QWidget*) { seen->OnClientClosed(); });
        // This call returns only when the window has ended, so the script has to be in place
        // before it. Where no window is run, the script never fires and "seen" stays null.
        app->StartBackgroundTaskManager();
        EXPECT_EQ(seen != nullptr, c.runs) << c.mode;
        // Events left over from the ended window are handled before the next case starts, so they
        // do not run into it.
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(Frame().IsWindow());
    EXPECT_EQ(prompts.GetCount(), 0);
}

TEST_F(ProcModeTest, AFailedRefreshWarnsOnceAndStopsRefreshingByItself)
{
    StartStation();
    D& d = Open(RM_Proc, station->GetAddress());
    // The timer is checked first, so that its absence at the end is known to come from the failure
    // and not from a timer that was never started.
    EXPECT_TRUE(d.HasTimer(D::REFRESH_TIMER_ID));
    station->Kill();
    d.Refresh();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains(station->GetAddress())) << warnings.first().toStdString();
    // With the timer still running, each tick would fail again and bring another warning. The
    // window itself stays open with what it last showed.
    EXPECT_FALSE(d.HasTimer(D::REFRESH_TIMER_ID)) << "no automatic refresh after a failure";
    EXPECT_TRUE(d.IsWindow());
}
