// The server settings updater against the reference server: what it reads,
// the questions it asks (recorded by the scripted prompt service) and what
// reaches the server.

#include "DaemonProcess.h"
#include "DaemonTestSupport.h"
#include "DataTestSupport.h"
#include "KMessage.h"
#include "MonitorParser.h"
#include "MonitorSettingsUpdater.h"

#include <gtest/gtest.h>

using namespace daemontest;
using KObj::CArray;
using KObj::CPtr;

namespace {

// Runs the settings updater against a real server process and checks both its local copy and what
// the server stores. The updater works through one client, while Connect opens others: SetOnServer
// uses one to change the server behind the updater's back, and OnServer uses one to read the
// stored result. The updater's copy is therefore out of date after SetOnServer until it refreshes,
// which several tests rely on. Questions and error boxes go to the scripted prompt, which supplies
// the answers and records what was asked.
class SettingsUpdaterTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the home exists before the
    // server process object and outlives it, the client and the updater.
    TempSettingsHome home;
    ScriptedPrompt prompt;
    FakeMonitorApp app;
    // The first project becomes hot folder 0, enabled. The suffix ":test:off" makes the second a
    // test project that starts switched off.
    DaemonProcess server{DaemonProcess::DR_Server,
                         {QStringLiteral("--name"), QStringLiteral("Main"), QStringLiteral("--project"),
                          QStringLiteral("Invoices"), QStringLiteral("--project"), QStringLiteral("Drafts:test:off")}};
    CPtr<Quellar::IDVProcessingServerClient> client;
    std::unique_ptr<MonitorSettingsUpdater> updater;

    // The client has to be connected before the updater is built, because the updater's
    // constructor already reads the settings. A failed assertion here keeps the test body from
    // running.
    void SetUp() override
    {
        ASSERT_TRUE(server.Start()) << server.GetError().toStdString();
        client = Connect();
        updater = std::make_unique<MonitorSettingsUpdater>(client, server.GetAddress());
    }
    CPtr<Quellar::IDVProcessingServerClient> Connect()
    {
        auto c = KObj::CreateObjectAs<Quellar::IDVProcessingServerClient>(Quellar::ServerClientClass);
        c->Connect(server.GetAddress(), GetRemotingProtocol(0));
        return c;
    }
    // What the server holds, read through a client of its own.
    CPtr<Quellar::IProcessingServerSettings> OnServer() { return Connect()->GetServerSettings(); }
    // Edits a duplicate and sends it whole, so settings the callback leaves alone go back as they
    // were read.
    void SetOnServer(const std::function<void(Quellar::IProcessingServerSettings&)>& change)
    {
        auto other = Connect();
        auto settings = KObj::DuplicateAs(other->GetServerSettings());
        change(*settings);
        other->SetServerSettings(settings);
    }
    // Goes straight to the client and not through the updater, so no question is asked and the
    // prompt's record stays untouched.
    void SetState(bool started)
    {
        if (started)
            client->StartServer();
        else
            client->StopServer(0);
    }
    QString Text(const char* id) { return KObj::CMessage(id).GetText(); }
};

TEST_F(SettingsUpdaterTest, ReadsNameHotFoldersAndTheirTexts)
{
    EXPECT_EQ(updater->GetDisplayName(), QStringLiteral("Main"));
    ASSERT_EQ(updater->GetHotFolderCount(), 2);
    EXPECT_EQ(updater->GetHotFolderText(0), QStringLiteral("Invoices"));
    // The second folder is a test project, so its name is shown inside a message pattern and not
    // bare.
    EXPECT_EQ(updater->GetHotFolderText(1), KObj::CMessage("MSG_ZOL_TEST_PROJECT_NAME_PATTERN", "Drafts").GetText());
    EXPECT_TRUE(updater->IsHotFolderEnabled(0));
    EXPECT_FALSE(updater->IsHotFolderEnabled(1));
    // With two folders the valid indexes are 0 and 1; both ends of the range are tried.
    EXPECT_THROW(updater->GetHotFolderText(2), KObj::CInternalError);
    EXPECT_THROW(updater->SetHotFolderEnabled(-1, true), KObj::CInternalError);
}

TEST_F(SettingsUpdaterTest, NothingIsReadUntilTheServerIsInTheList)
{
    // Must be set before the updater below is built, since the constructor would otherwise read
    // the settings at once. The fixture's own updater has already done so and cannot be used here.
    app.serverCount = 0;
    MonitorSettingsUpdater connecting(client, server.GetAddress());
    EXPECT_TRUE(connecting.GetDisplayName().isEmpty());
    EXPECT_EQ(connecting.serverSettings, nullptr);
    // Without settings the display name is merely empty, while asking for the application server
    // is a program error.
    EXPECT_THROW(connecting.GetAppServer(), KObj::CInternalError);
    app.serverCount = 1;
    connecting.Refresh();
    EXPECT_EQ(connecting.GetDisplayName(), QStringLiteral("Main"));
}

TEST_F(SettingsUpdaterTest, ApplicationServerQuestions)
{
    struct Asked {
        const char* id;
        unsigned flags;
        bool titled;
    };
    const Asked local{"MSG_ZOL_LOCAL_APP_SERVER", 0x34, false};
    const Asked change{"MSG_ZOL_CHANGE_APPL_SERVER_CONFIRMATION", 0x24, true};
    struct Case {
        QString address;
        bool started;
        std::initializer_list<ScriptedPrompt::Answer> answers;
        std::vector<Asked> asked;
        bool changed;
    } cases[] = {
        {"http://localhost", true, {{Gadra::IDYES}, {Gadra::IDYES}}, {local, change}, true},
        {"http://localhost", true, {{Gadra::IDNO}}, {local}, false},
        {"http://localhost", true, {{Gadra::IDYES}, {Gadra::IDNO}}, {local, change}, false},
        {"http://127.0.0.1", false, {{Gadra::IDYES}}, {local}, true},
        {"HTTP://LOCALHOST", true, {{Gadra::IDYES}}, {change}, true},
        {"http://localhost/", true, {{Gadra::IDNO}}, {change}, false},
        {"http://apps.example:8080", false, {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString() + (c.started ? " started" : " stopped"));
        // Puts the same old address back before each row, so that a refused change can be told
        // from an accepted one.
        SetOnServer([](Quellar::IProcessingServerSettings& s) { s.SetAppServer(QStringLiteral("http://apps.old")); });
        SetState(c.started);
        // Brings the address and the state just set into the updater, which knows nothing of
        // changes made through other clients.
        updater->Refresh();
        prompt.questions.clear();
        prompt.Script(c.answers);
        updater->SetAppServer(c.address);

        // Has to stop the test on a mismatch, because the loop below indexes the recorded
        // questions by the expected ones.
        ASSERT_EQ(prompt.questions.size(), c.asked.size());
        for (size_t i = 0; i < c.asked.size(); ++i) {
            EXPECT_EQ(prompt.questions[i].text, Text(c.asked[i].id));
            EXPECT_EQ(prompt.questions[i].flags, c.asked[i].flags);
            EXPECT_EQ(prompt.questions[i].caption, c.asked[i].titled ? Text("MSG_EN_BP_LORIMAR") : QString());
            EXPECT_EQ(prompt.questions[i].owner, app.mainWnd);
        }
        EXPECT_EQ(OnServer()->GetAppServer(), c.changed ? c.address : QStringLiteral("http://apps.old"));
        // Holds after a refusal too: the local copy must not keep an address the server never
        // received.
        EXPECT_EQ(updater->GetAppServer(), OnServer()->GetAppServer());
    }
}

TEST_F(SettingsUpdaterTest, ARefusedApplicationServerIsReportedAndDiscarded)
{
    // A stopped server brings no change question and the address is not a local one, so the only
    // box left is the error report.
    SetState(false);
    const QString before = OnServer()->GetAppServer();
    updater->SetAppServer(QStringLiteral("http://") + QString(5000, QLatin1Char('a')));
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].flags, 0x30u);
    EXPECT_FALSE(prompt.questions[0].text.isEmpty());
    EXPECT_EQ(prompt.questions[0].owner, app.mainWnd);
    // The new address had been put into the local copy before sending; without the refresh it
    // would still be shown although the server refused it.
    EXPECT_EQ(updater->GetAppServer(), before) << "the refresh replaced the local copy";
}

TEST_F(SettingsUpdaterTest, StopAsksAndRefreshesWhateverTheAnswer)
{
    // State 0 is started and 1 is stopped. The hard and the soft stop differ in their question,
    // and a "no" leaves the server started in both.
    struct Case {
        bool hard;
        int answer;
        const char* question;
        int state; // after the call
    } cases[] = {
        {true, Gadra::IDNO, "MSG_ZOL_STOP_SERVER_CONFIRMATION", 0},
        {false, Gadra::IDNO, "MSG_ZOL_SOFT_STOP_SERVER_CONFIRMATION", 0},
        {true, Gadra::IDYES, "MSG_ZOL_STOP_SERVER_CONFIRMATION", 1},
    };
    int round = 0;
    for (const Case& c : cases) {
        SetState(true);
        // The new name reaches the updater only through a refresh. The counter makes it differ per
        // round, as a fixed name would already be known from the round before.
        const QString renamed = QStringLiteral("Renamed %1").arg(++round);
        SetOnServer([&](Quellar::IProcessingServerSettings& s) { s.SetName(renamed); });
        prompt.questions.clear();
        prompt.Script({{c.answer}});
        updater->StopServer(c.hard);
        ASSERT_EQ(prompt.questions.size(), 1u);
        EXPECT_EQ(prompt.questions[0].text, Text(c.question));
        EXPECT_EQ(prompt.questions[0].flags, 0x24u);
        EXPECT_EQ(prompt.questions[0].caption, Text("MSG_EN_BP_LORIMAR"));
        EXPECT_EQ(updater->GetDisplayName(), renamed) << "refreshed";
        EXPECT_EQ(Connect()->GetServerState(), c.state);
    }

    // A soft stop of an idle server ends stopped or on its way there.
    SetState(true);
    prompt.Script({{Gadra::IDYES}});
    updater->StopServer(false);
    // Only "no longer started" is checked, since the server may still be stopping when it is read.
    EXPECT_NE(Connect()->GetServerState(), 0);
}

TEST_F(SettingsUpdaterTest, StartAsksNothingAndReportsAFailure)
{
    SetState(false);
    updater->StartServer();
    EXPECT_TRUE(prompt.questions.empty());
    EXPECT_EQ(Connect()->GetServerState(), 0);

    // With the process gone the start fails and is shown in a box, and then the refresh that
    // follows throws. The caller gets both the box and the exception.
    server.Kill();
    EXPECT_THROW(updater->StartServer(), KObj::CException) << "the refresh after the box fails too";
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].flags, 0x30u);
    EXPECT_EQ(prompt.questions[0].owner, app.mainWnd);
    EXPECT_FALSE(prompt.questions[0].text.isEmpty());
}

TEST_F(SettingsUpdaterTest, HotFolderSwitchesLiveUntilSavedOrRefreshed)
{
    // Changes the local copy only, so the refresh below, which reads the server again, undoes it.
    updater->SetHotFolderEnabled(0, false);
    EXPECT_FALSE(updater->IsHotFolderEnabled(0));
    updater->Refresh();
    EXPECT_TRUE(updater->IsHotFolderEnabled(0)) << "an unsaved switch is gone";

    // Needed a second time because the refresh has just dropped the first switch.
    updater->SetHotFolderEnabled(0, false);
    updater->SetHotFolderEnabled(1, true);
    // Sends both switches in one go; the folders are then read through another client to prove
    // they left the local copy.
    updater->SaveHotFolders();
    CArray<CPtr<Quellar::IHotFolder>> folders;
    OnServer()->GetHotFolders(folders);
    ASSERT_EQ(folders.size(), 2);
    EXPECT_FALSE(folders[0]->IsEnabled());
    EXPECT_TRUE(folders[1]->IsEnabled());
    EXPECT_FALSE(updater->IsHotFolderEnabled(0));
}

TEST_F(SettingsUpdaterTest, NameAndDescriptionAreStoredAndReadBack)
{
    updater->SetServerName(QStringLiteral("North"));
    updater->SetDescription(QStringLiteral("Scanning floor"));
    // No refresh is called in between, so the setters themselves must leave the new values
    // readable.
    EXPECT_EQ(updater->GetDisplayName(), QStringLiteral("North"));
    EXPECT_EQ(updater->GetDescription(), QStringLiteral("Scanning floor"));
    EXPECT_EQ(OnServer()->GetName(), QStringLiteral("North"));
    // An empty name is a program error and throws; it is not shown to the user as a box, as the
    // empty prompt record confirms.
    EXPECT_THROW(updater->SetServerName(QString()), KObj::CInternalError);
    EXPECT_TRUE(prompt.questions.empty());
}

TEST_F(SettingsUpdaterTest, LocationText)
{
    struct Case {
        QString address;
        bool localhost;
    } cases[] = {{"127.0.0.1", true}, {"http://127.0.0.1", false}, {"127.0.0.1:47100", false}, {"localhost", false}};
    for (const Case& c : cases) {
        // The client is already connected; the address given here serves the text and need not be
        // one that can be reached.
        MonitorSettingsUpdater located(client, c.address);
        EXPECT_EQ(located.GetLocationText(), c.localhost ? Text("MSG_ZOL_LOCALHOST") : c.address);
    }
}

} // namespace
