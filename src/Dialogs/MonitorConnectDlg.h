#pragma once
// Asks for the address of a processing server or station: the local
// computer or a typed address. The last address typed is remembered and
// offered again next time; the dialog can only grow in width.

#include "CIcon.h"
#include "WidthSizableDialog.h"

class CMonitorConnectDlg : public CWidthSizableDialog {
public:
    // The page of the help file that F1 opens.
    KObj::CUnicodeString GetHelpTopic() const override { return QStringLiteral("Dialogs/Connect"); }
    enum : int {
        IDC_COMMENT = 1047,
        IDC_LOCAL_COMPUTER = 1044,
        IDC_OTHER_COMPUTER = 1046,
        IDC_ADDRESS = 1016,
        IDC_SIZE_GRIP = 1055,
    };
    static constexpr const char* resourceName = "IDD_ZOL_SERVER_OR_STATION_CONNECT";
    static constexpr const char* localAddress = "127.0.0.1";

    CMonitorConnectDlg(KObj::CUnicodeString caption, KObj::CUnicodeString comment);
    ~CMonitorConnectDlg() override;

    // The chosen address after OK.
    KObj::CUnicodeString GetAddress() const { return address; }

    void DoDataExchange(Gadra::CDataExchange& dx) override;
    void OnOK() override;
    bool OnInitDialog() override;
    void DoUpdateUI() override;

private:
    Gadra::CIcon icon;
    KObj::CUnicodeString caption;
    KObj::CUnicodeString comment;
    KObj::CUnicodeString address;
};
