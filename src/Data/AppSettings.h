#pragma once
// The program's other settings, and the uncached preferences of the
// background task manager.

#include "KSetup.h"

namespace AppSettings {

// Interface language: -1 per user means not chosen yet; the installation's
// choice (0 = the system's language) is copied over then.
KObj::CSetup<KObj::int32> UserInterfaceLanguage();
KObj::CSetup<KObj::int32> InstallationInterfaceLanguage();
// "Admin" or "Operator" select the stand-alone help file in user mode.
KObj::CSetup<KObj::CUnicodeString> InstallationStationType();
// The remembered server's address; empty when none.
KObj::CSetup<KObj::CUnicodeString> RememberedServer();
// The address last typed in the connect dialog.
KObj::CSetup<KObj::CUnicodeString> LastAddedServer();
// The main frame's saved layout.
KObj::CSetup<KObj::CUnicodeString> ServerMonitorLayout();

} // namespace AppSettings

// The background task manager's preferences: read afresh on every refresh
// tick, never written by the program.
class BackgroundTaskSettings {
public:
    BackgroundTaskSettings();

    // The TTaskListFlags word of the current values.
    KObj::uint32 GetTaskListFlags() const;

    KObj::CSetup<bool> alwaysShowTrayIcon;
    KObj::CSetup<bool> balloonOnStart;
    KObj::CSetup<bool> balloonOnFinish;
    KObj::CSetup<bool> balloonOnError;
    KObj::CSetup<bool> removeCompletedTasks;
    KObj::CSetup<bool> leaveOnErrors;
    KObj::CSetup<bool> leaveOnWarnings;
    KObj::CSetup<bool> leaveOnInfo;
};
