// docuvaned as a program: signals, listening rules, the user service's socket
// and the workload subcommand; the configuration file checked and read again,
// and the socket systemd hands the user service.

#include "ServerTestSupport.h"

#include <grpcpp/create_channel.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The watch is open and its first event read before the signal goes out, so the daemon surely has
// a live watcher when it is told to stop. Both roles have to pass the same steps.
TEST(DaemonProcessTest, TerminationSendsShutdownToWatchersAndExitsCleanly)
{
    for (const char* role : {"server", "station"}) {
        SCOPED_TRACE(role);
        ChildDaemon daemon(QString::fromLatin1(role), {"--log-level", "error"});
        ASSERT_TRUE(daemon.Start()) << daemon.Output().toStdString();
        Client client(daemon.Target());
        grpc::ClientContext context;
        // The deadline covers the whole stream. A daemon that never ended it would make Read
        // return false after ten seconds and Finish report an error, so the test fails instead of
        // hanging.
        context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(10));
        pb::WatchRequest request;
        request.set_heartbeat_millis(100);
        auto reader = client.tasks->Watch(&context, request);
        pb::WatchEvent event;
        ASSERT_TRUE(reader->Read(&event));
        EXPECT_EQ(event.kind(), pb::WatchEvent::KIND_HEARTBEAT);
        EXPECT_FALSE(event.instance_id().empty());

        // Signal and wait for the exit are separate steps here, because the events sent in between
        // have to be read first.
        daemon.SendTerm();
        bool shutdownSeen = false;
        // Read returns false only once the stream has ended, and Finish may be called after that.
        // Heartbeats can still come before the shutdown event, so one sighting anywhere in the
        // rest of the stream is enough.
        while (reader->Read(&event))
            shutdownSeen = shutdownSeen || event.kind() == pb::WatchEvent::KIND_SHUTDOWN;
        EXPECT_TRUE(shutdownSeen);
        EXPECT_TRUE(reader->Finish().ok());
        ASSERT_TRUE(daemon.WaitForExit());
        EXPECT_EQ(daemon.ExitCode(), 0);
    }
}

TEST(DaemonProcessTest, ListeningRulesAreEnforced)
{
    // This daemon runs through the whole test: it holds the port that the first case asks for, and
    // it must still answer after the refused ones have exited.
    ChildDaemon first(QStringLiteral("server"), {"--log-level", "error"});
    ASSERT_TRUE(first.Start());
    struct Case {
        const char* what;
        QStringList arguments;
        int exitCode;
        const char* says;
    };
    // The exit codes tell the failures apart: 1 for a port that is taken, 78 for an address
    // refused by the rules, 64 for a command line that cannot be understood. The last column is a
    // piece of text the output must contain.
    const Case cases[] = {
        {"port in use", {"--listen", QStringLiteral("127.0.0.1:%1").arg(first.Port())}, 1, "address already in use"},
        // The configuration's faults: the unit does not restart on them.
        {"beyond loopback without TLS", {"--listen", "0.0.0.0:0"}, 78, "--insecure"},
        {"malformed address", {"--listen", "nowhere"}, 64, "host:port"},
        {"unknown option", {"--frobnicate", "1"}, 64, "unknown option \"--frobnicate\""},
    };
    for (const Case& c : cases) {
        ChildDaemon daemon(QStringLiteral("server"), c.arguments);
        EXPECT_FALSE(daemon.Start()) << c.what;
        // A failed Start does not say that the process has ended, so the exit is awaited before
        // its code is read.
        ASSERT_TRUE(daemon.WaitForExit()) << c.what;
        EXPECT_EQ(daemon.ExitCode(), c.exitCode) << c.what;
        EXPECT_TRUE(daemon.Output().contains(QLatin1String(c.says))) << c.what << ": " << daemon.Output().toStdString();
        // Nothing but the daemon's own lines, none of gRPC's.
        EXPECT_FALSE(daemon.Output().contains(QLatin1String("gRPC"))) << c.what;
    }
    // The first one is unharmed.
    EXPECT_EQ(Client(first.Target()).State(), pb::SERVER_STATE_STARTED);

    // The same address as in the second case, now with --insecure, has to be accepted. Port 0 lets
    // the system choose a free one.
    ChildDaemon open(QStringLiteral("station"), {"--listen", "0.0.0.0:0", "--insecure", "--log-level", "error"});
    EXPECT_TRUE(open.Start());
}

// Plain TCP connections that never speak, as a flood would open them.
std::vector<int> OpenConnections(int port, int count)
{
    // The caller owns the returned descriptors and must close them. The loop stops at the first
    // failure, so a list shorter than count is how the caller learns of it.
    std::vector<int> sockets;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < count; ++i) {
        // SOCK_CLOEXEC keeps these connections out of programs that this process starts while they
        // are open.
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            break;
        // A connection is complete once the kernel has made the handshake and queued it; the
        // daemon need not have accepted it. That is how more connections can open than the daemon
        // has descriptors for.
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            break;
        }
        sockets.push_back(fd);
    }
    return sockets;
}

TEST(DaemonProcessTest, ADescriptorFloodNeverLocksTheDaemonOut)
{
    // This process holds the flood's other ends.
    rlimit own{};
    // Raising the soft limit to the hard one needs no privilege. The 406 sockets must fit in
    // beside the test's own descriptors, and the limit stays raised for the rest of this process.
    getrlimit(RLIMIT_NOFILE, &own);
    own.rlim_cur = own.rlim_max;
    setrlimit(RLIMIT_NOFILE, &own);
    // The flood is 256 + 150 = 406 connections, well beyond what the daemon can hold. The log text
    // checked at the end spells out 256, so the two must change together.
    constexpr int Limit = 256;
    for (const char* role : {"server", "station"}) {
        SCOPED_TRACE(role);
        ChildDaemon daemon(QString::fromLatin1(role), {"--log-level", "warning"});
        // Set before Start, so that the daemon runs under the low limit from its beginning.
        daemon.SetDescriptorLimit(Limit);
        ASSERT_TRUE(daemon.Start()) << daemon.Output().toStdString();
        std::vector<int> flood = OpenConnections(daemon.Port(), Limit + 150);
        // With fewer connections the daemon might never reach its limit, and the checks below
        // would prove nothing.
        ASSERT_EQ(flood.size(), static_cast<size_t>(Limit + 150));
        QString log;
        EXPECT_TRUE(WaitFor(
            [&] {
                // Each poll adds what it got to the log, so the search here and the checks below
                // see everything gathered so far, whichever poll brought it.
                log += daemon.Output();
                return log.contains(QLatin1String("Refused"));
            },
            10000))
            << log.toStdString();
        // Closing this side frees the daemon's descriptors; only from here on is it expected to
        // answer calls again.
        for (int fd : flood)
            close(fd);
        // Each attempt uses a new client and gives up after 500 ms, so one stuck call cannot use
        // up the ten seconds and the daemon gets many chances to recover.
        const auto answers = [&] {
            Client client(daemon.Target());
            pb::HelloReply reply;
            auto context = Client::Context(500);
            return client.tasks->Hello(context.get(), pb::HelloRequest(), &reply).ok();
        };
        EXPECT_TRUE(WaitFor(answers, 10000)) << daemon.Output().toStdString();
        log += daemon.Output();
        EXPECT_TRUE(log.contains(QLatin1String("descriptor limit 256"))) << log.toStdString();
        // The daemon has to refuse connections itself before accept4 runs out of descriptors; this
        // message would show that the limit was hit first.
        EXPECT_FALSE(log.contains(QLatin1String("Failed accept4"))) << log.toStdString();
    }
}

TEST(DaemonProcessTest, UserServiceRunsAWorkloadAndGuardsItsSocket)
{
    QTemporaryDir folder;
    // The folder run does not exist yet, so the service has to create it; its permissions are
    // checked below.
    const QString socket = folder.filePath(QStringLiteral("run/user.sock"));
    ChildDaemon service(QStringLiteral("user-service"), {"--socket", socket, "--log-level", "error"});
    ASSERT_TRUE(service.Start());
    Client client("unix:" + socket.toStdString());
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(socket); }));
    pb::HelloReply hello;
    auto context = Client::Context();
    // The socket file can exist a moment before anyone listens on it. With wait_for_ready the call
    // waits for the connection instead of failing on a first refused attempt.
    context->set_wait_for_ready(true);
    ASSERT_TRUE(client.tasks->Hello(context.get(), pb::HelloRequest(), &hello).ok());
    EXPECT_EQ(hello.role(), pb::SERVICE_ROLE_USER_SERVICE);
    // This looks at the folder around the socket, not the socket itself: mode 0700 passes, while
    // 0750 fails on the group's read bit.
    EXPECT_EQ(QFileInfo(QFileInfo(socket).absolutePath()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);

    ChildDaemon workload(QStringLiteral("workload"),
                         {"--user-socket", socket, "--count", "3", "--pages", "2", "--page-millis", "10", "--outcome",
                          "fail", "--error-rate", "50", "--print-ids", "--log-level", "error"});
    ASSERT_TRUE(workload.Start());
    ASSERT_TRUE(workload.WaitForExit());
    // The workload reports success although its tasks are told to fail: its exit code does not
    // follow their outcome.
    EXPECT_EQ(workload.ExitCode(), 0);
    // One line per task and nothing else, so a stray log line would break the count.
    EXPECT_EQ(workload.Output().trimmed().split(QLatin1Char('\n')).size(), 3);
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<pb::Task> tasks = client.Tasks();
        // The size is compared first because all_of is true for an empty list, which would end the
        // wait before a task had arrived.
        return tasks.size() == 3 && std::all_of(tasks.begin(), tasks.end(), [](const pb::Task& task) {
                   return task.state().status() == pb::TASK_STATUS_FAILED;
               });
    }));
    EXPECT_TRUE(client.Tasks()[0].state().has_errors());

    ChildDaemon second(QStringLiteral("user-service"), {"--socket", socket});
    // Start succeeds here even though this service then gives up, so for this role the refusal
    // shows only in the exit code and the message.
    ASSERT_TRUE(second.Start());
    ASSERT_TRUE(second.WaitForExit());
    EXPECT_EQ(second.ExitCode(), 1);
    EXPECT_TRUE(second.Output().contains(QLatin1String("Another user service")));
    EXPECT_EQ(client.Tasks().size(), 3u); // the first still answers on its socket

    service.Terminate();
    EXPECT_EQ(service.ExitCode(), 0);
    // The service made this socket itself and so removes it on a clean exit, unlike one it was
    // handed by systemd.
    EXPECT_FALSE(QFileInfo::exists(socket));
}

TEST(DaemonProcessTest, WorkloadSubmitsToAServer)
{
    Daemon::ServerConfig config;
    // A server that starts stopped runs no task, so the four stay pending and can be compared
    // without a race.
    config.startStopped = true;
    InProcessDaemon server(ServerOptions(config));
    ASSERT_TRUE(server.Start());
    ChildDaemon workload(QStringLiteral("workload"),
                         {"--server", server.Location(), "--count", "4", "--priority", "high", "--task-type", "3",
                          "--project", "Invoices", "--batch", "B-1", "--name", "Demo", "--log-level", "error"});
    ASSERT_TRUE(workload.Start());
    ASSERT_TRUE(workload.WaitForExit());
    EXPECT_EQ(workload.ExitCode(), 0);
    // The result is output, not a log line: the log level does not hide it.
    EXPECT_TRUE(workload.Output().startsWith(QLatin1String("Submitted 4 tasks to ")));
    const std::vector<pb::Task> tasks = Client(server.Target()).Tasks();
    ASSERT_EQ(tasks.size(), 4u);
    // The workload numbers the names from 1, and the server lists the tasks in the order they were
    // submitted.
    EXPECT_EQ(tasks[0].name(), "Demo 1");
    EXPECT_EQ(tasks[3].name(), "Demo 4");
    for (const pb::Task& task : tasks) {
        EXPECT_EQ(task.state().status(), pb::TASK_STATUS_PENDING);
        EXPECT_EQ(task.state().priority(), pb::TASK_PRIORITY_HIGH);
        EXPECT_EQ(task.task_type(), 3);
        EXPECT_EQ(task.project_path(), "Invoices");
        EXPECT_EQ(task.batch_name(), "B-1");
    }

    // With no server at the address, the workload has to give up by itself, with an exit code of
    // its own; the longer wait leaves it time for that.
    ChildDaemon nowhere(QStringLiteral("workload"),
                        {"--server", "127.0.0.1:1", "--count", "1", "--log-level", "error"});
    ASSERT_TRUE(nowhere.Start());
    ASSERT_TRUE(nowhere.WaitForExit(15000));
    EXPECT_EQ(nowhere.ExitCode(), 2);
}

} // namespace

// One file is rewritten in steps while a single server runs on it, and each step builds on the
// state left by the one before: a good file, a larger one taken over on hangup, then a broken one
// that must be turned down.
TEST(DaemonProcessTest, ConfigurationIsCheckedWithoutStartingAndReadAgainOnHangup)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("server.json"));
    // The file is closed when the lambda returns, so the new text is on disk before a hangup is
    // sent. A failed ASSERT here leaves only the lambda, which must return void for it.
    auto write = [&](const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    // For calls that end by themselves. Both output channels are merged, so a message is found
    // whichever one it went to.
    auto run = [](QStringList arguments, QString& output) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(ChildDaemon::Program(), arguments);
        EXPECT_TRUE(process.waitForFinished(10000));
        output = QString::fromLocal8Bit(process.readAll());
        return process.exitCode();
    };
    QString output;
    EXPECT_EQ(run({"--version"}, output), 0);
    EXPECT_TRUE(output.startsWith(QLatin1String("docuvaned "))) << output.toStdString();

    // The comment line shows that the file may hold more than plain JSON. The relative hot folder
    // is taken from the file's own folder, as the check for in/beta confirms further down.
    write(R"(// checked, then run
{"name": "Head Office", "log_level": "warning",
 "projects": [{"name": "Alpha", "hot_folder": "in/alpha"}]})");
    EXPECT_EQ(run({"server", "--check-config", path}, output), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("valid")));

    ChildDaemon server(QStringLiteral("server"), {"--config", path});
    ASSERT_TRUE(server.Start());
    Client client(server.Target());
    EXPECT_EQ(client.Settings().name(), "Head Office");
    ASSERT_EQ(client.Settings().hot_folders_size(), 1);

    // A project and a station more, a louder log, and a key that needs a restart.
    write(R"({"name": "Head Office", "log_level": "info", "lost_task_timeout": 5,
 "projects": [{"name": "Alpha", "hot_folder": "in/alpha"}, {"name": "Beta", "hot_folder": "in/beta"}],
 "stations": [{"location": "127.0.0.1:1", "name": "Later"}]})");
    server.Hangup();
    // The signal returns before the file has been read again, so the new state is polled for. Once
    // the second folder shows, the new station is expected to be listed too.
    ASSERT_TRUE(WaitFor([&] { return client.Settings().hot_folders_size() == 2; }));
    EXPECT_EQ(client.Settings().hot_folders(1).project_name(), "Beta");
    pb::StationList stations;
    ASSERT_TRUE(client.server->GetStations(Client::Context().get(), pb::Empty(), &stations).ok());
    ASSERT_EQ(stations.stations_size(), 1);
    EXPECT_EQ(stations.stations(0).settings().name(), "Later");
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(folder.filePath(QStringLiteral("in/beta"))).isDir(); }));

    // A broken file changes nothing; the server goes on.
    write(R"({"projects": [{"name": "Alpha", "hot_folder": "in/alpha", "tsak_type": 1}]})");
    server.Hangup();
    EXPECT_EQ(run({"server", "--check-config", path}, output), Daemon::DaemonCommandLine::ExitConfig);
    // The position is line and column, both counted from 1: in the one-line file above, the
    // opening quote of "tsak_type" is character 59.
    EXPECT_TRUE(output.contains(path + QStringLiteral(":1:59: unknown key \"tsak_type\""))) << output.toStdString();
    EXPECT_FALSE(output.contains(QLatin1String("usage")));
    ChildDaemon refused(QStringLiteral("server"), {"--config", path});
    EXPECT_FALSE(refused.Start());
    ASSERT_TRUE(refused.WaitForExit());
    EXPECT_EQ(refused.ExitCode(), Daemon::DaemonCommandLine::ExitConfig);

    // The server's output is looked at only after its exit, so it holds the lines from both
    // hangups: the key that could not change while running, and the file that was turned down.
    server.Terminate();
    EXPECT_EQ(server.ExitCode(), 0);
    const QString log = server.Output();
    EXPECT_TRUE(log.contains(QLatin1String("lost_task_timeout: that takes a restart"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QLatin1String("was not read again"))) << log.toStdString();
    EXPECT_EQ(client.Settings().hot_folders_size(), 0); // gone with the server
}

// systemd's socket activation: the service takes the socket it is handed and
// leaves it bound, for systemd to hand out again.
TEST(DaemonProcessTest, UserServiceTakesTheSocketSystemdHandsIt)
{
    const QString activate = QStandardPaths::findExecutable(QStringLiteral("systemd-socket-activate"));
    if (activate.isEmpty())
        GTEST_SKIP() << "systemd-socket-activate is not installed (scripts/install-deps.sh installs systemd)";
    QTemporaryDir folder;
    const QString socket = folder.filePath(QStringLiteral("user.sock"));
    // The tool binds the socket itself and starts the service only when a first connection comes
    // in, so the socket file exists before the daemon runs.
    ChildDaemon service(activate, {"-l", socket}, QStringLiteral("user-service"), {"--log-level", "info"});
    ASSERT_TRUE(service.Start());
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(socket); }));
    Client client("unix:" + socket.toStdString());
    // The first call brings the service up through the socket; the second has to find it still
    // serving.
    for (int call = 0; call < 2; ++call) {
        pb::HelloReply hello;
        auto context = Client::Context();
        context->set_wait_for_ready(true);
        ASSERT_TRUE(client.tasks->Hello(context.get(), pb::HelloRequest(), &hello).ok());
        EXPECT_EQ(hello.role(), pb::SERVICE_ROLE_USER_SERVICE);
    }
    EXPECT_EQ(client.Tasks().size(), 0u);
    service.Terminate();
    EXPECT_EQ(service.ExitCode(), 0);
    EXPECT_TRUE(service.Output().contains(QLatin1String("(from systemd)")));
    EXPECT_TRUE(QFileInfo::exists(socket)); // not the service's to remove
}
