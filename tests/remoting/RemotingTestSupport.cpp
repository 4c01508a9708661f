/*
 * Makes clients through the class-name factory and gives the tests small tools for environment
 * variables, ports and call counts. LoadRemotingModule has to run before a New... function, since
 * the factory knows the classes only once the module is loaded.
 */
#include "RemotingTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QThread>

#include <gtest/gtest.h>

namespace RemotingTest {

void LoadRemotingModule()
{
    // The static keeps the first result, so a failed load is not tried again and fails later
    // callers too.
    static const bool loaded = KObj::LoadModule(QStringLiteral("RPCClientWrappers.dll"));
    ASSERT_TRUE(loaded) << "RPCClientWrappers did not load";
}

namespace {

// Gives null when the object lacks interface I.
template <class I> KObj::CPtr<I> Create(const char* className)
{
    return std::dynamic_pointer_cast<I>(KObj::DoCreateObject(QString::fromLatin1(className)));
}

} // namespace

KObj::CPtr<Quellar::IDVProcessingServerClient> NewServerClient()
{
    return Create<Quellar::IDVProcessingServerClient>(Quellar::ServerClientClass);
}

KObj::CPtr<Quellar::IDVProcessingStationClient> NewStationClient()
{
    return Create<Quellar::IDVProcessingStationClient>(Quellar::StationClientClass);
}

KObj::CPtr<Quellar::IBackgroundTasksManagerClient> NewTasksClient()
{
    return Create<Quellar::IBackgroundTasksManagerClient>(Quellar::TasksManagerClientClass);
}

KObj::CPtr<Quellar::IStationRemotingProtocolSettings> NewProtocolSettings()
{
    return Create<Quellar::IStationRemotingProtocolSettings>(Quellar::ProtocolSettingsClass);
}

KObj::int64 RoundTrips(const KObj::CPtr<KObj::CObject>& client)
{
    auto diagnostics = std::dynamic_pointer_cast<Remoting::IRemotingDiagnostics>(client);
    EXPECT_TRUE(diagnostics);
    // Without the interface the test fails but goes on with -1.
    return diagnostics ? diagnostics->GetRoundTrips() : -1;
}

// The old value is read before the new one is written. The name pointer is kept, not copied, so it
// must outlive the guard.
EnvGuard::EnvGuard(const char* variable, const QByteArray& value)
    : name(variable), old(qgetenv(variable)), hadValue(qEnvironmentVariableIsSet(variable))
{
    qputenv(name, value);
}

EnvGuard::~EnvGuard()
{
    if (hadValue)
        qputenv(name, old);
    else
        qunsetenv(name);
}

int FreePort()
{
    QTcpServer probe;
    // Port 0 lets the system choose; the number must be read before close.
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

void CountingSink::OnClientClosed()
{
    ++calls;
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        onGuiThread = false;
}

} // namespace RemotingTest
