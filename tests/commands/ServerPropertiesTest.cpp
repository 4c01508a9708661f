// The server properties dialog, opened by the frame's properties command on
// a server node, against a reference server.

#include "GadraPrompt.h"
#include "KMessage.h"
#include "MonitorSettingsUpdater.h"
#include "RavelinCommands.h"
#include "ServerPropertiesDlg.h"
#include "ViewsFixture.h"
#include "testing/CModalScript.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>

using namespace viewstest;
using D = CServerPropertiesDlg;

namespace {

// Each test begins on the server node. Run drives the dialog through the frame's command, and
// Fresh then tells what reached the server, independent of the console's own updater.
class ServerPropertiesTest : public ViewsFixture {
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        StartConsole();
        for (const MonitorTreeItem& item : Tree().GetItems())
            if (item.kind == MOK_Server)
                Tree().SelectItem(item.handle);
        // A fatal failure in SetUp keeps the test body from running, so no test opens the
        // properties of some other node.
        ASSERT_EQ(Frame().GetCurrentKind(), MOK_Server);
    }
    // Opens the dialog through the frame and runs the action on it; the
    // dialog is cancelled afterwards if it is still open. Returns whether
    // it ended with OK.
    bool Run(std::function<void(D&)> action)
    {
        bool ok = false;
        // The script captures locals by reference. It is declared after ok and is gone when Run
        // returns, so it does not outlive them.
        Gadra::CModalScript script([&](QWidget* modal) {
            auto* dialog = dynamic_cast<D*>(Gadra::CWnd::FromWidget(modal));
            ASSERT_NE(dialog, nullptr);
            action(*dialog);
            // The result is read before the cancel below can set it. A refused OK leaves it at 0
            // with the dialog still open, and without the cancel ExecuteCommand would not return.
            ok = dialog->GetResult() == Gadra::IDC_OK;
            if (dialog->IsModal() && dialog->GetResult() == 0)
                dialog->EndDialog(Gadra::IDC_CANCEL);
        });
        Frame().ExecuteCommand(ID_ZOL_PROPERTIES);
        return ok;
    }
    // What the server holds, read by an updater of the test's own.
    std::unique_ptr<MonitorSettingsUpdater> Fresh()
    {
        // A new updater holds nothing but what this Refresh reads, so call Fresh after the change
        // that is to be checked.
        auto fresh = std::make_unique<MonitorSettingsUpdater>(app->GetServer(0).serverClient, server->GetAddress());
        fresh->Refresh();
        return fresh;
    }
};

TEST_F(ServerPropertiesTest, ShowsTheServerAndWritesOnlyWhatChanged)
{
    Fresh()->SetDescription(QStringLiteral("first line\nsecond line"));
    // The description was set through another updater. The console's one has to read it before the
    // dialog opens, or the dialog would show the old text.
    app->GetServerSettings(0)->Refresh();
    const QString appServer = Fresh()->GetAppServer();

    EXPECT_TRUE(Run([&](D& dialog) {
        EXPECT_EQ(dialog.GetDlgItemText(D::IDC_NAME), QStringLiteral("Demo Office"));
        EXPECT_EQ(dialog.GetDlgItemText(D::IDC_LOCATION), app->GetServerSettings(0)->GetLocationText());
        auto* description = qobject_cast<QPlainTextEdit*>(dialog.GetDlgItem(D::IDC_DESCRIPTION));
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(description->blockCount(), 2) << "the lines show as lines";
        EXPECT_FALSE(dialog.GetDlgItem(D::IDC_CONNECTION)->isVisible());
        // The outer blanks must be trimmed and the inner one kept: "  Back Office " is stored as
        // "Back Office".
        dialog.SetDlgItemText(D::IDC_NAME, QStringLiteral("  Back Office "));
        dialog.OnOK();
    }));
    const auto fresh = Fresh();
    EXPECT_EQ(fresh->GetDisplayName(), QStringLiteral("Back Office"));
    EXPECT_EQ(fresh->GetDescription(), QStringLiteral("first line\nsecond line"))
        << "an untouched description is not written back";
    EXPECT_EQ(fresh->GetAppServer(), appServer);
    // The server is running, yet nothing is asked, because the application server was left as it
    // was.
    EXPECT_EQ(prompts.GetCount(), 0);
    EXPECT_EQ(app->GetServerSettings(0)->GetDisplayName(), QStringLiteral("Back Office"));
    bool named = false;
    for (const MonitorTreeItem& item : Tree().GetItems())
        named = named || (item.kind == MOK_Server && Tree().GetItemText(item.handle).contains(QStringLiteral("Back")));
    EXPECT_TRUE(named) << "the tree is rebuilt with the new name";
}

TEST_F(ServerPropertiesTest, TheApplicationServerMustBeAWebAddressOrEmpty)
{
    prompts.Answer(Gadra::IDYES);
    app->GetServerSettings(0)->SetAppServer(QStringLiteral("https://apps.example"));
    ASSERT_EQ(Fresh()->GetAppServer(), QStringLiteral("https://apps.example"));
    // Setting the address above is confirmed by a prompt too. It is cleared so that the count
    // below starts from zero.
    prompts.Clear();
    // Refused: the dialog stays open and nothing is written.
    EXPECT_FALSE(Run([&](D& dialog) {
        // A valid new name goes along with the bad address to show that the refusal holds back the
        // whole dialog, not just the one field.
        dialog.SetDlgItemText(D::IDC_NAME, QStringLiteral("Renamed"));
        dialog.SetDlgItemText(D::IDC_APP_SERVER, QStringLiteral("apps.example"));
        dialog.OnOK();
        EXPECT_TRUE(dialog.IsModal());
        EXPECT_EQ(dialog.GetResult(), 0);
    }));
    ASSERT_EQ(prompts.GetCount(), 1);
    EXPECT_EQ(prompts.Last().text, KObj::CMessage("MSG_ZOL_INVALID_APP_SERVER").GetText());
    EXPECT_EQ(prompts.Last().flags, unsigned(Gadra::MB_ICONWARNING));
    EXPECT_EQ(Fresh()->GetDisplayName(), QStringLiteral("Demo Office"));

    // Empty passes, and the started server asks before it changes.
    prompts.Answer(Gadra::IDYES);
    EXPECT_TRUE(Run([&](D& dialog) {
        dialog.SetDlgItemText(D::IDC_APP_SERVER, QString());
        dialog.OnOK();
    }));
    EXPECT_EQ(prompts.Last().text, KObj::CMessage("MSG_ZOL_CHANGE_APPL_SERVER_CONFIRMATION").GetText());
    EXPECT_EQ(Fresh()->GetAppServer(), QString());
}

TEST_F(ServerPropertiesTest, AnEmptyNameCannotBeConfirmed)
{
    EXPECT_FALSE(Run([&](D& dialog) {
        dialog.SetDlgItemText(D::IDC_NAME, QStringLiteral("   "));
        // The state of the OK button follows from the UI update, so it is run by hand after each
        // change of the text.
        dialog.DoUpdateUI();
        EXPECT_FALSE(dialog.IsDlgItemEnabled(Gadra::IDC_OK));
        dialog.SetDlgItemText(D::IDC_NAME, QStringLiteral("x"));
        dialog.DoUpdateUI();
        EXPECT_TRUE(dialog.IsDlgItemEnabled(Gadra::IDC_OK));
    }));
    // The name x was acceptable but never confirmed: Run cancels the open dialog, and the server
    // keeps its name.
    EXPECT_EQ(Fresh()->GetDisplayName(), QStringLiteral("Demo Office"));
}

} // namespace
