#pragma once
// The subscribers of one client and the delivery of OnClientClosed. The watch
// thread only posts; the sinks are called on the thread of the Qt
// application object through a queued call, and only while they are still
// subscribed to the same connection.

#include "Quellar.h"

#include <QList>

#include <memory>
#include <mutex>

namespace Remoting {

class RemotingNotifier : public std::enable_shared_from_this<RemotingNotifier> {
public:
    void Subscribe(Quellar::IRemotingClientNotifySink* sink);
    void Unsubscribe(Quellar::IRemotingClientNotifySink* sink);
    // Ends every subscription and drops deliveries still queued.
    void Reset();
    // A new connection: deliveries queued for the old one are dropped.
    KObj::uint64 NextEpoch();

    // Any thread: queue OnClientClosed for the subscribers of that connection.
    void PostClosed(KObj::uint64 epoch);
    // The application's thread: OnClientClosed now, unless it was delivered
    // for that connection already (the queued call then does nothing).
    void Deliver(KObj::uint64 epoch);

private:
    std::mutex mutex;
    QList<Quellar::IRemotingClientNotifySink*> sinks;
    KObj::uint64 epoch = 0;
    KObj::uint64 deliveredEpoch = 0;
};

} // namespace Remoting
