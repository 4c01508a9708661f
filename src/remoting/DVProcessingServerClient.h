/*
 * Joins the server interface with the shared connection base: connecting and closing come from
 * RemotingClient, while the methods here work over its link. The only state added is the last
 * server state, held in four fields of which stateCached says whether the others count.
 */
#pragma once
// The processing server's client.

#include "RemotingClient.h"

namespace Remoting {

class DVProcessingServerClient : public Quellar::IDVProcessingServerClient, public RemotingClient {
public:
    DVProcessingServerClient();

    KObj::CPtr<Quellar::IProcessingServerSettings> GetServerSettings() override;
    void SetServerSettings(const KObj::CPtr<Quellar::IProcessingServerSettings>& settings) override;
    void StartServer() override;
    void StopServer(KObj::int32 timeout) override;
    // Cached for at most a second; dropped by every call that changes it.
    KObj::int32 GetServerState() override;
    KObj::CUnicodeString GetServerStateDetails() override;
    KObj::CGuid AddStation(const KObj::CUnicodeString& name, KObj::int32 flags) override;
    void RemoveStation(const KObj::CGuid& id) override;
    void StartStation(const KObj::CGuid& id) override;
    void StopStation(const KObj::CGuid& id, KObj::int32 timeout) override;
    void GetStations(KObj::CArray<KObj::CPtr<Quellar::IStationInfo>>& stations) override;
    void SetStationSettings(const KObj::CGuid& id, const KObj::CPtr<Quellar::IStationSettings>& settings) override;

protected:
    // The next connection may lead to another server, whose state must not be answered from this
    // one's cache.
    void OnClosing() override { stateCached = false; }

private:
    static constexpr KObj::uint32 StateCacheMs = 1000;

    bool stateCached = false;
    // The initial value is never returned, because stateCached starts false and forces a fetch
    // first.
    KObj::int32 cachedState = 1;
    KObj::CUnicodeString cachedDetails;
    KObj::uint32 cachedTick = 0;
};

} // namespace Remoting
