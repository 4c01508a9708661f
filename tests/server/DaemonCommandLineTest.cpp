// The daemon's command line and the server's configuration file.

#include "DaemonCommandLine.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Daemon;

// Feeds argument lists and temporary configuration files to DaemonCommandLine::Parse and checks
// its result, the error text and the options it filled in. The first argument picks the
// subcommand, which decides what options are accepted and which defaults apply. A file named by
// --config supplies further values; single values on the command line override it, while projects
// from both are joined. Errors are mostly matched by a fragment, so the wording around it may
// change. The last test takes the option and key tables themselves and looks for their entries in
// the manual pages.
TEST(DaemonCommandLineTest, AcceptsEachSubcommandsOptionsAndRefusesTheRest)
{
    struct Case {
        QStringList arguments;
        bool ok;
        const char* errorMentions;
    };
    // Refused rows sit next to accepted ones to mark the limits. An option known to one subcommand
    // is still refused for another, as --project is for a station. Station names are compared
    // without regard to case, so h:1 and H:1 count as the same station given twice. A workload
    // needs a --count and exactly one of --server and --user-socket.
    const Case cases[] = {
        {{"server"}, true, ""},
        {{"server", "--listen", "127.0.0.1:0", "--port-file", "p", "--project", "A:test", "--station", "h:1"},
         true,
         ""},
        {{"station", "--executors", "4", "--name", "S"}, true, ""},
        {{"user-service", "--socket", "/tmp/x.sock"}, true, ""},
        {{"workload", "--server", "h", "--count", "3", "--outcome", "warnings", "--priority", "low"}, true, ""},
        {{}, false, "subcommand"},
        {{"frobnicate"}, false, "frobnicate"},
        {{"station", "--project", "A"}, false, "--project"},
        {{"server", "--listen"}, false, "needs a value"},
        {{"server", "--project", "A:weird"}, false, "weird"},
        {{"server", "--project", "A", "--project", "A"}, false, "twice"},
        {{"server", "--station", "h:1", "--station", "H:1"}, false, "twice"},
        {{"server", "--station", "bad host"}, false, "location"},
        {{"station", "--executors", "65"}, false, "65"},
        {{"workload", "--count", "3"}, false, "--server"},
        {{"workload", "--server", "h", "--user-socket", "s", "--count", "3"}, false, "exactly one"},
        {{"workload", "--server", "h"}, false, "--count"},
        {{"workload", "--server", "h", "--count", "1", "--outcome", "maybe"}, false, "maybe"},
        {{"server", "--log-level", "loud"}, false, "loud"},
        {{"server", "--data", "/tmp/d"}, true, ""},
        {{"station", "--data", "/tmp/d"}, false, "--data"},
        {{"make-samples", "/tmp/s", "--batches", "2"}, true, ""},
        {{"make-samples"}, false, "folder"},
        {{"make-samples", "/tmp/s", "--batches", "0"}, false, "--batches"},
        {{"station", "--max-watch-streams", "10"}, true, ""},
        {{"server", "--max-watch-streams", "0"}, false, "--max-watch-streams"},
        {{"user-service", "--max-watch-streams", "10"}, false, "--max-watch-streams"},
        {{"server", "--test-db-max-pages", "5"}, true, ""},
        {{"station", "--test-db-max-pages", "5"}, false, "--test-db-max-pages"},
        {{"server", "--test-db-max-pages", "many"}, false, "many"},
        {{"station", "--lost-task-timeout", "5"}, false, "--lost-task-timeout"},
        {{"server", "--lost-task-timeout", "0"}, false, "from 1"},
    };
    for (const Case& c : cases) {
        // Fresh for each row, so that nothing an earlier row set can carry over into the next
        // result.
        DaemonOptions options;
        QString error;
        EXPECT_EQ(DaemonCommandLine::Parse(c.arguments, options, error), c.ok) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.errorMentions))) << error.toStdString();
    }

    DaemonOptions options;
    QString error;
    ASSERT_TRUE(DaemonCommandLine::Parse({"station"}, options, error));
    // Without --listen a station takes port 47101 and a server 47100, so both can run on one
    // machine with their defaults.
    EXPECT_EQ(options.listen, QStringLiteral("127.0.0.1:47101"));
    DaemonOptions server;
    // A project's name may be followed by switches after colons: here "test" makes it a test
    // project and "off" disables it, as the last two checks of this test show. An unknown switch
    // such as "weird" is refused in the table above.
    ASSERT_TRUE(DaemonCommandLine::Parse({"server", "--project", "Letters:test:off"}, server, error));
    EXPECT_EQ(server.listen, QStringLiteral("127.0.0.1:47100"));
    EXPECT_EQ(server.maxWatchStreams, 1024);
    EXPECT_EQ(server.server.lostTaskTimeoutSeconds, 300);
    DaemonOptions patient;
    ASSERT_TRUE(DaemonCommandLine::Parse({"server", "--lost-task-timeout", "2"}, patient, error));
    // The given 2 replaces the default of 300 seconds checked above; the smallest value allowed is
    // 1, since the table has 0 refused with "from 1".
    EXPECT_EQ(patient.server.lostTaskTimeoutSeconds, 2);
    DaemonOptions limited;
    ASSERT_TRUE(DaemonCommandLine::Parse({"station", "--max-watch-streams", "7"}, limited, error));
    EXPECT_EQ(limited.maxWatchStreams, 7);
    ASSERT_EQ(server.server.hotFolders.size(), 1);
    EXPECT_TRUE(server.server.hotFolders[0].test_project());
    EXPECT_FALSE(server.server.hotFolders[0].enabled());
}

TEST(DaemonCommandLineTest, ServerConfigurationFileGivesProjectsAndStations)
{
    QTemporaryDir folder;
    // Every call overwrites the same server.json, so a text has to be parsed before the next one
    // is written. The QFile closes when the lambda returns, which flushes the text before Parse
    // opens the path. The open is checked with EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    auto write = [&](const QByteArray& text) {
        const QString path = folder.filePath(QStringLiteral("server.json"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return path;
    };
    const QString good = write(R"({"name": "Office", "description": "2nd floor", "app_server": "http://apps",
        "projects": [{"name": "Invoices"}, {"name": "Tests", "test_project": true, "enabled": false}],
        "stations": [{"location": "scan-1:47101", "auto_start": true, "max_executors": 2,
                      "allowed_task_types": [1, 3]}]})");
    DaemonOptions options;
    QString error;
    ASSERT_TRUE(DaemonCommandLine::Parse({"server", "--config", good, "--name", "Override"}, options, error))
        << error.toStdString();
    EXPECT_EQ(options.server.name, QStringLiteral("Override")); // the command line wins
    EXPECT_EQ(options.server.description, QStringLiteral("2nd floor"));
    ASSERT_EQ(options.server.hotFolders.size(), 2);
    EXPECT_TRUE(options.server.hotFolders[1].test_project());
    ASSERT_EQ(options.server.stations.size(), 1);
    // The station has no "name" in the file, so its location serves as its name.
    EXPECT_EQ(options.server.stations[0].name(), "scan-1:47101");
    EXPECT_TRUE(options.server.stations[0].auto_start());
    EXPECT_EQ(options.server.stations[0].allowed_task_types_size(), 2);

    struct Case {
        QByteArray text;
        const char* errorMentions;
    };
    // The last row depends on that fallback: the first station is called "a" after its location,
    // and the second one's explicit name "A" clashes with it, as case is ignored.
    const Case cases[] = {
        {"not json", "JSON"},
        {R"({"projects": [{"name": ""}]})", "project name"},
        {R"({"stations": [{"location": "a", "max_executors": 99}]})", "executors"},
        {R"({"stations": [{"location": "a"}, {"location": "b", "name": "A"}]})", "twice"},
    };
    for (const Case& c : cases) {
        DaemonOptions other;
        EXPECT_FALSE(DaemonCommandLine::Parse({"server", "--config", write(c.text)}, other, error)) << c.text.data();
        EXPECT_TRUE(error.contains(QLatin1String(c.errorMentions))) << error.toStdString();
    }
    // A file that does not exist makes Parse fail; it is not treated as an empty configuration.
    DaemonOptions missing;
    EXPECT_FALSE(DaemonCommandLine::Parse({"server", "--config", folder.filePath("none.json")}, missing, error));
}

TEST(DaemonCommandLineTest, ProjectsGiveTheirFoldersProcessorAndCommandToServerAndStation)
{
    QTemporaryDir folder;
    auto write = [&](const QByteArray& text) {
        const QString path = folder.filePath(QStringLiteral("office.json"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return path;
    };
    // The first project gives little more than its hot folder, so the checks below see the derived
    // folders and the default processor. The second one sets its own output folder and runs a
    // command.
    const QString good = write(R"({"data_folder": "/var/lib/dv", "projects": [
        {"name": "Scans", "hot_folder": "/srv/in/scans", "task_type": 6},
        {"name": "OCR", "hot_folder": "/srv/in/ocr", "output_folder": "/srv/results/ocr", "processor": "command",
         "command": ["/usr/bin/ocr", "{files}"], "timeout_seconds": 30}]})");
    // Both roles read the same file and must arrive at the same projects; the data folder checked
    // at the end is where they differ.
    for (const char* role : {"server", "station"}) {
        DaemonOptions options;
        QString error;
        ASSERT_TRUE(DaemonCommandLine::Parse({role, "--config", good}, options, error)) << error.toStdString();
        ASSERT_EQ(options.server.projects.size(), 2);
        const ProjectConfig& scans = options.server.projects[0];
        EXPECT_EQ(scans.processor, PK_Pdf);
        EXPECT_EQ(scans.taskType, 6);
        // Derived from the hot folder's parent: /srv/in/scans gives /srv/in/output and
        // /srv/in/processed beside it. The work folder, in contrast, lies inside the hot folder.
        EXPECT_EQ(scans.outputFolder, QStringLiteral("/srv/in/output"));
        EXPECT_EQ(scans.processedFolder, QStringLiteral("/srv/in/processed"));
        EXPECT_EQ(scans.WorkFolder(), QStringLiteral("/srv/in/scans/.docuvane-work"));
        const ProjectConfig& ocr = options.server.projects[1];
        EXPECT_EQ(ocr.processor, PK_Command);
        EXPECT_EQ(ocr.command, (QStringList{"/usr/bin/ocr", "{files}"}));
        // With an explicit output folder the failed folder follows that one, not the hot folder:
        // /srv/results/ocr gives /srv/results/failed, not /srv/in/failed.
        EXPECT_EQ(ocr.failedFolder, QStringLiteral("/srv/results/failed"));
        EXPECT_EQ(ocr.timeoutSeconds, 30);
        // A station shares the server's file but not its keys.
        EXPECT_EQ(options.server.dataFolder, role == std::string("server") ? QStringLiteral("/var/lib/dv") : QString());
    }
    DaemonOptions relative;
    QString error;
    // Relative paths in a file are resolved against the folder the file is in, not the working
    // directory. The results are checked further down; by then office.json has been overwritten,
    // but this object already holds its values.
    ASSERT_TRUE(DaemonCommandLine::Parse(
        {"server", "--config",
         write(
             R"({"data_folder": "data", "projects": [{"name": "A", "hot_folder": "in/a", "output_folder": "../out"}]})")},
        relative, error))
        << error.toStdString();
    DaemonOptions recognition;
    ASSERT_TRUE(DaemonCommandLine::Parse(
        {"station", "--config",
         write(R"({"projects": [{"name": "A", "hot_folder": "/in/a", "processor": "ocr", "min_confidence": 75,
                   "languages": ["deu", "eng", "deu"]}, {"name": "B", "hot_folder": "/in/b", "processor": "ocr"}]})")},
        recognition, error))
        << error.toStdString();
    EXPECT_EQ(recognition.server.projects[0].processor, PK_Ocr);
    // The repeated "deu" is dropped and the order of first mention is kept. The second project
    // shows the defaults, "eng" and a confidence of 60.
    EXPECT_EQ(recognition.server.projects[0].languages, (QStringList{"deu", "eng"}));
    EXPECT_EQ(recognition.server.projects[0].minConfidence, 75);
    EXPECT_EQ(recognition.server.projects[1].languages, QStringList{"eng"});
    EXPECT_EQ(recognition.server.projects[1].minConfidence, 60);
    const QString base = QFileInfo(folder.path()).absoluteFilePath();
    EXPECT_EQ(relative.server.dataFolder, base + QStringLiteral("/data"));
    EXPECT_EQ(relative.server.projects[0].hotFolder, base + QStringLiteral("/in/a"));
    // The ".." is resolved as well: for a base of /tmp/x, "../out" becomes /tmp/out, and
    // absolutePath of the base yields that /tmp.
    EXPECT_EQ(relative.server.projects[0].outputFolder, QFileInfo(base).absolutePath() + QStringLiteral("/out"));

    struct Case {
        QByteArray text;
        const char* errorMentions;
    };
    // Numbers are tried just past their limits: task type 15 where 14 is the last, confidence 101
    // where 100 is. A missing command and one without an absolute path get the same message. An
    // empty language list is an error, although leaving the key out gives "eng". An output folder
    // within the hot folder is refused.
    const Case cases[] = {
        {R"({"projects": [{"name": "A", "hot_folder": "/in/a", "processor": "fax"}]})", "fax"},
        {R"({"projects": [{"name": "A", "hot_folder": "/in/a", "task_type": 15}]})",
         "\"task_type\" is a whole number from 0 to 14"},
        {R"({"projects": [{"name": "A", "hot_folder": "/in/a", "processor": "command"}]})", "absolute path"},
        {R"({"projects": [{"name": "A", "hot_folder": "/in/a", "processor": "command", "command": ["ocr"]}]})",
         "absolute path"},
        {R"({"projects": [{"name": "A", "hot_folder": "/in/a", "output_folder": "/in/a/out"}]})", "inside"},
        {R"({"projects": [{"name": "A", "hot_folder": "/in/a", "timeout_seconds": 0}]})",
         "\"timeout_seconds\" is a whole number from 1"},
        {R"({"projects": [{"name": "A", "hot_folder": "/in/a", "processor": "ocr", "languages": ["../eng"]}]})",
         "language"},
        {R"({"projects": [{"name": "A", "hot_folder": "/in/a", "processor": "ocr", "languages": []}]})",
         "at least one language"},
        {R"({"projects": [{"name": "A", "hot_folder": "/in/a", "processor": "ocr", "min_confidence": 101}]})",
         "\"min_confidence\" is a whole number from 0 to 100"},
    };
    for (const Case& c : cases) {
        DaemonOptions other;
        EXPECT_FALSE(DaemonCommandLine::Parse({"server", "--config", write(c.text)}, other, error)) << c.text.data();
        EXPECT_TRUE(error.contains(QLatin1String(c.errorMentions))) << error.toStdString();
    }
}

TEST(DaemonCommandLineTest, HelpAfterASubcommandListsThatSubcommandsOwnOptions)
{
    struct Case {
        // The role is expected to be set even when help cuts the checking short, since Usage needs
        // it to choose the right list of options.
        QStringList arguments;
        TDaemonRole role;
        const char* mentions;    // an option of this subcommand
        const char* notMentions; // one of another subcommand only
    };
    // Help wins over what else is wrong on the line (a workload without its
    // server, a bad project), so that it answers the user who is stuck.
    const Case cases[] = {
        {{"server", "--help"}, DR_Server, "--station-ca", "--executors"},
        {{"server", "--project", "A:weird", "--help"}, DR_Server, "--data", "--socket"},
        {{"station", "-h"}, DR_Station, "--executors", "--station-ca"},
        {{"user-service", "--help"}, DR_UserService, "--socket", "--listen"},
        {{"workload", "--help"}, DR_Workload, "--page-millis", "--listen"},
        {{"make-samples", "--help"}, DR_MakeSamples, "--batches", "--listen"},
    };
    for (const Case& c : cases) {
        DaemonOptions options;
        QString error;
        const std::string name = c.arguments.join(' ').toStdString();
        // Parse succeeds for a help request, even with "A:weird" on the line, which is refused
        // without --help. A caller therefore has to look at helpRequested before using the other
        // options.
        ASSERT_TRUE(DaemonCommandLine::Parse(c.arguments, options, error)) << name << ": " << error.toStdString();
        EXPECT_TRUE(options.helpRequested) << name;
        EXPECT_EQ(options.role, c.role) << name;
        const QString usage = DaemonCommandLine::Usage(c.role);
        EXPECT_TRUE(usage.contains(QLatin1String(c.mentions))) << name;
        EXPECT_FALSE(usage.contains(QLatin1String(c.notMentions))) << name;
        // --log-level is expected in the usage of every subcommand tried here, next to the option
        // particular to it.
        EXPECT_TRUE(usage.contains(QLatin1String("--log-level"))) << name;
    }
    DaemonOptions options;
    QString error;
    ASSERT_TRUE(DaemonCommandLine::Parse({"station"}, options, error));
    EXPECT_FALSE(options.helpRequested);
}

TEST(DaemonCommandLineTest, ConfigurationFileFaultsNameTheirLineColumnAndWhatWasExpected)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("server.json"));
    struct Case {
        QByteArray text;
        // Lines and columns count from 1. A bad value is located at the value: in {"name": 5} the
        // 5 is the tenth character, hence ":1:10:". Unknown and repeated keys are located at the
        // key, a missing name at the object's opening brace, and a bad list entry at that entry,
        // as with the 20 at column 61. The missing comma row pins down just the line.
        const char* where; // ":line:column:"
        const char* says;
    };
    const Case cases[] = {
        {"{\n  \"lisen\": \"127.0.0.1:1\"\n}", ":2:3:", "unknown key \"lisen\""},
        {"{\"name\": 5}", ":1:10:", "\"name\" is a text in quotes, not 5"},
        {"{\"log_level\": \"loud\"}", ":1:15:", "one of \"debug\", \"info\", \"warning\", \"error\""},
        {"{\"max_watch_streams\": 1.5}", ":1:23:", "whole number from 1 to 1000000"},
        {"{\"insecure\": \"yes\"}", ":1:14:", "true or false"},
        {"{\"projects\": [\n  {\"name\": \"A\"},\n  {\"name\": \"B\", \"hotfolder\": \"/in\"}]}",
         ":3:17:", "unknown key \"hotfolder\""},
        {"{\"projects\": {\"name\": \"A\"}}", ":1:14:", "a list of objects"},
        {"{\"projects\": [{\"hot_folder\": \"/in\"}]}", ":1:15:", "needs a \"name\""},
        {"{\"stations\": [{\"location\": \"h:1\", \"auto_start\": \"yes\"}]}", ":1:49:", "true or false"},
        {"{\"stations\": [{\"location\": \"h:1\", \"allowed_task_types\": [1, 20]}]}", ":1:61:", "0 to 14"},
        {"{\"name\": \"A\",\n \"name\": \"B\"}", ":2:2:", "given twice"},
        {"{\"name\": \"A\"\n \"listen\": \"h:1\"}", ":2:", "not JSON"},
        {"[1, 2]", ":1:1:", "not a JSON object"},
    };
    for (const Case& c : cases) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        // The file object is still in scope while Parse opens the path, so it is closed here to
        // get the buffered text onto disk first.
        file.close();
        DaemonOptions options;
        QString error;
        EXPECT_FALSE(DaemonCommandLine::Parse({"server", "--config", path}, options, error)) << c.text.data();
        // The message has to begin with the path followed directly by the position, so path, line
        // and column are tested as one prefix.
        EXPECT_TRUE(error.startsWith(path + QLatin1String(c.where))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << error.toStdString();
        // This flag tells a fault in the file from a mistake on the command line; the check after
        // the loop shows it staying false for the latter.
        EXPECT_TRUE(options.configFault) << c.text.data();
    }
    // A mistake on the command line is a usage error, not the file's.
    DaemonOptions options;
    QString error;
    EXPECT_FALSE(DaemonCommandLine::Parse({"server", "--bogus"}, options, error));
    // Compared in full, unlike the fragments elsewhere: the message names both the option and the
    // subcommand that does not know it.
    EXPECT_EQ(error, QStringLiteral("unknown option \"--bogus\" for server"));
    EXPECT_FALSE(options.configFault);
}

TEST(DaemonCommandLineTest, ConfigurationFileHoldsEveryOptionWithCommentsAndTheCommandLineWins)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("office.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Shared by a server and a station: each ignores the other's keys.
    file.write(R"(// The head office.
{
  "name": "Head Office", // spaces and all
  "listen": "127.0.0.1:0",
  "port_file": "port",
  "max_watch_streams": 7,
  "log_level": "debug",
  "dns_sd": false,
  "stopped": true,
  "lost_task_timeout": 9,
  "scan_interval_millis": 100,
  "executors": 3,
  "app_server": "http://apps // not a comment",
  "projects": [{"name": "Scans", "hot_folder": "in"}],
  "stations": [{"location": "scan-1:47101", "name": "Scan One"}]
})");
    // Both Parse calls below read this file by its path, so the buffered text has to be on disk
    // before the first one.
    file.close();
    DaemonOptions server;
    QString error;
    ASSERT_TRUE(DaemonCommandLine::Parse(
        {"server", "--config", path, "--project", "Letters", "--max-watch-streams", "8"}, server, error))
        << error.toStdString();
    EXPECT_EQ(server.server.name, QStringLiteral("Head Office"));
    // The relative "port" is resolved against the configuration file's folder, like the project
    // folders.
    EXPECT_EQ(server.portFile, folder.filePath(QStringLiteral("port")));
    EXPECT_EQ(server.maxWatchStreams, 8); // the command line wins
    EXPECT_EQ(server.logLevel, LL_Debug);
    EXPECT_EQ(server.dnsSd, DaemonOptions::DNSSD_Off);
    EXPECT_TRUE(server.server.startStopped);
    EXPECT_EQ(server.server.lostTaskTimeoutSeconds, 9);
    EXPECT_EQ(server.server.scanIntervalMillis, 100);
    // Comments are dropped from the file, but the two slashes inside quotes belong to the value
    // and have to survive.
    EXPECT_EQ(server.server.appServer, QStringLiteral("http://apps // not a comment"));
    // The file says 3, but that key is for a station; a server skips it without an error and keeps
    // 0.
    EXPECT_EQ(server.executors, 0);
    ASSERT_EQ(server.server.projects.size(), 2); // lists add up
    // The file's project comes first and "Letters" from the command line second, although both
    // arguments are handled in one call.
    EXPECT_EQ(server.server.projects[0].hotFolder, folder.filePath(QStringLiteral("in")));
    ASSERT_EQ(server.server.stations.size(), 1);
    EXPECT_EQ(server.server.stations[0].name(), "Scan One");

    DaemonOptions station;
    ASSERT_TRUE(
        DaemonCommandLine::Parse({"station", "--config", path, "--name", "Station With Spaces"}, station, error))
        << error.toStdString();
    // A station's name is kept in the options themselves, a server's in the nested server
    // configuration. The value given here replaces "Head Office" from the file.
    EXPECT_EQ(station.name, QStringLiteral("Station With Spaces"));
    EXPECT_EQ(station.executors, 3);
    // A station takes over the file's projects but not its station list. It has one project here
    // because "Letters" was on the server's command line, not in the file.
    EXPECT_EQ(station.server.projects.size(), 1);
    EXPECT_TRUE(station.server.stations.isEmpty());
    // The file's 100 is a server key and is ignored. Comparing with a newly built ServerConfig
    // keeps this check right when the default changes.
    EXPECT_EQ(station.server.scanIntervalMillis, ServerConfig().scanIntervalMillis);
}

// The manual pages are written by hand; this keeps them in step with the table.
TEST(DaemonCommandLineTest, ManualPagesDescribeEveryOptionAndKeyWithItsDefault)
{
    // Reads from the source tree, whose path is a string literal joined to the rest at compile
    // time. If a page cannot be opened, the text is empty and the lookups that follow fail as
    // well.
    auto read = [](const char* name) {
        QFile file(QStringLiteral(RAVELIN_SOURCE_DIR "/packaging/man/") + QLatin1String(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        // Roff's escaped minus signs read as plain ones.
        return QString::fromUtf8(file.readAll()).replace(QLatin1String("\\-"), QLatin1String("-"));
    };
    const QString daemonPage = read("docuvaned.8");
    // The configuration page describes each key in a paragraph of its own,
    // which names the key first and then its default.
    const QStringList paragraphs = read("docuvaned.conf.5").split(QStringLiteral("\n.TP\n"));
    auto check = [&](const ConfigKey& key) {
        // The ^ matches just at the start of the paragraph and the dot does not cross a line
        // break, so the key has to stand on the first line, not somewhere in the description. The
        // word boundaries keep a key from matching inside a longer one: "name" is not found in
        // "file_name", as an underscore counts as part of a word.
        const QRegularExpression named(QStringLiteral("^\\.BR .*\\b%1\\b").arg(QLatin1String(key.key)));
        const auto found = std::find_if(paragraphs.begin(), paragraphs.end(),
                                        [&](const QString& paragraph) { return named.match(paragraph).hasMatch(); });
        // Leaves the lambda when no paragraph is found, so the end iterator is not dereferenced
        // below; the caller goes on with the next key.
        ASSERT_NE(found, paragraphs.end()) << key.key;
        // Numbers and switches as they stand; a default in words may be phrased otherwise.
        const QString value = QLatin1String(key.defaultText ? key.defaultText : "");
        static const QRegularExpression plain(QStringLiteral("^(-?[0-9.:]+|true|false|[a-z]+)$"));
        if (!value.isEmpty() && plain.match(value).hasMatch()) {
            EXPECT_TRUE(found->contains(value)) << key.key << " = " << value.toStdString();
        }
    };
    // An entry may lack either half: one without an option string is skipped for the daemon page,
    // and one without a key is skipped for the configuration page.
    for (const DaemonOption& option : DaemonCommandLine::Options()) {
        if (option.option) {
            EXPECT_TRUE(daemonPage.contains(QLatin1String(option.option))) << option.option;
        }
        if (option.config.key)
            check(option.config);
    }
    // The loop runs over pointers, so the lists are not copied. Taking their addresses requires
    // Keys and StationKeys to return references to lists that outlive the call.
    for (const QList<ConfigKey>* keys : {&ProjectConfig::Keys(), &ServerConfig::StationKeys()}) {
        for (const ConfigKey& key : *keys)
            check(key);
    }
}
