#pragma once
// Who may change what. With client certificates required (--tls-client-ca),
// a certificate whose subject names the organizational unit "viewers" is a
// viewer's: it may call every reading operation and none that changes
// anything. Every other caller (any other certificate, or no TLS client
// certificate at all) is an administrator.

#include <grpcpp/server_context.h>

#include <QString>

#include <string>

namespace Daemon {

class ClientRole {
public:
    // The organizational unit (OU) that makes a certificate a viewer's.
    static constexpr const char* ViewerUnit = "viewers";

    // Whether the PEM certificate's subject has OU=viewers (compared without
    // regard to letter case).
    static bool IsViewerCertificate(const std::string& pem);
    // OK for an administrator; PERMISSION_DENIED naming the certificate and
    // what it may not do ("stop the server") for a viewer.
    static grpc::Status MayChange(const grpc::ServerContextBase* context, const char* action);
};

} // namespace Daemon
