#pragma once
// A dialog from a template in the resource module ("ui/<name>.ui", a
// Designer file whose top widget is a QDialog). Every control carries its
// numeric ID in the dynamic property "controlId"; buttons send their ID as a
// command (1 is OK, 2 is Cancel), edits EN_CHANGE, combo boxes
// CBN_SELCHANGE, list boxes LBN_SELCHANGE and LBN_DBLCLK.

#include "CWnd.h"

namespace Gadra {

class CDataExchange;

class CDialog : public CWnd {
public:
    CDialog();
    ~CDialog() override;

    // Loads the template as a child window of parent (or top-level) and
    // runs OnInitDialog. A missing template is an internal error.
    bool Create(const CUnicodeString& resourceName, CWnd* parent = nullptr);
    const CUnicodeString& GetResourceName() const { return resourceName; }
    // Runs the created dialog modally; returns the EndDialog result (1 for
    // OK, 2 for Cancel). The window is destroyed when it ends.
    int DoModal();
    void EndDialog(int result);
    int GetResult() const { return result; }
    bool IsModal() const { return modal; }

    // Data exchange between the controls and the members.
    virtual void DoDataExchange(CDataExchange& dx);
    // Controls → members with validation; false when a field failed (the
    // user has been told, unless called from DoUpdateUI, which stays quiet).
    bool SaveData();
    // Members → controls.
    void LoadData();

    // Fills the controls (LoadData); true lets the library focus the first
    // control.
    virtual bool OnInitDialog();
    // Validates and ends with 1.
    virtual void OnOK();
    virtual void OnCancel();
    // Idle time: enable and disable controls from the data.
    virtual void DoUpdateUI();
    virtual void OnGetMinMaxInfo(TMinMaxInfo& info);
    // F1: the help window at GetHelpTopic(), or at the topic of the window
    // the dialog belongs to when it has none of its own.
    virtual void OnHelp();
    bool PreTranslateMessage(TMsg& msg) override;
    // Applies OnGetMinMaxInfo to the window.
    void UpdateSizeLimits();

    // Controls.
    void CheckDlgButton(int id, int state);
    int IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int firstId, int lastId, int checkId);
    void EnableDlgItem(int id, bool enable);
    bool IsDlgItemEnabled(int id) const;
    void SetDlgItemText(int id, const CUnicodeString& text);
    CUnicodeString GetDlgItemText(int id) const;
    void GotoDlgCtrl(int id);

    const CMessageMap* GetMessageMap() const override;
    // A dialog's commands stay in the dialog: its controls, then itself.
    bool RouteCmdMsg(TCmdMsg& msg) override;
    void OnIdleUpdate() override;
    void OnClose() override;

private:
    friend class CDialogWidget;
    void OnOKCommand();
    void OnCancelCommand();
    void ConnectControls();
    void ControlNotify(QWidget* control, int code);

    CUnicodeString resourceName;
    int result = 0;
    bool modal = false;
    bool inUpdateUI = false;
};

// A control's widget when it exists, an internal error otherwise.
QWidget* GetDlgItemChecked(const CWnd& dialog, int id);

} // namespace Gadra
