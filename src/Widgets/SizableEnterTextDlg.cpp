/*
 * Edits a line of text and tests it against rules fixed at construction. DoDataExchange ties the
 * edit control to the text member, so SaveData has to run before the text is judged. DoUpdateUI
 * and OnOK both do this and then ask IsAcceptable, which keeps the button's state and the final
 * check in agreement.
 */
#include "SizableEnterTextDlg.h"

#include "CDataExchange.h"
#include "KString.h"

#include <QLineEdit>

#include <climits>

namespace {

// The table is passed without a length, so the zero entry must stay last. Anchoring the text field
// on both sides makes it take up the extra width.
const TAnchorEntry enterTextAnchors[] = {
    {CSizableEnterTextDlg::IDC_TEXT, AF_Left | AF_Right},
    {Gadra::IDC_OK, AF_Right | AF_Bottom},
    {Gadra::IDC_CANCEL, AF_Right | AF_Bottom},
    {CSizableEnterTextDlg::IDC_SIZE_GRIP, AF_Right | AF_Bottom},
    {0, 0},
};

bool HasPrefix(const KObj::CUnicodeString& text, const KObj::CUnicodeString& prefix)
{
    return KObj::CommonPref(text, prefix) == prefix.size();
}

} // namespace

// The text member copies the parameter before initialText moves from it. This relies on text being
// declared ahead of initialText in the class.
CSizableEnterTextDlg::CSizableEnterTextDlg(KObj::CUnicodeString caption, KObj::CUnicodeString prompt, bool allowEmpty,
                                           KObj::CUnicodeString initialText, bool allowUnchanged, bool requireUrl)
    : caption(std::move(caption)), prompt(std::move(prompt)), text(initialText), initialText(std::move(initialText)),
      allowEmpty(allowEmpty), allowUnchanged(allowUnchanged), requireUrl(requireUrl)
{
    icon.LoadIcon(100);
}

CSizableEnterTextDlg::~CSizableEnterTextDlg() = default;

bool CSizableEnterTextDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        KORVO_INTERNAL_ERROR("CSizableEnterTextDlg", "base initialisation failed");
    SetWindowText(caption);
    SetDlgItemText(IDC_PROMPT, prompt);
    SetIcon(icon, Gadra::ICON_SMALL);
    StartMovingControls(enterTextAnchors);
    GotoDlgCtrl(IDC_TEXT);
    return false;
}

void CSizableEnterTextDlg::DoDataExchange(Gadra::CDataExchange& dx)
{
    dx.Text(IDC_TEXT, text, 0, INT_MAX, Gadra::TM_Both);
}

bool CSizableEnterTextDlg::IsAcceptable(const KObj::CUnicodeString& candidate) const
{
    if (candidate.isEmpty() && !allowEmpty)
        return false;
    if (!allowUnchanged && candidate == initialText)
        return false;
    // An empty text skips this test, so allowEmpty still holds when requireUrl is set.
    if (requireUrl && !candidate.isEmpty() && !HasPrefix(candidate, QStringLiteral("http://")) &&
        !HasPrefix(candidate, QStringLiteral("https://")))
        return false;
    return true;
}

void CSizableEnterTextDlg::DoUpdateUI()
{
    SaveData();
    EnableDlgItem(Gadra::IDC_OK, IsAcceptable(text));
}

void CSizableEnterTextDlg::OnOK()
{
    // Enter can press OK before idle has disabled it.
    if (!SaveData() || !IsAcceptable(text))
        return;
    CDialog::OnOK();
}
