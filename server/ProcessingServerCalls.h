/*
 * Gives the outgoing station calls their time limits in milliseconds, turns such a limit into an
 * absolute deadline, and finds a readable text for a failed status, even one without a message.
 */
#pragma once
// What the processing server's outgoing calls to its stations share.

#include <grpcpp/support/status.h>

#include <QString>

#include <chrono>

namespace Daemon::ServerCalls {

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

} // namespace Daemon::ServerCalls
