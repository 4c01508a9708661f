#pragma once
// Collects the names of the stations to add: typed one by one or picked in
// the computer browser. A name already in the list is refused with a warning.

#include "CDialog.h"
#include "CListBox.h"

class CAddStationsDlg : public Gadra::CDialog {
public:
    // The page of the help file that F1 opens.
    KObj::CUnicodeString GetHelpTopic() const override { return QStringLiteral("Dialogs/AddStations"); }
    enum : int {
        IDC_STATION_NAMES = 1013,
        ID_ZOL_BROWSE_COMPUTERS = 1014,
        ID_ZOL_ADD_STATION_NAME = 1015,
        ID_ZOL_REMOVE_STATION_NAMES = 1056,
        ID_ZOL_SELECT_ALL = 40015
    };
    static constexpr const char* resourceName = "IDD_ZOL_ADD_STATIONS";
    static constexpr const char* acceleratorsName = "IDR_ZOL_ADD_STATIONS_ACC";

    explicit CAddStationsDlg(KObj::CArray<KObj::CUnicodeString>& resultNames);
    ~CAddStationsDlg() override;

    // Appends the name unless the list holds it already (exact comparison);
    // false when it was refused.
    static bool AddUniqueName(Gadra::CListBox& list, const KObj::CUnicodeString& name);

    void OnOK() override;
    void DoUpdateUI() override;
    const Gadra::CMessageMap* GetMessageMap() const override;

    Gadra::CListBox stationNames;

private:
    void OnBrowseComputers();
    void OnAddStationName();
    void OnRemoveStationNames();
    void OnSelectAll();
    bool HasList() const { return stationNames.GetWidget() != nullptr; }

    KObj::CArray<KObj::CUnicodeString>& resultNames;
};
