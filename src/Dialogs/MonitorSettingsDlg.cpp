#include "MonitorSettingsDlg.h"

#include "CDataExchange.h"

namespace {

KObj::CSetup<bool> Setting(const char* name, bool defaultValue)
{
    return KObj::CSetup<bool>(QStringLiteral("ServerMonitor"), QString::fromLatin1(name), KObj::ST_User, defaultValue);
}

} // namespace

CMonitorSettingsDlg::CMonitorSettingsDlg()
{
    settings = {
        {IDC_LOG_ERRORS, Setting("LogErrorMessages", true)},
        {IDC_LOG_WARNINGS, Setting("LogWarningMessages", true)},
        {IDC_LOG_INFO, Setting("LogInfoMessages", true)},
        {IDC_REMOVE_COMPLETED, Setting("RemoveCompletedTasksFromList", true)},
        {IDC_LEAVE_IF_ERRORS, Setting("LeaveTaskIfLogContainsErrors", true)},
        {IDC_LEAVE_IF_WARNINGS, Setting("LeaveTaskIfLogContainsWarnings", true)},
        {IDC_LEAVE_IF_INFO, Setting("LeaveTaskIfLogContainsInfo", false)},
    };
}

CMonitorSettingsDlg::~CMonitorSettingsDlg() = default;

void CMonitorSettingsDlg::DoDataExchange(Gadra::CDataExchange& dx)
{
    for (const TBoundSetting& bound : std::as_const(settings)) {
        bool value = bound.setting.Get();
        dx.Check(bound.controlId, value);
        // The idle pass only looks at the boxes; OK writes them.
        if (dx.IsSaving() && !dx.IsQuiet())
            bound.setting.Set(value);
    }
}

void CMonitorSettingsDlg::DoUpdateUI()
{
    // The retention rules only matter while completed tasks are removed;
    // their values stay and are still saved.
    const bool removing = IsDlgButtonChecked(IDC_REMOVE_COMPLETED) != Gadra::BST_UNCHECKED;
    for (int id : {IDC_LEAVE_GROUP, IDC_LEAVE_IF_ERRORS, IDC_LEAVE_IF_WARNINGS, IDC_LEAVE_IF_INFO})
        EnableDlgItem(id, removing);
}
