// The connect dialog: the remembered address, OK's enabling, what OK and
// Cancel write, and its size limits.

#include "DialogFixture.h"

#include "AppSettings.h"
#include "KMessage.h"
#include "MonitorConnectDlg.h"

namespace {

using Dlg = CMonitorConnectDlg;

// The tests create the dialog with a caption and a question, operate its radio buttons and address
// box, and compare the result with the stored last server. That setting links one dialog to the
// next: it is read when a dialog opens and written by OK. It is removed before each test, since an
// address left by another test would change which radio button starts out checked.
class ConnectDlgTest : public DialogFixture {
protected:
    void SetUp() override { AppSettings::LastAddedServer().Remove(); }
    void Open(Dlg& dialog)
    {
        ASSERT_TRUE(dialog.Create(QString::fromLatin1(Dlg::resourceName)));
        dialog.ShowWindow(Gadra::SW_SHOW);
        // The idle pass brings the enabled states up to date before a test looks at them.
        app.RunIdle();
    }
};

TEST_F(ConnectDlgTest, RememberedAddressChoosesTheRadio)
{
    struct TCase {
        const char* remembered; // nullptr: never written
        int radio;
        QString editText;
        bool editEnabled;
    };
    // Loopback counts as the local computer and is not shown in the address box, which stays empty
    // and disabled. Another address, such as srv-7:5050, selects the other radio button and is
    // filled in with its port.
    const TCase cases[] = {
        {nullptr, Dlg::IDC_LOCAL_COMPUTER, {}, false},
        {"", Dlg::IDC_LOCAL_COMPUTER, {}, false},
        {"127.0.0.1", Dlg::IDC_LOCAL_COMPUTER, {}, false},
        {"srv-7:5050", Dlg::IDC_OTHER_COMPUTER, QStringLiteral("srv-7:5050"), true},
    };
    for (const TCase& c : cases) {
        // Removing the setting first keeps the previous case's address out of the case where
        // nothing was written.
        AppSettings::LastAddedServer().Remove();
        if (c.remembered)
            AppSettings::LastAddedServer().Set(QString::fromLatin1(c.remembered));
        Dlg dialog(QStringLiteral("Connect"), QStringLiteral("Where?"));
        Open(dialog);
        const char* name = c.remembered ? c.remembered : "(none)";
        EXPECT_EQ(dialog.IsDlgButtonChecked(c.radio), Gadra::BST_CHECKED) << name;
        EXPECT_EQ(Edit(dialog, Dlg::IDC_ADDRESS)->text(), c.editText) << name;
        EXPECT_EQ(dialog.IsDlgItemEnabled(Dlg::IDC_ADDRESS), c.editEnabled) << name;
        // OK is available from the start in each case: the local computer needs no address, and
        // the other choice already has one filled in.
        EXPECT_TRUE(dialog.IsDlgItemEnabled(Gadra::IDC_OK)) << name;
        EXPECT_EQ(dialog.GetWindowText(), QStringLiteral("Connect"));
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_COMMENT), QStringLiteral("Where?"));
    }
}

TEST_F(ConnectDlgTest, OtherComputerNeedsAnAddress)
{
    Dlg dialog(QStringLiteral("Connect"), QStringLiteral("Where?"));
    Open(dialog);
    Click(dialog, Dlg::IDC_OTHER_COMPUTER);
    EXPECT_TRUE(dialog.IsDlgItemEnabled(Dlg::IDC_ADDRESS));
    EXPECT_FALSE(dialog.IsDlgItemEnabled(Gadra::IDC_OK));
    // Spaces alone do not count as an address.
    Type(dialog, Dlg::IDC_ADDRESS, QStringLiteral("   "));
    EXPECT_FALSE(dialog.IsDlgItemEnabled(Gadra::IDC_OK));
    // OK pressed before idle caught up (Enter) does not accept an empty address.
    dialog.ExecuteCommand(Gadra::IDC_OK);
    // A result of 0 means the dialog has not ended, so the refused OK left it open.
    EXPECT_EQ(dialog.GetResult(), 0);
    // The surrounding spaces are trimmed before the address is returned and stored, so " host:9 "
    // becomes "host:9" in both places.
    Type(dialog, Dlg::IDC_ADDRESS, QStringLiteral(" host:9 "));
    EXPECT_TRUE(dialog.IsDlgItemEnabled(Gadra::IDC_OK));
    Click(dialog, Gadra::IDC_OK);
    EXPECT_EQ(dialog.GetResult(), Gadra::IDC_OK);
    EXPECT_EQ(dialog.GetAddress(), QStringLiteral("host:9"));
    EXPECT_EQ(AppSettings::LastAddedServer().Get(), QStringLiteral("host:9"));
    // The refused OK above was silent: no message box was shown.
    EXPECT_EQ(prompts.GetCount(), 0);
}

TEST_F(ConnectDlgTest, OkWithTheLocalComputerGivesAndRemembersLoopback)
{
    // A remote address is remembered first, so the dialog opens on the other radio button and the
    // click below really changes the choice.
    AppSettings::LastAddedServer().Set(QStringLiteral("far-away"));
    Dlg dialog(QStringLiteral("Connect"), QStringLiteral("Where?"));
    Open(dialog);
    Click(dialog, Dlg::IDC_LOCAL_COMPUTER);
    Click(dialog, Gadra::IDC_OK);
    EXPECT_EQ(dialog.GetResult(), Gadra::IDC_OK);
    EXPECT_EQ(dialog.GetAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(AppSettings::LastAddedServer().Get(), QStringLiteral("127.0.0.1"));

    // A second dialog reads back what OK stored and must recognise it as the local computer.
    Dlg again(QStringLiteral("Connect"), QStringLiteral("Where?"));
    Open(again);
    EXPECT_EQ(again.IsDlgButtonChecked(Dlg::IDC_LOCAL_COMPUTER), Gadra::BST_CHECKED);
}

TEST_F(ConnectDlgTest, CancelWritesNothing)
{
    Dlg dialog(QStringLiteral("Connect"), QStringLiteral("Where?"));
    Open(dialog);
    Click(dialog, Dlg::IDC_OTHER_COMPUTER);
    Type(dialog, Dlg::IDC_ADDRESS, QStringLiteral("typed"));
    Click(dialog, Gadra::IDC_CANCEL);
    EXPECT_EQ(dialog.GetResult(), Gadra::IDC_CANCEL);
    // The setting must not even exist: SetUp removed it, and neither opening, typing nor
    // cancelling may create it.
    EXPECT_FALSE(AppSettings::LastAddedServer().Exists());
}

TEST_F(ConnectDlgTest, GrowsOnlyInWidth)
{
    Dlg dialog(QStringLiteral("Connect"), QStringLiteral("Where?"));
    Open(dialog);
    QWidget* window = dialog.GetWidget();
    const QSize initial = window->size();
    EXPECT_EQ(window->minimumSize(), initial);
    EXPECT_EQ(window->maximumHeight(), initial.height());
    // Both positions are taken before the resize, since they are the base for the expected shifts.
    const QRect edit = Edit(dialog, Dlg::IDC_ADDRESS)->geometry();
    const QRect ok = Button(dialog, Gadra::IDC_OK)->geometry();
    // The request is 100 wider and 80 taller, but the maximum height cuts off the 80. Of the rest,
    // the address box stretches by 100 with its left edge in place, while OK keeps its size and
    // moves 100 to the right.
    window->resize(initial.width() + 100, initial.height() + 80);
    // The controls follow when the resize is processed, so events are run before their geometry is
    // compared.
    QApplication::processEvents();
    EXPECT_EQ(window->height(), initial.height());
    EXPECT_EQ(Edit(dialog, Dlg::IDC_ADDRESS)->geometry(), edit.adjusted(0, 0, 100, 0));
    EXPECT_EQ(Button(dialog, Gadra::IDC_OK)->geometry(), ok.translated(100, 0));
}

} // namespace
