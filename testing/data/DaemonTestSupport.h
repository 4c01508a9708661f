#pragma once
// Pieces for the tests against the reference daemons: a remote client's
// round-trip count, task submission for arranging a test, and replacing a
// remoting class in the factory for fault injection (restored afterwards).

#include "DaemonProcess.h"
#include "DataTestSupport.h"
#include "KFactory.h"
#include "Quellar.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace daemontest {

KObj::int64 RoundTrips(const KObj::CPtr<KObj::CObject>& client);
template <class T> KObj::int64 RoundTrips(const KObj::CPtr<T>& client)
{
    return RoundTrips(std::dynamic_pointer_cast<KObj::CObject>(client));
}

// Submits a task to the background tasks manager at the address, bypassing
// the console; returns its id. pages 0: the task only waits for a station.
KObj::CGuid SubmitTask(const QString& address, const QString& name, int pages = 0, int pageMillis = 10);

// An updater's test against a server daemon: settings of its own, scripted
// questions, the fake clock and application, and the server (not started).
class ServerDaemonTest : public ::testing::Test {
protected:
    TempSettingsHome home;
    ScriptedPrompt prompt;
    FakeClock clock;
    FakeMonitorApp app;
    DaemonProcess server{DaemonProcess::DR_Server};
};

// Replaces a class of the remoting module while it lives; the module's own
// registration comes back afterwards.
class ClassOverride {
public:
    ClassOverride(const char* className, KObj::TObjectCreator creator);
    ~ClassOverride();
    ClassOverride(const ClassOverride&) = delete;
    ClassOverride& operator=(const ClassOverride&) = delete;
};

// A server client that passes every call to a real one and records the
// connection calls.
class SpyServerClient : public Quellar::IDVProcessingServerClient {
public:
    explicit SpyServerClient(KObj::CPtr<Quellar::IDVProcessingServerClient> inner) : inner(std::move(inner)) {}

    void Connect(const QString& address, KObj::int32 protocol) override;
    void ConnectLocal(const QString& a, const QString& e, KObj::int32 f) override { Remoting().ConnectLocal(a, e, f); }
    void Disconnect() override;
    KObj::CPtr<Quellar::IProcessingServerSettings> GetServerSettings() override { return inner->GetServerSettings(); }
    void SetServerSettings(const KObj::CPtr<Quellar::IProcessingServerSettings>& s) override
    {
        inner->SetServerSettings(s);
    }
    void StartServer() override { inner->StartServer(); }
    void StopServer(KObj::int32 timeout) override { inner->StopServer(timeout); }
    KObj::int32 GetServerState() override { return inner->GetServerState(); }
    KObj::CUnicodeString GetServerStateDetails() override { return inner->GetServerStateDetails(); }
    KObj::CGuid AddStation(const QString& name, KObj::int32 flags) override { return inner->AddStation(name, flags); }
    void RemoveStation(const KObj::CGuid& id) override { inner->RemoveStation(id); }
    void StartStation(const KObj::CGuid& id) override { inner->StartStation(id); }
    void StopStation(const KObj::CGuid& id, KObj::int32 timeout) override { inner->StopStation(id, timeout); }
    void GetStations(KObj::CArray<KObj::CPtr<Quellar::IStationInfo>>& s) override { inner->GetStations(s); }
    void SetStationSettings(const KObj::CGuid& id, const KObj::CPtr<Quellar::IStationSettings>& s) override
    {
        inner->SetStationSettings(id, s);
    }

    std::vector<QString> calls; // "Connect <address>", "Disconnect"

private:
    Quellar::IRemotingClient& Remoting();
    KObj::CPtr<Quellar::IDVProcessingServerClient> inner;
};

// A tasks-manager client whose Connect fails with a network error, and which
// counts how often it was asked to connect.
class UnreachableTasksClient : public Quellar::IBackgroundTasksManagerClient {
public:
    void Connect(const QString& address, KObj::int32 protocol) override;
    void ConnectLocal(const QString&, const QString&, KObj::int32) override {}
    void Disconnect() override { ++disconnects; }
    void GetTasks(KObj::CArray<KObj::CPtr<Quellar::IBackgroundTask>>&) override {}

    static inline int connects = 0;
    int disconnects = 0;
};

} // namespace daemontest
