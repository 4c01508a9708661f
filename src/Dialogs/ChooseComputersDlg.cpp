/*
 * Fills a tree with computers from two replaceable sources and adds the chosen one to the list box
 * that the caller passed in. OnInitDialog inserts the plain names first, with item data -1, then
 * the stations found on the network, whose item data is an index into networkAddresses. NameToAdd
 * reads that number back to choose between a stored address and the item's own text. OK and a
 * double click both end in OnOK. The sources are shared by all instances and read in OnInitDialog,
 * so a replacement must be set before the dialog is initialised.
 */
#include "ChooseComputersDlg.h"

#include "AddStationsDlg.h"
#include "GadraPrompt.h"
#include "KBlocking.h"
#include "KException.h"
#include "KMessage.h"
#include "KSetup.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <QTimer>
#include <QTreeWidget>

using KObj::CArray;
using KObj::CMessage;
using KObj::CUnicodeString;

namespace {

// Starts empty, and OnInitDialog takes an empty function to mean LocalComputers.
CChooseComputersDlg::TComputerSource& Source()
{
    static CChooseComputersDlg::TComputerSource source;
    return source;
}

CChooseComputersDlg::TNetworkSource& NetworkSource()
{
    static CChooseComputersDlg::TNetworkSource source;
    return source;
}

} // namespace

void CChooseComputersDlg::SetNetworkSource(TNetworkSource source)
{
    NetworkSource() = std::move(source);
}

KObj::CSetup<CUnicodeString> CChooseComputersDlg::ComputersSetting()
{
    return KObj::CSetup<CUnicodeString>(QStringLiteral("Ravelin\\AddStations"), QStringLiteral("Computers"),
                                        KObj::ST_User, {});
}

CArray<CUnicodeString> CChooseComputersDlg::LocalComputers()
{
    CArray<CUnicodeString> names;
    // Every name passes through here, so blanks and repeats are dropped and the first occurrence
    // keeps its place: a setting of "srv1; localhost" adds only srv1 to the three fixed names.
    auto add = [&names](const CUnicodeString& name) {
        const CUnicodeString trimmed = name.trimmed();
        if (!trimmed.isEmpty() && !names.contains(trimmed))
            names.append(trimmed);
    };
    add(QSysInfo::machineHostName());
    add(QStringLiteral("localhost"));
    add(QStringLiteral("127.0.0.1"));
    // The administrator's list of station computers, in the program's own per-user store.
    const CUnicodeString list = ComputersSetting().Get();
    // A run of separators counts as one, and empty parts at the ends are skipped: "a; b,,c;" gives
    // a, b and c.
    for (const QString& name : list.split(QRegularExpression(QStringLiteral("[;,\\s]+")), Qt::SkipEmptyParts))
        add(name);
    return names;
}

void CChooseComputersDlg::SetComputerSource(TComputerSource source)
{
    Source() = std::move(source);
}

// The list box is held by reference and must outlive the dialog.
CChooseComputersDlg::CChooseComputersDlg(Gadra::CListBox& targetList) : targetList(targetList)
{
}

CChooseComputersDlg::~CChooseComputersDlg() = default;

const Gadra::CMessageMap* CChooseComputersDlg::GetMessageMap() const
{
    static const Gadra::CMessageMap map =
        Gadra::CMessageMap(CDialog::GetMessageMap())
            .Notify(Gadra::NM_DBLCLK, IDC_COMPUTERS, &CChooseComputersDlg::OnDoubleClick);
    return &map;
}

bool CChooseComputersDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return false;
    SetDlgItemText(IDC_PROMPT, CMessage("MSG_ZOL_ADD_STATIONS_PROMPT").GetText());
    SetDlgItemText(Gadra::IDC_OK, CMessage("MSG_ZOL_ADD_STATIONS_CAPTION").GetText());
    SetDlgItemText(Gadra::IDC_CANCEL, CMessage("MSG_ZOL_CLOSE_CAPTION").GetText());
    if (computerTree.AttachToDlgItem(*this, IDC_COMPUTERS)) {
        const CArray<CUnicodeString> names = Source() ? Source()() : LocalComputers();
        // -1 is outside the index range of networkAddresses, which makes NameToAdd fall back to
        // the item's text.
        for (const CUnicodeString& name : names)
            computerTree.SetItemData(computerTree.InsertItem(name, 0, 0), -1);
        // Then the stations that announce themselves, by name and address.
        CArray<TNetworkStation> stations;
        CUnicodeString error;
        // The network is asked for up to networkBrowseMs: as long work, so
        // that the window behind stays live meanwhile.
        bool asked = false;
        // The lambda fills asked, stations and error by reference; they are read only after
        // RunBlocking has returned.
        KObj::RunBlocking([&] {
            asked = NetworkSource() ? NetworkSource()(stations, error)
                                    : NetworkStations::Browse(networkBrowseMs, stations, error);
        });
        for (const TNetworkStation& station : stations) {
            const CUnicodeString text =
                station.name.isEmpty() || station.name == station.address
                    ? station.address
                    : CMessage("MSG_ZOL_NETWORK_STATION", station.name, station.address).GetText();
            // The size is taken before the append below, so it is the index the address is about
            // to get: 0 for the first station, 1 for the second. Swapping the two steps would
            // shift every index by one.
            computerTree.SetItemData(computerTree.InsertItem(text, 0, 0), networkAddresses.size());
            networkAddresses.append(station.address);
        }
        // The names inserted above stay usable after a failed browse. The message runs later from
        // the event loop, hence the copy of error; with the widget as context, Qt drops the call
        // if the widget is destroyed first.
        if (!asked) {
            // Shown once the browser is up, so that it stands over the list it explains.
            QTimer::singleShot(0, GetWidget(), [this, error] {
                Gadra::MessageBox(this,
                                  CMessage("MSG_ZOL_CANT_ADD_STATION_FROM_BROWSE").GetText() + QStringLiteral("\n\n") +
                                      CMessage("MSG_ZOL_NETWORK_BROWSE_FAILED", error).GetText(),
                                  {}, Gadra::MB_ICONERROR);
            });
        }
        // Nothing is chosen until the user picks a computer.
        computerTree.GetTreeWidget()->setCurrentItem(nullptr);
        // Qt keeps the current item and the selection as separate states, so both are cleared.
        computerTree.GetTreeWidget()->clearSelection();
    }
    // Beside its parent rather than over it, so that the list being filled stays visible.
    if (const Gadra::CWnd* parent = GetParentWnd()) {
        const QRect own = GetWindowRect();
        // Only the position changes: a parent at (100, 80) puts the browser at (250, 80).
        MoveWindow(QRect(parent->GetWindowRect().topLeft() + QPoint(offsetRight, 0), own.size()));
    }
    return true;
}

void CChooseComputersDlg::DoUpdateUI()
{
    // The widget test comes first because the tree may not have been attached to its control.
    EnableDlgItem(Gadra::IDC_OK, computerTree.GetWidget() && computerTree.GetSelectedItem() != nullptr);
}

void CChooseComputersDlg::OnDoubleClick()
{
    // Brings the OK button in line with the present selection before its state is tested, rather
    // than relying on an earlier update.
    DoUpdateUI();
    if (IsDlgItemEnabled(Gadra::IDC_OK))
        OnOK();
}

CUnicodeString CChooseComputersDlg::NameToAdd(Gadra::HTREEITEM item) const
{
    // A station's visible text may combine name and address, so the address has to come from the
    // array and not from the text.
    const std::intptr_t index = computerTree.GetItemData(item);
    if (index >= 0 && index < networkAddresses.size())
        return networkAddresses.at(index);
    return computerTree.GetItemText(item).trimmed();
}

void CChooseComputersDlg::OnOK()
{
    // The browser stays open: several computers can be added in a row.
    Gadra::HTREEITEM item = computerTree.GetWidget() ? computerTree.GetSelectedItem() : nullptr;
    // An empty name stands for both cases that cannot be added: no selected item, and an item
    // whose text is blank.
    const CUnicodeString name = item ? NameToAdd(item) : CUnicodeString();
    if (name.isEmpty()) {
        Gadra::MessageBox(this, CMessage("MSG_ZOL_CANT_ADD_STATION_FROM_BROWSE").GetText(), {}, Gadra::MB_ICONERROR);
        return;
    }
    if (!CAddStationsDlg::AddUniqueName(targetList, name))
        Gadra::MessageBox(this, CMessage("MSG_ZOL_STATION_ALREADY_EXISTS", name).GetText(), {}, Gadra::MB_ICONWARNING);
}
