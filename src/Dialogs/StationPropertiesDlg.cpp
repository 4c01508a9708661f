/*
 * Edits the settings of one or several stations together, with -1, an empty text or the
 * indeterminate box state standing for a value on which the stations differ. The constructor
 * copies the merged values of multiSettings into plain members, DoDataExchange moves them between
 * members and controls, and the click handlers keep the box states current. OnOK first saves the
 * controls into the members, then hands the determined values to multiSettings and has it apply
 * them. The priority combo stays outside that exchange: OnInitDialog sets its selection and OnOK
 * reads it directly.
 */
#include "StationPropertiesDlg.h"

#include "CDataExchange.h"
#include "KException.h"
#include "KMessage.h"
#include "KString.h"
#include "MonitorStationsUpdater.h"

#include <QCheckBox>
#include <QLineEdit>

#include <cstdint>
#include <iterator>

using namespace KObj;
using Gadra::BST_CHECKED;
using Gadra::BST_INDETERMINATE;
using Gadra::BST_UNCHECKED;

namespace {
const char* const unitName = "StationPropertiesDlg";

// The priority combo's entries, in order, with their priority classes.
const struct {
    const char* text;
    int32 priorityClass;
} priorityEntries[] = {
    {"MSG_ZOL_PRIORITY5_BELOW_NORMAL", Quellar::PriorityBelowNormal},
    {"MSG_ZOL_PRIORITY5_NORMAL", Quellar::PriorityNormal},
    {"MSG_ZOL_PRIORITY5_ABOVE_NORMAL", Quellar::PriorityAboveNormal},
};
constexpr int priorityEntryCount = int(std::size(priorityEntries));

// ExchangeMaxExecutors both writes this wording and compares the field with it, so the two uses
// must get the same text.
CUnicodeString UndefinedText()
{
    return CMessage("MSG_ZOL_UNDEFINED_EXEC_NUMBER").GetText();
}
} // namespace

// The five group masks share no bit and together make 0x7fff, so each of these task type bits is
// governed by exactly one box.
CStationPropertiesDlg::CStationPropertiesDlg(const CArray<CGuid>& stationIds, MonitorStationsUpdater* updater)
    : multiSettings(updater, stationIds), stationsUpdater(updater),
      firstStationId(stationIds.value(0)), taskGroups{{0x7, IDC_GROUP_INPUT, 0},
                                                      {0x38, IDC_GROUP_PROCESS, 0},
                                                      {0xc0, IDC_GROUP_OUTPUT, 0},
                                                      {0x2000, IDC_GROUP_CHECK, 0},
                                                      {0x5f00, IDC_GROUP_OTHER, 0}}
{
    // A set bit means the stations agree on that field. Without it the merged value must not be
    // shown as if it held for all of them.
    const uint32 same = multiSettings.sameFields;
    const Quellar::IStationSettings& merged = *multiSettings.mergedSettings;
    if (same & MSF_Priority) {
        const int32 priority = merged.GetPriority();
        // These numbers are positions in priorityEntries, so a change to that table's order must
        // be made here too. A priority class outside the table is shown as normal, while -1
        // selects nothing.
        priorityIndex = priority == Quellar::PriorityBelowNormal   ? 0
                        : priority == Quellar::PriorityAboveNormal ? 2
                        : priority == -1                           ? -1
                                                                   : 1;
    }
    // The stations list's names, so that a station is called the same in both.
    storedName = merged.GetName();
    CArray<CUnicodeString> names;
    for (const CGuid& id : stationIds) {
        // A station that is not found, or a missing updater, gives an empty name that still takes
        // its place: three stations with the second unknown show "A; ; C".
        const int index = updater ? updater->FindStation(id) : -1;
        names.append(index >= 0 ? updater->stations.at(index).name : CUnicodeString());
    }
    shownName = stationIds.size() == 1 && names.first().isEmpty() ? storedName : names.join(QStringLiteral("; "));
    nameText = shownName;
    maxExecutors = (same & MSF_MaxExecutors) ? merged.GetMaxExecutors() : -1;
    allowedExecutorsText = QString::number(multiSettings.mergedInfo->GetAllowedExecutors());
    autoStartState = (same & MSF_AutoStart) ? (merged.GetAutoStart() ? BST_CHECKED : BST_UNCHECKED) : BST_INDETERMINATE;
    numericOption = (same & MSF_NumericOption) ? merged.GetNumericOption() : -1;
    // The undetermined option is shown as an empty field, because "-1" would look like a value
    // that had been set.
    numericOptionText = numericOption == -1 ? CUnicodeString() : QString::number(numericOption);
    for (TTaskGroup& group : taskGroups)
        group.state = multiSettings.GetTaskGroupState(group.mask);
}

CStationPropertiesDlg::~CStationPropertiesDlg() = default;

const Gadra::CMessageMap* CStationPropertiesDlg::GetMessageMap() const
{
    // Built once, on the first call, on top of the base class's map. The range runs from 1028 to
    // 1032 and so covers exactly the five group boxes; a new control with a number in between
    // would end up in OnTaskGroupClicked.
    static const Gadra::CMessageMap map =
        Gadra::CMessageMap(CDialog::GetMessageMap())
            .Command(IDC_AUTO_START, &CStationPropertiesDlg::OnAutoStartClicked)
            .CommandRange(IDC_GROUP_OUTPUT, IDC_GROUP_CHECK, &CStationPropertiesDlg::OnTaskGroupClicked);
    return &map;
}

bool CStationPropertiesDlg::OnInitDialog()
{
    SetDlgItemText(IDC_LOCATION, multiSettings.mergedSettings->GetLocation());
    if (multiSettings.stationIds.size() == 1) {
        CUnicodeString errorText;
        if (stationsUpdater->CheckStationConnection(firstStationId, errorText)) {
            SetDlgItemText(IDC_CONNECTION, CMessage("MSG_ZOL_CONNECTED"));
        } else {
            CUnicodeString text = CMessage("MSG_ZOL_CANT_CONNECT").GetText();
            if (!errorText.isEmpty())
                text += QStringLiteral(": ") + errorText;
            SetDlgItemText(IDC_CONNECTION, text);
        }
    } else {
        SetDlgItemText(IDC_CONNECTION, {});
    }

    // The selection can be set only after the combo is attached and filled, since priorityIndex is
    // checked against the number of its entries.
    if (!priorityCombo.AttachToDlgItem(*this, IDC_PRIORITY))
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no priority combo"));
    priorityCombo.ResetContent();
    for (const auto& entry : priorityEntries)
        priorityCombo.AddString(CMessage(entry.text));
    if (priorityIndex >= priorityCombo.GetCount())
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("priority index %1").arg(priorityIndex));
    // An index of -1 leaves the combo without a selection, which OnOK later takes as "do not write
    // a priority".
    priorityCombo.SetCurSel(priorityIndex);

    // Mixed values need the third state; once determined a box only toggles.
    for (int id : {int(IDC_AUTO_START), int(IDC_GROUP_INPUT), int(IDC_GROUP_PROCESS), int(IDC_GROUP_OUTPUT),
                   int(IDC_GROUP_CHECK), int(IDC_GROUP_OTHER)})
        if (auto* box = qobject_cast<QCheckBox*>(GetDlgItem(id)))
            box->setTristate(false);
    CDialog::OnInitDialog();
    // A long merged name shows from its start; the focus goes to the first
    // field that can be edited, not to the read-only location.
    if (auto* name = qobject_cast<QLineEdit*>(GetDlgItem(IDC_NAME)))
        name->setCursorPosition(0);
    GotoDlgCtrl(multiSettings.stationIds.size() == 1 ? IDC_NAME : IDC_MAX_EXECUTORS);
    return false;
}

// Serves both directions: it fills the controls from the members, or reads them back when dx is
// saving.
void CStationPropertiesDlg::DoDataExchange(Gadra::CDataExchange& dx)
{
    const bool one = multiSettings.stationIds.size() == 1;
    // A single station's name must not become empty, also not by blanks.
    dx.Text(IDC_NAME, nameText, dx.IsSaving() && one ? 1 : 0, INT_MAX, Gadra::TM_Both);
    ExchangeMaxExecutors(dx);
    // This number is for display, so it is never read back.
    if (!dx.IsSaving())
        dx.Text(IDC_ALLOWED_EXECUTORS, allowedExecutorsText);
    dx.ThreeState(IDC_AUTO_START, autoStartState);
    ExchangeNumericOption(dx);
    for (TTaskGroup& group : taskGroups)
        dx.ThreeState(group.controlId, group.state);
}

void CStationPropertiesDlg::ExchangeMaxExecutors(Gadra::CDataExchange& dx)
{
    const CUnicodeString undefined = UndefinedText();
    // Taken before anything is written, since both directions decide by what the field showed on
    // entry.
    const CUnicodeString current = GetDlgItemText(IDC_MAX_EXECUTORS);
    if (!dx.IsSaving()) {
        if (current != undefined)
            SetDlgItemText(IDC_MAX_EXECUTORS, QString::number(maxExecutors));
        // The "-1" that may just have been written gives way to the undefined wording.
        if (maxExecutors == -1)
            SetDlgItemText(IDC_MAX_EXECUTORS, undefined);
        return;
    }
    // The user left the field undetermined, so maxExecutors stays as it is and OnOK skips it if it
    // is -1.
    if (current == undefined)
        return;
    const CUnicodeString text = current.trimmed();
    if (text.isEmpty()) {
        dx.Fail(IDC_MAX_EXECUTORS, CMessage("MSG_GADRA_NEED_NOT_EMPTY_TEXT"));
        return;
    }
    int32 number = 0;
    if (!Value(text, number)) {
        dx.Fail(IDC_MAX_EXECUTORS, CMessage("MSG_GADRA_INVALID_VALUE"));
        return;
    }
    // Both ends are allowed: 0 and 64 pass, 65 and -1 are refused. That also keeps -1 free to mean
    // undetermined.
    if (number < 0 || number > MaxExecutorsLimit) {
        dx.Fail(IDC_MAX_EXECUTORS, CMessage("MSG_GADRA_VALUE_OUT_OF_RANGE", 0, MaxExecutorsLimit));
        return;
    }
    maxExecutors = number;
}

void CStationPropertiesDlg::ExchangeNumericOption(Gadra::CDataExchange& dx)
{
    if (!dx.IsSaving()) {
        dx.Text(IDC_NUMERIC_OPTION, numericOptionText);
        return;
    }
    // Read into a local first, so that a refused entry leaves numericOptionText unchanged.
    CUnicodeString text;
    dx.Text(IDC_NUMERIC_OPTION, text, 0, INT_MAX, Gadra::TM_Both);
    if (dx.HasFailed())
        return;
    // Digits that do not fit the option are refused rather than dropped.
    bool digits = !text.isEmpty();
    for (QChar c : std::as_const(text))
        digits = digits && c >= u'0' && c <= u'9';
    int32 number = 0;
    // "2147483648" is all digits but one above INT32_MAX, so it is refused here. A text with other
    // characters passes and is sorted out in OnOK.
    if (digits && !Value(text, number)) {
        dx.Fail(IDC_NUMERIC_OPTION, CMessage("MSG_GADRA_VALUE_OUT_OF_RANGE", 0, INT32_MAX));
        return;
    }
    numericOptionText = text;
}

// The caller passes the state it stored before the click and stores the returned one, which keeps
// member and control equal.
int CStationPropertiesDlg::ToggleBox(int id, int previous)
{
    auto* box = qobject_cast<QCheckBox*>(GetDlgItem(id));
    if (!box)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("control %1 is not a check box").arg(id));
    // Qt has moved the box on already; the next state follows from the one before.
    const int next = previous == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED;
    box->setTristate(false);
    box->setCheckState(next == BST_CHECKED ? Qt::Checked : Qt::Unchecked);
    return next;
}

void CStationPropertiesDlg::OnAutoStartClicked()
{
    autoStartState = ToggleBox(IDC_AUTO_START, autoStartState);
}

CStationPropertiesDlg::TTaskGroup* CStationPropertiesDlg::FindGroup(int id)
{
    for (TTaskGroup& group : taskGroups)
        if (group.controlId == id)
            return &group;
    return nullptr;
}

// Toggles the clicked group, then undoes the click if it would leave all groups off. If Input is
// the last one on, clicking it turns it off and at once on again. A mixed group counts as not off,
// so while another group is mixed the clicked one may be cleared.
void CStationPropertiesDlg::OnTaskGroupClicked(int id)
{
    TTaskGroup* group = FindGroup(id);
    if (!group)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("no task group %1").arg(id));
    group->state = ToggleBox(id, group->state);
    for (const TTaskGroup& other : taskGroups)
        if (other.state != BST_UNCHECKED)
            return;
    // At least one group of task types stays allowed.
    group->state = ToggleBox(id, BST_UNCHECKED);
}

void CStationPropertiesDlg::DoUpdateUI()
{
    const bool one = multiSettings.stationIds.size() == 1;
    EnableDlgItem(IDC_NAME, one);
    // With one station a blank name already disables OK here, ahead of the length check in
    // DoDataExchange.
    EnableDlgItem(Gadra::IDC_OK, !GetDlgItemText(IDC_NAME).trimmed().isEmpty());
}

void CStationPropertiesDlg::OnOK()
{
    // A refused field keeps the dialog open, and nothing has been passed to multiSettings yet.
    if (!SaveData())
        return;
    for (const TTaskGroup& group : taskGroups)
        multiSettings.SetTaskGroupState(group.mask, group.state);
    // Writing an untouched shownName would store the list's name in place of the station's own, so
    // storedName goes back instead.
    if (multiSettings.stationIds.size() == 1)
        multiSettings.EditSettings(MSF_Name)->SetName(nameText == shownName ? storedName : nameText);
    if (maxExecutors != -1)
        multiSettings.EditSettings(MSF_MaxExecutors)->SetMaxExecutors(maxExecutors);
    if (autoStartState != BST_INDETERMINATE)
        multiSettings.EditSettings(MSF_AutoStart)->SetAutoStart(autoStartState == BST_CHECKED);
    // An empty field, a text that is no number and a negative number all leave the option
    // unwritten.
    int32 number = 0;
    if (Value(numericOptionText, number) && number >= 0)
        multiSettings.EditSettings(MSF_NumericOption)->SetNumericOption(number);
    const int selection = priorityCombo.GetCurSel();
    if (selection >= priorityEntryCount)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("priority selection %1").arg(selection));
    if (selection >= 0)
        multiSettings.SetPriority(priorityEntries[selection].priorityClass);
    // Comes after all edits and before ApplyAll, so that the check covers the task groups as they
    // were just set.
    multiSettings.CheckAllowedTasks();
    multiSettings.ApplyAll();
    EndDialog(Gadra::IDC_OK);
}
