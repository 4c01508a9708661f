// The add-stations dialog and its computer browser: duplicates refused with a
// warning (exact comparison), removal of a scattered selection, OK's result
// and enabling, and the browser adding computers in a row.

#include "DialogFixture.h"

#include "AddStationsDlg.h"
#include "ChooseComputersDlg.h"
#include "KMessage.h"
#include "KSetup.h"
#include "SizableEnterTextDlg.h"
#include "testing/CModalScript.h"

#include <QApplication>
#include <QListWidget>
#include <QSet>
#include <QTreeWidget>

#include <QTimer>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using Dlg = CAddStationsDlg;
using KObj::CArray;
using KObj::CMessage;
using KObj::CUnicodeString;

// Drives the add-stations dialog and the dialogs it opens through their commands, as a user would.
// A case builds the dialog over an array of names, opens it, runs commands and compares the list,
// the recorded prompts and, after OK or Cancel, the array. Commands that open a modal dialog go
// through RunWithModal, whose action works on that dialog and closes it. The browser's computer
// and network sources are static, hence shared by all cases, so SetUp installs an empty network
// and TearDown clears both.
class AddStationsDlgTest : public DialogFixture {
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        // Nothing from the network unless a test says so.
        CChooseComputersDlg::SetNetworkSource([](CArray<TNetworkStation>&, CUnicodeString&) { return true; });
    }
    void TearDown() override
    {
        // Some cases install sources that capture their local variables by reference. Left in
        // place, these would be called in a later case after the variables are gone.
        CChooseComputersDlg::SetComputerSource({});
        CChooseComputersDlg::SetNetworkSource({});
    }
    void Open(Dlg& dialog)
    {
        // Create returns with the dialog open instead of running it modally, so a case can go on
        // to call its commands.
        ASSERT_TRUE(dialog.Create(QString::fromLatin1(Dlg::resourceName)));
        ASSERT_TRUE(dialog.stationNames.AttachToDlgItem(dialog, Dlg::IDC_STATION_NAMES));
        dialog.ShowWindow(Gadra::SW_SHOW);
        // Buttons are enabled and disabled in idle processing, so it has to run before a case
        // looks at them.
        app.RunIdle();
    }
    // Runs the dialog's command; action works on the modal dialog of that
    // class the command opens, once it is up (the command may run the event
    // loop while it waits for long work before it opens it).
    template <class D> static void RunWithModal(Dlg& dialog, int command, std::function<void(D&)> action)
    {
        // Has to be in place before the command starts, because ExecuteCommand returns only after
        // the modal dialog has closed.
        const Gadra::CModalScript script([action](QWidget* modal) {
            // The cast gives null if the command opened a dialog of another class, and the
            // assertion reports it before action can use it.
            auto* opened = dynamic_cast<D*>(Gadra::CWnd::FromWidget(modal));
            ASSERT_NE(opened, nullptr);
            action(*opened);
        });
        dialog.ExecuteCommand(command);
        // If no dialog opened, the checks inside action never ran, and the case would pass without
        // them.
        EXPECT_TRUE(script.HasRun()) << "the command opened no dialog";
    }
    void TypeName(Dlg& dialog, const QString& name)
    {
        RunWithModal<CSizableEnterTextDlg>(dialog, Dlg::ID_ZOL_ADD_STATION_NAME, [name](CSizableEnterTextDlg& enter) {
            enter.SetDlgItemText(CSizableEnterTextDlg::IDC_TEXT, name);
            enter.OnOK();
        });
        // Lets the buttons follow the changed list before the case checks them.
        app.RunIdle();
    }
    static QStringList Names(const Dlg& dialog)
    {
        QStringList names;
        for (int i = 0; i < dialog.stationNames.GetCount(); ++i)
            names.append(dialog.stationNames.GetText(i));
        return names;
    }
};

TEST_F(AddStationsDlgTest, TypedNamesAreUniqueByExactComparison)
{
    CArray<CUnicodeString> result;
    Dlg dialog(result);
    Open(dialog);
    EXPECT_FALSE(dialog.IsDlgItemEnabled(Gadra::IDC_OK)) << "an empty list";
    EXPECT_FALSE(dialog.IsDlgItemEnabled(Dlg::ID_ZOL_REMOVE_STATION_NAMES));

    TypeName(dialog, QStringLiteral("ws-01"));
    TypeName(dialog, QStringLiteral("WS-01"));
    EXPECT_EQ(prompts.GetCount(), 0) << "another letter case is another name";
    TypeName(dialog, QStringLiteral("ws-01"));
    // Three names were typed, but only the second ws-01 brought up a warning.
    ASSERT_EQ(prompts.GetCount(), 1);
    EXPECT_EQ(prompts.Last().text, CMessage("MSG_ZOL_STATION_ALREADY_EXISTS", QStringLiteral("ws-01")).GetText());
    EXPECT_EQ(prompts.Last().flags, unsigned(Gadra::MB_ICONWARNING));
    // The warning belongs to the add-stations dialog, not to the enter-text dialog that supplied
    // the name.
    EXPECT_EQ(prompts.Last().owner, &dialog);
    EXPECT_EQ(Names(dialog), (QStringList{QStringLiteral("ws-01"), QStringLiteral("WS-01")}));
    EXPECT_TRUE(dialog.IsDlgItemEnabled(Gadra::IDC_OK));

    // Cancelling the enter-text dialog adds nothing.
    RunWithModal<CSizableEnterTextDlg>(dialog, Dlg::ID_ZOL_ADD_STATION_NAME, [](CSizableEnterTextDlg& enter) {
        // A name is typed before cancelling, so the unchanged count shows that it was discarded
        // and not merely empty.
        enter.SetDlgItemText(CSizableEnterTextDlg::IDC_TEXT, QStringLiteral("ws-02"));
        enter.EndDialog(Gadra::IDC_CANCEL);
    });
    EXPECT_EQ(Names(dialog).size(), 2);
}

TEST_F(AddStationsDlgTest, RemovesExactlyTheSelectedNamesAndReturnsTheRestInOrder)
{
    // The array is not empty at the start, so the last check also shows that OK replaces its
    // content instead of appending to it.
    CArray<CUnicodeString> result{QStringLiteral("stale")};
    Dlg dialog(result);
    Open(dialog);
    for (const char* name : {"a", "b", "c", "d", "e", "f"})
        dialog.stationNames.AddString(QString::fromLatin1(name));
    // Selects a, c and f. Removing by ascending index without allowing for the shift would take a,
    // then d, and then miss the end of the list; the right result is b, d, e.
    for (int index : {0, 2, 5})
        dialog.stationNames.SetSel(index, true);
    app.RunIdle();
    EXPECT_TRUE(dialog.IsDlgItemEnabled(Dlg::ID_ZOL_REMOVE_STATION_NAMES));
    dialog.ExecuteCommand(Dlg::ID_ZOL_REMOVE_STATION_NAMES);
    app.RunIdle();
    EXPECT_EQ(Names(dialog), (QStringList{QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("e")}));
    // The selected rows are gone and none of the rest takes over the selection, so there is
    // nothing to remove.
    EXPECT_FALSE(dialog.IsDlgItemEnabled(Dlg::ID_ZOL_REMOVE_STATION_NAMES));

    dialog.ExecuteCommand(Dlg::ID_ZOL_SELECT_ALL);
    EXPECT_EQ(dialog.stationNames.GetSelCount(), 3);

    dialog.ExecuteCommand(Gadra::IDC_OK);
    EXPECT_EQ(dialog.GetResult(), Gadra::IDC_OK);
    EXPECT_EQ(result, (CArray<CUnicodeString>{QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("e")}));
}

TEST_F(AddStationsDlgTest, CancelLeavesTheCallersNamesAndAnEmptyOkIsAnInternalError)
{
    CArray<CUnicodeString> result{QStringLiteral("kept")};
    {
        Dlg dialog(result);
        Open(dialog);
        // Gives the dialog a name that OK would have returned, so Cancel has something to discard.
        dialog.stationNames.AddString(QStringLiteral("x"));
        dialog.ExecuteCommand(Gadra::IDC_CANCEL);
    }
    EXPECT_EQ(result, CArray<CUnicodeString>{QStringLiteral("kept")});

    Dlg empty(result);
    Open(empty);
    // The button is disabled for an empty list, so the handler is called directly. It has to throw
    // before it touches the caller's array.
    EXPECT_THROW(empty.OnOK(), KObj::CInternalError);
    EXPECT_EQ(result, CArray<CUnicodeString>{QStringLiteral("kept")});
}

TEST_F(AddStationsDlgTest, BrowserAddsComputersInARowAndWarnsAboutARepeat)
{
    // Replaces this machine's own list, so that the tree holds exactly two known rows.
    CChooseComputersDlg::SetComputerSource([] {
        return CArray<CUnicodeString>{QStringLiteral("alpha"), QStringLiteral("beta")};
    });
    CArray<CUnicodeString> result;
    Dlg dialog(result);
    Open(dialog);
    // Already in the list, so that adding beta from the browser is a repeat.
    dialog.stationNames.AddString(QStringLiteral("beta"));

    const auto browse = [this, &dialog](CChooseComputersDlg& browser) {
        QTreeWidget* tree = browser.computerTree.GetTreeWidget();
        ASSERT_NE(tree, nullptr);
        ASSERT_EQ(tree->topLevelItemCount(), 2);
        // The browser's OK button adds and its Cancel button closes, and their captions say so.
        EXPECT_EQ(browser.GetDlgItemText(Gadra::IDC_OK), CMessage("MSG_ZOL_ADD_STATIONS_CAPTION").GetText());
        EXPECT_EQ(browser.GetDlgItemText(Gadra::IDC_CANCEL), CMessage("MSG_ZOL_CLOSE_CAPTION").GetText());
        // The browser opens shifted to the right of the dialog by a fixed distance.
        EXPECT_EQ(browser.GetWindowRect().left() - dialog.GetWindowRect().left(), CChooseComputersDlg::offsetRight);
        app.RunIdle();
        EXPECT_FALSE(browser.IsDlgItemEnabled(Gadra::IDC_OK)) << "nothing selected";
        // Nothing selected: the error, nothing added.
        browser.OnOK();
        // OnOK was called past the disabled button, and the handler has to refuse an empty
        // selection by itself.
        ASSERT_EQ(prompts.GetCount(), 1);
        EXPECT_EQ(prompts.Last().text, CMessage("MSG_ZOL_CANT_ADD_STATION_FROM_BROWSE").GetText());
        EXPECT_EQ(prompts.Last().flags, unsigned(Gadra::MB_ICONERROR));

        browser.computerTree.SelectItem(tree->topLevelItem(0));
        // A double click adds the selected computer just as OK does.
        browser.computerTree.SendNotify(Gadra::NM_DBLCLK);
        browser.computerTree.SelectItem(tree->topLevelItem(1));
        browser.OnOK();
        // The count goes from 1 to 2 through beta alone, so adding alpha brought up no box.
        ASSERT_EQ(prompts.GetCount(), 2);
        EXPECT_EQ(prompts.Last().text, CMessage("MSG_ZOL_STATION_ALREADY_EXISTS", QStringLiteral("beta")).GetText());
        EXPECT_EQ(prompts.Last().flags, unsigned(Gadra::MB_ICONWARNING));
        EXPECT_TRUE(browser.IsModal()) << "the browser stays open";
        // Neither adding nor the warning closes the browser, so it is ended here; otherwise the
        // browse command would not return.
        browser.EndDialog(Gadra::IDC_CANCEL);
    };
    RunWithModal<CChooseComputersDlg>(dialog, Dlg::ID_ZOL_BROWSE_COMPUTERS, browse);
    // beta was there first and was not added again; alpha follows it.
    EXPECT_EQ(Names(dialog), (QStringList{QStringLiteral("beta"), QStringLiteral("alpha")}));
}

TEST_F(AddStationsDlgTest, BrowserListsStationsFoundOnTheNetworkAndSaysWhenItCannotLook)
{
    CChooseComputersDlg::SetComputerSource([] { return CArray<CUnicodeString>{QStringLiteral("alpha")}; });
    // Local computers come first, then the stations found: one with a name shows name and address,
    // one without shows the address alone. If the network cannot be asked, the local rows remain
    // and one error box appears.
    const struct {
        const char* what;
        bool answers;
        QStringList expectedItems;
        int boxes;
    } cases[] = {
        {"stations found",
         true,
         {QStringLiteral("alpha"),
          CMessage("MSG_ZOL_NETWORK_STATION", QStringLiteral("Station A"), QStringLiteral("192.0.2.7:47101")).GetText(),
          QStringLiteral("192.0.2.8:47101")},
         0},
        {"no Avahi daemon", false, {QStringLiteral("alpha")}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The prompts add up over the loop, and each round expects its own number.
        prompts.Clear();
        // Captures c by reference, which holds because the source is replaced in each round and
        // cleared in TearDown.
        CChooseComputersDlg::SetNetworkSource([&c](CArray<TNetworkStation>& found, CUnicodeString& error) {
            if (!c.answers) {
                error = QStringLiteral("Daemon not running");
                return false;
            }
            found = {{QStringLiteral("Station A"), QStringLiteral("192.0.2.7:47101"), false},
                     {QString(), QStringLiteral("192.0.2.8:47101"), true}};
            return true;
        });
        CArray<CUnicodeString> result;
        Dlg dialog(result);
        Open(dialog);
        RunWithModal<CChooseComputersDlg>(dialog, Dlg::ID_ZOL_BROWSE_COMPUTERS, [&](CChooseComputersDlg& browser) {
            QTreeWidget* tree = browser.computerTree.GetTreeWidget();
            ASSERT_NE(tree, nullptr);
            QStringList items;
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                items.append(tree->topLevelItem(i)->text(0));
            EXPECT_EQ(items, c.expectedItems);
            // Handles pending events first, so that a box raised from a queued event is counted
            // too.
            QCoreApplication::processEvents();
            ASSERT_EQ(prompts.GetCount(), c.boxes);
            if (c.boxes) {
                // The box starts with the general message and also carries the text the source
                // gave as its error.
                EXPECT_TRUE(prompts.Last().text.startsWith(CMessage("MSG_ZOL_CANT_ADD_STATION_FROM_BROWSE").GetText()));
                EXPECT_TRUE(prompts.Last().text.contains(QStringLiteral("Daemon not running")));
                EXPECT_EQ(prompts.Last().flags, unsigned(Gadra::MB_ICONERROR));
            } else {
                // A found station is added by its address.
                browser.computerTree.SelectItem(tree->topLevelItem(1));
                // Row 1 shows name and address together, but the name added to the list must be
                // the bare address, as the check after the loop expects.
                browser.OnOK();
            }
            browser.EndDialog(Gadra::IDC_CANCEL);
        });
        // In the failing round the browser is closed without adding anything, so the list stays
        // empty.
        EXPECT_EQ(Names(dialog), c.answers ? QStringList{QStringLiteral("192.0.2.7:47101")} : QStringList{});
    }
}

// The network is asked away from the GUI thread, which keeps handling its
// events meanwhile (a browse can take seconds).
TEST_F(AddStationsDlgTest, TheNetworkIsAskedWhileTheWindowStaysLive)
{
    const std::thread::id gui = std::this_thread::get_id();
    std::thread::id asked;
    CChooseComputersDlg::SetNetworkSource([&asked](CArray<TNetworkStation>& found, CUnicodeString&) {
        asked = std::this_thread::get_id();
        // Long enough for the 10 ms timer to fire several times, provided the GUI thread keeps
        // handling events.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        found = {{QStringLiteral("Station A"), QStringLiteral("192.0.2.7:47101"), false}};
        return true;
    });
    int ticks = 0;
    QTimer ticker;
    // The timer belongs to the GUI thread and fires only when that thread's event loop runs, so
    // the ticks show whether the window stayed live.
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    CArray<CUnicodeString> result;
    Dlg dialog(result);
    Open(dialog);
    // Started after Open, so that only the time spent in the browse command is counted.
    ticker.start(10);
    int items = 0;
    RunWithModal<CChooseComputersDlg>(dialog, Dlg::ID_ZOL_BROWSE_COMPUTERS, [&](CChooseComputersDlg& browser) {
        // Stopped as soon as the browser is up. Its own modal loop would let the timer fire too,
        // and the check would pass even if the network call had blocked the window.
        ticker.stop();
        items = browser.computerTree.GetTreeWidget()->topLevelItemCount();
        browser.EndDialog(Gadra::IDC_CANCEL);
    });
    EXPECT_NE(asked, gui);
    EXPECT_GT(ticks, 0);
    // At least two, since the computer source is not replaced here and may list more than this
    // computer.
    EXPECT_GE(items, 2) << "this computer and the station found";
}

TEST_F(AddStationsDlgTest, LocalComputersNameThisComputerAndTheSettingsList)
{
    // The list lives in the program's own settings file, not in one of Qt's defaults.
    CChooseComputersDlg::ComputersSetting().Set(QStringLiteral("scan-01; scan-02,localhost  scan-03"));
    // The setting mixes semicolon, comma and spaces as separators and names localhost itself, so
    // the text has to be split at each of them and the repeat left out.
    const CArray<CUnicodeString> names = CChooseComputersDlg::LocalComputers();
    EXPECT_TRUE(names.contains(QStringLiteral("localhost")));
    // A set drops repeats, so equal sizes mean that each name occurs once.
    EXPECT_EQ(QSet<CUnicodeString>(names.begin(), names.end()).size(), names.size()) << "no repeats";
    for (const char* name : {"scan-01", "scan-02", "scan-03"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(KObj::GetSetupSubKeys(QStringLiteral("Ravelin")).contains(QStringLiteral("AddStations")));
    // Empties the setting again, so that these names do not turn up in the computer list of a
    // later case.
    CChooseComputersDlg::ComputersSetting().Set({});
}

} // namespace
