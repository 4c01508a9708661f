#pragma once
// Asks for one line of text: OK only while the text keeps the caller's
// rules (not empty, changed, a web address). Wider, never taller.

#include "CIcon.h"
#include "WidthSizableDialog.h"

class CSizableEnterTextDlg : public CWidthSizableDialog {
public:
    // The page of the help file that F1 opens.
    KObj::CUnicodeString GetHelpTopic() const override { return QStringLiteral("Dialogs/EnterText"); }
    enum : int { IDC_PROMPT = 1022, IDC_TEXT = 1023, IDC_SIZE_GRIP = 1055 };
    static constexpr const char* resourceName = "IDD_ZOL_ENTER_TEXT";

    CSizableEnterTextDlg(KObj::CUnicodeString caption, KObj::CUnicodeString prompt, bool allowEmpty,
                         KObj::CUnicodeString initialText, bool allowUnchanged, bool requireUrl);
    ~CSizableEnterTextDlg() override;

    KObj::CUnicodeString GetEnteredText() const { return text; }
    // Whether OK may be pressed with this text.
    bool IsAcceptable(const KObj::CUnicodeString& candidate) const;

    void DoDataExchange(Gadra::CDataExchange& dx) override;
    bool OnInitDialog() override;
    void DoUpdateUI() override;
    void OnOK() override;

private:
    KObj::CUnicodeString caption;
    KObj::CUnicodeString prompt;
    KObj::CUnicodeString text;
    KObj::CUnicodeString initialText;
    bool allowEmpty;
    bool allowUnchanged;
    bool requireUrl;
    Gadra::CIcon icon;
};
