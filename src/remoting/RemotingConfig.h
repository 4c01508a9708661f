#pragma once
// The remoting client's configuration: default ports, call deadlines, the
// user service's endpoint and the protocol values. One place, so that the
// client, its tests and docs/PROTOCOL.md agree.

#include "KTypes.h"

namespace Remoting {

class RemotingConfig {
public:
    static constexpr int ServerPort = 47100;  // processing server and its tasks manager
    static constexpr int StationPort = 47101; // processing station and its tasks manager

    static constexpr KObj::int32 ProtocolPlain = 1; // plain TCP (HTTP/2 without TLS)
    static constexpr KObj::int32 ProtocolTls = 2;   // TLS over TCP

    static constexpr KObj::int32 DefaultCallTimeoutMs = 10000;
    // The handshake of Connect waits at most this long, so that a wrong
    // address fails within a few seconds even with a long call deadline.
    static constexpr KObj::int32 MaxConnectTimeoutMs = 5000;

    // The deadline of every call: RAVELIN_REMOTING_CALL_TIMEOUT_MS when set
    // (tests), else the setting Remoting\CallTimeoutMs (per-user, then
    // installation-wide), else the default. Read on every connect.
    static KObj::int32 GetCallTimeoutMs();
    static KObj::int32 GetConnectTimeoutMs();

    // The protocol values for connections to a server and to a station:
    // RAVELIN_REMOTING_SERVER_PROTOCOL / _STATION_PROTOCOL when set, else the
    // settings Remoting\ServerProtocol / StationProtocol, else plain.
    static KObj::int32 GetServerProtocol();
    static KObj::int32 GetStationProtocol();

    // The TLS files, each a path to a PEM file: RAVELIN_REMOTING_CA_FILE /
    // _CLIENT_CERT_FILE / _CLIENT_KEY_FILE when set, else the settings
    // Remoting\CAFile, ClientCertFile, ClientKeyFile (per-user, then
    // installation-wide). Without a CA file the system's trusted certificates
    // decide; the client certificate is for services that admit only known
    // consoles.
    static KObj::CUnicodeString GetCAFile();
    static KObj::CUnicodeString GetClientCertFile();
    static KObj::CUnicodeString GetClientKeyFile();

    // The user service's local socket: $XDG_RUNTIME_DIR/docuvane/user-service.sock,
    // or <temp>/docuvane-<uid>/user-service.sock when XDG_RUNTIME_DIR is unset.
    static KObj::CUnicodeString GetUserEndpoint();
};

} // namespace Remoting
