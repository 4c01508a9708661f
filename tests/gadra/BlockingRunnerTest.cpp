// The GUI thread's runner of long work: the work runs elsewhere and its
// result or failure comes back to the caller; while the GUI thread waits,
// Qt's own events go on, the user's input reaches only menus (the keyboard
// reaches the menu bar too), commands are refused, and window timers and
// close requests wait for the end.

#include "BlockingRunner.h"
#include "CFrameWindow.h"
#include "CMenu.h"
#include "GadraFixture.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace GadraTest {

namespace {

enum : int { ID_WAIT_CMD = 120, WAIT_TIMER_ID = 7, ID_OPEN = 130, ID_BACK = 131, ID_START = 132 };

// Work that lasts until the GUI thread, inside the wait, has run `during`
// (and `until` holds, when given): the loop path for certain.
void WaitWhile(const std::function<void()>& during, const std::function<bool()>& until = {})
{
    // Atomic because the GUI thread sets it while the worker reads it.
    std::atomic<bool> release{false};
    // The timer can fire only when the wait handles events, so `during` runs inside the loop.
    // Without `until`, the work is released as soon as `during` has run.
    QTimer::singleShot(0, [&] {
        during();
        if (!until)
            release = true;
    });
    QTimer poll;
    // The condition is polled on the GUI thread, so it can read widgets and the test's plain
    // variables without locking.
    if (until) {
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (until())
                release = true;
        });
        poll.start(1);
    }
    // A bound so that a broken runner fails the test instead of hanging it.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    KObj::RunBlocking([&] {
        while (!release && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
}

// Counts the commands, timer ticks and close requests that get through to a window's handlers.
// OnClose does not call the base, so a close request is only counted.
class CCountingWnd : public CWnd {
public:
    const CMessageMap* GetMessageMap() const override
    {
        // Extends the base class's map by one command. It is static because callers keep only a
        // pointer to it.
        static const CMessageMap map = CMessageMap(CWnd::GetMessageMap()).Command(ID_WAIT_CMD, &CCountingWnd::OnCmd);
        return &map;
    }
    void OnCmd() { ++commands; }
    void OnTimer(int id) override { timerIds.append(id); }
    void OnClose() override { ++closes; }

    int commands = 0;
    int closes = 0;
    KObj::CArray<int> timerIds;
};

class CInputRecorder : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;
    int keys = 0;
    // Of those, the keys that are not a modifier's own press.
    int plainKeys = 0;
    int paints = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void keyPressEvent(QKeyEvent* event) override
    {
        ++keys;
        if (event->key() < Qt::Key_Shift || event->key() > Qt::Key_ScrollLock)
            ++plainKeys;
    }
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::white);
    }
};

// sendEvent delivers at once and passes application-wide event filters as real input does, so the
// count is settled on return.
void Press(QWidget* widget)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
}

// Sent straight to the widget, so it needs no keyboard focus.
void Key(QWidget* widget)
{
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(widget, &key);
}

class BlockingRunnerTest : public GadraFixture {
protected:
    // Settings changed through the runner outlast a single wait, so tests that alter them set them
    // back: 12 ms for the quick wait, 300 ms for the busy cursor and an empty notice.
    CBlockingRunner& Runner()
    {
        CBlockingRunner* runner = CBlockingRunner::Current();
        EXPECT_NE(runner, nullptr);
        return *runner;
    }
};

TEST_F(BlockingRunnerTest, WorkRunsElsewhereAndItsResultOrFailureComesBack)
{
    const std::thread::id gui = std::this_thread::get_id();
    std::thread::id ran;
    int result = 0;
    KObj::RunBlocking([&] {
        // Plain variables suffice for the worker's results, because they are read only after
        // RunBlocking has returned.
        ran = std::this_thread::get_id();
        result = 42;
    });
    EXPECT_EQ(result, 42);
    EXPECT_NE(ran, gui);

    try {
        KObj::RunBlocking([] { throw KObj::CException(QStringLiteral("server gone")); });
        ADD_FAILURE() << "the failure of the work was not rethrown";
    } catch (const KObj::CException& e) {
        EXPECT_EQ(e.GetText(), QStringLiteral("server gone"));
    }
    // A foreign exception must keep its type on the way back, not just the library's own.
    EXPECT_THROW(KObj::RunBlocking([] { throw std::runtime_error("plain"); }), std::runtime_error);
    // Failed work must clear the pending state too, or commands would stay refused.
    EXPECT_FALSE(KObj::IsBlockingWorkPending());
}

TEST_F(BlockingRunnerTest, WorkEndingAroundTheQuickWaitAlwaysComesBackOnce)
{
    // Work that ends just before, at or just after the end of the condition
    // wait: neither path may lose the end or report it twice.
    int ran = 0;
    int returned = 0;
    for (int i = 0; i < 60; ++i) {
        // The pauses run from 9000 to 14500 microseconds in steps of 500, on both sides of a 12 ms
        // quick wait: i = 6 gives exactly 12000. Sixty rounds try each pause five times.
        const auto pause = std::chrono::microseconds(9000 + (i % 12) * 500);
        KObj::RunBlocking([&] {
            std::this_thread::sleep_for(pause);
            ++ran;
        });
        ++returned;
        // Checked every round: a wait that returned early would leave `ran` behind `returned`.
        EXPECT_EQ(ran, returned);
        EXPECT_FALSE(KObj::IsBlockingWorkPending());
    }
    EXPECT_EQ(ran, 60);
}

TEST_F(BlockingRunnerTest, WhatTheWorkLeavesForTheWaitingThreadRunsThereBeforeTheCallerGoesOn)
{
    const std::thread::id gui = std::this_thread::get_id();
    // Quick work (no event handled) and long work (a loop) alike.
    for (const int quickWaitMs : {20000, 0}) {
        SCOPED_TRACE(quickWaitMs);
        // With 20000 ms the work ends within the quick wait; with 0 the runner goes to its event
        // loop. The order must be the same on both paths.
        Runner().SetQuickWaitMs(quickWaitMs);
        QStringList order;
        std::thread::id ranOn;
        bool taken = false;
        try {
            KObj::RunBlocking([&] {
                // Called on the worker, this leaves a step for the waiting thread. It must run
                // there before RunBlocking returns or throws.
                taken = KObj::RunAfterBlockingWork([&] {
                    ranOn = std::this_thread::get_id();
                    order.append(QStringLiteral("after"));
                });
                // Thrown after the step was left, to show that a failure neither drops it nor
                // overtakes it: "after" comes before "caller".
                throw KObj::CException(QStringLiteral("failed"));
            });
        } catch (const KObj::CException&) {
            order.append(QStringLiteral("caller"));
        }
        EXPECT_TRUE(taken);
        EXPECT_EQ(ranOn, gui);
        EXPECT_EQ(order, (QStringList{QStringLiteral("after"), QStringLiteral("caller")}));
    }
    Runner().SetQuickWaitMs(12);

    // Outside handed-over work nothing is taken.
    EXPECT_FALSE(KObj::RunAfterBlockingWork([] {}));
    bool takenElsewhere = true;
    // A thread with no handed-over work has no end to wait for, so the call must answer false. The
    // variable starts true so that the answer shows.
    std::thread other([&] { takenElsewhere = KObj::RunAfterBlockingWork([] {}); });
    other.join();
    EXPECT_FALSE(takenElsewhere);
}

TEST_F(BlockingRunnerTest, QuickWorkHandlesNoEvent)
{
    // Far longer than the empty work needs, so the wait never turns to the event loop.
    Runner().SetQuickWaitMs(20000);
    const int loopsBefore = Runner().GetLoopWaitCount();
    bool posted = false;
    // Stands for any queued event. Were it handled here, callers of quick work could be re-entered
    // in the middle of a function.
    QMetaObject::invokeMethod(
        qApp, [&] { posted = true; }, Qt::QueuedConnection);
    KObj::RunBlocking([] {});
    EXPECT_FALSE(posted);
    EXPECT_EQ(Runner().GetLoopWaitCount(), loopsBefore);
    // Shows that the event was only held back, not lost.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(posted);
    Runner().SetQuickWaitMs(12);
}

TEST_F(BlockingRunnerTest, LongWorkKeepsPostedEventsTimersAndPaintingGoing)
{
    CInputRecorder window;
    window.resize(60, 40);
    window.show();
    // Lets the first paint of the shown window happen now, so that it is not counted as one made
    // during the wait.
    QCoreApplication::processEvents();
    const int paintsBefore = window.paints;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(1);
    bool posted = false;
    bool pendingSeen = false;
    const int loopsBefore = Runner().GetLoopWaitCount();
    WaitWhile(
        [&] {
            pendingSeen = KObj::IsBlockingWorkPending();
            // Posted from inside the wait, as is the repaint request, so only the wait's own loop
            // can deliver them before the work is released.
            QMetaObject::invokeMethod(
                qApp, [&] { posted = true; }, Qt::QueuedConnection);
            window.update();
        },
        [&] { return posted && ticks >= 5 && window.paints > paintsBefore; });
    EXPECT_TRUE(pendingSeen);
    EXPECT_TRUE(posted);
    EXPECT_GE(ticks, 5);
    EXPECT_GT(window.paints, paintsBefore);
    // One wait counts as one loop, however many events it handles.
    EXPECT_EQ(Runner().GetLoopWaitCount(), loopsBefore + 1);
    EXPECT_FALSE(KObj::IsBlockingWorkPending());
}

TEST_F(BlockingRunnerTest, ALongWaitShowsTheBusyCursorAndIsToldToTheApplication)
{
    // No delay, so the cursor does not depend on how long the work happens to last.
    Runner().SetBusyCursorDelayMs(0);
    KObj::CArray<bool> notices;
    Runner().SetLongWaitNotice([&](bool waiting) { notices.append(waiting); });
    Qt::CursorShape during = Qt::ArrowCursor;
    WaitWhile([] {},
              [&] {
                  // Sampled at each poll, because the cursor is gone once the wait is over. The
                  // work is released only after the first notice has come.
                  if (const QCursor* cursor = QGuiApplication::overrideCursor())
                      during = cursor->shape();
                  return !notices.isEmpty();
              });
    EXPECT_EQ(during, Qt::BusyCursor);
    // Exactly one notice at the beginning and one at the end, in that order.
    EXPECT_EQ(notices, (KObj::CArray<bool>{true, false}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The notice refers to the local list, so it must be removed before the test returns.
    Runner().SetLongWaitNotice({});
    Runner().SetBusyCursorDelayMs(300);
}

TEST_F(BlockingRunnerTest, InputReachesOnlyMenusAndMessageBoxesWhileWaiting)
{
    QWidget window;
    auto* plain = new CInputRecorder(&window);
    auto* bar = new QMenuBar(&window);
    auto* inBar = new CInputRecorder;
    // This makes the menu bar the recorder's parent. The recorders sit inside a bar, a menu and a
    // box, so the runner has to judge a widget by what contains it.
    bar->setCornerWidget(inBar);
    QMenu menu;
    auto* inMenu = new CInputRecorder(&menu);
    QMessageBox box;
    auto* inBox = new CInputRecorder(&box);
    window.show();
    QCoreApplication::processEvents();

    const struct {
        const char* where;
        CInputRecorder* target;
        int expected;
    } cases[] = {{"plain window", plain, 0}, {"menu bar", inBar, 1}, {"menu", inMenu, 1}, {"message box", inBox, 1}};
    WaitWhile([&] {
        // The menu and the box are never shown: being inside one is enough to get input. Each
        // target gets one press and one key, so the counts are 1 where input is let through and 0
        // for the plain window.
        for (const auto& c : cases) {
            Press(c.target);
            Key(c.target);
        }
    });
    for (const auto& c : cases) {
        EXPECT_EQ(c.target->presses, c.expected) << c.where;
        EXPECT_EQ(c.target->keys, c.expected) << c.where;
    }

    // After the wait everything takes input again.
    Press(plain);
    Key(plain);
    // Exactly 1, not 2: input refused during the wait is dropped, not saved for later.
    EXPECT_EQ(plain->presses, 1);
    EXPECT_EQ(plain->keys, 1);
}

// A frame whose menu bar has mnemonics and whose commands have accelerators,
// over a view that has the focus and counts the keys it gets.
class CKeysFrame : public CFrameWindow {
public:
    const CMessageMap* GetMessageMap() const override
    {
        static const CMessageMap map =
            CMessageMap(CFrameWindow::GetMessageMap()).CommandRange(ID_OPEN, ID_START, &CKeysFrame::OnCommand);
        return &map;
    }
    void OnCommand(int id) { commands.append(id); }
    KObj::CArray<int> commands;
    // A shortcut of the window's own, outside the commands.
    int shortcutRuns = 0;
};

using TKeys = std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>;

// What typed keys left behind: the menu open, the menu bar's highlighted
// title, the commands run and the keys the view got (a modifier's own press
// aside: it reaches the focus everywhere outside a wait).
struct TKeyOutcome {
    QString openMenu;
    QString highlighted;
    KObj::CArray<int> commands;
    int shortcutRuns = 0;
    int viewKeys = 0;
    // Of the open menu's commands, how many are shown enabled.
    int enabledItems = 0;
};

TKeyOutcome Type(CKeysFrame& frame, CInputRecorder& view, const TKeys& keys)
{
    frame.commands.clear();
    frame.shortcutRuns = 0;
    view.plainKeys = 0;
    // Through the window, as the window system delivers keys: the shortcut
    // override, the shortcut map and the key itself in Qt's order.
    QWindow* window = frame.GetWidget()->windowHandle();
    for (const auto& [key, modifiers] : keys)
        QTest::keyClick(window, key, modifiers);
    TKeyOutcome outcome;
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        outcome.openMenu = menu->title();
        for (QAction* action : menu->actions())
            if (action->data().toInt() != 0 && action->isEnabled())
                ++outcome.enabledItems;
    }
    if (QAction* active = frame.GetMainWindow()->menuBar()->activeAction())
        outcome.highlighted = active->text();
    outcome.commands = frame.commands;
    outcome.shortcutRuns = frame.shortcutRuns;
    outcome.viewKeys = view.plainKeys;
    // Out of the menus the way the user leaves them, back to the view.
    for (int i = 0; i < 3 && (QApplication::activePopupWidget() || QApplication::focusWidget() != &view); ++i)
        QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), &view);
    return outcome;
}

TEST_F(BlockingRunnerTest, TheKeyboardReachesTheMenuBarWhileWaitingButRunsNoCommand)
{
    CKeysFrame frame;
    ASSERT_TRUE(frame.Create(7, QStringLiteral("Keys")));
    frame.SetMenu(CMenu::Load(QStringLiteral("TEST_MENU_KEYS")));
    frame.AddAccelerators(QStringLiteral("TEST_MENU_KEYS"));
    auto* view = new CInputRecorder;
    view->setFocusPolicy(Qt::StrongFocus);
    frame.GetMainWindow()->setCentralWidget(view);
    auto* own = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_S), frame.GetMainWindow());
    QObject::connect(own, &QShortcut::activated, [&frame] { ++frame.shortcutRuns; });
    frame.ShowWindow(SW_SHOW);
    frame.GetWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.GetWidget()));
    view->setFocus();

    const QString file = QStringLiteral("&File");
    const QString actions = QStringLiteral("&Actions");
    const struct {
        const char* keys;
        TKeys typed;
        // Outside a wait: the menu left open, the title highlighted, the
        // command run, the window's own shortcut run, the keys the view got.
        QString menu, highlighted;
        KObj::CArray<int> commands;
        int shortcutRuns, viewKeys;
        // During a wait the menus open as outside unless told here; no
        // command or shortcut runs and the view gets nothing.
        QString menuDuring, highlightedDuring;
    } cases[] = {
        {"Alt+F", {{Qt::Key_F, Qt::AltModifier}}, file, file, {}, 0, 0, file, file},
        {"Alt+A", {{Qt::Key_A, Qt::AltModifier}}, actions, actions, {}, 0, 0, actions, actions},
        {"Alt alone", {{Qt::Key_Alt, Qt::NoModifier}}, {}, file, {}, 0, 0, {}, file},
        {"Alt, Down",
         {{Qt::Key_Alt, Qt::NoModifier}, {Qt::Key_Down, Qt::NoModifier}},
         file,
         file,
         {},
         0,
         0,
         file,
         file},
        {"Alt+F, Right",
         {{Qt::Key_F, Qt::AltModifier}, {Qt::Key_Right, Qt::NoModifier}},
         actions,
         actions,
         {},
         0,
         0,
         actions,
         actions},
        {"Alt+F, Escape",
         {{Qt::Key_F, Qt::AltModifier}, {Qt::Key_Escape, Qt::NoModifier}},
         {},
         file,
         {},
         0,
         0,
         {},
         file},
        // The first item is current once the menu opens by keyboard; during
        // the wait it is disabled, so nothing is current and the menu stays.
        {"Alt+F, Return",
         {{Qt::Key_F, Qt::AltModifier}, {Qt::Key_Return, Qt::NoModifier}},
         {},
         {},
         {ID_OPEN},
         0,
         0,
         file,
         file},
        {"F5", {{Qt::Key_F5, Qt::NoModifier}}, {}, {}, {ID_OPEN}, 0, 0, {}, {}},
        {"Alt+Left", {{Qt::Key_Left, Qt::AltModifier}}, {}, {}, {ID_BACK}, 0, 0, {}, {}},
        {"Ctrl+Shift+K", {{Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier}}, {}, {}, {ID_START}, 0, 0, {}, {}},
        {"Alt+Z, no such menu", {{Qt::Key_Z, Qt::AltModifier}}, {}, {}, {}, 0, 1, {}, {}},
        {"Alt+S, the window's own shortcut", {{Qt::Key_S, Qt::AltModifier}}, {}, {}, {}, 1, 0, {}, {}},
        {"A", {{Qt::Key_A, Qt::NoModifier}}, {}, {}, {}, 0, 1, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // Outside a wait first: what the keys do there is what the wait
        // holds back.
        const TKeyOutcome outside = Type(frame, *view, c.typed);
        EXPECT_EQ(outside.openMenu, c.menu);
        EXPECT_EQ(outside.highlighted, c.highlighted);
        EXPECT_EQ(outside.commands, c.commands);
        EXPECT_EQ(outside.shortcutRuns, c.shortcutRuns);
        EXPECT_EQ(outside.viewKeys, c.viewKeys);
        // An open menu shows its commands enabled here, so that the check
        // below sees the wait's doing.
        EXPECT_EQ(outside.enabledItems > 0, !c.menu.isEmpty());

        TKeyOutcome during;
        WaitWhile([&] { during = Type(frame, *view, c.typed); });
        EXPECT_EQ(during.openMenu, c.menuDuring);
        EXPECT_EQ(during.highlighted, c.highlightedDuring);
        EXPECT_EQ(during.enabledItems, 0);
        EXPECT_TRUE(during.commands.isEmpty());
        EXPECT_EQ(during.shortcutRuns, 0);
        EXPECT_EQ(during.viewKeys, 0);
    }
    frame.DestroyWindow();
}

TEST_F(BlockingRunnerTest, CommandsAreRefusedAndShownDisabledWhileWaiting)
{
    CCountingWnd wnd;
    wnd.Attach(new QWidget, true);
    QAction* action = wnd.GetCommandAction(ID_WAIT_CMD);
    // These start at the opposite of what is expected, so the test also fails if the code inside
    // the wait never runs.
    bool enabledDuring = true;
    bool actionEnabledDuring = true;
    bool handledDuring = true;
    WaitWhile([&] {
        // The command is tried by its action and then directly. Both must be refused, and the
        // direct call must say so by returning false.
        action->trigger();
        handledDuring = wnd.ExecuteCommand(ID_WAIT_CMD);
        // As a menu that opens during the wait updates its items.
        CCmdUI ui(ID_WAIT_CMD, action);
        // The update must reach the action behind the item as well as the CCmdUI, so the action is
        // read only afterwards.
        wnd.UpdateCommandUI(ui);
        enabledDuring = ui.IsEnabled();
        actionEnabledDuring = action->isEnabled();
    });
    EXPECT_EQ(wnd.commands, 0);
    EXPECT_FALSE(handledDuring);
    EXPECT_FALSE(enabledDuring);
    EXPECT_FALSE(actionEnabledDuring);
    // The accelerator works at once afterwards, before any menu is opened again.
    EXPECT_TRUE(action->isEnabled());

    action->trigger();
    // Only the trigger after the wait counts; the refused attempts are not made up for.
    EXPECT_EQ(wnd.commands, 1);
    CCmdUI ui(ID_WAIT_CMD);
    wnd.UpdateCommandUI(ui);
    EXPECT_TRUE(ui.IsEnabled());
}

// An open menu does not ask for the state of its items again, so the runner has to disable them
// when the wait begins and enable them when it ends.
TEST_F(BlockingRunnerTest, AMenuOpenWhenTheWaitBeginsShowsItsCommandsDisabled)
{
    CCountingWnd wnd;
    wnd.Attach(new QWidget, true);
    QMenu menu;
    QAction* command = wnd.GetCommandAction(ID_WAIT_CMD);
    menu.addAction(command);
    // An action without a command behind it must keep its state, which shows that the runner does
    // not simply disable the whole menu.
    QAction* plain = menu.addAction(QStringLiteral("not a command"));
    // popup returns at once, unlike exec, so the wait can begin with the menu still open.
    menu.popup(QPoint(0, 0));
    ASSERT_TRUE(menu.isVisible());
    bool commandDuring = true;
    bool plainDuring = false;
    WaitWhile([&] {
        commandDuring = command->isEnabled();
        plainDuring = plain->isEnabled();
    });
    EXPECT_FALSE(commandDuring);
    EXPECT_TRUE(plainDuring);
    EXPECT_TRUE(command->isEnabled());
    menu.close();
}

// A wait long enough for the busy cursor greys the toolbars' command
// buttons as well (their clicks do nothing meanwhile); buttons that are no
// command, and buttons that were disabled already, stay as they were.
TEST_F(BlockingRunnerTest, ALongWaitShowsTheToolbarsCommandsDisabled)
{
    Runner().SetBusyCursorDelayMs(0);
    CCountingWnd wnd;
    QWidget* window = new QWidget;
    wnd.Attach(window, true);
    auto* bar = new QToolBar(window);
    QAction* command = wnd.GetCommandAction(ID_WAIT_CMD);
    bar->addAction(command);
    QAction* disabledCommand = wnd.GetCommandAction(ID_OPEN);
    disabledCommand->setEnabled(false);
    bar->addAction(disabledCommand);
    QAction* plain = bar->addAction(QStringLiteral("not a command"));
    window->show();
    ASSERT_TRUE(bar->isVisible());
    bool commandDuring = true;
    bool plainDuring = false;
    WaitWhile([] {},
              [&] {
                  if (!QGuiApplication::overrideCursor())
                      return false;
                  commandDuring = command->isEnabled();
                  plainDuring = plain->isEnabled();
                  return true;
              });
    EXPECT_FALSE(commandDuring);
    EXPECT_TRUE(plainDuring);
    EXPECT_TRUE(command->isEnabled());
    EXPECT_FALSE(disabledCommand->isEnabled());
    Runner().SetBusyCursorDelayMs(300);
}

TEST_F(BlockingRunnerTest, WindowTimerTicksOnceAfterTheWaitUnlessKilledMeanwhile)
{
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed after the wait" : "still running");
        CCountingWnd wnd;
        wnd.Attach(new QWidget, true);
        ASSERT_TRUE(wnd.SetTimer(WAIT_TIMER_ID, 2));
        int qtTicks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++qtTicks; });
        // A plain Qt timer with the same 2 ms interval is the yardstick: after its 20 ticks the
        // window timer has been due many times too, yet OnTimer must not have run.
        ticker.start(2);
        // Long enough for the window timer to come due many times.
        WaitWhile([] {}, [&] { return qtTicks >= 20; });
        EXPECT_TRUE(wnd.timerIds.isEmpty());
        // Killed between the end of the wait and the delivery of the deferred tick, which must
        // then not arrive.
        if (killed)
            wnd.KillTimer(WAIT_TIMER_ID);
        // This delivers posted events only and lets no timer expire, so the single id in the list
        // is the deferred tick: many missed ticks have become one.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(wnd.timerIds, killed ? KObj::CArray<int>{} : KObj::CArray<int>{WAIT_TIMER_ID});
        if (!killed) {
            // And it goes on ticking.
            EXPECT_TRUE(QTest::qWaitFor([&] { return wnd.timerIds.size() >= 3; }, 5000));
            EXPECT_TRUE(wnd.KillTimer(WAIT_TIMER_ID));
        }
    }
}

TEST_F(BlockingRunnerTest, CloseRequestIsHandledAfterTheWait)
{
    CCountingWnd wnd;
    wnd.Attach(new QWidget, true);
    wnd.ShowWindow(SW_SHOW);
    QCoreApplication::processEvents();
    // The request comes while the caller of RunBlocking is still in the middle of its work, so
    // OnClose must not run under it.
    WaitWhile([&] { wnd.GetWidget()->close(); });
    EXPECT_EQ(wnd.closes, 0);
    // The deferred request waits as a posted event, and is handled once even though it was made
    // inside the wait.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(wnd.closes, 1);
}

TEST_F(BlockingRunnerTest, IdlePassWaitsForTheEndOfTheWait)
{
    int runsDuring = -1;
    const int before = app.GetIdleRunCount();
    WaitWhile([&] {
        // An explicit idle pass must do nothing during the wait. The count then grows by just one
        // for the later call, so the skipped pass is not made up.
        app.RunIdle();
        runsDuring = app.GetIdleRunCount();
    });
    EXPECT_EQ(runsDuring, before);
    app.RunIdle();
    EXPECT_EQ(app.GetIdleRunCount(), before + 1);
}

// The timer fires inside the outer wait's loop and starts a second wait there. The outer work ends
// only when innerDone is set, so with a single worker the inner work could not start until the
// outer one gave up after 20 seconds.
TEST_F(BlockingRunnerTest, WorkHandedOverDuringAWaitRunsOnAnotherWorker)
{
    std::thread::id outerThread;
    std::thread::id innerThread;
    std::atomic<bool> innerDone{false};
    bool innerPendingAfter = true;
    QStringList order;
    QTimer::singleShot(0, [&] {
        KObj::RunBlocking([&] {
            innerThread = std::this_thread::get_id();
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        });
        order.append(QStringLiteral("inner"));
        // Read before innerDone releases the outer work, so something must still be pending
        // although the inner wait is over.
        innerPendingAfter = KObj::IsBlockingWorkPending();
        innerDone = true;
    });
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    KObj::RunBlocking([&] {
        outerThread = std::this_thread::get_id();
        // The outer work waits for the inner one: both workers at once.
        while (!innerDone && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    order.append(QStringLiteral("outer"));
    EXPECT_EQ(order, (QStringList{QStringLiteral("inner"), QStringLiteral("outer")}));
    EXPECT_NE(outerThread, innerThread);
    // A default id would mean that the inner work never ran, and would also differ from the outer
    // thread's.
    EXPECT_NE(innerThread, std::thread::id());
    // The outer wait was still going when the inner one ended.
    EXPECT_TRUE(innerPendingAfter);
    EXPECT_FALSE(KObj::IsBlockingWorkPending());
}

TEST_F(BlockingRunnerTest, ARunnerMadeOverAnotherPutsItBack)
{
    CBlockingRunner* outer = CBlockingRunner::Current();
    ASSERT_NE(outer, nullptr);
    {
        // Becomes the current runner on construction and must give the place back when the block
        // ends.
        CBlockingRunner inner;
        EXPECT_EQ(CBlockingRunner::Current(), &inner);
        const int innerLoops = inner.GetLoopWaitCount();
        WaitWhile([] {});
        EXPECT_EQ(inner.GetLoopWaitCount(), innerLoops + 1);
    }
    EXPECT_EQ(CBlockingRunner::Current(), outer);
    // The outer one serves again, timers deferred and all.
    const int outerLoops = outer->GetLoopWaitCount();
    bool deferred = false;
    // Asked from inside a wait, the call answers true when it has taken the step for later. This
    // shows that deferral works again through the outer runner.
    WaitWhile([&] { deferred = GadraDeferWhileWaiting(qApp, 1, [] {}); });
    EXPECT_TRUE(deferred);
    EXPECT_EQ(outer->GetLoopWaitCount(), outerLoops + 1);
}

// A thread other than the GUI thread has no window events to keep going, so its work runs in place
// and does not count as pending.
TEST_F(BlockingRunnerTest, WorkFromAnotherThreadRunsThere)
{
    std::thread::id caller;
    std::thread::id ran;
    bool pending = true;
    std::thread other([&] {
        caller = std::this_thread::get_id();
        KObj::RunBlocking([&] {
            ran = std::this_thread::get_id();
            pending = KObj::IsBlockingWorkPending();
        });
    });
    // The join comes before the plain variables are read, so the other thread has finished writing
    // them.
    other.join();
    EXPECT_EQ(ran, caller);
    EXPECT_FALSE(pending);
}

} // namespace

} // namespace GadraTest
