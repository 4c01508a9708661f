#pragma once
// One client's link to a service: the channel, the stubs of the three
// services, the handshake, the deadline of every call and the round-trip
// counter. Shared by the client object and the task objects it makes, so a
// task keeps working (or fails cleanly) whatever happens to its client.

#include "KBlocking.h"
#include "RemotingError.h"

#include "docuvane_remoting_v1.grpc.pb.h"

#include <grpcpp/channel.h>
#include <grpcpp/client_context.h>
#include <grpcpp/security/credentials.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace Remoting {

namespace pb = docuvane::remoting::v1;

class RemotingConnection {
public:
    // What the client expects at the other end.
    enum TClientRole {
        CR_Server,       // the processing server
        CR_Station,      // a processing station
        CR_TasksManager, // a background tasks manager: on a server, a station or the user service
    };

    explicit RemotingConnection(TClientRole role);

    // Parses the address, opens the channel and says Hello; throws on failure
    // and leaves the connection closed.
    void Open(const KObj::CUnicodeString& address, KObj::int32 protocol);
    // The same over a local socket (the user's service).
    void OpenLocal(const KObj::CUnicodeString& endpoint);
    void Close();

    bool IsOpen() const { return channel != nullptr; }
    const std::shared_ptr<grpc::Channel>& GetChannel() const { return channel; }
    const KObj::CUnicodeString& GetAddress() const { return address; }
    // "The processing server" etc., for error texts.
    KObj::CUnicodeString GetServiceText() const;
    pb::ServiceRole GetRemoteRole() const { return remoteRole; }

    pb::ProcessingServer::Stub& Server();
    pb::ProcessingStation::Stub& Station();
    pb::BackgroundTasksManager::Stub& TasksManager();
    std::shared_ptr<pb::BackgroundTasksManager::Stub> SharedTasksManager() const { return tasksStub; }

    KObj::int32 GetCallTimeout() const { return callTimeoutMs; }
    KObj::int64 GetRoundTrips() const { return roundTrips.load(); }

    // What a client does when a call fails because the transport failed:
    // confirm runs where the call ran (on a worker when the GUI thread handed
    // the call over; it may wait) and says whether the service is gone; tell
    // then runs on the thread that made the call, before the failure is
    // thrown.
    struct TTransportFailureHook {
        std::function<bool()> confirm;
        std::function<void()> tell;
    };

    // Runs one unary call with the deadline; fn(context) returns the status.
    // The call itself is long work (KObj::RunBlocking): the GUI thread stays
    // live while it waits. A failure is thrown as the matching exception.
    template <class Fn> void Call(Fn&& fn)
    {
        if (!channel)
            RemotingError::ThrowNotConnected(GetServiceText());
        grpc::ClientContext context;
        context.set_deadline(std::chrono::system_clock::now() + std::chrono::milliseconds(callTimeoutMs));
        ++roundTrips;
        const TTransportFailureHook hook = transportFailureHook;
        grpc::Status status;
        bool serviceGone = false;
        KObj::RunBlocking([&] {
            status = fn(context);
            if (!status.ok() && hook.confirm && RemotingError::IsTransportFailure(status.error_code()))
                serviceGone = hook.confirm();
        });
        if (!status.ok()) {
            // The hook may end in a subscriber that disconnects this client.
            const KObj::CUnicodeString service = GetServiceText();
            const KObj::CUnicodeString failedAddress = address;
            if (serviceGone && hook.tell)
                hook.tell();
            RemotingError::Throw(status, service, failedAddress, callTimeoutMs);
        }
    }

    void SetTransportFailureHook(TTransportFailureHook hook) { transportFailureHook = std::move(hook); }

private:
    std::shared_ptr<grpc::Channel> CreateChannel(const KObj::CUnicodeString& target, KObj::int32 protocol) const;
    // The CA file and client certificate of the settings; throws when a file is unusable.
    static std::shared_ptr<grpc::ChannelCredentials> TlsCredentials(const KObj::CUnicodeString& target);
    // Says Hello over the channel; returns the failed status, or OK with the reply.
    grpc::Status Hello(const std::shared_ptr<grpc::Channel>& candidate, pb::HelloReply& reply, KObj::int32 timeoutMs);
    void Adopt(const std::shared_ptr<grpc::Channel>& candidate, const KObj::CUnicodeString& target,
               const pb::HelloReply& reply);
    void CheckRole(const KObj::CUnicodeString& target, const pb::HelloReply& reply) const;

    TClientRole role;
    std::shared_ptr<grpc::Channel> channel;
    std::unique_ptr<pb::ProcessingServer::Stub> serverStub;
    std::unique_ptr<pb::ProcessingStation::Stub> stationStub;
    std::shared_ptr<pb::BackgroundTasksManager::Stub> tasksStub;
    KObj::CUnicodeString address;
    pb::ServiceRole remoteRole = pb::SERVICE_ROLE_UNSPECIFIED;
    KObj::int32 callTimeoutMs;
    std::atomic<KObj::int64> roundTrips{0};
    TTransportFailureHook transportFailureHook;
};

} // namespace Remoting
