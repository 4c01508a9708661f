#pragma once
// The processing stations that announce themselves on the local network with
// DNS-SD ("_docuvane-station._tcp"), found through the Avahi daemon. A
// browse is bounded by its time limit: without an Avahi daemon it fails at
// once, and a slow network costs at most the limit.

#include "KTypes.h"

struct TNetworkStation {
    KObj::CUnicodeString name;    // the station's own name
    KObj::CUnicodeString address; // host:port (IPv6 in brackets), as a station is added by
    bool tls = false;
};

class NetworkStations {
public:
    static constexpr const char* serviceType = "_docuvane-station._tcp";

    // True with what answered within timeoutMs; false with the reason when
    // no Avahi daemon answers.
    static bool Browse(int timeoutMs, KObj::CArray<TNetworkStation>& found, KObj::CUnicodeString& error);
};
