#include "DaemonCommandLine.h"

#include "DaemonLog.h"
#include "ListenAddress.h"

#include <QDir>
#include <QSysInfo>

#include <unistd.h>

namespace Daemon {

namespace {

bool ParseInt(const QString& text, int min, int max, int& value)
{
    bool ok = false;
    const int parsed = text.toInt(&ok);
    if (!ok || parsed < min || parsed > max)
        return false;
    value = parsed;
    return true;
}

} // namespace

QString DaemonCommandLine::DefaultUserSocket()
{
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtimeDir.isEmpty())
        return QDir::cleanPath(runtimeDir + QStringLiteral("/docuvane/user-service.sock"));
    return QDir::cleanPath(QDir::tempPath() + QStringLiteral("/docuvane-%1/user-service.sock").arg(getuid()));
}

QString DaemonCommandLine::Usage()
{
    return QStringLiteral(
        "usage:\n"
        "  docuvaned server [--listen HOST:PORT] [--name NAME] [--config FILE] [--project NAME[:test][:off]]...\n"
        "                   [--station LOCATION]... [--stopped] [--lost-task-timeout SECONDS] [--port-file FILE]\n"
        "                   [--insecure]\n"
        "                   [--station-ca FILE] [--station-cert FILE --station-key FILE]\n"
        "  docuvaned station [--listen HOST:PORT] [--name NAME] [--executors N] [--port-file FILE] [--insecure]\n"
        "  server and station: [--tls-cert FILE --tls-key FILE [--tls-client-ca FILE]] (PEM; the key mode 0600)\n"
        "                   [--max-watch-streams N] (open Watch streams at once, default 1024)\n"
        "  docuvaned user-service [--socket PATH] [--executors N]\n"
        "  docuvaned workload (--server ADDR | --user-socket PATH) --count N [--pages P] [--page-millis MS]\n"
        "                   [--error-rate R] [--warning-rate R] [--info-rate R] [--outcome succeed|fail|warnings]\n"
        "                   [--priority high|normal|low] [--task-type T] [--project PATH] [--batch NAME]\n"
        "                   [--name PREFIX] [--user NAME] [--domain NAME] [--print-ids]\n"
        "  docuvaned make-samples FOLDER [--batches N]   (small images and text files for hot folders)\n"
        "server: [--data FOLDER] keeps its state in FOLDER; station: [--config FILE] names its projects\n"
        "for tests only: server [--test-db-max-pages N] lets the database grow to N pages at most (a full disk)\n"
        "every subcommand: [--log-level debug|info|warning|error]\n"
        "default ports: server 47100, station 47101; rates are entries per 100 pages\n");
}

QString DaemonCommandLine::Usage(TDaemonRole role)
{
    const QString listening = QStringLiteral(
        "  --listen HOST:PORT      address to listen on (default 127.0.0.1:%1); not loopback needs TLS or --insecure\n"
        "  --name NAME             the name shown to the console (default: the computer name)\n"
        "  --port-file FILE        write the port actually listened on into FILE\n"
        "  --insecure              listen on a non-loopback address without TLS (trusted networks only)\n"
        "  --dns-sd, --no-dns-sd   announce the service with DNS-SD (Avahi), or not (default: beyond loopback)\n"
        "  --tls-cert FILE         certificate chain (PEM) of this daemon; needs --tls-key\n"
        "  --tls-key FILE          its private key (PEM, mode 0600)\n"
        "  --tls-client-ca FILE    admit only clients with a certificate from this CA; one with OU=viewers\n"
        "                          may read but not change anything\n"
        "  --max-watch-streams N   Watch streams open at once (default 1024); more are refused\n");
    const QString common = QStringLiteral("  --log-level LEVEL       debug, info, warning or error (default info)\n"
                                          "  -h, --help              show these options\n");
    switch (role) {
    case DR_Server:
        return QStringLiteral("usage: docuvaned server [options]\n"
                              "Runs the processing server with its background tasks manager.\n") +
               listening.arg(ListenAddress::DefaultServerPort) +
               QStringLiteral(
                   "  --config FILE           projects and stations from a JSON file (see ServerConfig.h)\n"
                   "  --data FOLDER           keep the server's state (tasks, logs, settings) in FOLDER\n"
                   "  --test-db-max-pages N   for tests only: the database may not grow beyond N pages (a full disk)\n"
                   "  --project NAME[:test][:off]  a project (repeatable); test: a test project, off: hot folder off\n"
                   "  --station LOCATION      a station the server knows and starts (repeatable)\n"
                   "  --stopped               start with the server stopped\n"
                   "  --lost-task-timeout SECONDS  fail a task whose station stays silent this long after its\n"
                   "                          connection broke (default 300)\n"
                   "  --station-ca FILE       CA that the stations' certificates come from (TLS to stations)\n"
                   "  --station-cert FILE     client certificate shown to the stations; needs --station-key\n"
                   "  --station-key FILE      its private key (PEM, mode 0600)\n") +
               common;
    case DR_Station:
        return QStringLiteral("usage: docuvaned station [options]\n"
                              "Runs a processing station with its own background tasks manager.\n") +
               listening.arg(ListenAddress::DefaultStationPort) +
               QStringLiteral(
                   "  --executors N           tasks run at the same time, 1 to 64\n"
                   "  --config FILE           the projects this station processes (JSON, as the server's)\n") +
               common;
    case DR_UserService:
        return QStringLiteral(
                   "usage: docuvaned user-service [options]\n"
                   "Runs this user's background task service on a local socket.\n"
                   "  --socket PATH           the socket (default $XDG_RUNTIME_DIR/docuvane/user-service.sock)\n"
                   "  --executors N           tasks run at the same time, 1 to 64 (default 2)\n") +
               common;
    case DR_Workload:
        return QStringLiteral("usage: docuvaned workload (--server ADDR | --user-socket PATH) --count N [options]\n"
                              "Submits synthetic tasks for demonstrations and measurements.\n"
                              "  --server ADDR           a processing server, host[:port]\n"
                              "  --user-socket PATH      or a user service's socket\n"
                              "  --count N               how many tasks\n"
                              "  --pages P               pages per task (default 10)\n"
                              "  --page-millis MS        time per page (default 200)\n"
                              "  --error-rate R          error log entries per 100 pages\n"
                              "  --warning-rate R        warning log entries per 100 pages\n"
                              "  --info-rate R           information log entries per 100 pages (default 100)\n"
                              "  --outcome O             succeed, fail or warnings\n"
                              "  --priority P            high, normal or low\n"
                              "  --task-type T           task type 0 to 14\n"
                              "  --project PATH          the project path of every task\n"
                              "  --batch NAME            the batch name of every task\n"
                              "  --name PREFIX           task names begin with PREFIX\n"
                              "  --user NAME, --domain NAME  the creator of the tasks\n"
                              "  --print-ids             print the identifier of every task submitted\n") +
               common;
    case DR_MakeSamples:
        return QStringLiteral("usage: docuvaned make-samples FOLDER [options]\n"
                              "Writes small page images and text files for hot folders into FOLDER.\n"
                              "  --batches N             how many batch folders, 1 to 100 (default 3)\n") +
               common;
    }
    return Usage();
}

bool DaemonCommandLine::Parse(const QStringList& arguments, DaemonOptions& options, QString& error)
{
    if (arguments.isEmpty()) {
        error = QStringLiteral("no subcommand given");
        return false;
    }
    const QString command = arguments.first();
    if (command == QLatin1String("server"))
        options.role = DR_Server;
    else if (command == QLatin1String("station"))
        options.role = DR_Station;
    else if (command == QLatin1String("user-service"))
        options.role = DR_UserService;
    else if (command == QLatin1String("workload"))
        options.role = DR_Workload;
    else if (command == QLatin1String("make-samples"))
        options.role = DR_MakeSamples;
    else {
        error = QStringLiteral("unknown subcommand \"%1\"").arg(command);
        return false;
    }

    // Help answers whoever is stuck, whatever else is wrong on the line.
    if (arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"))) {
        options.helpRequested = true;
        return true;
    }

    WorkloadOptions& work = options.workload;
    work.request.set_priority(pb::TASK_PRIORITY_NORMAL);
    pb::SyntheticWork& synthetic = *work.request.mutable_synthetic();
    synthetic.set_pages(10);
    synthetic.set_page_millis(200);
    synthetic.set_infos_per_100_pages(100);
    QString configFile;

    const TDaemonRole role = options.role;
    const bool listens = role == DR_Server || role == DR_Station;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString option = arguments[i];
        if (role == DR_MakeSamples && !option.startsWith(QLatin1String("--")) && options.samplesFolder.isEmpty()) {
            options.samplesFolder = option;
            continue;
        }
        // Every option takes a value except these switches.
        if (option == QLatin1String("--insecure") && listens) {
            options.insecure = true;
            continue;
        }
        if ((option == QLatin1String("--dns-sd") || option == QLatin1String("--no-dns-sd")) && listens &&
            role != DR_UserService) {
            options.dnsSd = option == QLatin1String("--dns-sd") ? DaemonOptions::DNSSD_On : DaemonOptions::DNSSD_Off;
            continue;
        }
        if (option == QLatin1String("--stopped") && role == DR_Server) {
            options.server.startStopped = true;
            continue;
        }
        if (option == QLatin1String("--print-ids") && role == DR_Workload) {
            work.printIds = true;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            error = QStringLiteral("%1 needs a value").arg(option);
            return false;
        }
        const QString value = arguments[++i];
        int number = 0;
        auto intValue = [&](int min, int max) {
            if (ParseInt(value, min, max, number))
                return true;
            error =
                QStringLiteral("%1 takes a number from %2 to %3, not \"%4\"").arg(option).arg(min).arg(max).arg(value);
            return false;
        };
        if (option == QLatin1String("--log-level")) {
            TLogLevel level = LL_Info;
            if (!DaemonLog::ParseLevel(value, level)) {
                error = QStringLiteral("unknown log level \"%1\"").arg(value);
                return false;
            }
            DaemonLog::SetLevel(level);
        } else if (option == QLatin1String("--listen") && listens) {
            options.listen = value;
        } else if (option == QLatin1String("--port-file") && listens) {
            options.portFile = value;
        } else if (option == QLatin1String("--tls-cert") && listens) {
            options.tls.certFile = value;
        } else if (option == QLatin1String("--tls-key") && listens) {
            options.tls.keyFile = value;
        } else if (option == QLatin1String("--tls-client-ca") && listens) {
            options.tls.clientCaFile = value;
        } else if (option == QLatin1String("--station-ca") && role == DR_Server) {
            options.tls.stationCaFile = value;
        } else if (option == QLatin1String("--station-cert") && role == DR_Server) {
            options.tls.stationCertFile = value;
        } else if (option == QLatin1String("--station-key") && role == DR_Server) {
            options.tls.stationKeyFile = value;
        } else if (option == QLatin1String("--max-watch-streams") && listens) {
            if (!intValue(1, 1000000))
                return false;
            options.maxWatchStreams = number;
        } else if (option == QLatin1String("--name") && listens) {
            options.name = value;
        } else if (option == QLatin1String("--executors") && (role == DR_Station || role == DR_UserService)) {
            if (!intValue(1, 64))
                return false;
            options.executors = number;
        } else if (option == QLatin1String("--socket") && role == DR_UserService) {
            options.socketPath = value;
        } else if (option == QLatin1String("--config") && (role == DR_Server || role == DR_Station)) {
            configFile = value;
        } else if (option == QLatin1String("--data") && role == DR_Server) {
            options.server.dataFolder = value;
        } else if (option == QLatin1String("--test-db-max-pages") && role == DR_Server) {
            if (!intValue(1, 1 << 30))
                return false;
            options.server.testDatabaseMaxPages = number;
        } else if (option == QLatin1String("--lost-task-timeout") && role == DR_Server) {
            if (!intValue(1, 604800))
                return false;
            options.server.lostTaskTimeoutSeconds = number;
        } else if (option == QLatin1String("--batches") && role == DR_MakeSamples) {
            if (!intValue(1, 100))
                return false;
            options.sampleBatches = number;
        } else if (option == QLatin1String("--project") && role == DR_Server) {
            if (!options.server.AddProject(value, error))
                return false;
        } else if (option == QLatin1String("--station") && role == DR_Server) {
            options.server.AddStation(value);
        } else if (role == DR_Workload && option == QLatin1String("--server")) {
            work.serverAddress = value;
        } else if (role == DR_Workload && option == QLatin1String("--user-socket")) {
            work.userSocket = value;
        } else if (role == DR_Workload && option == QLatin1String("--count")) {
            if (!intValue(1, 10000000))
                return false;
            work.count = number;
        } else if (role == DR_Workload && option == QLatin1String("--pages")) {
            if (!intValue(1, 1000000))
                return false;
            synthetic.set_pages(number);
        } else if (role == DR_Workload && option == QLatin1String("--page-millis")) {
            if (!intValue(0, 600000))
                return false;
            synthetic.set_page_millis(number);
        } else if (role == DR_Workload && option == QLatin1String("--error-rate")) {
            if (!intValue(0, 10000))
                return false;
            synthetic.set_errors_per_100_pages(number);
        } else if (role == DR_Workload && option == QLatin1String("--warning-rate")) {
            if (!intValue(0, 10000))
                return false;
            synthetic.set_warnings_per_100_pages(number);
        } else if (role == DR_Workload && option == QLatin1String("--info-rate")) {
            if (!intValue(0, 10000))
                return false;
            synthetic.set_infos_per_100_pages(number);
        } else if (role == DR_Workload && option == QLatin1String("--outcome")) {
            if (value == QLatin1String("succeed"))
                synthetic.set_outcome(pb::SyntheticWork::OUTCOME_SUCCEED);
            else if (value == QLatin1String("fail"))
                synthetic.set_outcome(pb::SyntheticWork::OUTCOME_FAIL);
            else if (value == QLatin1String("warnings"))
                synthetic.set_outcome(pb::SyntheticWork::OUTCOME_SUCCEED_WITH_WARNINGS);
            else {
                error = QStringLiteral("--outcome is succeed, fail or warnings, not \"%1\"").arg(value);
                return false;
            }
        } else if (role == DR_Workload && option == QLatin1String("--priority")) {
            if (value == QLatin1String("high"))
                work.request.set_priority(pb::TASK_PRIORITY_HIGH);
            else if (value == QLatin1String("normal"))
                work.request.set_priority(pb::TASK_PRIORITY_NORMAL);
            else if (value == QLatin1String("low"))
                work.request.set_priority(pb::TASK_PRIORITY_LOW);
            else {
                error = QStringLiteral("--priority is high, normal or low, not \"%1\"").arg(value);
                return false;
            }
        } else if (role == DR_Workload && option == QLatin1String("--task-type")) {
            if (!intValue(0, 14))
                return false;
            work.request.set_task_type(number);
        } else if (role == DR_Workload && option == QLatin1String("--project")) {
            work.request.set_project_path(value.toStdString());
        } else if (role == DR_Workload && option == QLatin1String("--batch")) {
            work.request.set_batch_name(value.toStdString());
        } else if (role == DR_Workload && option == QLatin1String("--name")) {
            work.namePrefix = value;
        } else if (role == DR_Workload && option == QLatin1String("--user")) {
            work.request.mutable_creator()->set_user_name(value.toStdString());
        } else if (role == DR_Workload && option == QLatin1String("--domain")) {
            work.request.mutable_creator()->set_domain(value.toStdString());
        } else {
            error = QStringLiteral("unknown option \"%1\" for %2").arg(option, command);
            return false;
        }
    }

    const TlsOptions& tls = options.tls;
    if (tls.certFile.isEmpty() != tls.keyFile.isEmpty()) {
        error = QStringLiteral("--tls-cert and --tls-key go together");
        return false;
    }
    if (!tls.clientCaFile.isEmpty() && tls.certFile.isEmpty()) {
        error = QStringLiteral("--tls-client-ca needs --tls-cert and --tls-key");
        return false;
    }
    if (tls.stationCertFile.isEmpty() != tls.stationKeyFile.isEmpty()) {
        error = QStringLiteral("--station-cert and --station-key go together");
        return false;
    }

    switch (role) {
    case DR_Server:
        if (options.listen.isEmpty())
            options.listen = QStringLiteral("127.0.0.1:%1").arg(ListenAddress::DefaultServerPort);
        options.server.name = options.name;
        if (!configFile.isEmpty() && !options.server.Load(configFile, error))
            return false;
        if (options.server.name.isEmpty())
            options.server.name = QSysInfo::machineHostName();
        return options.server.Validate(error);
    case DR_Station:
        if (options.listen.isEmpty())
            options.listen = QStringLiteral("127.0.0.1:%1").arg(ListenAddress::DefaultStationPort);
        if (options.name.isEmpty())
            options.name = QSysInfo::machineHostName();
        return configFile.isEmpty() || options.server.Load(configFile, error);
    case DR_MakeSamples:
        if (options.samplesFolder.isEmpty()) {
            error = QStringLiteral("make-samples needs a folder");
            return false;
        }
        return true;
    case DR_UserService:
        if (options.socketPath.isEmpty())
            options.socketPath = DefaultUserSocket();
        if (options.executors == 0)
            options.executors = 2;
        return true;
    case DR_Workload:
        if (work.serverAddress.isEmpty() == work.userSocket.isEmpty()) {
            error = QStringLiteral("workload needs exactly one of --server ADDR and --user-socket PATH");
            return false;
        }
        if (work.count <= 0) {
            error = QStringLiteral("workload needs --count N");
            return false;
        }
        if (!work.request.creator().user_name().size())
            work.request.mutable_creator()->set_user_name(
                qEnvironmentVariable("USER", QStringLiteral("user")).toStdString());
        return true;
    }
    return true;
}

} // namespace Daemon
