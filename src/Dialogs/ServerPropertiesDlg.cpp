/*
 * Copies the name, description and application server of a server into text members, lets the
 * fields edit them, and on OK writes back those that differ from what the updater reports. The
 * description is kept with CR LF in its member and shown with bare line feeds, so both sides of
 * the comparison have the same line breaks. The other methods use the updater without a null test
 * and rely on the check in the constructor.
 */
#include "ServerPropertiesDlg.h"

#include "CDataExchange.h"
#include "GadraPrompt.h"
#include "KException.h"
#include "KMessage.h"
#include "MonitorSettingsUpdater.h"

#include <QWidget>

using namespace KObj;

namespace {
const char* const unitName = "ServerPropertiesDlg";

// Looks at the start of the text only and ignores case: a bare host name fails, and what follows
// the scheme is not examined.
bool IsWebAddress(const CUnicodeString& text)
{
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}
} // namespace

CServerPropertiesDlg::CServerPropertiesDlg(const MonitorServerData& server) : server(server)
{
    settingsUpdater = server.settingsUpdater;
    if (!settingsUpdater)
        KORVO_INTERNAL_ERROR(unitName, QStringLiteral("server %1 has no settings").arg(server.address));
    nameText = settingsUpdater->GetDisplayName();
    descriptionText = WithCrLf(settingsUpdater->GetDescription());
    appServerText = settingsUpdater->GetAppServer();
}

CServerPropertiesDlg::~CServerPropertiesDlg() = default;

CUnicodeString CServerPropertiesDlg::WithCrLf(const CUnicodeString& text)
{
    CUnicodeString result = text;
    // Going through bare line feeds avoids doubling the CR: "a\r\nb\nc" becomes "a\nb\nc" and then
    // "a\r\nb\r\nc". Replacing each LF directly would give "a\r\r\nb" for the first break. Running
    // it on its own result changes nothing.
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return result;
}

bool CServerPropertiesDlg::OnInitDialog()
{
    SetDlgItemText(IDC_LOCATION, settingsUpdater->GetLocationText());
    CUnicodeString errorText;
    if (server.CheckConnection(errorText)) {
        SetDlgItemText(IDC_CONNECTION, CMessage("MSG_ZOL_CONNECTED"));
    } else {
        CUnicodeString text = CMessage("MSG_ZOL_CANT_CONNECT").GetText();
        if (!errorText.isEmpty())
            text += QStringLiteral(": ") + errorText;
        SetDlgItemText(IDC_CONNECTION, text);
    }
    for (int id : {int(IDC_CONNECTION), int(IDC_CONNECTION_LABEL)})
        if (QWidget* control = GetDlgItem(id))
            control->hide();
    return CDialog::OnInitDialog();
}

void CServerPropertiesDlg::DoDataExchange(Gadra::CDataExchange& dx)
{
    dx.Text(IDC_NAME, nameText, 0, INT_MAX, Gadra::TM_Both);
    if (dx.IsSaving()) {
        // The field gives bare line feeds whatever it was given.
        dx.Text(IDC_DESCRIPTION, descriptionText, 0, INT_MAX, Gadra::TM_Both);
        descriptionText = WithCrLf(descriptionText);
    } else {
        // Works on a copy so that descriptionText keeps its CR LF for the comparison in OnOK.
        CUnicodeString shown = descriptionText;
        shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        dx.Text(IDC_DESCRIPTION, shown);
    }
    dx.Text(IDC_APP_SERVER, appServerText, 0, INT_MAX, Gadra::TM_Both);
}

void CServerPropertiesDlg::DoUpdateUI()
{
    // A name of blanks counts as empty here.
    EnableDlgItem(Gadra::IDC_OK, !GetDlgItemText(IDC_NAME).trimmed().isEmpty());
}

// Returning true marks the key as handled, so neither the base class nor the field sees it.
bool CServerPropertiesDlg::PreTranslateMessage(Gadra::TMsg& msg)
{
    // Ctrl+Tab would leave the multi-line description; it does nothing here.
    if (msg.message == Gadra::WM_KEYDOWN && msg.wParam == Gadra::VK_TAB && (msg.modifiers & Qt::ControlModifier))
        return true;
    return CDialog::PreTranslateMessage(msg);
}

void CServerPropertiesDlg::OnOK()
{
    if (!SaveData())
        return;
    if (nameText.isEmpty())
        return;
    // An empty application server is accepted. The check stands before the first write, so a
    // refused address leaves all three values on the server as they were.
    if (!appServerText.isEmpty() && !IsWebAddress(appServerText)) {
        Gadra::MessageBox(this, CMessage("MSG_ZOL_INVALID_APP_SERVER"), {}, Gadra::MB_ICONWARNING);
        return;
    }
    // Each write refreshes the updater, so every comparison is against what
    // the server holds now.
    if (nameText != settingsUpdater->GetDisplayName())
        settingsUpdater->SetServerName(nameText);
    // An untouched description differs only in its line breaks; it is not
    // written back.
    if (descriptionText != WithCrLf(settingsUpdater->GetDescription()))
        settingsUpdater->SetDescription(descriptionText);
    if (appServerText != settingsUpdater->GetAppServer())
        settingsUpdater->SetAppServer(appServerText);
    // The fields were already saved above, so the dialog is ended directly.
    EndDialog(Gadra::IDC_OK);
}
