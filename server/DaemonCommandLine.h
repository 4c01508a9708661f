#pragma once
// The daemon's command line:
//   docuvaned server       [--listen HOST:PORT] [--name N] [--config FILE] [--project NAME[:test][:off]]...
//                          [--station LOCATION]... [--stopped] [--lost-task-timeout SECONDS]
//                          [--port-file FILE] [--insecure]
//                          [--station-ca FILE] [--station-cert FILE --station-key FILE]
//   docuvaned station      [--listen HOST:PORT] [--name N] [--executors N] [--port-file FILE] [--insecure]
//   server and station also [--tls-cert FILE --tls-key FILE [--tls-client-ca FILE]]
//   docuvaned user-service [--socket PATH] [--executors N]
//   docuvaned workload     (--server ADDR | --user-socket PATH) --count N [work options]
//   docuvaned make-samples FOLDER [--batches N]
// server also takes --data FOLDER (its database); station also takes --config FILE (its projects).
// Every subcommand takes --log-level debug|info|warning|error.

#include "DaemonTls.h"
#include "ServerConfig.h"
#include "WorkloadCommand.h"

#include <QString>
#include <QStringList>

namespace Daemon {

enum TDaemonRole { DR_Server, DR_Station, DR_UserService, DR_Workload, DR_MakeSamples };

struct DaemonOptions {
    TDaemonRole role = DR_Server;
    QString listen;     // "host:port"; empty for the role's default
    QString name;       // server or station name; empty for the computer name
    QString portFile;   // receives the port actually listened on
    QString socketPath; // user service; empty for the default endpoint
    bool insecure = false;
    // DNS-SD announcement: by default only when listening beyond loopback.
    enum TDnsSd { DNSSD_Auto, DNSSD_On, DNSSD_Off } dnsSd = DNSSD_Auto;
    TlsOptions tls;
    int executors = 0;          // station: what "undefined" means; user service: parallel tasks
    int maxWatchStreams = 1024; // Watch streams open at once; more are refused
    ServerConfig server;        // a station reads only the projects of its --config
    WorkloadOptions workload;
    QString samplesFolder; // make-samples
    int sampleBatches = 3;
    bool helpRequested = false; // --help or -h after the subcommand: print its options, run nothing
};

class DaemonCommandLine {
public:
    // arguments without the program name; false with a readable error.
    static bool Parse(const QStringList& arguments, DaemonOptions& options, QString& error);
    static QString Usage();
    // The options of one subcommand, each with what it does.
    static QString Usage(TDaemonRole role);
    // The user service's socket when none is given: $XDG_RUNTIME_DIR/docuvane/user-service.sock,
    // or <temp>/docuvane-<uid>/user-service.sock.
    static QString DefaultUserSocket();
};

} // namespace Daemon
