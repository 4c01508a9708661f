#pragma once
// The computer browser of the add-stations dialog: a tree of the computers a
// discovery source knows. OK (or a double click) adds the selected computer
// to the add-stations list and keeps the browser open for the next one.

#include "CDialog.h"
#include "CListBox.h"
#include "CTreeCtrl.h"
#include "KSetup.h"
#include "NetworkStations.h"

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

    // The stations found on the network: true with them, false with the
    // reason when the network cannot be asked. By default a DNS-SD browse of
    // at most networkBrowseMs; tests replace it.
    using TNetworkSource = std::function<bool(KObj::CArray<TNetworkStation>&, KObj::CUnicodeString&)>;
    static constexpr int networkBrowseMs = 1500;
    static void SetNetworkSource(TNetworkSource source);

    explicit CChooseComputersDlg(Gadra::CListBox& targetList);
    ~CChooseComputersDlg() override;

    bool OnInitDialog() override;
    void OnOK() override;
    void DoUpdateUI() override;
    const Gadra::CMessageMap* GetMessageMap() const override;

    Gadra::CTreeCtrl computerTree;

private:
    void OnDoubleClick();
    // What OK adds for an item: a found station's address, else the item's text.
    KObj::CUnicodeString NameToAdd(Gadra::HTREEITEM item) const;
    KObj::CArray<KObj::CUnicodeString> networkAddresses;

    Gadra::CListBox& targetList;
};
