/*
 * Announces a closed connection at most once, using two counters under one mutex: epoch marks the
 * current connection, deliveredEpoch the last one announced. PostClosed queues a call that carries
 * its epoch, and Deliver ignores it if NextEpoch or Reset has moved the counter on.
 */
#include "RemotingNotifier.h"

#include "KException.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdio>

namespace Remoting {

void RemotingNotifier::Subscribe(Quellar::IRemotingClientNotifySink* sink)
{
    if (!sink)
        KORVO_INTERNAL_ERROR("RemotingNotifier");
    std::lock_guard lock(mutex);
    // A sink is held once however often it subscribes, so it gets one call per closing.
    if (!sinks.contains(sink))
        sinks.append(sink);
}

void RemotingNotifier::Unsubscribe(Quellar::IRemotingClientNotifySink* sink)
{
    std::lock_guard lock(mutex);
    sinks.removeAll(sink);
}

void RemotingNotifier::Reset()
{
    std::lock_guard lock(mutex);
    sinks.clear();
    ++epoch;
}

KObj::uint64 RemotingNotifier::NextEpoch()
{
    std::lock_guard lock(mutex);
    return ++epoch;
}

void RemotingNotifier::PostClosed(KObj::uint64 closedEpoch)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return; // no event loop to deliver on
    // The queued call may run after this object is destroyed; a weak pointer makes it do nothing
    // then.
    std::weak_ptr<RemotingNotifier> weak = weak_from_this();
    QMetaObject::invokeMethod(
        app,
        [weak, closedEpoch] {
            if (std::shared_ptr<RemotingNotifier> self = weak.lock())
                self->Deliver(closedEpoch);
        },
        Qt::QueuedConnection);
}

void RemotingNotifier::Deliver(KObj::uint64 closedEpoch)
{
    QList<Quellar::IRemotingClientNotifySink*> targets;
    {
        std::lock_guard lock(mutex);
        // A call queued for epoch 3 stops here once Reset has made it 4, or if 3 was already
        // delivered.
        if (closedEpoch != epoch || deliveredEpoch == closedEpoch)
            return;
        deliveredEpoch = closedEpoch;
        // Handlers run on this copy without the lock, because Subscribe, Unsubscribe and Reset
        // take the same non-recursive mutex.
        targets = sinks;
    }
    for (Quellar::IRemotingClientNotifySink* sink : targets) {
        {
            // A sink may unsubscribe another one (or disconnect) from its handler.
            std::lock_guard lock(mutex);
            if (closedEpoch != epoch || !sinks.contains(sink))
                continue;
        }
        // Nothing may leave a queued call into Qt's event loop.
        try {
            sink->OnClientClosed();
        } catch (const KObj::CException& e) {
            KObj::Warning(e);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "OnClientClosed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "OnClientClosed: unknown exception\n");
        }
    }
}

} // namespace Remoting
