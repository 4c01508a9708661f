#pragma once
// The GUI thread's runner of long work (KObj::RunBlocking). The work goes to
// a worker thread; the GUI thread waits a moment for it on a condition, so
// that quick work never spins an event loop, and then runs a nested loop
// until the worker posts the end. Meanwhile the windows paint, Qt's timers
// and posted events are handled and menus open, by mouse or keyboard; user
// input to anything else is swallowed, commands count as disabled, the windows' timers and close
// requests wait for the end of the wait and the idle pass is skipped; a long
// wait shows the busy cursor. The caller goes on only once the work is done,
// in the order it was written.

#include "KBlocking.h"

#include <QObject>

#include <functional>
#include <memory>

class QAction;

namespace Gadra {

bool GadraDeferWhileWaiting(QObject* context, int key, std::function<void()> f);
void GadraDisableWhileWaiting(QAction* action);

class CBlockingRunner : public KObj::IBlockingRunner {
public:
    // Installs itself; the destructor puts back the runner installed before.
    CBlockingRunner();
    ~CBlockingRunner() override;
    CBlockingRunner(const CBlockingRunner&) = delete;
    CBlockingRunner& operator=(const CBlockingRunner&) = delete;

    bool Serves() const override;
    void Run(const std::function<void()>& work) override;
    bool IsWaiting() const override;
    bool RunAfterWork(std::function<void()> f) override;

    // How long the GUI thread waits on the condition before it runs a loop;
    // default 12 ms.
    void SetQuickWaitMs(int ms);
    // When the busy cursor appears; default 300 ms.
    void SetBusyCursorDelayMs(int ms);
    // Told true when the busy cursor appears and false when that wait ends
    // (a status text for the user); runs on the GUI thread inside the wait.
    void SetLongWaitNotice(std::function<void(bool waiting)> notice);
    // How many waits ran a nested loop (tests tell the two paths apart).
    int GetLoopWaitCount() const;

    // The runner installed by this library on the GUI thread, or null.
    static CBlockingRunner* Current();

private:
    friend bool GadraDeferWhileWaiting(QObject* context, int key, std::function<void()> f);
    friend void GadraDisableWhileWaiting(QAction* action);
    class CImpl;
    std::unique_ptr<CImpl> impl;
    KObj::IBlockingRunner* previous = nullptr;
    // An application object made where a runner is installed already (a
    // benchmark's main) installs its own over it, and puts it back.
    CBlockingRunner* previousCurrent = nullptr;
};

// While the GUI thread waits for handed-over work: records f to be run (queued,
// on context's thread, unless context is gone) once the wait ends and answers
// true; a second call for the same context and key before then is dropped, so a
// timer that fires many times is delivered once. Not waiting: false, nothing
// recorded. f is expected to check again: a new wait may have begun by then.
bool GadraDeferWhileWaiting(QObject* context, int key, std::function<void()> f);

// While the GUI thread waits: disables a command's action that is enabled
// and enables it again once the wait ends, so that its accelerator works at
// once and not only after its menu was opened again. Not waiting: nothing.
void GadraDisableWhileWaiting(QAction* action);

} // namespace Gadra
