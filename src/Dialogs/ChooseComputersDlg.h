#pragma once
// The computer browser of the add-stations dialog: a tree of the computers a
// discovery source knows. OK (or a double click) adds the selected computer
// to the add-stations list and keeps the browser open for the next one.

#include "CDialog.h"
#include "CListBox.h"
#include "CTreeCtrl.h"
#include "KSetup.h"

#include <functional>

class CChooseComputersDlg : public Gadra::CDialog {
public:
    // The page of the help file that F1 opens.
    KObj::CUnicodeString GetHelpTopic() const override { return QStringLiteral("Dialogs/ChooseComputers"); }
    enum : int { IDC_PROMPT = 1057, IDC_COMPUTERS = 1058 };
    static constexpr const char* resourceName = "IDD_ZOL_CHOOSE_COMPUTERS";
    // Pixels the browser sits to the right of its parent, so that it does
    // not hide the add-stations dialog.
    static constexpr int offsetRight = 150;

    using TComputerSource = std::function<KObj::CArray<KObj::CUnicodeString>()>;
    // This computer's names, then the names of the "Computers" settings list
    // (per user, "Ravelin\AddStations", names separated by ";", "," or blanks);
    // nothing is looked for on the network.
    static KObj::CArray<KObj::CUnicodeString> LocalComputers();
    static KObj::CSetup<KObj::CUnicodeString> ComputersSetting();
    // Replaces the discovery source (tests); an empty function restores it.
    static void SetComputerSource(TComputerSource source);

    explicit CChooseComputersDlg(Gadra::CListBox& targetList);
    ~CChooseComputersDlg() override;

    bool OnInitDialog() override;
    void OnOK() override;
    void DoUpdateUI() override;
    const Gadra::CMessageMap* GetMessageMap() const override;

    Gadra::CTreeCtrl computerTree;

private:
    void OnDoubleClick();

    Gadra::CListBox& targetList;
};
