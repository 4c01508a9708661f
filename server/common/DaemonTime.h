#pragma once
// Times on the wire: 100-ns intervals since 1601-01-01 UTC; 0 means not set.

#include <QtGlobal>

namespace Daemon {

class DaemonTime {
public:
    static qint64 Now();
    static qint64 FromUnixMillis(qint64 millis);
    // Milliseconds of a steady clock, for intervals.
    static qint64 SteadyMillis();
};

} // namespace Daemon
