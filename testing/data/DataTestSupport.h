#pragma once
// Test doubles for what surrounds the data layer: a prompt service that
// records every question and answers from a script, a clock whose tick count
// the test sets, and an application with a settings record.

#include "GadraPrompt.h"
#include "KBlocking.h"
#include "KTime.h"
#include "MonitorApp.h"
#include "MonitorSettings.h"

#include <atomic>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

struct PromptQuestion {
    Gadra::CWnd* owner = nullptr;
    QString text;
    QString caption;
    unsigned flags = 0;
    bool withCheck = false;
    QString checkText;
    bool checkedBefore = false;
};

class ScriptedPrompt : public Gadra::IPromptService {
public:
    struct Answer {
        int button;
        bool checked = true; // the check mark at the close (check boxes only)
    };

    ScriptedPrompt();
    ~ScriptedPrompt() override;

    // Answers in order; once the script runs out, every question gets
    // defaultAnswer.
    void Script(std::initializer_list<Answer> answers) { script.assign(answers.begin(), answers.end()); }

    int MessageBox(Gadra::CWnd* owner, const QString& text, const QString& caption, unsigned flags) override;
    int MessageBoxWithCheck(Gadra::CWnd* owner, const QString& text, const QString& caption, unsigned flags,
                            const QString& checkText, bool& checked) override;
    bool GetSaveFileName(Gadra::CWnd* owner, const Gadra::TSaveFileRequest& request, QString& path) override;

    std::vector<PromptQuestion> questions;
    std::deque<Answer> script;
    int defaultAnswer = Gadra::IDOK;

private:
    Answer Next();
    Gadra::IPromptService* previous = nullptr;
};

class FakeClock : public KObj::IClock {
public:
    FakeClock();
    ~FakeClock() override;

    KObj::CTime Now() override { return now; }
    KObj::uint32 GetTickCount() override { return tick; }
    void Sleep(KObj::uint32 milliseconds) override;

    KObj::uint32 tick = 1000;
    KObj::CTime now{133000000000000000};
    std::vector<KObj::uint32> sleeps;

private:
    KObj::IClock* previous = nullptr;
};

// Serves the thread that made it as the window library serves the GUI
// thread: RunBlocking's work runs on a thread of its own while this one waits.
class WorkerBlockingRunner : public KObj::IBlockingRunner {
public:
    WorkerBlockingRunner();
    ~WorkerBlockingRunner() override;

    bool Serves() const override { return std::this_thread::get_id() == served; }
    void Run(const std::function<void()>& work) override;
    bool IsWaiting() const override { return waiting.load(); }

    int runs = 0;
    // Called on the served thread while it waits, before the work starts.
    std::function<void()> whileWaiting;

private:
    std::thread::id served;
    std::atomic<bool> waiting{false};
    KObj::IBlockingRunner* previous = nullptr;
};

class FakeMonitorApp : public IMonitorApp {
public:
    FakeMonitorApp();
    ~FakeMonitorApp() override;

    int GetServerCount() const override { return serverCount; }
    MonitorSettings& GetMonitorSettings() override
    {
        settingsThreads.push_back(std::this_thread::get_id());
        return *settings;
    }
    Gadra::CWnd* GetMainWnd() const override { return mainWnd; }

    int serverCount = 1;
    std::unique_ptr<MonitorSettings> settings;
    Gadra::CWnd* mainWnd;
    // The thread of every settings read.
    std::vector<std::thread::id> settingsThreads;

private:
    IMonitorApp* previous = nullptr;
};

// Points the settings stores at a fresh temporary folder for the test's life.
class TempSettingsHome {
public:
    TempSettingsHome();
    ~TempSettingsHome();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
