#pragma once
// What the processing server's outgoing calls to its stations share.

#include "docuvane_remoting_v1.grpc.pb.h"

#include <grpcpp/client_context.h>
#include <grpcpp/support/status.h>

#include <QString>

#include <chrono>

namespace Daemon::ServerCalls {

namespace pb = docuvane::remoting::v1;

constexpr int ConnectTimeoutMillis = 3000;
constexpr int ReleaseTimeoutMillis = 2000;
constexpr int ProbeTimeoutMillis = 500;

inline std::chrono::system_clock::time_point DeadlineIn(qint64 millis)
{
    return std::chrono::system_clock::now() + std::chrono::milliseconds(millis);
}

inline QString StatusText(const grpc::Status& status)
{
    return QString::fromStdString(status.error_message().empty() ? std::string("no answer") : status.error_message());
}

// The handshake with a station daemon, within the given time.
inline grpc::Status HelloStation(pb::ProcessingStation::Stub& stub, qint64 timeoutMillis, pb::HelloReply* reply)
{
    grpc::ClientContext context;
    context.set_deadline(DeadlineIn(timeoutMillis));
    pb::HelloRequest hello;
    hello.set_client_name("docuvaned server");
    hello.set_protocol_version(1);
    return stub.Hello(&context, hello, reply);
}

} // namespace Daemon::ServerCalls
