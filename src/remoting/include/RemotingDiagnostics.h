#pragma once
// A side interface of every client object of the RPCClientWrappers module,
// reached by dynamic cast like the Quellar interfaces. Tests, benchmarks and
// the probe use it to see how many remote calls a refresh costs.

#include "Quellar.h"

namespace Remoting {

class IRemotingDiagnostics : public virtual KObj::CObject {
public:
    // Remote calls this client (and the task objects it made) has sent,
    // counting the connect handshake.
    virtual KObj::int64 GetRoundTrips() const = 0;
    // The deadline of every call, in milliseconds.
    virtual KObj::int32 GetCallTimeout() const = 0;
    // The address the client is connected to ("host:port" or "unix:path"),
    // empty when not connected.
    virtual KObj::CUnicodeString GetConnectedAddress() const = 0;
};

} // namespace Remoting
