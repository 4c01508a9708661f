/*
 * The prompt, clock, runner and application doubles install themselves as the global service in
 * their constructors and put the previous one back in their destructors, so nested objects must be
 * destroyed in reverse order of creation. TempSettingsHome does the same with two environment
 * variables. Creating the objects is therefore all the installation a test needs.
 */
#include "DataTestSupport.h"

#include <QTemporaryDir>

#include <exception>

namespace {
// Only its address matters: the data layer passes it through as the owner.
char mainWndTag;
} // namespace

ScriptedPrompt::ScriptedPrompt() : previous(Gadra::SetPromptService(this))
{
}

ScriptedPrompt::~ScriptedPrompt()
{
    Gadra::SetPromptService(previous);
}

ScriptedPrompt::Answer ScriptedPrompt::Next()
{
    // Only the button is given here, so checked keeps its default of true.
    if (script.empty())
        return {defaultAnswer};
    Answer answer = script.front();
    script.pop_front();
    return answer;
}

int ScriptedPrompt::MessageBox(Gadra::CWnd* owner, const QString& text, const QString& caption, unsigned flags)
{
    questions.push_back({owner, text, caption, flags, false, {}, false});
    return Next().button;
}

int ScriptedPrompt::MessageBoxWithCheck(Gadra::CWnd* owner, const QString& text, const QString& caption, unsigned flags,
                                        const QString& checkText, bool& checked)
{
    // The question is stored before checked is overwritten, so checkedBefore holds the caller's
    // initial mark.
    questions.push_back({owner, text, caption, flags, true, checkText, checked});
    const Answer answer = Next();
    checked = answer.checked;
    return answer.button;
}

bool ScriptedPrompt::GetSaveFileName(Gadra::CWnd*, const Gadra::TSaveFileRequest&, QString&)
{
    return false;
}

FakeClock::FakeClock() : previous(KObj::SetClock(this))
{
}

FakeClock::~FakeClock()
{
    KObj::SetClock(previous);
}

void FakeClock::Sleep(KObj::uint32 milliseconds)
{
    sleeps.push_back(milliseconds);
    // No real waiting: after Sleep(250) a tick of 1000 reads 1250, while now stays put.
    tick += milliseconds;
}

WorkerBlockingRunner::WorkerBlockingRunner()
    : served(std::this_thread::get_id()), previous(KObj::SetBlockingRunner(this))
{
}

WorkerBlockingRunner::~WorkerBlockingRunner()
{
    KObj::SetBlockingRunner(previous);
}

void WorkerBlockingRunner::Run(const std::function<void()>& work)
{
    ++runs;
    std::exception_ptr failure;
    waiting = true;
    // An exception from whileWaiting leaves before the worker is made, so the work never runs.
    if (whileWaiting) {
        try {
            whileWaiting();
        } catch (...) {
            waiting = false;
            throw;
        }
    }
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            // An exception leaving a thread's function would end the program, so it is carried
            // over and thrown again on the calling thread after the join.
            failure = std::current_exception();
        }
    });
    worker.join();
    waiting = false;
    if (failure)
        std::rethrow_exception(failure);
}

FakeMonitorApp::FakeMonitorApp()
    : settings(std::make_unique<MonitorSettings>()), mainWnd(reinterpret_cast<Gadra::CWnd*>(&mainWndTag)),
      previous(SetMonitorApp(this))
{
}

FakeMonitorApp::~FakeMonitorApp()
{
    SetMonitorApp(previous);
}

struct TempSettingsHome::Impl {
    QTemporaryDir dir;
    // Read while Impl is built, before the constructor body replaces the variables.
    QByteArray oldHome = qgetenv("XDG_CONFIG_HOME");
    QByteArray oldDirs = qgetenv("XDG_CONFIG_DIRS");
};

TempSettingsHome::TempSettingsHome() : impl(std::make_unique<Impl>())
{
    qputenv("XDG_CONFIG_HOME", impl->dir.filePath(QStringLiteral("user")).toUtf8());
    qputenv("XDG_CONFIG_DIRS", impl->dir.filePath(QStringLiteral("site")).toUtf8());
}

TempSettingsHome::~TempSettingsHome()
{
    qputenv("XDG_CONFIG_HOME", impl->oldHome);
    qputenv("XDG_CONFIG_DIRS", impl->oldDirs);
}
