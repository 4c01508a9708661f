// The guard: exceptions escaping timers and commands reach the
// application's handler and the program goes on. Idle work: coalesced, and
// repeated while it asks for more.

#include "GadraFixture.h"

#include <QAction>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace GadraTest {

namespace {

// Throws on its first tick alone, and only after recording it, so the failed tick counts too and
// later ticks show that the timer survived.
class CTimerWnd : public CWnd {
public:
    void OnTimer(int id) override
    {
        ticks.append(id);
        if (ticks.size() == 1)
            throw KObj::CException(QStringLiteral("timer failed"));
    }
    KObj::CArray<int> ticks;
};

// Throws a standard exception and not a CException, so the tests also cover how a foreign
// exception's what() text reaches the handler's GetText().
class CThrowingWnd : public CWnd {
public:
    const CMessageMap* GetMessageMap() const override
    {
        static const CMessageMap map = CMessageMap(CWnd::GetMessageMap()).Command(ID_THROWS, &CThrowingWnd::OnThrow);
        return &map;
    }
    void OnThrow() { throw std::runtime_error("plain failure"); }
};

using GuardTest = GadraFixture;

TEST_F(GuardTest, ExceptionInTimerReachesTheHandlerAndTimerGoesOn)
{
    CTimerWnd wnd;
    wnd.Attach(new QWidget, true);
    ASSERT_TRUE(wnd.SetTimer(321, 5));
    // Three ticks are one that throws and at least two after it. The wait ends as soon as they are
    // there; 2000 ms is just the limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return wnd.ticks.size() >= 3; }, 2000));
    // Exactly one entry: the later ticks must not add to it. This is an ASSERT because the next
    // lines look at the first recorded entry.
    ASSERT_EQ(app.exceptions, QStringList{QStringLiteral("timer failed")});
    EXPECT_EQ(app.exceptionWnds.value(0), &wnd);
    EXPECT_EQ(app.exceptionMessages.value(0), unsigned(WM_TIMER));
    EXPECT_EQ(wnd.ticks.value(0), 321);
    EXPECT_TRUE(wnd.KillTimer(321));
    // The first call removed the timer, so a second one has nothing to kill and says so.
    EXPECT_FALSE(wnd.KillTimer(321));
}

TEST_F(GuardTest, ExceptionInCommandFromQtReachesTheHandler)
{
    CThrowingWnd wnd;
    wnd.Attach(new QWidget, true);
    // Triggering the QAction makes the call come in from a Qt signal, with no framework caller
    // above it that could catch the exception.
    wnd.GetCommandAction(ID_THROWS)->trigger();
    EXPECT_EQ(app.exceptions, QStringList{QStringLiteral("plain failure")});
    EXPECT_EQ(app.exceptionMessages.value(0), unsigned(WM_COMMAND));
}

TEST_F(GuardTest, FailingHandlerIsReportedAsAWarning)
{
    // Static because the handler below is a lambda without captures; cleared because a static
    // keeps its contents when the test is repeated in one process.
    static QStringList warnings;
    warnings.clear();
    KObj::TWarningHandler previous =
        KObj::SetWarningHandler([](const KObj::CException& e) { warnings.append(e.GetText()); });
    app.throwInHandler = true;
    CThrowingWnd wnd;
    wnd.Attach(new QWidget, true);
    wnd.GetCommandAction(ID_THROWS)->trigger();
    // Put back before the check, so the process-wide handler does not outlast the test whatever
    // the result.
    KObj::SetWarningHandler(previous);
    EXPECT_EQ(warnings, QStringList{QStringLiteral("handler failed too")});
}

using IdleTest = GadraFixture;

// Spins the loop for ms while something posts an event every millisecond.
void SpinBusy(int ms)
{
    QEventLoop loop;
    QTimer busy;
    busy.setInterval(1);
    QObject::connect(&busy, &QTimer::timeout, &busy, [] {});
    busy.start();
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST_F(IdleTest, CoalescedToTheInterval)
{
    app.SetIdleInterval(200);
    SpinBusy(50); // settle
    const int before = app.GetIdleRunCount();
    SpinBusy(1000);
    const int runs = app.GetIdleRunCount() - before;
    // 1000 ms at one run per 200 ms gives about 5 runs. The lower bound shows that a steady stream
    // of events does not starve idle work, the upper one that it is not run for every event.
    EXPECT_GE(runs, 2);
    EXPECT_LE(runs, 7); // at most one per 200 ms, with slack for a slow machine
}

TEST_F(IdleTest, QuietWhenNothingHappens)
{
    SpinBusy(50);
    QEventLoop settle;
    // Lets idle work still due from the busy phase run out before the count is taken.
    QTimer::singleShot(400, &settle, &QEventLoop::quit);
    settle.exec();
    const int before = app.GetIdleRunCount();
    QEventLoop loop;
    QTimer::singleShot(700, &loop, &QEventLoop::quit);
    loop.exec();
    // The quit timer is itself an event, so one run is allowed for.
    EXPECT_LE(app.GetIdleRunCount() - before, 1);
}

TEST_F(IdleTest, RepeatsWhileItAsksForMore)
{
    app.idleMore = 2;
    app.idleCounts.clear();
    // Called directly, without an event loop, so the counts come from this call alone.
    app.RunIdle();
    // OnIdle answers true for 0 and 1 and false for 2, and the round that answers false is
    // recorded as well.
    EXPECT_EQ(app.idleCounts, (KObj::CArray<int>{0, 1, 2}));
}

} // namespace

} // namespace GadraTest
