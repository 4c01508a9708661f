#pragma once
// The daemon's command line and configuration file, both from one table of
// options (Options()): the parser, the file reader, --help and the manual's
// check all read it.
//   docuvaned server|station [--config FILE] [options]   (docuvaned.conf(5))
//   docuvaned server|station --check-config FILE
//   docuvaned user-service [--socket PATH] [--executors N]
//   docuvaned workload (--server ADDR | --user-socket PATH) --count N [work options]
//   docuvaned make-samples FOLDER [--batches N]
//   docuvaned --version | --help
// The command line wins over the file; lists (projects, stations) add up.

#include "DaemonLog.h"
#include "DaemonTls.h"
#include "ServerConfig.h"
#include "WorkloadCommand.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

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
    TLogLevel logLevel = LL_Info;
    QString configFile;       // --config or --check-config
    bool checkConfig = false; // --check-config: check the file, run nothing
    // After a failed Parse: a usage error (EX_USAGE) or one in the configuration (EX_CONFIG).
    bool configFault = false;
};

struct OptionContext;

// One option: on the command line (option), in the file (key), or both.
struct DaemonOption {
    const char* option;    // "--listen"; nullptr: the file only
    unsigned roles;        // bits of TDaemonRole
    const char* valueName; // "HOST:PORT"; nullptr: a switch
    ConfigKey config;      // config.key nullptr: the command line only
    std::function<bool(OptionContext&, const QJsonValue&)> apply;
};

class DaemonCommandLine {
public:
    static constexpr int ExitUsage = 64;  // EX_USAGE
    static constexpr int ExitConfig = 78; // EX_CONFIG: the unit does not restart

    // arguments without the program name; false with a readable error.
    static bool Parse(const QStringList& arguments, DaemonOptions& options, QString& error);
    static const std::vector<DaemonOption>& Options();
    static QString Usage();
    // The options of one subcommand, each with what it does.
    static QString Usage(TDaemonRole role);
    // The user service's socket when none is given: $XDG_RUNTIME_DIR/docuvane/user-service.sock,
    // or <temp>/docuvane-<uid>/user-service.sock.
    static QString DefaultUserSocket();
};

} // namespace Daemon
