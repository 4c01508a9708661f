#include "MonitorSettingsDlg.h"

#include "CDataExchange.h"
#include "MonitorSettings.h"

CMonitorSettingsDlg::CMonitorSettingsDlg(const MonitorSettings& record)
{
    settings = {
        {IDC_LOG_ERRORS, record.logErrorMessages.Uncached()},
        {IDC_LOG_WARNINGS, record.logWarningMessages.Uncached()},
        {IDC_LOG_INFO, record.logInfoMessages.Uncached()},
        {IDC_REMOVE_COMPLETED, record.removeCompletedTasksFromList.Uncached()},
        {IDC_LEAVE_IF_ERRORS, record.leaveTaskIfLogContainsErrors.Uncached()},
        {IDC_LEAVE_IF_WARNINGS, record.leaveTaskIfLogContainsWarnings.Uncached()},
        {IDC_LEAVE_IF_INFO, record.leaveTaskIfLogContainsInfo.Uncached()},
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
