#pragma once
// Which kinds of task-log messages the monitor shows, and whether completed
// tasks leave the task lists (and which stay nonetheless): seven settings of
// the record. Every value is read from and written to the per-user store
// directly; after OK the caller drops the record's cached values.

#include "CDialog.h"
#include "KSetup.h"

class MonitorSettings;

class CMonitorSettingsDlg : public Gadra::CDialog {
public:
    // The page of the help file that F1 opens.
    KObj::CUnicodeString GetHelpTopic() const override { return QStringLiteral("Dialogs/MonitorSettings"); }
    enum : int {
        IDC_LOG_ERRORS = 1035,
        IDC_LOG_WARNINGS = 1036,
        IDC_LOG_INFO = 1037,
        IDC_REMOVE_COMPLETED = 1038,
        IDC_LEAVE_IF_ERRORS = 1039,
        IDC_LEAVE_IF_WARNINGS = 1040,
        IDC_LEAVE_IF_INFO = 1041,
        IDC_LEAVE_GROUP = 1042,
    };
    static constexpr const char* resourceName = "IDD_ZOL_REG_SETTINGS";

    explicit CMonitorSettingsDlg(const MonitorSettings& record);
    ~CMonitorSettingsDlg() override;

    void DoDataExchange(Gadra::CDataExchange& dx) override;
    void DoUpdateUI() override;

private:
    struct TBoundSetting {
        int controlId;
        KObj::CSetup<bool> setting;
    };
    KObj::CArray<TBoundSetting> settings;
};
