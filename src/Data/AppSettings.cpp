/*
 * Ties each setting to its path, value name, store (user or installation) and default value. The
 * functions in AppSettings build a new CSetup on every call, so callers share no object through
 * them. BackgroundTaskSettings keeps its CSetup members instead and folds their current values
 * into one word of flags.
 */
#include "AppSettings.h"
#include "MonitorSettings.h"

using namespace KObj;

namespace AppSettings {

// Has the same path and name as the installation's language; only the store differs. The default
// is -1 because 0 is already a valid choice.
CSetup<int32> UserInterfaceLanguage()
{
    return {QStringLiteral("Korvo Objects"), QStringLiteral("InterfaceLanguage"), ST_User, -1};
}

CSetup<int32> InstallationInterfaceLanguage()
{
    return {QStringLiteral("Korvo Objects"), QStringLiteral("InterfaceLanguage"), ST_Installation, 0};
}

CSetup<CUnicodeString> InstallationStationType()
{
    return {QStringLiteral("InstallationInfo"), QStringLiteral("StationType"), ST_Installation, {}};
}

// The value's name is the digit 0; it lies under the same path as LastAddedServer.
CSetup<CUnicodeString> RememberedServer()
{
    return {QStringLiteral("ServerMonitor\\ServerList"), QStringLiteral("0"), ST_User, {}};
}

CSetup<CUnicodeString> LastAddedServer()
{
    return {QStringLiteral("ServerMonitor\\ServerList"), QStringLiteral("LastAddedServer"), ST_User, {}};
}

CSetup<CUnicodeString> ServerMonitorLayout()
{
    return {QStringLiteral("ServerMonitor"), QStringLiteral("ServerMonitorLayout"), ST_User, {}};
}

} // namespace AppSettings

// The values lie under three paths, and the leaveOn ones are not under Saxtrel like the others.
// Only alwaysShowTrayIcon and leaveOnInfo default to false.
BackgroundTaskSettings::BackgroundTaskSettings()
    : alwaysShowTrayIcon(QStringLiteral("Saxtrel"), QStringLiteral("AlwaysShowTrayIcon"), ST_User, false),
      balloonOnStart(QStringLiteral("Saxtrel\\BalloonShowing"), QStringLiteral("OnStart"), ST_User, true),
      balloonOnFinish(QStringLiteral("Saxtrel\\BalloonShowing"), QStringLiteral("OnFinish"), ST_User, true),
      balloonOnError(QStringLiteral("Saxtrel\\BalloonShowing"), QStringLiteral("OnError"), ST_User, true),
      removeCompletedTasks(QStringLiteral("Saxtrel"), QStringLiteral("RemoveCompletedTasks"), ST_User, true),
      leaveOnErrors(QStringLiteral("Shell\\Options"), QStringLiteral("LeaveOnErrors"), ST_User, true),
      leaveOnWarnings(QStringLiteral("Shell\\Options"), QStringLiteral("LeaveOnWarnings"), ST_User, true),
      leaveOnInfo(QStringLiteral("Shell\\Options"), QStringLiteral("LeaveOnInfo"), ST_User, false)
{
}

// Each setting sets its own bit, whatever the others are: the KeepIf bits are set even when
// removeCompletedTasks is off. With all settings at their defaults the word holds the three
// balloon bits, TLF_RemoveCompleted, TLF_KeepIfErrors and TLF_KeepIfWarnings.
uint32 BackgroundTaskSettings::GetTaskListFlags() const
{
    uint32 flags = 0;
    if (alwaysShowTrayIcon.Get())
        flags |= TLF_AlwaysShowTrayIcon;
    if (balloonOnStart.Get())
        flags |= TLF_BalloonOnStart;
    if (balloonOnFinish.Get())
        flags |= TLF_BalloonOnFinish;
    if (balloonOnError.Get())
        flags |= TLF_BalloonOnError;
    if (removeCompletedTasks.Get())
        flags |= TLF_RemoveCompleted;
    if (leaveOnErrors.Get())
        flags |= TLF_KeepIfErrors;
    if (leaveOnWarnings.Get())
        flags |= TLF_KeepIfWarnings;
    if (leaveOnInfo.Get())
        flags |= TLF_KeepIfInfo;
    return flags;
}
