/*
 * Turns the arguments after the program name, and for server and station also a configuration
 * file, into one DaemonOptions. A single table drives it: a row gives the option name, the file
 * key, the roles it belongs to and an apply function that stores the value. Parse first converts
 * the command line to JSON values, then reads the file, then applies the command line on top, so
 * both sources go through the same apply functions. OptionContext tells such a function which
 * source it serves, which decides how paths are resolved and how errors are worded. Cross-checks
 * between options and the role's defaults come last, once both sources are merged.
 */
#include "DaemonCommandLine.h"

#include "ListenAddress.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSysInfo>

#include <algorithm>

#include <unistd.h>

namespace Daemon {

// What an option's apply function works on: the options, and where the value
// came from, for its error messages.
struct OptionContext {
    DaemonOptions& options;
    const ConfigDocument* document; // set while the file is read
    QString path;                   // the value's key in the file
    QString option;                 // or its option on the command line
    // The caller's string. An apply function may return false and leave it empty; ReadFile and
    // Parse then fill in a general message through Fail.
    QString& error;

    // Returns false so that a caller can report and give up in one statement. With a document the
    // message is tied to the key in the file; otherwise it reads like "--option: message". The
    // two-argument arg() replaces both markers in one pass, so a percent sign in the option or
    // message is not taken for a marker.
    bool Fail(const QString& message)
    {
        error = document ? document->ErrorAt(path, message) : QStringLiteral("%1: %2").arg(option, message);
        return false;
    }
    // A folder from the file is taken from the file's folder.
    QString Folder(const QJsonValue& value) const
    {
        const QString folder = value.toString();
        // Paths from the command line stay as typed and so depend on the working directory. An
        // empty value must stay empty, because later checks read empty as "not set"; filePath
        // would turn it into the file's own folder.
        if (!document || folder.isEmpty() || QFileInfo(folder).isAbsolute())
            return folder;
        // With the file /etc/d/x.conf, the value "tls/cert.pem" becomes /etc/d/tls/cert.pem.
        // absolutePath makes this hold for a file that was itself named by a relative path.
        return QDir(QFileInfo(document->FileName()).absolutePath()).filePath(folder);
    }
};

namespace {

// One bit for each role, at the position of its TDaemonRole value: 1, 2, 4, 8 and 16. A row's
// roles are tested with 1u << role, so Listening is 3 and Every is 31.
constexpr unsigned Server = 1u << DR_Server;
constexpr unsigned Station = 1u << DR_Station;
constexpr unsigned User = 1u << DR_UserService;
constexpr unsigned Workload = 1u << DR_Workload;
constexpr unsigned Samples = 1u << DR_MakeSamples;
// Besides grouping shared options, this marks the roles whose rows count as keys of the
// configuration file; see FileKeys.
constexpr unsigned Listening = Server | Station;
constexpr unsigned Every = Server | Station | User | Workload | Samples;

// Indexed by TDaemonRole, and Parse casts a position found here back to the enum, so the order
// must match the enum's.
const char* const RoleNames[] = {"server", "station", "user-service", "workload", "make-samples"};

using Apply = std::function<bool(OptionContext&, const QJsonValue&)>;

// Makes an apply function that stores into the given member. The member pointer is captured by
// value, as the function lives on in the table after this call. It cannot report a wrong type:
// toString gives an empty string for a value that is not a string, so types have to be checked
// before it runs.
Apply Text(QString DaemonOptions::*member)
{
    return [member](OptionContext& c, const QJsonValue& v) {
        c.options.*member = v.toString();
        return true;
    };
}

// Like Text for whole numbers. The range is not looked at here; ToJson has done that for the
// command line. toInt gives 0 for a value that is not a whole number.
Apply Number(int DaemonOptions::*member)
{
    return [member](OptionContext& c, const QJsonValue& v) {
        c.options.*member = v.toInt();
        return true;
    };
}

// A pointer to a ServerConfig member cannot be used on DaemonOptions, so the nested struct needs
// its own pair of helpers.
Apply ServerText(QString ServerConfig::*member)
{
    return [member](OptionContext& c, const QJsonValue& v) {
        c.options.server.*member = v.toString();
        return true;
    };
}

Apply ServerNumber(int ServerConfig::*member)
{
    return [member](OptionContext& c, const QJsonValue& v) {
        c.options.server.*member = v.toInt();
        return true;
    };
}

// Goes through Folder, so a relative certificate or key path in the file is resolved against the
// file's folder, while one on the command line is left alone.
Apply TlsFile(QString TlsOptions::*member)
{
    return [member](OptionContext& c, const QJsonValue& v) {
        c.options.tls.*member = c.Folder(v);
        return true;
    };
}

// Takes a setter instead of a member pointer, since protobuf fields are reached through methods.
// The value goes straight into the request; mutable_synthetic creates the sub-message when it is
// not there yet.
Apply Synthetic(void (pb::SyntheticWork::*setter)(std::int32_t))
{
    return [setter](OptionContext& c, const QJsonValue& v) {
        (c.options.workload.request.mutable_synthetic()->*setter)(v.toInt());
        return true;
    };
}

// Builds the table. Rows may share an option name, as --listen, --name, --executors and --project
// do, as long as their roles do not overlap: FindOption takes the first match, so a second row for
// the same role would never be reached. The row order is also the order of the help text and the
// order in which file values are applied. The default text is only printed by Usage; the value
// that takes effect is set in DaemonOptions or Parse, so change both together.
std::vector<DaemonOption> MakeOptions()
{
    const QStringList levels{QStringLiteral("debug"), QStringLiteral("info"), QStringLiteral("warning"),
                             QStringLiteral("error")};
    return {
        // Listening: server and station.
        {"--listen",
         Server,
         "HOST:PORT",
         {"listen", CT_Text, "127.0.0.1:47100", "address to listen on; beyond loopback it needs TLS or insecure"},
         Text(&DaemonOptions::listen)},
        {"--listen",
         Station,
         "HOST:PORT",
         {"listen", CT_Text, "127.0.0.1:47101", "address to listen on; beyond loopback it needs TLS or insecure"},
         Text(&DaemonOptions::listen)},
        {"--name",
         Listening,
         "NAME",
         {"name", CT_Text, "the computer name", "the name shown to the console"},
         Text(&DaemonOptions::name)},
        {"--port-file",
         Listening,
         "FILE",
         {"port_file", CT_Text, nullptr, "write the port actually listened on into FILE"},
         [](OptionContext& c, const QJsonValue& v) {
             c.options.portFile = c.Folder(v);
             return true;
         }},
        {"--insecure",
         Listening,
         nullptr,
         {"insecure", CT_Bool, "false", "listen beyond loopback without TLS (trusted networks only)"},
         [](OptionContext& c, const QJsonValue& v) {
             c.options.insecure = v.toBool();
             return true;
         }},
        {"--dns-sd",
         Listening,
         nullptr,
         {"dns_sd", CT_Bool, "when listening beyond loopback", "announce the service with DNS-SD (Avahi)"},
         [](OptionContext& c, const QJsonValue& v) {
             // A false in the file means off, not automatic; DNSSD_Auto stays only when neither
             // source says anything. With both --dns-sd and --no-dns-sd on the command line the
             // later one wins, as they are applied in order.
             c.options.dnsSd = v.toBool() ? DaemonOptions::DNSSD_On : DaemonOptions::DNSSD_Off;
             return true;
         }},
        {"--no-dns-sd",
         Listening,
         nullptr,
         {nullptr, CT_Bool, nullptr, "do not announce the service"},
         [](OptionContext& c, const QJsonValue&) {
             // The value is ignored because a switch arrives as true. This row has no key, since
             // dns_sd set to false does the same in the file.
             c.options.dnsSd = DaemonOptions::DNSSD_Off;
             return true;
         }},
        {"--tls-cert",
         Listening,
         "FILE",
         {"tls_cert", CT_Text, nullptr, "certificate chain (PEM) of this daemon; needs tls_key"},
         TlsFile(&TlsOptions::certFile)},
        {"--tls-key",
         Listening,
         "FILE",
         {"tls_key", CT_Text, nullptr, "its private key (PEM, mode 0600)"},
         TlsFile(&TlsOptions::keyFile)},
        {"--tls-client-ca",
         Listening,
         "FILE",
         {"tls_client_ca", CT_Text, nullptr,
          "admit only clients with a certificate from this CA; one with OU=viewers may only read"},
         TlsFile(&TlsOptions::clientCaFile)},
        {"--max-watch-streams",
         Listening,
         "N",
         {"max_watch_streams", CT_Number, "1024", "Watch streams open at once; more are refused", 1, 1000000},
         Number(&DaemonOptions::maxWatchStreams)},
        {"--config",
         Listening,
         "FILE",
         {nullptr, CT_Text, nullptr, "read the configuration file (docuvaned.conf(5))"},
         Text(&DaemonOptions::configFile)},
        {"--check-config",
         Listening,
         "FILE",
         {nullptr, CT_Text, nullptr, "check the configuration file, say what is wrong, and start nothing"},
         [](OptionContext& c, const QJsonValue& v) {
             // Shares the field with --config, so when both are given the later one names the file
             // that is read. The flag does not shorten Parse: the file and the cross-checks are
             // gone through as for a normal start.
             c.options.configFile = v.toString();
             c.options.checkConfig = true;
             return true;
         }},
        // The server.
        {"--data",
         Server,
         "FOLDER",
         {"data_folder", CT_Text, "none: kept in memory", "keep the server's state (tasks, logs, settings) in FOLDER"},
         [](OptionContext& c, const QJsonValue& v) {
             c.options.server.dataFolder = c.Folder(v);
             return true;
         }},
        {nullptr,
         Server,
         nullptr,
         {"description", CT_Text, nullptr, "the server's description"},
         ServerText(&ServerConfig::description)},
        {nullptr,
         Server,
         nullptr,
         {"app_server", CT_Text, nullptr, "the application server's address"},
         ServerText(&ServerConfig::appServer)},
        {nullptr,
         Server,
         nullptr,
         {"scan_interval_millis", CT_Number, "500", "how often the hot folders are looked at", 20, 60000},
         ServerNumber(&ServerConfig::scanIntervalMillis)},
        {nullptr,
         Server,
         nullptr,
         {"settle_millis", CT_Number, "1000", "how long a file must stay unchanged before it is taken", 0, 3600000},
         ServerNumber(&ServerConfig::settleMillis)},
        {"--project",
         Server,
         "NAME[:test][:off]",
         {"projects", CT_ObjectList, "none",
          "the projects (see PROJECTS); on the command line a name, :test for a "
          "test project, :off for its hot folder off"},
         [](OptionContext& c, const QJsonValue& v) {
             // From the file the whole list is read out of the document at once and v is not used;
             // on the command line each --project adds one entry. The station's row uses the
             // document without this test, which holds because it has no option name and so is
             // reached only from ReadFile.
             if (c.document)
                 return c.options.server.ReadProjects(*c.document, c.error);
             return c.options.server.AddProject(v.toString(), c.error);
         }},
        {nullptr,
         Station,
         nullptr,
         {"projects", CT_ObjectList, "none", "the projects this station processes (see PROJECTS)"},
         [](OptionContext& c, const QJsonValue&) { return c.options.server.ReadProjects(*c.document, c.error); }},
        {"--station",
         Server,
         "LOCATION",
         {"stations", CT_ObjectList, "none",
          "the stations the server knows (see STATIONS); on the command line a location, started by the server"},
         [](OptionContext& c, const QJsonValue& v) {
             // The same split as for projects. The command-line branch has no failure to report,
             // so it returns true.
             if (c.document)
                 return c.options.server.ReadStations(*c.document, c.error);
             c.options.server.AddStation(v.toString());
             return true;
         }},
        {"--stopped",
         Server,
         nullptr,
         {"stopped", CT_Bool, "false", "start with the server stopped"},
         [](OptionContext& c, const QJsonValue& v) {
             c.options.server.startStopped = v.toBool();
             return true;
         }},
        {"--lost-task-timeout",
         Server,
         "SECONDS",
         {"lost_task_timeout", CT_Number, "300",
          "fail a task whose station stays silent this long after its connection broke", 1, 604800},
         ServerNumber(&ServerConfig::lostTaskTimeoutSeconds)},
        {"--station-ca",
         Server,
         "FILE",
         {"station_ca", CT_Text, nullptr, "CA that the stations' certificates come from (TLS to stations)"},
         TlsFile(&TlsOptions::stationCaFile)},
        {"--station-cert",
         Server,
         "FILE",
         {"station_cert", CT_Text, nullptr, "client certificate shown to the stations; needs station_key"},
         TlsFile(&TlsOptions::stationCertFile)},
        {"--station-key",
         Server,
         "FILE",
         {"station_key", CT_Text, nullptr, "its private key (PEM, mode 0600)"},
         TlsFile(&TlsOptions::stationKeyFile)},
        {"--test-db-max-pages",
         Server,
         "N",
         {nullptr, CT_Number, nullptr, "for tests only: the database may not grow beyond N pages (a full disk)", 1,
          1 << 30},
         ServerNumber(&ServerConfig::testDatabaseMaxPages)},
        // The station and the user service.
        {"--executors",
         Station,
         "N",
         {"executors", CT_Number, "undefined: the server's setting", "tasks run at the same time", 1, 64},
         Number(&DaemonOptions::executors)},
        {"--socket",
         User,
         "PATH",
         {nullptr, CT_Text, "$XDG_RUNTIME_DIR/docuvane/user-service.sock", "the socket to listen on"},
         Text(&DaemonOptions::socketPath)},
        {"--executors",
         User,
         "N",
         {nullptr, CT_Number, "2", "tasks run at the same time", 1, 64},
         Number(&DaemonOptions::executors)},
        // Every subcommand.
        {"--log-level",
         Every,
         "LEVEL",
         {"log_level", CT_Choice, "info", "the least important messages logged", 0, 0, levels},
         [](OptionContext& c, const QJsonValue& v) { return DaemonLog::ParseLevel(v.toString(), c.options.logLevel); }},
        // The workload generator.
        {"--server",
         Workload,
         "ADDR",
         {nullptr, CT_Text, nullptr, "a processing server, host[:port]"},
         [](OptionContext& c, const QJsonValue& v) {
             c.options.workload.serverAddress = v.toString();
             return true;
         }},
        {"--user-socket",
         Workload,
         "PATH",
         {nullptr, CT_Text, nullptr, "or a user service's socket"},
         [](OptionContext& c, const QJsonValue& v) {
             c.options.workload.userSocket = v.toString();
             return true;
         }},
        {"--count",
         Workload,
         "N",
         {nullptr, CT_Number, nullptr, "how many tasks", 1, 10000000},
         [](OptionContext& c, const QJsonValue& v) {
             c.options.workload.count = v.toInt();
             return true;
         }},
        {"--pages",
         Workload,
         "P",
         {nullptr, CT_Number, "10", "pages per task", 1, 1000000},
         Synthetic(&pb::SyntheticWork::set_pages)},
        {"--page-millis",
         Workload,
         "MS",
         {nullptr, CT_Number, "200", "time per page", 0, 600000},
         Synthetic(&pb::SyntheticWork::set_page_millis)},
        {"--error-rate",
         Workload,
         "R",
         {nullptr, CT_Number, "0", "error log entries per 100 pages", 0, 10000},
         Synthetic(&pb::SyntheticWork::set_errors_per_100_pages)},
        {"--warning-rate",
         Workload,
         "R",
         {nullptr, CT_Number, "0", "warning log entries per 100 pages", 0, 10000},
         Synthetic(&pb::SyntheticWork::set_warnings_per_100_pages)},
        {"--info-rate",
         Workload,
         "R",
         {nullptr, CT_Number, "100", "information log entries per 100 pages", 0, 10000},
         Synthetic(&pb::SyntheticWork::set_infos_per_100_pages)},
        {"--outcome",
         Workload,
         "O",
         {nullptr,
          CT_Choice,
          "succeed",
          "how the tasks end",
          0,
          0,
          {QStringLiteral("succeed"), QStringLiteral("fail"), QStringLiteral("warnings")}},
         [](OptionContext& c, const QJsonValue& v) {
             // ToJson has already limited the text to the listed choices, so the last branch
             // stands for "succeed". A choice added to the list but not here would silently become
             // "succeed" too.
             const QString o = v.toString();
             c.options.workload.request.mutable_synthetic()->set_outcome(
                 o == QLatin1String("fail")       ? pb::SyntheticWork::OUTCOME_FAIL
                 : o == QLatin1String("warnings") ? pb::SyntheticWork::OUTCOME_SUCCEED_WITH_WARNINGS
                                                  : pb::SyntheticWork::OUTCOME_SUCCEED);
             return true;
         }},
        {"--priority",
         Workload,
         "P",
         {nullptr,
          CT_Choice,
          "normal",
          "the tasks' priority",
          0,
          0,
          {QStringLiteral("high"), QStringLiteral("normal"), QStringLiteral("low")}},
         [](OptionContext& c, const QJsonValue& v) {
             // As with --outcome, the last branch covers the one remaining choice, "normal", and a
             // new choice needs its own branch.
             const QString p = v.toString();
             c.options.workload.request.set_priority(p == QLatin1String("high")  ? pb::TASK_PRIORITY_HIGH
                                                     : p == QLatin1String("low") ? pb::TASK_PRIORITY_LOW
                                                                                 : pb::TASK_PRIORITY_NORMAL);
             return true;
         }},
        {"--task-type",
         Workload,
         "T",
         {nullptr, CT_Number, "0", "the task type", 0, 14},
         [](OptionContext& c, const QJsonValue& v) {
             c.options.workload.request.set_task_type(v.toInt());
             return true;
         }},
        {"--project",
         Workload,
         "PATH",
         {nullptr, CT_Text, nullptr, "the project path of every task"},
         [](OptionContext& c, const QJsonValue& v) {
             c.options.workload.request.set_project_path(v.toString().toStdString());
             return true;
         }},
        {"--batch",
         Workload,
         "NAME",
         {nullptr, CT_Text, nullptr, "the batch name of every task"},
         [](OptionContext& c, const QJsonValue& v) {
             c.options.workload.request.set_batch_name(v.toString().toStdString());
             return true;
         }},
        {"--name",
         Workload,
         "PREFIX",
         {nullptr, CT_Text, "Workload task", "task names begin with PREFIX"},
         [](OptionContext& c, const QJsonValue& v) {
             c.options.workload.namePrefix = v.toString();
             return true;
         }},
        {"--user",
         Workload,
         "NAME",
         {nullptr, CT_Text, "$USER", "the user who creates the tasks"},
         [](OptionContext& c, const QJsonValue& v) {
             c.options.workload.request.mutable_creator()->set_user_name(v.toString().toStdString());
             return true;
         }},
        {"--domain",
         Workload,
         "NAME",
         {nullptr, CT_Text, nullptr, "the creator's domain"},
         [](OptionContext& c, const QJsonValue& v) {
             c.options.workload.request.mutable_creator()->set_domain(v.toString().toStdString());
             return true;
         }},
        {"--print-ids",
         Workload,
         nullptr,
         {nullptr, CT_Bool, nullptr, "print the identifier of every task submitted"},
         [](OptionContext& c, const QJsonValue&) {
             c.options.workload.printIds = true;
             return true;
         }},
        // Sample documents.
        {"--batches",
         Samples,
         "N",
         {nullptr, CT_Number, "3", "how many batch folders", 1, 100},
         Number(&DaemonOptions::sampleBatches)},
    };
}

// Finds the row for an argument, or nullptr if this role has no such option: --executors is known
// to a station but not to a server. Rows for the file only have no name and are skipped. The name
// must match in full, so "--listen=HOST:PORT" is not found. The pointer stays valid because the
// table is built once and not changed.
const DaemonOption* FindOption(const QString& name, TDaemonRole role)
{
    for (const DaemonOption& option : DaemonCommandLine::Options()) {
        if (option.option && (option.roles & (1u << role)) && name == QLatin1String(option.option))
            return &option;
    }
    return nullptr;
}

// A command-line value as the file would give it.
bool ToJson(const DaemonOption& option, const QString& text, QJsonValue& value, QString& error)
{
    const ConfigKey& spec = option.config;
    switch (spec.type) {
    case CT_Number: {
        bool ok = false;
        const int number = text.toInt(&ok);
        // ok is false for an empty text, for trailing letters as in "12x" and for a number that
        // does not fit an int. The limits themselves are allowed: --max-watch-streams takes 1 and
        // 1000000 but not 0.
        if (!ok || number < spec.min || number > spec.max) {
            // The user's text is put in last, since each arg() call searches the whole string
            // again and a "%2" typed by the user would otherwise be replaced.
            error = QStringLiteral("%1 takes a number from %2 to %3, not \"%4\"")
                        .arg(QLatin1String(option.option))
                        .arg(spec.min)
                        .arg(spec.max)
                        .arg(text);
            return false;
        }
        value = number;
        return true;
    }
    case CT_Choice:
        // The comparison is case-sensitive: "High" for --priority is refused with "--priority is
        // high, normal, low, not "High"".
        if (!spec.choices.contains(text)) {
            error = QStringLiteral("%1 is %2, not \"%3\"")
                        .arg(QLatin1String(option.option), spec.choices.join(QLatin1String(", ")), text);
            return false;
        }
        value = text;
        return true;
    // Texts and list entries pass unchanged; the apply function judges them. Switches do not come
    // here, as Parse calls this only for options with a value name.
    default:
        value = text;
        return true;
    }
}

bool HasKey(const QList<ConfigKey>& keys, const QString& name)
{
    return std::any_of(keys.begin(), keys.end(), [&](const ConfigKey& key) { return name == QLatin1String(key.key); });
}

// The keys of a role's file; with otherRole those of the other listening role,
// which a file shared by a server and its stations may hold.
QList<ConfigKey> FileKeys(TDaemonRole role, bool otherRole)
{
    QList<ConfigKey> keys;
    for (const DaemonOption& option : DaemonCommandLine::Options()) {
        if (!option.config.key || !(option.roles & Listening))
            continue;
        // A row is taken when mine and otherRole differ. Without otherRole these are the rows that
        // include the role; with it, the rows that belong only to the other listening role. For a
        // server the second set is listen, projects and executors.
        const bool mine = option.roles & (1u << role);
        if (mine != otherRole && !HasKey(keys, QLatin1String(option.config.key)))
            keys << option.config;
    }
    return keys;
}

// Loads the file, checks it as a whole, and only then applies it row by row. On failure the
// options may already hold the values applied before the faulty one, so the caller must not use
// them.
bool ReadFile(DaemonOptions& options, QString& error)
{
    ConfigDocument document;
    if (!document.Load(options.configFile, error))
        return false;
    const QList<ConfigKey> keys = FileKeys(options.role, false);
    QList<ConfigKey> all = keys;
    for (const ConfigKey& key : FileKeys(options.role, true)) {
        // Keys both roles have keep this role's own specification. For a server only "executors"
        // is added here, because listen and projects are already in its own set.
        if (!HasKey(keys, QLatin1String(key.key)))
            all << key;
    }
    // Comes before any value is stored, because the simple apply functions turn a value of the
    // wrong type into an empty string or 0 without complaint.
    if (!document.CheckObject(QString(), all, error))
        return false;
    const QJsonObject& root = document.Root();
    for (auto it = root.begin(); it != root.end(); ++it) {
        // A key that passed the check but is not this role's belongs to the other one. It is
        // logged and not refused, so one file can serve both: a server that finds "executors" only
        // notes it.
        if (!HasKey(keys, it.key()))
            DaemonLog::Info(QStringLiteral("%1: \"%2\" is not a key of the %3; ignored")
                                .arg(document.Where(it.key(), true), it.key(), QLatin1String(RoleNames[options.role])));
    }
    // Goes through the table, not the file, so the order of keys in the file does not matter. A
    // key that is absent leaves the option at its earlier value.
    for (const DaemonOption& option : DaemonCommandLine::Options()) {
        if (!option.config.key || !(option.roles & (1u << options.role)) ||
            !root.contains(QLatin1String(option.config.key)))
            continue;
        const QString key = QLatin1String(option.config.key);
        OptionContext context{options, &document, key, QString(), error};
        if (!option.apply(context, root.value(key))) {
            // Fills in a message only when the apply function gave none, as with a failed
            // ParseLevel. This relies on the string being empty when Parse was called.
            if (error.isEmpty())
                context.Fail(QStringLiteral("\"%1\" is %2").arg(key, ConfigDocument::Expected(option.config)));
            return false;
        }
    }
    return true;
}

// Only tests that the address can be parsed; the parsed result is dropped and the text kept. The
// message begins with "listen" and not "--listen", since the value may have come from either
// source.
bool CheckListen(const DaemonOptions& options, QString& error)
{
    ListenAddress address;
    QString why;
    if (ListenAddress::Parse(options.listen, address, why))
        return true;
    error = QStringLiteral("listen: %1").arg(why);
    return false;
}

} // namespace

const std::vector<DaemonOption>& DaemonCommandLine::Options()
{
    // Built on the first call and shared afterwards. Callers keep pointers to its rows, so it must
    // stay constant.
    static const std::vector<DaemonOption> options = MakeOptions();
    return options;
}

// Only works out the path and creates nothing. With XDG_RUNTIME_DIR set to /run/user/1000 it gives
// /run/user/1000/docuvane/user-service.sock. In the fallback the user id in the folder name keeps
// users of one temporary folder apart.
QString DaemonCommandLine::DefaultUserSocket()
{
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtimeDir.isEmpty())
        return QDir::cleanPath(runtimeDir + QStringLiteral("/docuvane/user-service.sock"));
    return QDir::cleanPath(QDir::tempPath() + QStringLiteral("/docuvane-%1/user-service.sock").arg(getuid()));
}

// Written by hand, unlike the help of a single subcommand, so a new role has to be added here as
// well as to RoleNames and the summaries.
QString DaemonCommandLine::Usage()
{
    return QStringLiteral("usage: docuvaned SUBCOMMAND [options]\n"
                          "  server         the processing server with its background tasks manager\n"
                          "  station        a processing station\n"
                          "  user-service   this user's background task service\n"
                          "  workload       submit synthetic tasks\n"
                          "  make-samples   write sample page images and texts for hot folders\n"
                          "docuvaned SUBCOMMAND --help lists its options; docuvaned --version prints the version.\n"
                          "The configuration file: man docuvaned.conf\n");
}

QString DaemonCommandLine::Usage(TDaemonRole role)
{
    // Indexed by role, so the order must follow TDaemonRole. Adjacent literals without a comma
    // form one entry; a stray comma would shift the texts after it.
    static const char* const summaries[] = {
        "usage: docuvaned server [options]\nRuns the processing server with its background tasks manager.\n",
        "usage: docuvaned station [options]\nRuns a processing station with its own background tasks manager.\n",
        "usage: docuvaned user-service [options]\nRuns this user's background task service on a local socket.\n",
        "usage: docuvaned workload (--server ADDR | --user-socket PATH) --count N [options]\n"
        "Submits synthetic tasks for demonstrations and measurements.\n",
        "usage: docuvaned make-samples FOLDER [options]\n"
        "Writes small page images and text files for hot folders into FOLDER.\n"};
    QString text = QLatin1String(summaries[role]);
    for (const DaemonOption& option : Options()) {
        // Keys that exist only in the file have no option to show.
        if (!option.option || !(option.roles & (1u << role)))
            continue;
        QString left = QLatin1String(option.option);
        if (option.valueName)
            left += QLatin1Char(' ') + QLatin1String(option.valueName);
        QString help = QLatin1String(option.config.help);
        if (option.config.defaultText)
            help += QStringLiteral(" (default %1)").arg(QLatin1String(option.config.defaultText));
        // The left column is padded to 24 characters: "--port-file FILE" has 16 and gets 8 spaces.
        // Longer ones are not cut.
        text += QStringLiteral("  %1%2\n").arg(left.leftJustified(24), help);
    }
    text += QStringLiteral("  %1show these options\n").arg(QStringLiteral("-h, --help").leftJustified(24));
    if (role == DR_Server || role == DR_Station)
        text += QStringLiteral("Every option but --config and --check-config has a key in the configuration file "
                               "(docuvaned.conf(5)); the command line wins.\n");
    return text;
}

bool DaemonCommandLine::Parse(const QStringList& arguments, DaemonOptions& options, QString& error)
{
    // Until the file is read, a failure is a usage error, even if the caller passes options left
    // from an earlier failure.
    options.configFault = false;
    if (arguments.isEmpty()) {
        error = QStringLiteral("no subcommand given");
        return false;
    }
    const QString command = arguments.first();
    const auto named = std::find_if(std::begin(RoleNames), std::end(RoleNames),
                                    [&](const char* name) { return command == QLatin1String(name); });
    if (named == std::end(RoleNames)) {
        error = QStringLiteral("unknown subcommand \"%1\"").arg(command);
        return false;
    }
    const TDaemonRole role = static_cast<TDaemonRole>(named - std::begin(RoleNames));
    options.role = role;

    // Help answers whoever is stuck, whatever else is wrong on the line.
    if (arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"))) {
        // Returns before any value is read or default filled in, so the caller must look at
        // helpRequested before using the other fields. The search covers values too: "--name -h"
        // asks for help.
        options.helpRequested = true;
        return true;
    }

    WorkloadOptions& work = options.workload;
    // Set before any option is applied, so that given values replace them. The numbers repeat the
    // default texts of --pages, --page-millis and --info-rate.
    work.request.set_priority(pb::TASK_PRIORITY_NORMAL);
    pb::SyntheticWork& synthetic = *work.request.mutable_synthetic();
    synthetic.set_pages(10);
    synthetic.set_page_millis(200);
    synthetic.set_infos_per_100_pages(100);

    // The command line first, for its mistakes and the file's name; applied after the file.
    std::vector<std::pair<const DaemonOption*, QJsonValue>> given;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString argument = arguments[i];
        // The first argument without a leading "--" is the folder; a second one falls through and
        // is reported as an unknown option. The value of --batches is not mistaken for it, because
        // the loop has stepped over that value by then.
        if (role == DR_MakeSamples && !argument.startsWith(QLatin1String("--")) && options.samplesFolder.isEmpty()) {
            options.samplesFolder = argument;
            continue;
        }
        const DaemonOption* option = FindOption(argument, role);
        if (!option) {
            error = QStringLiteral("unknown option \"%1\" for %2").arg(argument, command);
            return false;
        }
        // What a switch passes on; an option with a value name replaces it.
        QJsonValue value = true;
        if (option->valueName) {
            if (i + 1 >= arguments.size()) {
                error = QStringLiteral("%1 needs a value").arg(argument);
                return false;
            }
            // The next argument is taken as the value whatever it looks like, so "--name
            // --insecure" sets the name to "--insecure".
            if (!ToJson(*option, arguments[++i], value, error))
                return false;
        }
        given.emplace_back(option, value);
    }
    // Only the options that name the file are applied here, because the file must be read before
    // the others override it. Both apply functions return true, so the result needs no test.
    for (const auto& [option, value] : given) {
        if (qstrcmp(option->option, "--config") == 0 || qstrcmp(option->option, "--check-config") == 0) {
            OptionContext context{options, nullptr, QString(), QLatin1String(option->option), error};
            option->apply(context, value);
        }
    }
    // The options that name a file exist only for server and station, so the other subcommands do
    // not get here from their command line.
    if (!options.configFile.isEmpty() && !ReadFile(options, error)) {
        options.configFault = true;
        return false;
    }
    // Applied in the order given, so a repeated option keeps its last value. With
    // max_watch_streams 10 in the file and 20 on the command line the result is 20, while
    // --project and --station add to the file's lists. The options naming the file run a second
    // time and leave the same name.
    for (const auto& [option, value] : given) {
        OptionContext context{options, nullptr, QString(), QLatin1String(option->option), error};
        if (!option->apply(context, value)) {
            if (error.isEmpty())
                context.Fail(QStringLiteral("not \"%1\"").arg(value.toString()));
            return false;
        }
    }
    // Errors from here on may come from the file as well as from the command line.
    options.configFault = !options.configFile.isEmpty();

    const TlsOptions& tls = options.tls;
    // True when exactly one of the two is set. Testing after the merge allows the certificate to
    // come from the file and the key from the command line.
    if (tls.certFile.isEmpty() != tls.keyFile.isEmpty()) {
        error = QStringLiteral("--tls-cert and --tls-key (tls_cert and tls_key) go together");
        return false;
    }
    // Looking at the certificate alone is enough, since the check above has made sure that the key
    // is there with it.
    if (!tls.clientCaFile.isEmpty() && tls.certFile.isEmpty()) {
        error = QStringLiteral("--tls-client-ca (tls_client_ca) needs --tls-cert and --tls-key");
        return false;
    }
    if (tls.stationCertFile.isEmpty() != tls.stationKeyFile.isEmpty()) {
        error = QStringLiteral("--station-cert and --station-key (station_cert and station_key) go together");
        return false;
    }

    switch (role) {
    case DR_Server:
        // Empty here means that neither source gave an address, or that it was given as empty. It
        // must be filled in before CheckListen parses it.
        if (options.listen.isEmpty())
            options.listen = QStringLiteral("127.0.0.1:%1").arg(ListenAddress::DefaultServerPort);
        if (options.name.isEmpty())
            options.name = QSysInfo::machineHostName();
        // Copied once the name is final, so that Validate and later users of the server
        // configuration see the host name when none was given.
        options.server.name = options.name;
        // Validate runs only if the address is good, so error holds the first problem found.
        return CheckListen(options, error) && options.server.Validate(error);
    case DR_Station:
        if (options.listen.isEmpty())
            options.listen = QStringLiteral("127.0.0.1:%1").arg(ListenAddress::DefaultStationPort);
        if (options.name.isEmpty())
            options.name = QSysInfo::machineHostName();
        return CheckListen(options, error);
    case DR_MakeSamples:
        if (options.samplesFolder.isEmpty()) {
            error = QStringLiteral("make-samples needs a folder");
            return false;
        }
        return true;
    case DR_UserService:
        if (options.socketPath.isEmpty())
            options.socketPath = DefaultUserSocket();
        // 0 can only mean "not given", as the option accepts 1 to 64. For a station the 0 is left
        // in place, where it stands for "undefined".
        if (options.executors == 0)
            options.executors = 2;
        return true;
    case DR_Workload:
        // Equal means both missing or both given, and either is refused.
        if (work.serverAddress.isEmpty() == work.userSocket.isEmpty()) {
            error = QStringLiteral("workload needs exactly one of --server ADDR and --user-socket PATH");
            return false;
        }
        // The option itself accepts nothing below 1, so this catches a missing --count.
        if (work.count <= 0) {
            error = QStringLiteral("workload needs --count N");
            return false;
        }
        // Also applies when --user was given an empty name. The fallback "user" is used only if
        // the USER variable is not set at all.
        if (!work.request.creator().user_name().size())
            work.request.mutable_creator()->set_user_name(
                qEnvironmentVariable("USER", QStringLiteral("user")).toStdString());
        return true;
    }
    // Each role returns inside the switch; this gives the function a result on the path after it.
    return true;
}

} // namespace Daemon
