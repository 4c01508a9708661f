#pragma once
// The settings of one or several stations at once. Values that are the same
// on every station are shown; mixed ones are left undetermined and are only
// written when the user determines them.

#include "CComboBox.h"
#include "CDialog.h"
#include "KGuid.h"
#include "MultiStationSettings.h"

class MonitorStationsUpdater;

class CStationPropertiesDlg : public Gadra::CDialog {
public:
    // The page of the help file that F1 opens.
    KObj::CUnicodeString GetHelpTopic() const override { return QStringLiteral("Dialogs/StationProperties"); }
    // Controls of "IDD_ZOL_STATION_PROPERTIES".
    enum : int {
        IDC_NAME = 1018,
        IDC_MAX_EXECUTORS = 1058,
        IDC_ALLOWED_EXECUTORS = 1027,
        IDC_AUTO_START = 1024,
        IDC_NUMERIC_OPTION = 1048,
        IDC_GROUP_INPUT = 1029,   // task types 0x7
        IDC_GROUP_PROCESS = 1030, // 0x38
        IDC_GROUP_OUTPUT = 1028,  // 0xc0
        IDC_GROUP_CHECK = 1032,   // 0x2000
        IDC_GROUP_OTHER = 1031,   // 0x5f00
        IDC_PRIORITY = 1025,
        IDC_LOCATION = 1049,
        IDC_CONNECTION = 1050,
    };
    static constexpr int TaskGroupCount = 5;
    // Largest maximum number of executors a station takes.
    static constexpr KObj::int32 MaxExecutorsLimit = 64;

    CStationPropertiesDlg(const KObj::CArray<KObj::CGuid>& stationIds, MonitorStationsUpdater* stationsUpdater);
    ~CStationPropertiesDlg() override;

    const Gadra::CMessageMap* GetMessageMap() const override;
    bool OnInitDialog() override;
    void DoDataExchange(Gadra::CDataExchange& dx) override;
    void DoUpdateUI() override;
    void OnOK() override;

    const MultiStationSettings& GetMultiSettings() const { return multiSettings; }
    KObj::int32 GetMaxExecutors() const { return maxExecutors; }
    int GetAutoStartState() const { return autoStartState; }
    int GetTaskGroupState(int group) const { return taskGroups[group].state; }

private:
    struct TTaskGroup {
        KObj::uint32 mask;
        int controlId;
        int state;
    };

    void ExchangeMaxExecutors(Gadra::CDataExchange& dx);
    void ExchangeNumericOption(Gadra::CDataExchange& dx);
    // A click cycles a box between on and off; a mixed box becomes off.
    int ToggleBox(int id, int previous);
    void OnAutoStartClicked();
    void OnTaskGroupClicked(int id);
    TTaskGroup* FindGroup(int id);

    MultiStationSettings multiSettings;
    MonitorStationsUpdater* stationsUpdater = nullptr;
    KObj::CGuid firstStationId;
    KObj::CUnicodeString nameText;
    // The name the list shows (nameText as the dialog opened) and the one
    // stored in the settings, which may be empty or the address: an
    // unchanged field writes the stored one back.
    KObj::CUnicodeString shownName;
    KObj::CUnicodeString storedName;
    KObj::int32 maxExecutors = -1;
    KObj::CUnicodeString allowedExecutorsText;
    KObj::int32 priorityIndex = -1;
    KObj::int32 numericOption = -1;
    KObj::CUnicodeString numericOptionText;
    int autoStartState = 2;
    // In the order the OK writes them.
    TTaskGroup taskGroups[TaskGroupCount];
    Gadra::CComboBox priorityCombo;
};
