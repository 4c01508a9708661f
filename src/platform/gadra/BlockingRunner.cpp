#include "BlockingRunner.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QWidget>
#include <QWidgetAction>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Gadra {

namespace {

CBlockingRunner* currentRunner = nullptr;

// One piece of handed-over work and how its end reaches the waiting thread.
struct TJob {
    const std::function<void()>* work = nullptr;
    std::exception_ptr error;
    // What the work left for the waiting thread (RunAfterWork).
    std::vector<std::function<void()>> after;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    // The loop the GUI thread waits in, once it runs one.
    QEventLoop* loop = nullptr;
};

// The job the calling worker runs, for RunAfterWork.
thread_local TJob* runningJob = nullptr;

void Execute(TJob& job)
{
    runningJob = &job;
    try {
        (*job.work)();
    } catch (...) {
        job.error = std::current_exception();
    }
    runningJob = nullptr;
    std::lock_guard lock(job.mutex);
    job.done = true;
    // Posted after whatever the work posted itself, so the waiting thread
    // handles those first.
    if (QEventLoop* loop = job.loop)
        QMetaObject::invokeMethod(
            loop, [loop] { loop->quit(); }, Qt::QueuedConnection);
    job.finished.notify_all();
}

// Threads that stay for the next work. A piece of work handed over while all
// of them are busy (an event handled during a wait hands over more) gets a
// new thread, so nested waits never wait for each other's workers.
class CWorkerPool {
public:
    CWorkerPool() = default;
    CWorkerPool(const CWorkerPool&) = delete;
    CWorkerPool& operator=(const CWorkerPool&) = delete;
    ~CWorkerPool()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        for (std::thread& thread : threads)
            thread.join();
    }

    void Submit(std::shared_ptr<TJob> job)
    {
        std::lock_guard lock(mutex);
        queue.push_back(std::move(job));
        if (queue.size() > idle)
            threads.emplace_back([this] { Serve(); });
        else
            wake.notify_one();
    }

private:
    void Serve()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            ++idle;
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            --idle;
            if (queue.empty())
                return;
            std::shared_ptr<TJob> job = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            Execute(*job);
            job.reset();
            lock.lock();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<TJob>> queue;
    std::vector<std::thread> threads;
    std::size_t idle = 0;
    bool stopping = false;
};

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

// Menus carry only commands, which are refused while waiting. A message box
// carries none; one that an event raised during the wait must be answerable,
// or the wait could never end under it.
bool TakesInputWhileWaiting(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (qobject_cast<const QMenu*>(w) || qobject_cast<const QMenuBar*>(w) || qobject_cast<const QMessageBox*>(w))
            return true;
    return false;
}

// Alt alone, or Alt with a menu's mnemonic: the keys that reach the menu bar
// from wherever the focus is in its window.
bool IsMenuBarKey(const QKeyEvent* key)
{
    return (key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
}

// Qt's menu bar learns of a lone Alt through its own filter on its window,
// from the shortcut override on its way up from the focus widget; the wait's
// filter comes first and keeps the override from every widget on that way,
// so it is handed to the bar here. The bar then watches the application for
// Alt's release itself. It is told at each step of the way and takes only
// the first.
void TellMenuBarsOfAlt(QWidget* widget, QKeyEvent* key)
{
    if (key->key() != Qt::Key_Alt && key->key() != Qt::Key_Meta)
        return;
    QWidget* window = widget->window();
    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        if (bar->window() == window)
            static_cast<QObject*>(bar)->eventFilter(window, key);
}

// Installed on the application only while the GUI thread waits: the user's
// input reaches menus and the menu bar (they open and show their items, all
// disabled) and message boxes, nothing else; the keyboard reaches the menu
// bar as it does outside a wait (Alt, Alt+mnemonic, then the keys of the bar
// and the open menu), no accelerator runs. Input events pass their window
// object, so that Qt still hands them on to the widget, where they are judged.
class CWaitInputFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!IsUserInput(event->type()))
            return false;
        const bool takes = watched->isWidgetType() && TakesInputWhileWaiting(static_cast<QWidget*>(watched));
        // A shortcut is judged by its owner: the menu bar's mnemonics open
        // menus; an action's or a shortcut object's key does nothing.
        if (event->type() == QEvent::Shortcut)
            return !takes;
        if (takes || !watched->isWidgetType())
            return false;
        if (event->type() == QEvent::ShortcutOverride && IsMenuBarKey(static_cast<QKeyEvent*>(event))) {
            TellMenuBarsOfAlt(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
            // Kept from the widget, yet not accepted: the shortcut map then
            // runs and hands Alt+mnemonic to the menu bar; an accelerator
            // that has such a key meets the shortcut check above.
            event->ignore();
            return true;
        }
        // An accepted shortcut override keeps the shortcut map from firing.
        event->accept();
        return true;
    }
};

struct TDeferred {
    QPointer<QObject> context;
    const QObject* key = nullptr;
    int id = 0;
    std::function<void()> f;
};

} // namespace

class CBlockingRunner::CImpl {
public:
    void BeginLoopWait()
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installEventFilter(&inputFilter);
        // A menu the user opened before the wait shows its commands disabled
        // too (one opened meanwhile gets them so from its update).
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible())
                DisableCommandsOf(menu->actions());
        if (!cursorTimer) {
            cursorTimer = std::make_unique<QTimer>();
            cursorTimer->setSingleShot(true);
            QObject::connect(cursorTimer.get(), &QTimer::timeout, [this] { ShowBusyCursor(); });
        }
        cursorTimer->start(busyCursorDelayMs);
    }

    void EndLoopWait()
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(&inputFilter);
        cursorTimer->stop();
        if (cursorShown) {
            cursorShown = false;
            if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
                QGuiApplication::restoreOverrideCursor();
            Notice(false);
        }
    }

    void ShowBusyCursor()
    {
        if (loopDepth == 0 || cursorShown || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return;
        cursorShown = true;
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        // The toolbars' buttons would be updated on the idle pass, which waits
        // for the end; a wait long enough to be seen shows them disabled as
        // the menus are, since clicks on them do nothing meanwhile.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            for (QWidget* top : QApplication::topLevelWidgets())
                for (QToolBar* bar : top->findChildren<QToolBar*>())
                    if (bar->isVisible())
                        DisableCommandsOf(bar->actions());
        Notice(true);
    }

    void Notice(bool waiting)
    {
        if (!longWaitNotice)
            return;
        // Nothing may leave a timer or the end of a wait into Qt's frames.
        try {
            longWaitNotice(waiting);
        } catch (...) {
        }
    }

    void WaitInLoop(TJob& job)
    {
        ++loopWaits;
        if (loopDepth++ == 0)
            BeginLoopWait();
        {
            QEventLoop loop;
            bool done = false;
            {
                std::lock_guard lock(job.mutex);
                job.loop = &loop;
                done = job.done;
            }
            if (!done)
                loop.exec();
            std::unique_lock lock(job.mutex);
            job.loop = nullptr;
            // Only the application's quit ends the loop early (it ends every
            // loop); the work still has to end before its caller goes on.
            job.finished.wait(lock, [&job] { return job.done; });
        }
        if (--loopDepth == 0)
            EndLoopWait();
    }

    // The command actions among actions: not separators, submenus or
    // controls, and with a command id.
    void DisableCommandsOf(const QList<QAction*>& actions)
    {
        for (QAction* action : actions)
            if (!action->isSeparator() && !action->menu() && !qobject_cast<QWidgetAction*>(action) &&
                action->data().toInt() != 0)
                DisableUntilTheEnd(action);
    }

    void DisableUntilTheEnd(QAction* action)
    {
        if (!action->isEnabled())
            return;
        disabled.emplace_back(action);
        action->setEnabled(false);
    }

    void FlushDeferred()
    {
        for (const QPointer<QAction>& action : std::exchange(disabled, {}))
            if (action)
                action->setEnabled(true);
        std::vector<TDeferred> items;
        items.swap(deferred);
        for (TDeferred& item : items)
            if (item.context)
                QMetaObject::invokeMethod(item.context.data(), std::move(item.f), Qt::QueuedConnection);
    }

    CWorkerPool pool;
    CWaitInputFilter inputFilter;
    std::unique_ptr<QTimer> cursorTimer;
    std::vector<TDeferred> deferred;
    std::vector<QPointer<QAction>> disabled;
    std::function<void(bool)> longWaitNotice;
    int quickWaitMs = 12;
    int busyCursorDelayMs = 300;
    int depth = 0;
    int loopDepth = 0;
    int loopWaits = 0;
    bool cursorShown = false;
};

CBlockingRunner::CBlockingRunner() : impl(std::make_unique<CImpl>())
{
    previous = KObj::SetBlockingRunner(this);
    previousCurrent = currentRunner;
    currentRunner = this;
}

CBlockingRunner::~CBlockingRunner()
{
    KObj::IBlockingRunner* installed = KObj::SetBlockingRunner(previous);
    if (installed != this)
        KObj::SetBlockingRunner(installed);
    if (currentRunner == this)
        currentRunner = previousCurrent;
}

CBlockingRunner* CBlockingRunner::Current()
{
    return currentRunner;
}

bool CBlockingRunner::Serves() const
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void CBlockingRunner::Run(const std::function<void()>& work)
{
    auto job = std::make_shared<TJob>();
    job->work = &work;
    struct TDepth {
        CImpl& impl;
        explicit TDepth(CImpl& impl) : impl(impl) { ++impl.depth; }
        ~TDepth()
        {
            if (--impl.depth == 0)
                impl.FlushDeferred();
        }
    } depth(*impl);
    impl->pool.Submit(job);
    bool done = false;
    {
        std::unique_lock lock(job->mutex);
        done = job->finished.wait_for(lock, std::chrono::milliseconds(impl->quickWaitMs), [&] { return job->done; });
    }
    if (!done)
        impl->WaitInLoop(*job);
    // Taken out, so that the failure is released on this thread whoever
    // lets go of the job last.
    std::exception_ptr error;
    std::vector<std::function<void()>> after;
    {
        std::lock_guard lock(job->mutex);
        error = std::move(job->error);
        after.swap(job->after);
    }
    for (const std::function<void()>& f : after) {
        try {
            f();
        } catch (...) {
            if (!error)
                error = std::current_exception();
        }
    }
    if (error)
        std::rethrow_exception(error);
}

bool CBlockingRunner::RunAfterWork(std::function<void()> f)
{
    TJob* job = runningJob;
    if (!job || !f)
        return false;
    std::lock_guard lock(job->mutex);
    job->after.push_back(std::move(f));
    return true;
}

bool CBlockingRunner::IsWaiting() const
{
    return impl->depth > 0;
}

void CBlockingRunner::SetQuickWaitMs(int ms)
{
    impl->quickWaitMs = std::max(0, ms);
}

void CBlockingRunner::SetBusyCursorDelayMs(int ms)
{
    impl->busyCursorDelayMs = std::max(0, ms);
}

void CBlockingRunner::SetLongWaitNotice(std::function<void(bool waiting)> notice)
{
    impl->longWaitNotice = std::move(notice);
}

int CBlockingRunner::GetLoopWaitCount() const
{
    return impl->loopWaits;
}

bool GadraDeferWhileWaiting(QObject* context, int key, std::function<void()> f)
{
    CBlockingRunner* runner = CBlockingRunner::Current();
    if (!context || !runner || !runner->Serves() || !runner->IsWaiting())
        return false;
    std::vector<TDeferred>& deferred = runner->impl->deferred;
    for (const TDeferred& item : deferred)
        if (item.context && item.key == context && item.id == key)
            return true;
    deferred.push_back(TDeferred{QPointer<QObject>(context), context, key, std::move(f)});
    return true;
}

void GadraDisableWhileWaiting(QAction* action)
{
    CBlockingRunner* runner = CBlockingRunner::Current();
    if (action && runner && runner->Serves() && runner->IsWaiting())
        runner->impl->DisableUntilTheEnd(action);
}

} // namespace Gadra
