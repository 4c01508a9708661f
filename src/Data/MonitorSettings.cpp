/*
 * Ties ten boolean preferences to a section and key in the user's setup store, and drops their
 * cached values together on request. Seven keys sit under ServerMonitor and three under
 * Shell\Options, so logErrorMessages and logErrors are separate settings that can differ.
 */
#include "MonitorSettings.h"

using KObj::ST_User;

// The section and key strings are the stored names: changing one here cuts the setting off from
// values already saved. leaveTaskIfLogContainsInfo is the one setting given false.
MonitorSettings::MonitorSettings()
    : logErrorMessages(QStringLiteral("ServerMonitor"), QStringLiteral("LogErrorMessages"), ST_User, true),
      logWarningMessages(QStringLiteral("ServerMonitor"), QStringLiteral("LogWarningMessages"), ST_User, true),
      logInfoMessages(QStringLiteral("ServerMonitor"), QStringLiteral("LogInfoMessages"), ST_User, true),
      removeCompletedTasksFromList(QStringLiteral("ServerMonitor"), QStringLiteral("RemoveCompletedTasksFromList"),
                                   ST_User, true),
      leaveTaskIfLogContainsErrors(QStringLiteral("ServerMonitor"), QStringLiteral("LeaveTaskIfLogContainsErrors"),
                                   ST_User, true),
      leaveTaskIfLogContainsWarnings(QStringLiteral("ServerMonitor"), QStringLiteral("LeaveTaskIfLogContainsWarnings"),
                                     ST_User, true),
      leaveTaskIfLogContainsInfo(QStringLiteral("ServerMonitor"), QStringLiteral("LeaveTaskIfLogContainsInfo"), ST_User,
                                 false),
      logErrors(QStringLiteral("Shell\\Options"), QStringLiteral("LogErrors"), ST_User, true),
      logWarnings(QStringLiteral("Shell\\Options"), QStringLiteral("LogWarnings"), ST_User, true),
      logInfo(QStringLiteral("Shell\\Options"), QStringLiteral("LogInfo"), ST_User, true)
{
}

// A setting added to the class needs its call here too, or it goes on serving its cached value. A
// reader on another thread may meet a mix of old and new values between two calls.
void MonitorSettings::ResetCache()
{
    // Each Invalidate takes the cache lock on its own.
    logErrorMessages.Invalidate();
    logWarningMessages.Invalidate();
    logInfoMessages.Invalidate();
    removeCompletedTasksFromList.Invalidate();
    leaveTaskIfLogContainsErrors.Invalidate();
    leaveTaskIfLogContainsWarnings.Invalidate();
    leaveTaskIfLogContainsInfo.Invalidate();
    logErrors.Invalidate();
    logWarnings.Invalidate();
    logInfo.Invalidate();
}
