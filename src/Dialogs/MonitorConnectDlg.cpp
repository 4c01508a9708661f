/*
 * Offers a choice between this computer and a typed address and leaves the result in address. The
 * remembered address decides which radio button starts checked, the idle update keeps address in
 * step with the field, and OK stores the final value for the next time. The loopback address
 * doubles as the mark for the local choice.
 */
#include "MonitorConnectDlg.h"

#include "AppSettings.h"
#include "CDataExchange.h"

#include <climits>

namespace {

const TAnchorEntry connectAnchors[] = {
    {CMonitorConnectDlg::IDC_ADDRESS, AF_Left | AF_Right},
    {Gadra::IDC_OK, AF_Right | AF_Bottom},
    {Gadra::IDC_CANCEL, AF_Right | AF_Bottom},
    {CMonitorConnectDlg::IDC_SIZE_GRIP, AF_Right | AF_Bottom},
    {0, 0},
};

} // namespace

CMonitorConnectDlg::CMonitorConnectDlg(KObj::CUnicodeString caption, KObj::CUnicodeString comment)
    : caption(std::move(caption)), comment(std::move(comment))
{
    icon.LoadIcon(100);
}

CMonitorConnectDlg::~CMonitorConnectDlg() = default;

bool CMonitorConnectDlg::OnInitDialog()
{
    SetWindowText(caption);
    SetDlgItemText(IDC_COMMENT, comment);
    SetIcon(icon, Gadra::ICON_SMALL);
    StartMovingControls(connectAnchors);

    const KObj::CUnicodeString remembered = AppSettings::LastAddedServer().Get();
    if (!remembered.isEmpty() && remembered != QLatin1String(localAddress)) {
        address = remembered;
        CheckRadioButton(IDC_LOCAL_COMPUTER, IDC_OTHER_COMPUTER, IDC_OTHER_COMPUTER);
    } else {
        CheckRadioButton(IDC_LOCAL_COMPUTER, IDC_OTHER_COMPUTER, IDC_LOCAL_COMPUTER);
    }
    return CDialog::OnInitDialog();
}

void CMonitorConnectDlg::DoDataExchange(Gadra::CDataExchange& dx)
{
    dx.Text(IDC_ADDRESS, address, 0, INT_MAX, Gadra::TM_Both);
}

void CMonitorConnectDlg::DoUpdateUI()
{
    // The test for OK below reads the member and not the control, so the field is copied first.
    SaveData();
    if (IsDlgButtonChecked(IDC_LOCAL_COMPUTER)) {
        EnableDlgItem(IDC_ADDRESS, false);
        EnableDlgItem(Gadra::IDC_OK, true);
    } else {
        EnableDlgItem(IDC_ADDRESS, true);
        EnableDlgItem(Gadra::IDC_OK, !address.isEmpty());
    }
}

void CMonitorConnectDlg::OnOK()
{
    if (IsDlgButtonChecked(IDC_LOCAL_COMPUTER)) {
        // The member is set before LoadData so that the field receives the local address too.
        address = QLatin1String(localAddress);
        LoadData();
    } else if (!SaveData()) {
        return;
    }
    // OK may arrive before idle has disabled it (Enter in an empty field).
    if (address.isEmpty())
        return;
    // The local address is stored as well, which makes the next dialog start on the local button.
    AppSettings::LastAddedServer().Set(address);
    CDialog::OnOK();
}
