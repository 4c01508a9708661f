#pragma once
// A daemon's listening address, "host:port" or "[v6]:port"; port 0 picks a
// free one. Anything but loopback needs TLS, or the explicit insecure switch.

#include <QString>

namespace Daemon {

class ListenAddress {
public:
    // The ports a server and a station listen on, and are reached on, when none is given.
    static constexpr int DefaultServerPort = 47100;
    static constexpr int DefaultStationPort = 47101;

    static bool Parse(const QString& text, ListenAddress& address, QString& error);
    bool IsLoopback() const;
    // The gRPC form, "host:port" or "[v6]:port".
    std::string Target() const;
    const QString& Host() const { return host; }
    int Port() const { return port; }

private:
    QString host;
    int port = 0;
    bool ipv6 = false;
};

} // namespace Daemon
