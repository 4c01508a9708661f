/*
 * Runs the Qt event loop and fits idle work into its pauses. The scheduler watches the
 * application's events and notes activity; when the dispatcher is about to block, it arms a timer
 * whose timeout calls OnIdle with rising counts. The base OnIdle lets each visible library window
 * update itself. Run first honours a quit request that is already waiting, then starts the
 * scheduler, and reports the main loop as running only around exec.
 */
#include "CMessageLoop.h"

#include "CWnd.h"
#include "GadraGuard.h"
#include "KBlocking.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace Gadra {

bool GadraIsHandlingException();
bool GadraTakeQuitRequest(int& exitCode);
void GadraSetMainLoopRunning(bool running);

// Arms a short single-shot timer when the queue drains after activity, so
// idle work follows the user's actions but never runs more often than the
// interval allows.
class CIdleScheduler : public QObject {
public:
    explicit CIdleScheduler(CMessageLoop* loop) : loop(loop)
    {
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, this, [this] { Run(); });
    }

    void Start()
    {
        // Without an application nothing is marked as started, so a later call can still succeed.
        if (started || !QCoreApplication::instance())
            return;
        started = true;
        QCoreApplication::instance()->installEventFilter(this);
        if (auto* dispatcher = QAbstractEventDispatcher::instance())
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { AboutToBlock(); });
    }

    bool eventFilter(QObject* watched, QEvent*) override
    {
        // The timer's own events and those caused by an idle pass do not count as activity;
        // otherwise each pass would bring on the next and idle work would never settle.
        if (watched != &timer && !running)
            pending = true;
        return false;
    }

    void AboutToBlock()
    {
        // The loop of a wait for long work blocks often; the idle pass
        // follows once the wait is over.
        if (!pending || running || timer.isActive() || KObj::IsBlockingWorkPending())
            return;
        // With an interval of 250 ms and 100 ms gone since the last run, the timer waits 150 ms.
        // Before the first run, or after a longer pause, it waits 0.
        const qint64 wait = sinceLast.isValid() ? std::max<qint64>(0, interval - sinceLast.elapsed()) : 0;
        timer.start(static_cast<int>(wait));
    }

    void Run()
    {
        if (running || GadraIsHandlingException() || KObj::IsBlockingWorkPending()) {
            // The work is put off, not lost: the next time the queue drains, the timer is armed
            // again.
            pending = true;
            return;
        }
        running = true;
        pending = false;
        sinceLast.restart();
        ++runs;
        // The limit keeps an OnIdle that always asks for more from holding up the event loop.
        for (int count = 0; count < 16; ++count) {
            // Starts as false, so a call that fails before giving an answer ends the pass.
            bool more = false;
            GadraGuard(nullptr, WM_NULL, [&] { more = loop->OnIdle(count); });
            if (!more)
                break;
        }
        running = false;
    }

    CMessageLoop* loop;
    QTimer timer;
    QElapsedTimer sinceLast;
    bool started = false;
    bool pending = true;
    bool running = false;
    int interval = 250;
    int runs = 0;
};

CMessageLoop::CMessageLoop() : scheduler(new CIdleScheduler(this))
{
}

CMessageLoop::~CMessageLoop()
{
    delete scheduler;
}

int CMessageLoop::Run()
{
    int exitCode = 0;
    // Qt ignores a quit made before exec, so an early request has to be taken here or the loop
    // would start regardless.
    if (GadraTakeQuitRequest(exitCode))
        return exitCode;
    StartIdleProcessing();
    GadraSetMainLoopRunning(true);
    const int result = QApplication::exec();
    GadraSetMainLoopRunning(false);
    GadraTakeQuitRequest(exitCode);
    return result;
}

bool CMessageLoop::OnIdle(int idleCount)
{
    if (idleCount != 0)
        return false;
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (!window->isVisible())
            continue;
        if (CWnd* wnd = CWnd::FromWidget(window))
            GadraGuard(wnd, WM_IDLEUPDATECMDUI, [wnd] { wnd->OnIdleUpdate(); });
    }
    return false;
}

void CMessageLoop::RunIdle()
{
    scheduler->Run();
}

void CMessageLoop::StartIdleProcessing()
{
    scheduler->Start();
}

void CMessageLoop::SetIdleInterval(int ms)
{
    scheduler->interval = std::max(0, ms);
}

int CMessageLoop::GetIdleInterval() const
{
    return scheduler->interval;
}

int CMessageLoop::GetIdleRunCount() const
{
    return scheduler->runs;
}

} // namespace Gadra
