// The dialogs the application object opens.

#include "BackgroundTaskDialog.h"
#include "KMessage.h"
#include "MonitorConnectDlg.h"
#include "MonitorSettingsDlg.h"
#include "RavelinApp.h"

bool CRavelinApp::RunConnectDialog(Gadra::CWnd* parent, const char* captionId, const char* commentId,
                                   KObj::CUnicodeString& address)
{
    CMonitorConnectDlg dialog(KObj::CMessage(captionId).GetText(), KObj::CMessage(commentId).GetText());
    dialog.Create(QLatin1String(CMonitorConnectDlg::resourceName), parent);
    // address is written on OK only, so after a cancel the caller's value is unchanged.
    if (dialog.DoModal() != Gadra::IDC_OK)
        return false;
    address = dialog.GetAddress();
    return true;
}

void CRavelinApp::RunBackgroundTaskDialog(TRunMode mode, const KObj::CUnicodeString& stationAddress)
{
    CBackgroundTaskDialog dialog(mode, stationAddress);
    // When Prepare returns false, the call ends without opening the window.
    if (dialog.Prepare())
        dialog.DoModal();
}

bool CRavelinApp::RunSettingsDialog(Gadra::CWnd* parent)
{
    // The dialog is given the application's own settings object; the result tells
    // OnMonitorSettings whether to reset the cache.
    CMonitorSettingsDlg dialog(settings);
    dialog.Create(QStringLiteral("IDD_ZOL_REG_SETTINGS"), parent);
    return dialog.DoModal() == Gadra::IDC_OK;
}
