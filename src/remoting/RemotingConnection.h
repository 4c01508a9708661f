#pragma once
// One client's link to a service: the channel, the stubs of the three
// services, the handshake, the deadline of every call and the round-trip
// counter. Shared by the client object and the task objects it makes, so a
// task keeps working (or fails cleanly) whatever happens to its client.

#include "KBlocking.h"
#include "RemotingError.h"
#include "RemotingHealth.h"

#include "docuvane_remoting_v1.grpc.pb.h"

#include <grpcpp/channel.h>
#include <grpcpp/client_context.h>
#include <grpcpp/security/credentials.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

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

    bool IsOpen() const
    {
        std::lock_guard lock(lineMutex);
        return channel != nullptr;
    }
    const KObj::CUnicodeString& GetAddress() const { return address; }
    // "The processing server" etc., for error texts.
    KObj::CUnicodeString GetServiceText() const;
    pb::ServiceRole GetRemoteRole() const { return remoteRole; }

    pb::ProcessingServer::Stub& Server();
    pb::ProcessingStation::Stub& Station();
    pb::BackgroundTasksManager::Stub& TasksManager();
    // The current tasks stub, for another thread (the watch).
    std::shared_ptr<pb::BackgroundTasksManager::Stub> SharedTasksManager() const;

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

    // Runs one unary call that changes something, with the deadline;
    // fn(context) returns the status. It is sent once and never again by
    // itself: whether a call cut off by a reset took effect is unknown. The
    // call itself is long work (KObj::RunBlocking): the GUI thread stays live
    // while it waits. A failure is thrown as the matching exception.
    template <class Fn> void Call(Fn&& fn) { Run(fn, false); }
    // The same for a call that only reads. When the connection had answered
    // and the call finds it reset or refused (the service restarts), it is
    // asked once more on a fresh connection, which may wait for the service
    // until the call's deadline, before it counts as failed.
    template <class Fn> void Read(Fn&& fn) { Run(fn, true); }

    // What the clients of this address have seen of the service.
    const std::shared_ptr<RemotingHealth>& GetHealth() const { return health; }

    void SetTransportFailureHook(TTransportFailureHook hook) { transportFailureHook = std::move(hook); }

private:
    template <class Fn> void Run(Fn& fn, bool readOnly)
    {
        if (!IsOpen())
            RemotingError::ThrowNotConnected(GetServiceText());
        const KObj::int64 deadlineMs = KorvoNet::SteadyNowMs() + callTimeoutMs;
        ++roundTrips;
        const TTransportFailureHook hook = transportFailureHook;
        grpc::Status status;
        bool serviceGone = false;
        KObj::RunBlocking([&] {
            status = Attempt(fn, deadlineMs);
            if (readOnly && !status.ok() && ShouldRenew(status)) {
                ++roundTrips;
                Renew(deadlineMs);
                // A service that came back answers within a deadline of its own.
                status = Attempt(fn, KorvoNet::SteadyNowMs() + callTimeoutMs);
            }
            if (!status.ok() && hook.confirm && RemotingError::IsTransportFailure(status.error_code()))
                serviceGone = hook.confirm();
        });
        if (status.ok()) {
            NoteAnswer();
            return;
        }
        // The hook may end in a subscriber that disconnects this client.
        const KObj::CUnicodeString service = GetServiceText();
        const KObj::CUnicodeString failedAddress = address;
        const bool silent = WasSilent(status, deadlineMs);
        if (serviceGone && hook.tell)
            hook.tell();
        RemotingError::Throw(status, service, failedAddress, callTimeoutMs, silent, deadlineMs);
    }
    template <class Fn> static grpc::Status Attempt(Fn& fn, KObj::int64 deadlineMs)
    {
        grpc::ClientContext context;
        const KObj::int64 leftMs = std::max<KObj::int64>(0, deadlineMs - KorvoNet::SteadyNowMs());
        context.set_deadline(std::chrono::system_clock::now() + std::chrono::milliseconds(leftMs));
        return fn(context);
    }
    // True when the failure is a reset or refused connection that had answered.
    bool ShouldRenew(const grpc::Status& status) const;
    // Replaces the channel with a fresh one and waits (until the deadline)
    // for it to connect; the old one stays alive for calls still on it.
    void Renew(KObj::int64 deadlineMs);
    void NoteAnswer();
    // The service was seen silent before the failed call's deadline ran out.
    bool WasSilent(const grpc::Status& status, KObj::int64 deadlineMs) const;

    std::shared_ptr<grpc::Channel> CreateChannel(const KObj::CUnicodeString& target, KObj::int32 protocol) const;
    // The CA file and client certificate of the settings; throws when a file is unusable.
    static std::shared_ptr<grpc::ChannelCredentials> TlsCredentials(const KObj::CUnicodeString& target);
    // Says Hello over the channel; returns the failed status, or OK with the reply.
    grpc::Status Hello(const std::shared_ptr<grpc::Channel>& candidate, pb::HelloReply& reply, KObj::int32 timeoutMs);
    void Adopt(const std::shared_ptr<grpc::Channel>& candidate, const KObj::CUnicodeString& target,
               KObj::int32 transport, const pb::HelloReply& reply);
    // Makes the channel the one of every later call.
    void UseChannel(const std::shared_ptr<grpc::Channel>& fresh);
    void CheckRole(const KObj::CUnicodeString& target, const pb::HelloReply& reply) const;

    // A channel with its stubs. Replaced ones are kept until Close: a call
    // on another thread may still be using them.
    struct TLine {
        std::shared_ptr<grpc::Channel> channel;
        std::shared_ptr<pb::ProcessingServer::Stub> serverStub;
        std::shared_ptr<pb::ProcessingStation::Stub> stationStub;
        std::shared_ptr<pb::BackgroundTasksManager::Stub> tasksStub;
    };

    TClientRole role;
    mutable std::mutex lineMutex;
    std::shared_ptr<grpc::Channel> channel;
    std::shared_ptr<pb::ProcessingServer::Stub> serverStub;
    std::shared_ptr<pb::ProcessingStation::Stub> stationStub;
    std::shared_ptr<pb::BackgroundTasksManager::Stub> tasksStub;
    std::vector<TLine> retired;
    KObj::CUnicodeString address;
    KObj::int32 transportUsed = 0;
    std::atomic<bool> answered{false};
    std::shared_ptr<RemotingHealth> health;
    pb::ServiceRole remoteRole = pb::SERVICE_ROLE_UNSPECIFIED;
    KObj::int32 callTimeoutMs;
    std::atomic<KObj::int64> roundTrips{0};
    TTransportFailureHook transportFailureHook;
};

} // namespace Remoting
