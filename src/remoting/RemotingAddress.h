#pragma once
// A service address as the user types it: "host", "host:port", "[v6]:port",
// each optionally with an "http://" or "https://" in front and a trailing
// slash. "https://" asks for TLS whatever the protocol value says; otherwise
// the protocol value chooses the transport.

#include "KTypes.h"

namespace Remoting {

class RemotingAddress {
public:
    // Parses the text; on failure IsValid is false and GetError says why.
    static RemotingAddress Parse(const KObj::CUnicodeString& text);

    bool IsValid() const { return error.isEmpty(); }
    const KObj::CUnicodeString& GetError() const { return error; }
    const KObj::CUnicodeString& GetHost() const { return host; }
    bool HasPort() const { return port != 0; }
    int GetPort() const { return port; }
    // The text began with "https://".
    bool IsSecure() const { return secure; }
    // "host:port" or "[v6]:port" with the given port when the text had none;
    // it is both the gRPC target and the name used in error texts.
    KObj::CUnicodeString GetTarget(int defaultPort) const;

private:
    KObj::CUnicodeString host;
    int port = 0;
    bool ipv6 = false;
    bool secure = false;
    KObj::CUnicodeString error;
};

} // namespace Remoting
