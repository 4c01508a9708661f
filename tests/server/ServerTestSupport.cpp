/*
 * Starts daemons for tests, either inside the test process or as child processes, and talks to
 * them over gRPC. A daemon is built from options or arguments and then started; only then is its
 * real port known, and the target string made from it is what a client connects to. The client
 * wraps remote calls in blocking helpers, and ids returned by its add and submit calls feed the
 * later queries and waits. A separate latch lets a test hold threads at a chosen point until it
 * releases them.
 */
#include "ServerTestSupport.h"

#include "DaemonProcess.h"

#include <grpcpp/create_channel.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <csignal>
#include <sys/resource.h>

// The config is taken by value, so the changes below never reach the caller's copy. Only an empty
// name gets a default; a name set by the caller is kept.
Daemon::DaemonOptions ServerOptions(Daemon::ServerConfig config)
{
    Daemon::DaemonOptions options;
    options.role = Daemon::DR_Server;
    // Port 0 lets the system choose a free port, so daemons running at the same time do not
    // collide.
    options.listen = QStringLiteral("127.0.0.1:0");
    if (config.name.isEmpty())
        config.name = QStringLiteral("Test server");
    // Both intervals replace whatever the caller put in config, so a test cannot choose its own
    // through this function.
    config.autoStartIntervalMillis = 100;
    config.stationHeartbeatMillis = 200;
    options.server = config;
    return options;
}

Daemon::DaemonOptions StationOptions(const QString& name, int executors)
{
    Daemon::DaemonOptions options;
    options.role = Daemon::DR_Station;
    options.listen = QStringLiteral("127.0.0.1:0");
    options.name = name;
    options.executors = executors;
    return options;
}

// ---------------------------------------------------------------- InProcessDaemon

InProcessDaemon::InProcessDaemon(Daemon::DaemonOptions options) : host(std::move(options))
{
}

// On failure the reason is left in error, which the caller reads through Error().
bool InProcessDaemon::Start()
{
    return host.Start(error);
}

// Meaningful only after a successful Start, because the options ask for port 0 and the real number
// comes from the host.
std::string InProcessDaemon::Target() const
{
    return "127.0.0.1:" + std::to_string(host.Port());
}

// ---------------------------------------------------------------- ChildDaemon

ChildDaemon::ChildDaemon(const QString& command, QStringList args)
    : program(Program()), subcommand(command), arguments(std::move(args))
{
    // Standard error is folded into standard output, so Output returns both in one text.
    process.setProcessChannelMode(QProcess::MergedChannels);
}

// Replacing program after delegating is what marks a wrapped daemon: Start compares it with
// Program() to decide how to build the command line.
ChildDaemon::ChildDaemon(const QString& wrapper, QStringList wrapperArgs, const QString& command, QStringList args)
    : ChildDaemon(command, std::move(args))
{
    program = wrapper;
    wrapperArguments = std::move(wrapperArgs);
}

// The child is killed and reaped here, before the members go, so it no longer uses dataDir when
// that directory is removed.
ChildDaemon::~ChildDaemon()
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(3000);
    }
}

void ChildDaemon::SetDescriptorLimit(int limit)
{
    // The modifier runs in the child between fork and exec, so the test process keeps its own
    // limit. It must be set before Start, and limit is captured by value because the lambda runs
    // after this method has returned. Only async-signal-safe calls belong in it.
    process.setChildProcessModifier([limit] {
        const rlimit value{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
        setrlimit(RLIMIT_NOFILE, &value);
    });
}

QString ChildDaemon::Program()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/docuvaned");
}

bool ChildDaemon::Start()
{
    QStringList args{subcommand};
    // With wrapper W, wrapper arguments "a b" and subcommand server, this runs W a b
    // <path>/docuvaned server, followed by the options added below.
    if (program != Program())
        args = wrapperArguments + QStringList{Program()} + args;
    const QString portFile = dataDir.filePath(QStringLiteral("port"));
    const bool listens = subcommand == QLatin1String("server") || subcommand == QLatin1String("station");
    // A --listen given by the caller wins. The match is on the whole argument, so it must be
    // passed as a separate item.
    if (listens && !arguments.contains(QStringLiteral("--listen")))
        args << QStringLiteral("--listen") << QStringLiteral("127.0.0.1:0");
    if (listens)
        args << QStringLiteral("--port-file") << portFile;
    args << arguments;
    process.start(program, args);
    if (!process.waitForStarted(5000))
        return false;
    // Other subcommands announce no port, so being started is enough and port stays 0.
    if (!listens)
        return true;
    // waitForFinished also lets QProcess notice an exit, which a plain sleep would not.
    QElapsedTimer timer;
    timer.start();
    // The port file is polled until it holds a number. A missing file leaves port at 0, and empty
    // or non-numeric text converts to 0, so either just means another round. After ten seconds
    // Start gives up, but the child keeps running until it is stopped or this object is destroyed.
    while (timer.elapsed() < 10000) {
        QFile file(portFile);
        if (file.open(QIODevice::ReadOnly))
            port = QString::fromLatin1(file.readAll()).trimmed().toInt();
        if (port != 0)
            return true;
        // Waits up to 20 ms between reads; true means the daemon exited before a port was seen, so
        // the start fails at once.
        if (process.waitForFinished(20))
            return false;
    }
    return false;
}

void ChildDaemon::Terminate()
{
    // processId() is 0 when nothing runs, and kill with pid 0 would signal the test's own process
    // group. The other signal methods check the state for the same reason.
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    process.waitForFinished(10000);
}

// SIGKILL cannot be caught, so the daemon gets no chance to shut down in order, and it works on a
// paused daemon too.
void ChildDaemon::KillHard()
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
    process.waitForFinished(5000);
}

// Pair it with WaitForExit when the test must act while the daemon is shutting down.
void ChildDaemon::SendTerm()
{
    if (process.state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
}

void ChildDaemon::Hangup()
{
    if (process.state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(process.processId()), SIGHUP);
}

// A stopped process does not act on SIGTERM until it continues, so call Resume before Terminate or
// the latter waits out its ten seconds.
void ChildDaemon::Pause()
{
    if (process.state() != QProcess::NotRunning)
        StopAndWaitUntilStopped(process.processId());
}

void ChildDaemon::Resume()
{
    if (process.state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(process.processId()), SIGCONT);
}

bool ChildDaemon::WaitForExit(int timeoutMs)
{
    // The state is checked first because waitForFinished returns false for a process that has
    // already ended.
    return process.state() == QProcess::NotRunning || process.waitForFinished(timeoutMs);
}

QString ChildDaemon::Output()
{
    // readAll drains the buffer, so a second call returns only what arrived since the first.
    return QString::fromLocal8Bit(process.readAll());
}

// ---------------------------------------------------------------- Client

Client::Client(const std::string& target)
{
    grpc::ChannelArguments args;
    // Without this, channels with the same target and arguments may share one connection through
    // the global pool; here each Client has its own.
    args.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
    // A daemon that is still starting is reached without the default second of backoff.
    args.SetInt(GRPC_ARG_INITIAL_RECONNECT_BACKOFF_MS, 50);
    args.SetInt(GRPC_ARG_MIN_RECONNECT_BACKOFF_MS, 50);
    args.SetInt(GRPC_ARG_MAX_RECONNECT_BACKOFF_MS, 200);
    // 512 MiB instead of gRPC's default limit of 4 MiB for a received message.
    args.SetMaxReceiveMessageSize(512 * 1024 * 1024);
    // Creating the channel does not wait for a connection, so a Client can be built before its
    // daemon answers. The stubs share the channel and keep it alive.
    auto channel = grpc::CreateCustomChannel(target, grpc::InsecureChannelCredentials(), args);
    server = pb::ProcessingServer::NewStub(channel);
    tasks = pb::BackgroundTasksManager::NewStub(channel);
    station = pb::ProcessingStation::NewStub(channel);
}

// A ClientContext serves a single call, so each call needs a new one. The deadline is a point in
// time, counted from here and not from the start of the call.
std::unique_ptr<grpc::ClientContext> Client::Context(int timeoutMs)
{
    auto context = std::make_unique<grpc::ClientContext>();
    context->set_deadline(std::chrono::system_clock::now() + std::chrono::milliseconds(timeoutMs));
    return context;
}

pb::ServerState Client::State()
{
    pb::ServerStateReply reply;
    // The status is dropped, here and in the other helpers that return a message or an id: a
    // failed call shows up as a default message or an empty id.
    server->GetServerState(Context().get(), pb::Empty(), &reply);
    return reply.state();
}

pb::ServerSettings Client::Settings()
{
    pb::ServerSettings reply;
    server->GetServerSettings(Context().get(), pb::Empty(), &reply);
    return reply;
}

std::string Client::AddStation(const QString& location)
{
    pb::AddStationRequest request;
    request.set_name(location.toStdString());
    pb::Id id;
    server->AddStation(Context().get(), request, &id);
    return id.value();
}

pb::StationInfo Client::Station(const std::string& id)
{
    pb::StationList list;
    server->GetStations(Context().get(), pb::Empty(), &list);
    for (const pb::StationInfo& info : list.stations()) {
        if (info.id() == id)
            return info;
    }
    // An unknown id and a failed list call both end here, with an info whose own id is empty.
    return pb::StationInfo();
}

grpc::Status Client::StartStation(const std::string& id)
{
    pb::Id request;
    request.set_value(id);
    pb::Empty reply;
    return server->StartStation(Context().get(), request, &reply);
}

grpc::Status Client::StopStation(const std::string& id, int timeout)
{
    pb::StopStationRequest request;
    request.set_id(id);
    // This timeout travels to the server in the request; the call itself still ends after
    // Context's default 5000 ms.
    request.set_timeout(timeout);
    pb::Empty reply;
    return server->StopStation(Context().get(), request, &reply);
}

grpc::Status Client::SetStationSettings(const std::string& id, const pb::StationSettings& settings)
{
    pb::SetStationSettingsRequest request;
    request.set_id(id);
    *request.mutable_settings() = settings;
    pb::Empty reply;
    return server->SetStationSettings(Context().get(), request, &reply);
}

grpc::Status Client::StartServer()
{
    pb::Empty reply;
    return server->StartServer(Context().get(), pb::Empty(), &reply);
}

grpc::Status Client::StopServer(int timeout)
{
    pb::StopServerRequest request;
    request.set_timeout(timeout);
    pb::Empty reply;
    return server->StopServer(Context().get(), request, &reply);
}

// Returns a plain message, so a test can change fields before passing it to Submit.
pb::SubmitTaskRequest WorkRequest(const QString& name, int pages, int pageMillis, int type, pb::TaskPriority priority)
{
    pb::SubmitTaskRequest request;
    request.set_name(name.toStdString());
    request.set_project_path("Projects/Invoices");
    request.set_batch_name("Batch 1");
    request.mutable_creator()->set_user_name("alice");
    request.mutable_creator()->set_domain("OFFICE");
    request.set_task_type(type);
    request.set_priority(priority);
    request.mutable_synthetic()->set_pages(pages);
    request.mutable_synthetic()->set_page_millis(pageMillis);
    request.mutable_synthetic()->set_infos_per_100_pages(100);
    return request;
}

std::string Client::Submit(const QString& name, int pages, int pageMillis, int type, pb::TaskPriority priority)
{
    return Submit(WorkRequest(name, pages, pageMillis, type, priority));
}

std::string Client::Submit(const pb::SubmitTaskRequest& request)
{
    pb::Id id;
    tasks->SubmitTask(Context().get(), request, &id);
    return id.value();
}

pb::Task Client::Task(const std::string& id)
{
    pb::Id request;
    request.set_value(id);
    pb::Task reply;
    tasks->GetTask(Context().get(), request, &reply);
    return reply;
}

std::vector<pb::Task> Client::Tasks()
{
    pb::TaskList list;
    tasks->GetTasks(Context().get(), pb::Empty(), &list);
    return {list.tasks().begin(), list.tasks().end()};
}

bool Client::WaitForStatus(const std::string& id, pb::TaskStatus status, int timeoutMs)
{
    // Each check is a new GetTask call that sees only the current status, so one the task passes
    // through between two checks can be missed.
    return WaitFor([&] { return Status(id) == status; }, timeoutMs);
}

bool Client::WaitForStationStatus(const std::string& id, pb::StationStatus status, int timeoutMs)
{
    return WaitFor([&] { return Station(id).status() == status; }, timeoutMs);
}

grpc::Status Client::Cancel(const std::string& id)
{
    pb::CancelTaskRequest request;
    request.set_id(id);
    pb::Empty reply;
    return tasks->CancelTask(Context().get(), request, &reply);
}

pb::LogEntries Client::Log(const std::string& id, std::vector<int> kinds, int first, int maxCount, bool all)
{
    pb::GetLogEntriesRequest request;
    request.set_id(id);
    for (int kind : kinds)
        request.add_kinds(static_cast<pb::LogKind>(kind));
    request.set_all_kinds(all);
    request.set_first(first);
    request.set_max_count(maxCount);
    pb::LogEntries reply;
    tasks->GetLogEntries(Context().get(), request, &reply);
    return reply;
}

std::string Client::LogText(const std::string& id)
{
    std::string text;
    const pb::LogEntries entries = Log(id, {}, 0, 50, true);
    for (const pb::LogEntry& entry : entries.entries())
        text += entry.text() + "\n";
    return text;
}

// ---------------------------------------------------------------- Gate

void Gate::Hold()
{
    std::unique_lock lock(mutex);
    reached = true;
    changed.notify_all();
    // The predicate handles spurious wakeups and lets a thread pass at once if Open came first.
    // There is no time limit, so a test must call Open before it joins a held thread.
    changed.wait(lock, [this] { return open; });
}

bool Gate::Reached()
{
    std::lock_guard lock(mutex);
    // Stays true once a thread has arrived, even after the gate is opened.
    return reached;
}

void Gate::Open()
{
    {
        // Setting open under the mutex keeps the change from falling between a waiter's check and
        // its sleep, where the notification would be lost. Nothing resets it, so a gate works
        // once.
        std::lock_guard lock(mutex);
        open = true;
    }
    changed.notify_all();
}
