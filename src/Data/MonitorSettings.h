#pragma once
// The console's cached boolean settings, and the flag word into which the
// task-list and balloon preferences are folded.

#include "KSetup.h"

enum TTaskListFlags : KObj::uint32 {
    TLF_AlwaysShowTrayIcon = 0x1, // keep the tray icon while the window is shown
    TLF_BalloonOnStart = 0x2,
    TLF_BalloonOnFinish = 0x4,
    TLF_BalloonOnError = 0x8,
    TLF_RemoveCompleted = 0x10,
    TLF_KeepIfErrors = 0x20, // keep a completed task whose log has errors
    TLF_KeepIfWarnings = 0x40,
    TLF_KeepIfInfo = 0x80,
};

class MonitorSettings {
public:
    MonitorSettings();

    // Every member reads the store again on its next Get.
    void ResetCache();

    // Task log window, server and proc modes.
    KObj::CCacheSetup<bool> logErrorMessages;
    KObj::CCacheSetup<bool> logWarningMessages;
    KObj::CCacheSetup<bool> logInfoMessages;
    // Tasks updater of the console.
    KObj::CCacheSetup<bool> removeCompletedTasksFromList;
    KObj::CCacheSetup<bool> leaveTaskIfLogContainsErrors;
    KObj::CCacheSetup<bool> leaveTaskIfLogContainsWarnings;
    KObj::CCacheSetup<bool> leaveTaskIfLogContainsInfo;
    // Task log window, user mode.
    KObj::CCacheSetup<bool> logErrors;
    KObj::CCacheSetup<bool> logWarnings;
    KObj::CCacheSetup<bool> logInfo;
};
