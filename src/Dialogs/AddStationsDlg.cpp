/*
 * Lets the user build a list of station names and hands it to the caller's array when OK is
 * pressed. Names come in one at a time through a text dialog, or from the computer browser, which
 * is given the list box itself. The list box is the only working copy: resultNames is not touched
 * before OnOK, so a canceled dialog leaves the caller's array as it was.
 */
#include "AddStationsDlg.h"

#include "ChooseComputersDlg.h"
#include "GadraPrompt.h"
#include "KException.h"
#include "KMessage.h"
#include "SizableEnterTextDlg.h"

using KObj::CMessage;
using KObj::CUnicodeString;

// Keeps a reference to the caller's array, so the array must outlive the dialog.
CAddStationsDlg::CAddStationsDlg(KObj::CArray<CUnicodeString>& resultNames) : resultNames(resultNames)
{
}

CAddStationsDlg::~CAddStationsDlg() = default;

const Gadra::CMessageMap* CAddStationsDlg::GetMessageMap() const
{
    static const Gadra::CMessageMap map =
        Gadra::CMessageMap(CDialog::GetMessageMap())
            .Command(ID_ZOL_BROWSE_COMPUTERS, &CAddStationsDlg::OnBrowseComputers)
            .Command(ID_ZOL_ADD_STATION_NAME, &CAddStationsDlg::OnAddStationName)
            .Command(ID_ZOL_REMOVE_STATION_NAMES, &CAddStationsDlg::OnRemoveStationNames)
            .Command(ID_ZOL_SELECT_ALL, &CAddStationsDlg::OnSelectAll);
    return &map;
}

bool CAddStationsDlg::AddUniqueName(Gadra::CListBox& list, const CUnicodeString& name)
{
    // The comparison is exact: with "ST1" in the list, "st1" is still added as a second name.
    for (int i = list.GetCount() - 1; i >= 0; --i)
        if (list.GetText(i) == name)
            return false;
    list.AddString(name);
    return true;
}

void CAddStationsDlg::OnBrowseComputers()
{
    if (!HasList())
        return;
    CChooseComputersDlg browser(stationNames);
    if (!browser.Create(QLatin1String(CChooseComputersDlg::resourceName), this))
        return;
    browser.DoModal();
}

void CAddStationsDlg::OnAddStationName()
{
    CSizableEnterTextDlg dialog(CMessage("MSG_ZOL_ADD_STATION_TITLE").GetText(),
                                CMessage("MSG_ZOL_ADD_STATION_COMMENT").GetText(), false, {}, true, false);
    if (!dialog.Create(QLatin1String(CSizableEnterTextDlg::resourceName), this))
        return;
    // The list is checked only now because the modal loop has run in between and the control may
    // have gone.
    if (dialog.DoModal() != Gadra::IDOK || !HasList())
        return;
    const CUnicodeString name = dialog.GetEnteredText();
    // The warning names the station, so that its text never shows a bare placeholder.
    if (!AddUniqueName(stationNames, name))
        Gadra::MessageBox(this, CMessage("MSG_ZOL_STATION_ALREADY_EXISTS", name).GetText(), {}, Gadra::MB_ICONWARNING);
}

void CAddStationsDlg::OnRemoveStationNames()
{
    if (!HasList())
        return;
    const KObj::CArray<int> selected = stationNames.GetSelItems();
    // From the last to the first, so that the indices still to come stay valid.
    for (qsizetype i = selected.size() - 1; i >= 0; --i)
        stationNames.DeleteString(selected.at(i));
}

void CAddStationsDlg::OnSelectAll()
{
    if (!HasList())
        return;
    for (int i = 0; i < stationNames.GetCount(); ++i)
        stationNames.SetSel(i, true);
}

void CAddStationsDlg::DoUpdateUI()
{
    EnableDlgItem(ID_ZOL_REMOVE_STATION_NAMES, HasList() && stationNames.GetSelCount() > 0);
    EnableDlgItem(Gadra::IDC_OK, HasList() && stationNames.GetCount() > 0);
}

void CAddStationsDlg::OnOK()
{
    // DoUpdateUI keeps OK disabled while the list is empty, so an empty list here is a program
    // defect.
    if (!HasList() || stationNames.GetCount() == 0)
        KORVO_INTERNAL_ERROR("CAddStationsDlg", QStringLiteral("no station names"));
    // Clearing first makes the result replace what the caller passed in instead of adding to it.
    resultNames.clear();
    for (int i = 0; i < stationNames.GetCount(); ++i)
        resultNames.append(stationNames.GetText(i));
    CDialog::OnOK();
}
