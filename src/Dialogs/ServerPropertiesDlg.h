#pragma once
// The name, description and application server of one connected processing
// server, with its location. Every change goes to the server through its
// settings updater, one write per changed value.

#include "CDialog.h"
#include "MonitorServerData.h"

class CServerPropertiesDlg : public Gadra::CDialog {
public:
    // The page of the help file that F1 opens.
    KObj::CUnicodeString GetHelpTopic() const override { return QStringLiteral("Dialogs/ServerProperties"); }
    enum : int {
        IDC_NAME = 1017,
        IDC_DESCRIPTION = 1031,
        IDC_APP_SERVER = 1032,
        IDC_LOCATION = 1033,
        IDC_CONNECTION = 1034,
        IDC_CONNECTION_LABEL = 1052,
    };
    static constexpr const char* resourceName = "IDD_ZOL_SERVER_PROPERTIES";

    explicit CServerPropertiesDlg(const MonitorServerData& server);
    ~CServerPropertiesDlg() override;

    bool OnInitDialog() override;
    void DoDataExchange(Gadra::CDataExchange& dx) override;
    void DoUpdateUI() override;
    void OnOK() override;
    bool PreTranslateMessage(Gadra::TMsg& msg) override;

    // Line breaks as the multi-line field shows them: CR LF.
    static KObj::CUnicodeString WithCrLf(const KObj::CUnicodeString& text);

private:
    MonitorServerData server; // a copy shares the clients and the updaters
    MonitorSettingsUpdater* settingsUpdater = nullptr;
    KObj::CUnicodeString nameText;
    KObj::CUnicodeString descriptionText;
    KObj::CUnicodeString appServerText;
};
