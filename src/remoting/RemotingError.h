#pragma once
// Turns gRPC failures into the foundation library's exceptions: transport
// failures (unreachable, deadline passed, connection dropped) become
// KorvoNet::CKorvoNetException, everything else KObj::CException. The texts
// name the service, its address and the cause in words.

#include "KException.h"

#include <grpcpp/support/status.h>

namespace Remoting {

class RemotingError {
public:
    // True for the status codes that mean the transport failed.
    static bool IsTransportFailure(grpc::StatusCode code);

    // What the transport saw: refused, reset, keepalive, deadline or other.
    static KorvoNet::CKorvoNetException::TCause TransportCause(const grpc::Status& status);

    // The cause of a transport failure in words ("connection refused").
    static KObj::CUnicodeString DescribeTransportFailure(const grpc::Status& status, KObj::int32 timeoutMs);

    // Throws the exception for a failed call. `service` names the service
    // ("The processing server"), `address` is where it was reached;
    // serviceSilent and deadlineMs go into a transport failure's exception.
    [[noreturn]] static void Throw(const grpc::Status& status, const KObj::CUnicodeString& service,
                                   const KObj::CUnicodeString& address, KObj::int32 timeoutMs,
                                   bool serviceSilent = false, KObj::int64 deadlineMs = 0);

    // The handshake of a connect failed; `tls` says whether the connection
    // used TLS, which explains a connection dropped at once.
    [[noreturn]] static void ThrowConnectFailure(const grpc::Status& status, const KObj::CUnicodeString& service,
                                                 const KObj::CUnicodeString& address, KObj::int32 timeoutMs, bool tls);

    // A call on a client that is not connected.
    [[noreturn]] static void ThrowNotConnected(const KObj::CUnicodeString& service);

    // The service answered with something this client cannot use.
    [[noreturn]] static void ThrowBadReply(const KObj::CUnicodeString& service, const KObj::CUnicodeString& address,
                                           const KObj::CUnicodeString& what);
};

} // namespace Remoting
