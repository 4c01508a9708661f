#pragma once
// What the clients of one service (one address) have lately seen of it: the
// watch notes when its heartbeats stop, every answer (a call that succeeded,
// an event of the watch) clears that. A call that then runs out of time can
// tell a service that hangs from one that merely lost a connection. Shared
// by every client of the address, since a server's two clients reach the
// same process.

#include "KTypes.h"

#include <atomic>
#include <memory>

namespace Remoting {

class RemotingHealth {
public:
    // The record of the target ("host:port", "unix:path"); one per target
    // while any client holds it.
    static std::shared_ptr<RemotingHealth> For(const KObj::CUnicodeString& target);

    // The watch heard nothing for its silence time.
    void NoteSilence();
    // The service answered.
    void NoteAnswer();
    // True when the service fell silent before that moment (steady clock, ms)
    // and has not answered since.
    bool SilentBefore(KObj::int64 momentMs) const;

private:
    std::atomic<KObj::int64> silentSinceMs{0};
};

} // namespace Remoting
