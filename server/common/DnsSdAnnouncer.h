#pragma once
// Announces a listening daemon on the local network with DNS-SD through the
// Avahi daemon: "_docuvane-server._tcp" or "_docuvane-station._tcp", named
// after the service, with its port and a TXT record saying whether it speaks
// TLS ("tls=1") and its name. Without an Avahi daemon nothing is announced
// and the daemon runs on; Avahi's own thread does the work, so nothing here
// waits on it.

#include <QString>

#include <memory>

class DnsSdAnnouncer {
public:
    static constexpr const char* serverType = "_docuvane-server._tcp";
    static constexpr const char* stationType = "_docuvane-station._tcp";

    DnsSdAnnouncer();
    ~DnsSdAnnouncer();
    DnsSdAnnouncer(const DnsSdAnnouncer&) = delete;
    DnsSdAnnouncer& operator=(const DnsSdAnnouncer&) = delete;

    // False with the reason when no Avahi daemon takes the announcement.
    bool Start(const QString& type, const QString& name, int port, bool tls, QString& error);
    void Stop();

    struct State;

private:
    std::unique_ptr<State> state;
};
