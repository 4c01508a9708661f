/*
 * Runs the connection's life cycle for the clients built on it and calls their hooks at fixed
 * points. A connect closes the old link, opens the new one and then calls OnConnected; if opening
 * throws, that hook is skipped.
 */
#include "RemotingClient.h"

namespace Remoting {

RemotingClient::RemotingClient(RemotingConnection::TClientRole role)
    : connection(std::make_shared<RemotingConnection>(role))
{
}

RemotingClient::~RemotingClient() = default;

void RemotingClient::Connect(const KObj::CUnicodeString& address, KObj::int32 protocol)
{
    Close();
    connection->Open(address, protocol);
    OnConnected();
}

void RemotingClient::ConnectLocal(const KObj::CUnicodeString& address, const KObj::CUnicodeString& endpoint,
                                  KObj::int32 flags)
{
    // Local endpoints exist only on this computer; the flags (32: the user's
    // own service) choose nothing else here.
    if (!address.trimmed().isEmpty())
        throw KObj::CException(
            QStringLiteral("Cannot connect to \"%1\": a local endpoint can only be reached on this computer")
                .arg(address.trimmed()));
    // Comes after the address check, so a refused address leaves an existing connection open.
    Close();
    connection->OpenLocal(endpoint);
    OnConnected();
}

void RemotingClient::Close()
{
    if (!connection->IsOpen())
        return;
    // The hook runs while the link is still open, and not at all for a client that is already
    // closed.
    OnClosing();
    connection->Close();
}

void RemotingClient::Disconnect()
{
    Close();
    // Runs even if there was nothing to close.
    OnDisconnected();
}

} // namespace Remoting
