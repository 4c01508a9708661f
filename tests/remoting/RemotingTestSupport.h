#pragma once
// Shared pieces of the remoting tests: the module, loaded once; clients made
// through the class-name factory; waiting with the event loop running.

#include "KException.h"
#include "KFactory.h"
#include "Quellar.h"
#include "RemotingDiagnostics.h"
#include "TestWait.h"

#include <QByteArray>

#include <functional>

namespace RemotingTest {

// Loads RPCClientWrappers (once) and fails the test when it cannot.
void LoadRemotingModule();

KObj::CPtr<Quellar::IDVProcessingServerClient> NewServerClient();
KObj::CPtr<Quellar::IDVProcessingStationClient> NewStationClient();
KObj::CPtr<Quellar::IBackgroundTasksManagerClient> NewTasksClient();
KObj::CPtr<Quellar::IStationRemotingProtocolSettings> NewProtocolSettings();

template <class T> KObj::CPtr<T> As(const KObj::CPtr<KObj::CObject>& object)
{
    return std::dynamic_pointer_cast<T>(object);
}

KObj::int64 RoundTrips(const KObj::CPtr<KObj::CObject>& client);

// Sets an environment variable for the life of the object.
class EnvGuard {
public:
    EnvGuard(const char* name, const QByteArray& value);
    ~EnvGuard();

private:
    const char* name;
    QByteArray old;
    bool hadValue;
};

// A loopback TCP port that nothing listens on (bound, then released).
int FreePort();

// A sink that counts its calls.
class CountingSink : public Quellar::IRemotingClientNotifySink {
public:
    void OnClientClosed() override;
    int calls = 0;
    bool onGuiThread = true;
};

} // namespace RemotingTest
