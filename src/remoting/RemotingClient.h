#pragma once
// What every client object of the module shares: Connect, ConnectLocal,
// Disconnect and the diagnostics, over one RemotingConnection.

#include "Quellar.h"
#include "RemotingConnection.h"
#include "RemotingDiagnostics.h"

namespace Remoting {

class RemotingClient : public virtual Quellar::IRemotingClient, public virtual IRemotingDiagnostics {
public:
    explicit RemotingClient(RemotingConnection::TClientRole role);
    ~RemotingClient() override;

    void Connect(const KObj::CUnicodeString& address, KObj::int32 protocol) override;
    void ConnectLocal(const KObj::CUnicodeString& address, const KObj::CUnicodeString& endpoint,
                      KObj::int32 flags) override;
    void Disconnect() override;

    KObj::int64 GetRoundTrips() const override { return connection->GetRoundTrips(); }
    KObj::int32 GetCallTimeout() const override { return connection->GetCallTimeout(); }
    KObj::CUnicodeString GetConnectedAddress() const override { return connection->GetAddress(); }

protected:
    // Hooks around the connection's life; the base's do nothing. OnClosing
    // runs before every close (Disconnect, and Connect on an open client);
    // OnDisconnected only after Disconnect.
    virtual void OnConnected() {}
    virtual void OnClosing() {}
    virtual void OnDisconnected() {}

    RemotingConnection& Link() { return *connection; }
    const std::shared_ptr<RemotingConnection>& SharedLink() const { return connection; }

private:
    void Close();

    std::shared_ptr<RemotingConnection> connection;
};

} // namespace Remoting
