#pragma once
// Keeps a daemon reachable when descriptors run short. gRPC's listener gives up
// for good on the first accept that fails for want of descriptors; this unit
// supplies the accept4 the library calls, refuses connections beyond a ceiling
// below the descriptor limit at once, and never lets that failure reach gRPC.

#include <sys/resource.h>

namespace Daemon {

class ConnectionGuard {
public:
    // Raises the soft descriptor limit to the hard one and arms the ceiling;
    // returns the limit now in force.
    static rlim_t Install();
    // Accepted connections are closed at once while this many descriptors
    // (or more) are in use: the rest stays for the daemon's own files.
    static long Ceiling(rlim_t limit);
};

} // namespace Daemon
