// The monitor settings dialog: defaults of a fresh profile, the retention
// group following "remove completed tasks", OK writing all seven values and
// Cancel writing none.

#include "DialogFixture.h"

#include "KSetup.h"
#include "MonitorSettings.h"
#include "MonitorSettingsDlg.h"

namespace {

using Dlg = CMonitorSettingsDlg;

// The order of the rows matters: OpensWithTheStoredValues picks entries 0 and 6 by index.
struct TRow {
    int id;
    const char* name;
    bool defaultValue;
};
const TRow rows[] = {
    {Dlg::IDC_LOG_ERRORS, "LogErrorMessages", true},
    {Dlg::IDC_LOG_WARNINGS, "LogWarningMessages", true},
    {Dlg::IDC_LOG_INFO, "LogInfoMessages", true},
    {Dlg::IDC_REMOVE_COMPLETED, "RemoveCompletedTasksFromList", true},
    {Dlg::IDC_LEAVE_IF_ERRORS, "LeaveTaskIfLogContainsErrors", true},
    {Dlg::IDC_LEAVE_IF_WARNINGS, "LeaveTaskIfLogContainsWarnings", true},
    {Dlg::IDC_LEAVE_IF_INFO, "LeaveTaskIfLogContainsInfo", false},
};
const int group[] = {Dlg::IDC_LEAVE_GROUP, Dlg::IDC_LEAVE_IF_ERRORS, Dlg::IDC_LEAVE_IF_WARNINGS,
                     Dlg::IDC_LEAVE_IF_INFO};

// Builds a new accessor on each call. The name and the user scope identify the stored value, so
// separate calls for one row reach the same setting.
KObj::CSetup<bool> Setting(const TRow& row)
{
    return KObj::CSetup<bool>(QStringLiteral("ServerMonitor"), QString::fromLatin1(row.name), KObj::ST_User,
                              row.defaultValue);
}

class SettingsDlgTest : public DialogFixture {
protected:
    void SetUp() override
    {
        // Stored values outlive a test, and the OK test leaves all seven behind. They are removed
        // before Create so that the dialog starts from the defaults.
        for (const TRow& row : rows)
            Setting(row).Remove();
        ASSERT_TRUE(dialog.Create(QString::fromLatin1(Dlg::resourceName)));
        dialog.ShowWindow(Gadra::SW_SHOW);
        app.RunIdle();
    }
    // Declared before the dialog because the dialog is constructed from it.
    MonitorSettings record;
    Dlg dialog{record};
};

TEST_F(SettingsDlgTest, FreshProfileShowsTheDefaults)
{
    for (const TRow& row : rows)
        EXPECT_EQ(dialog.IsDlgButtonChecked(row.id) == Gadra::BST_CHECKED, row.defaultValue) << row.name;
    for (int id : group)
        EXPECT_TRUE(dialog.IsDlgItemEnabled(id)) << id;
}

TEST_F(SettingsDlgTest, ClearingRemoveDisablesTheGroupAndOkWritesAllSeven)
{
    // The box starts checked by default, so three clicks leave it cleared, checked and cleared
    // again. The last state is the one OK writes below.
    for (bool removing : {false, true, false}) {
        Click(dialog, Dlg::IDC_REMOVE_COMPLETED);
        for (int id : group)
            EXPECT_EQ(dialog.IsDlgItemEnabled(id), removing) << id;
    }
    for (const TRow& row : rows)
        EXPECT_FALSE(Setting(row).Exists()) << row.name; // idle reads, never writes
    Click(dialog, Dlg::IDC_LOG_INFO);
    Click(dialog, Gadra::IDC_OK);
    EXPECT_EQ(dialog.GetResult(), Gadra::IDC_OK);
    for (const TRow& row : rows) {
        // An odd number of clicks inverted these two, so both go from true to false. The other
        // five must be written too, with their defaults.
        const bool changed = row.id == Dlg::IDC_REMOVE_COMPLETED || row.id == Dlg::IDC_LOG_INFO;
        EXPECT_TRUE(Setting(row).Exists()) << row.name;
        EXPECT_EQ(Setting(row).Get(), changed ? !row.defaultValue : row.defaultValue) << row.name;
    }
}

TEST_F(SettingsDlgTest, CancelWritesNothing)
{
    // Changes a value first, so that Cancel has something to discard.
    Click(dialog, Dlg::IDC_LOG_ERRORS);
    Click(dialog, Gadra::IDC_CANCEL);
    EXPECT_EQ(dialog.GetResult(), Gadra::IDC_CANCEL);
    for (const TRow& row : rows)
        EXPECT_FALSE(Setting(row).Exists()) << row.name;
}

TEST_F(SettingsDlgTest, OpensWithTheStoredValues)
{
    // Constructed before the values are stored, so the test passes only if the dialog reads them
    // after its construction.
    Dlg second{record};
    // Both values are the opposite of their defaults, so a dialog showing defaults would fail
    // here.
    Setting(rows[0]).Set(false);
    Setting(rows[6]).Set(true);
    ASSERT_TRUE(second.Create(QString::fromLatin1(Dlg::resourceName)));
    EXPECT_EQ(second.IsDlgButtonChecked(Dlg::IDC_LOG_ERRORS), Gadra::BST_UNCHECKED);
    EXPECT_EQ(second.IsDlgButtonChecked(Dlg::IDC_LEAVE_IF_INFO), Gadra::BST_CHECKED);
}

} // namespace
