// Every dialog template of the resource module loads, carries unique control
// IDs, every control ID the code uses, and a text for every text identifier.

#include "DialogFixture.h"

#include "AddStationsDlg.h"
#include "BackgroundTaskDialog.h"
#include "ChooseComputersDlg.h"
#include "MonitorConnectDlg.h"
#include "MonitorSettingsDlg.h"
#include "ServerPropertiesDlg.h"
#include "SetPriorityDialog.h"
#include "SizableEnterTextDlg.h"
#include "TaskLogDlg.h"

#include <QAbstractButton>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>

namespace {

// The lists are kept by hand. A control that a dialog class newly relies on has to be added to its
// entry, or its absence from the template goes unnoticed here.
struct TUse {
    const char* resourceName;
    KObj::CArray<int> controls;
};

// The control IDs each dialog class asks its template for.
const TUse uses[] = {
    {CMonitorConnectDlg::resourceName,
     {CMonitorConnectDlg::IDC_COMMENT, CMonitorConnectDlg::IDC_LOCAL_COMPUTER, CMonitorConnectDlg::IDC_OTHER_COMPUTER,
      CMonitorConnectDlg::IDC_ADDRESS, Gadra::IDC_OK, Gadra::IDC_CANCEL, CMonitorConnectDlg::IDC_SIZE_GRIP}},
    {CMonitorSettingsDlg::resourceName,
     {CMonitorSettingsDlg::IDC_LOG_ERRORS, CMonitorSettingsDlg::IDC_LOG_WARNINGS, CMonitorSettingsDlg::IDC_LOG_INFO,
      CMonitorSettingsDlg::IDC_REMOVE_COMPLETED, CMonitorSettingsDlg::IDC_LEAVE_IF_ERRORS,
      CMonitorSettingsDlg::IDC_LEAVE_IF_WARNINGS, CMonitorSettingsDlg::IDC_LEAVE_IF_INFO,
      CMonitorSettingsDlg::IDC_LEAVE_GROUP, Gadra::IDC_OK, Gadra::IDC_CANCEL}},
    {CSizableEnterTextDlg::resourceName,
     {CSizableEnterTextDlg::IDC_PROMPT, CSizableEnterTextDlg::IDC_TEXT, Gadra::IDC_OK, Gadra::IDC_CANCEL,
      CSizableEnterTextDlg::IDC_SIZE_GRIP}},
    {CServerPropertiesDlg::resourceName,
     {CServerPropertiesDlg::IDC_NAME, CServerPropertiesDlg::IDC_DESCRIPTION, CServerPropertiesDlg::IDC_APP_SERVER,
      CServerPropertiesDlg::IDC_LOCATION, CServerPropertiesDlg::IDC_CONNECTION,
      CServerPropertiesDlg::IDC_CONNECTION_LABEL, Gadra::IDC_OK, Gadra::IDC_CANCEL}},
    {CTaskLogDlg::resourceName,
     {CTaskLogDlg::IDC_ZOL_SEARCH_TEXT, CTaskLogDlg::IDC_ZOL_LOG_LIST, CTaskLogDlg::IDC_ZOL_SEARCH_LABEL,
      CTaskLogDlg::IDC_ZOL_SEARCH_DOWN, CTaskLogDlg::IDC_ZOL_SIZE_GRIP, CTaskLogDlg::ID_ZOL_LOG_FIND_NEXT,
      CTaskLogDlg::ID_ZOL_LOG_EXPORT, CTaskLogDlg::IDC_ZOL_PAGE, CTaskLogDlg::IDC_ZOL_PAGE_COUNT,
      CTaskLogDlg::IDC_ZOL_SHOW_ERRORS, CTaskLogDlg::IDC_ZOL_SHOW_WARNINGS, CTaskLogDlg::IDC_ZOL_SHOW_INFO,
      CTaskLogDlg::ID_ZOL_NEXT_PAGE, CTaskLogDlg::ID_ZOL_PREV_PAGE, CTaskLogDlg::IDC_ZOL_PAGE_LABEL,
      CTaskLogDlg::IDC_ZOL_PAGE_COUNT_LABEL, Gadra::IDC_CANCEL}},
    {CAddStationsDlg::resourceName,
     {CAddStationsDlg::IDC_STATION_NAMES, CAddStationsDlg::ID_ZOL_BROWSE_COMPUTERS,
      CAddStationsDlg::ID_ZOL_ADD_STATION_NAME, CAddStationsDlg::ID_ZOL_REMOVE_STATION_NAMES, Gadra::IDC_OK,
      Gadra::IDC_CANCEL}},
    {CBackgroundTaskDialog::resourceName,
     {CBackgroundTaskDialog::IDC_ZOL_TASK_LIST, CBackgroundTaskDialog::ID_ZOL_SET_PRIORITY,
      CBackgroundTaskDialog::ID_ZOL_QUIT, CBackgroundTaskDialog::ID_ZOL_BG_REMOVE_TASKS,
      CBackgroundTaskDialog::ID_ZOL_BG_SHOW_LOG, CBackgroundTaskDialog::IDC_ZOL_SIZE_GRIP}},
    {CSetPriorityDialog::resourceName, {CSetPriorityDialog::IDC_ZOL_PRIORITY, Gadra::IDC_OK, Gadra::IDC_CANCEL}},
    {CChooseComputersDlg::resourceName,
     {CChooseComputersDlg::IDC_PROMPT, CChooseComputersDlg::IDC_COMPUTERS, Gadra::IDC_OK, Gadra::IDC_CANCEL}},
};

// Adds nothing to the base class, so a template is loaded without the handlers and setup of the
// dialog class that normally uses it.
class CPlainDialog : public Gadra::CDialog {};

using TemplatesTest = DialogFixture;

// The names come from the Qt resource folder, so a new template is covered without being
// registered here. Chopping three characters removes ".ui", which leaves the name that Create
// expects.
QStringList TemplateNames()
{
    QStringList names;
    for (const QString& file : QDir(QStringLiteral(":/Saxtrel/ui")).entryList({QStringLiteral("*.ui")}, QDir::Files))
        names.append(file.chopped(3));
    return names;
}

TEST_F(TemplatesTest, EveryTemplateLoadsWithUniqueIdsAndTexts)
{
    const QStringList names = TemplateNames();
    // With an empty list the loop below would run zero times and the test would pass without
    // checking anything.
    ASSERT_FALSE(names.isEmpty()) << "no templates in the resource module";
    // Matches a whole text of capitals and digits with at least one underscore, such as
    // "ERR_SOME_NAME". Ordinary captions like "OK" or "Cancel" do not match, because they lack the
    // underscore.
    static const QRegularExpression textId(QStringLiteral("^[A-Z][A-Z0-9]*(_[A-Z0-9]+)+$"));
    for (const QString& name : names) {
        CPlainDialog dialog;
        // An exception here ends the whole test, so templates later in the list are not examined
        // in that run.
        ASSERT_NO_THROW(dialog.Create(name)) << name.toStdString();
        QSet<int> seen;
        // findChildren searches recursively, so controls nested inside group boxes are included.
        for (QWidget* child : dialog.GetWidget()->findChildren<QWidget*>()) {
            const int id = Gadra::CWnd::GetControlId(child);
            // Zero stands for a widget without a control ID. Many widgets may share it, so it is
            // left out of the duplicate check.
            if (id != 0) {
                EXPECT_FALSE(seen.contains(id)) << name.toStdString() << ": control " << id << " twice";
                seen.insert(id);
            }
            // Stays empty for widgets that are not labels, buttons or group boxes, and an empty
            // text cannot match the pattern.
            QString text;
            if (auto* label = qobject_cast<QLabel*>(child))
                text = label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(child))
                text = button->text();
            else if (auto* box = qobject_cast<QGroupBox*>(child))
                text = box->title();
            // A match means the widget still shows an identifier where a readable text belongs.
            // The message prints that identifier.
            EXPECT_FALSE(textId.match(text).hasMatch()) << name.toStdString() << ": no text for " << text.toStdString();
        }
        // The window title is not a child widget, so it needs its own check.
        EXPECT_FALSE(textId.match(dialog.GetWindowText()).hasMatch()) << name.toStdString();
    }
}

// Works in one direction only: each listed ID must exist, while a template may hold further
// controls that are not listed.
TEST_F(TemplatesTest, EveryControlTheCodeUsesExists)
{
    const QStringList names = TemplateNames();
    for (const TUse& use : uses) {
        const QString name = QString::fromLatin1(use.resourceName);
        // Checked before Create so that a missing template is reported under its resource name.
        ASSERT_TRUE(names.contains(name)) << use.resourceName;
        CPlainDialog dialog;
        dialog.Create(name);
        // EXPECT lets the loop go on, so one run reports all the missing controls of a dialog.
        for (int id : use.controls)
            EXPECT_NE(dialog.GetDlgItem(id), nullptr) << use.resourceName << ": control " << id;
    }
}

} // namespace
