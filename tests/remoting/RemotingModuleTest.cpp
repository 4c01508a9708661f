// The module through the class-name factory: nothing before loading it, the
// four classes with all their interfaces after; the value objects copy deeply.

#include "KSetup.h"
#include "RemotingTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace RemotingTest;

// The first half checks that the factory refuses each of the four names; the second loads the
// module and asks the same names for objects and their extra interfaces. The order matters,
// because a load in the first half would make the refusals impossible to see.
TEST(RemotingModule, ClassesExistOnlyAfterLoading)
{
    // Runs in a process of its own (CTest runs every test alone), so the
    // module is not loaded yet.
    for (const char* name : {Quellar::ServerClientClass, Quellar::StationClientClass, Quellar::TasksManagerClientClass,
                             Quellar::ProtocolSettingsClass}) {
        // An unknown class is expected to end in an exception, so getting past DoCreateObject is
        // the failure. The class name may stand in either the text or the detail of the exception.
        try {
            KObj::DoCreateObject(QString::fromLatin1(name));
            ADD_FAILURE() << name << " exists before the module is loaded";
        } catch (const KObj::CInternalError& e) {
            EXPECT_TRUE(e.GetText().contains(QString::fromLatin1(name)) ||
                        e.GetDetail().contains(QString::fromLatin1(name)))
                << e.GetText().toStdString();
        }
    }
    LoadRemotingModule();
    auto server = NewServerClient();
    ASSERT_TRUE(server);
    EXPECT_TRUE(As<Quellar::IRemotingClient>(server));
    EXPECT_TRUE(As<Remoting::IRemotingDiagnostics>(server));
    auto station = NewStationClient();
    ASSERT_TRUE(station);
    EXPECT_TRUE(As<Quellar::IRemotingClient>(station));
    auto tasks = NewTasksClient();
    ASSERT_TRUE(tasks);
    EXPECT_TRUE(As<Quellar::IRemotingClient>(tasks));
    EXPECT_TRUE(As<Quellar::INotifySource>(tasks));
    EXPECT_TRUE(NewProtocolSettings());
    // Each call makes a new object.
    EXPECT_NE(NewServerClient(), server);
}

TEST(RemotingModule, ProtocolSettings)
{
    LoadRemotingModule();
    {
        // The variable is set before the settings object is made, and the endpoint must be that
        // directory plus "/docuvane/user-service.sock".
        EnvGuard runtime("XDG_RUNTIME_DIR", "/run/user/4242");
        auto settings = NewProtocolSettings();
        EXPECT_EQ(settings->GetServerProtocol(), 1);
        EXPECT_EQ(settings->GetStationProtocol(), 1);
        EXPECT_EQ(settings->GetUserEndpoint(), QStringLiteral("/run/user/4242/docuvane/user-service.sock"));
    }
    {
        // With an empty runtime directory the fallback folder is left open: the test pins only the
        // file name and that the path is absolute.
        EnvGuard runtime("XDG_RUNTIME_DIR", "");
        const QString endpoint = NewProtocolSettings()->GetUserEndpoint();
        EXPECT_TRUE(endpoint.endsWith(QStringLiteral("/user-service.sock"))) << endpoint.toStdString();
        EXPECT_TRUE(endpoint.startsWith(u'/')) << endpoint.toStdString();
    }
}

TEST(RemotingModule, CallsBeforeConnectFailAsNetworkErrors)
{
    LoadRemotingModule();
    auto server = NewServerClient();
    EXPECT_THROW(server->GetServerState(), KorvoNet::CKorvoNetException);
    KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>> tasks;
    EXPECT_THROW(NewTasksClient()->GetTasks(tasks), KorvoNet::CKorvoNetException);
    // Disconnecting what is not connected is harmless.
    As<Quellar::IRemotingClient>(server)->Disconnect();
}

TEST(RemotingModule, SettingsChooseDeadlineAndProtocols)
{
    LoadRemotingModule();
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    // The guards are declared after the temporary directory, so the variables are restored before
    // the directory is removed.
    EnvGuard user("XDG_CONFIG_HOME", (config.path() + QStringLiteral("/user")).toUtf8());
    EnvGuard installation("XDG_CONFIG_DIRS", (config.path() + QStringLiteral("/installation")).toUtf8());
    // An empty override must count as none: the next line expects the default of 10000.
    EnvGuard noOverride("RAVELIN_REMOTING_CALL_TIMEOUT_MS", "");
    EXPECT_EQ(As<Remoting::IRemotingDiagnostics>(NewServerClient())->GetCallTimeout(), 10000);

    KObj::CSetup<KObj::int32>(QStringLiteral("Remoting"), QStringLiteral("CallTimeoutMs"), KObj::ST_User, 0).Set(1500);
    KObj::CSetup<KObj::int32>(QStringLiteral("Remoting"), QStringLiteral("StationProtocol"), KObj::ST_Installation, 0)
        .Set(2);
    // New clients are made after the settings are written; whether a client that already exists
    // follows a changed setting is not covered here.
    EXPECT_EQ(As<Remoting::IRemotingDiagnostics>(NewServerClient())->GetCallTimeout(), 1500);
    EXPECT_EQ(NewProtocolSettings()->GetServerProtocol(), 1);
    EXPECT_EQ(NewProtocolSettings()->GetStationProtocol(), 2);
    {
        // The environment variable wins over the stored setting: 300 is expected although 1500 is
        // stored.
        EnvGuard override("RAVELIN_REMOTING_CALL_TIMEOUT_MS", "300");
        EXPECT_EQ(As<Remoting::IRemotingDiagnostics>(NewTasksClient())->GetCallTimeout(), 300);
    }
    // Nonsense is bounded.
    KObj::CSetup<KObj::int32>(QStringLiteral("Remoting"), QStringLiteral("CallTimeoutMs"), KObj::ST_User, 0).Set(5);
    // The inner guard has ended, so the override is empty again and the stored 5 counts; it is
    // raised to the lower bound of 100.
    EXPECT_EQ(As<Remoting::IRemotingDiagnostics>(NewServerClient())->GetCallTimeout(), 100);
}
