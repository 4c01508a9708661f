// The installation under load: documents per second through one server (with
// its database) and two stations of four executors, from hot folders to PDFs
// and UTF-8 texts; and the server's CPU and memory while 20 clients poll a
// list of 10,000 tasks every 3 seconds. Loopback only; each case stops by itself.

#include "BenchServers.h"
#include "DaemonHost.h"
#include "DaemonLog.h"
#include "DaemonProcess.h"
#include "SampleDocuments.h"
#include "SqliteTaskStore.h"
#include "StationProjects.h"

#include "docuvane_remoting_v1.grpc.pb.h"

#include <grpcpp/create_channel.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

namespace pb = docuvane::remoting::v1;
using namespace Daemon;

// Measures a whole installation from the outside: each case starts real daemons, gives them work
// over files or gRPC and polls until the expected state is reached. The hot folder case runs two
// stations and a server in this process, and the polling case runs the server as a child process
// so that its usage can be read apart from the clients'. The log case has no daemon and works on
// the SQLite store directly. Setup stays outside the timed loops or is excluded by pausing the
// timer, and what the daemons write goes under temporary folders.
std::unique_ptr<grpc::ClientContext> Context(int seconds = 30)
{
    auto context = std::make_unique<grpc::ClientContext>();
    context->set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(seconds));
    return context;
}

ProjectConfig Project(const QString& root, const QString& name, TProcessorKind processor)
{
    ProjectConfig project;
    project.name = name;
    project.hotFolder = root + QStringLiteral("/in/") + name;
    project.outputFolder = root + QStringLiteral("/out/") + name;
    project.processor = processor;
    project.Complete();
    return project;
}

// Small documents: a one-page 200 x 280 PNG, or a short Latin-1 text.
void Stage(const QString& folder, int count, bool images)
{
    QDir().mkpath(folder);
    // At 1000 dots per metre the page measures 20 x 28 cm, so a very small image still has a
    // plausible paper size.
    QImage page(200, 280, QImage::Format_RGB32);
    page.fill(Qt::white);
    page.setDotsPerMeterX(1000);
    page.setDotsPerMeterY(1000);
    for (int i = 0; i < count; ++i) {
        if (images) {
            // One more black pixel per document makes each file differ from the one before. The
            // page is not cleared in between, so doc-3 carries pixels 0 to 3; document 250 adds
            // its pixel at x = 50, y = 1.
            page.setPixel(i % 200, (i / 200) % 280, 0);
            page.save(folder + QStringLiteral("/doc-%1.png").arg(i));
        } else {
            QFile file(folder + QStringLiteral("/doc-%1.txt").arg(i));
            file.open(QIODevice::WriteOnly);
            // The literal is split after \xdf because a hex escape takes in every hex digit that
            // follows, and the "e" would become part of it.
            file.write("Lieferschein Nr. " + QByteArray::number(i) +
                       "\nStra\xdf"
                       "e 5\n");
        }
    }
}

void HotFolderThroughput(benchmark::State& state)
{
    // The first argument is 0 for images to PDF and 1 for texts, matching the "text" label.
    const bool images = state.range(0) == 0;
    const int count = static_cast<int>(state.range(1));
    QTemporaryDir folder;
    const QString root = folder.path();
    const ProjectConfig project =
        Project(root, images ? QStringLiteral("Scans") : QStringLiteral("Texts"), images ? PK_Pdf : PK_Text);
    // The project is set for the whole process, so it has to be in place before the stations
    // start. The last line of the function clears it again for the next case.
    StationProjects::Set({project});
    std::vector<std::unique_ptr<DaemonHost>> stations;
    DaemonOptions options = HotFolderServerOptions(project);
    options.server.dataFolder = root + QStringLiteral("/data");
    for (int i = 0; i < 2; ++i) {
        DaemonOptions stationOptions;
        stationOptions.role = DR_Station;
        stationOptions.listen = QStringLiteral("127.0.0.1:0");
        stationOptions.name = QStringLiteral("Station %1").arg(i);
        stationOptions.executors = 4;
        stations.push_back(std::make_unique<DaemonHost>(stationOptions));
        QString error;
        if (!stations.back()->Start(error))
            qFatal("%s", qPrintable(error));
        // The stations listen on port 0, so their real endpoints are known only after Start. That
        // is why they come up before the server, whose options need the addresses.
        options.server.AddStation(stations.back()->Endpoint());
    }
    DaemonHost server(options);
    QString error;
    if (!server.Start(error))
        qFatal("%s", qPrintable(error));
    grpc::ChannelArguments args;
    // gRPC refuses received messages above 4 MB by default, and a full task list can grow past
    // that.
    args.SetMaxReceiveMessageSize(512 * 1024 * 1024);
    auto tasks = pb::BackgroundTasksManager::NewStub(
        grpc::CreateCustomChannel(server.Endpoint().toStdString(), grpc::InsecureChannelCredentials(), args));
    QThread::msleep(300); // the stations start
    int round = 0;
    int total = 0;
    for (auto _ : state) {
        // Writing the sample files is not part of the measurement; timing resumes just before they
        // are moved in.
        state.PauseTiming();
        const QString staged = root + QStringLiteral("/staged-%1").arg(round++);
        Stage(staged, count, images);
        state.ResumeTiming();
        // The files are written elsewhere and then renamed within the same temporary folder, so
        // each appears in the hot folder complete. With no settle time, a file still being written
        // there could be picked up half done.
        for (const QString& name : QDir(staged).entryList(QDir::Files))
            QFile::rename(staged + QLatin1Char('/') + name, project.hotFolder + QLatin1Char('/') + name);
        // The server still lists the tasks of earlier rounds, so the target grows: 400, 800, then
        // 1200 finished tasks.
        total += count;
        for (;;) {
            pb::TaskList list;
            tasks->GetTasks(Context().get(), pb::Empty(), &list);
            // Counts each status from TASK_STATUS_SUCCEEDED upwards, not success alone, so the
            // comparison relies on the order of the enum values.
            int finished = 0;
            for (const pb::Task& task : list.tasks())
                finished += task.state().status() >= pb::TASK_STATUS_SUCCEEDED;
            if (finished == total)
                break;
            QThread::msleep(5);
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
    // The server stops first, while the stations it talks to are still there.
    server.Stop();
    for (auto& station : stations)
        station->Stop();
    StationProjects::Set({});
}
// The work happens on the daemons' threads, so the rate is taken from wall time and not from the
// CPU time of this thread.
BENCHMARK(HotFolderThroughput)
    ->Args({0, 400})
    ->Args({1, 400})
    ->ArgNames({"text", "documents"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

double ResidentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The line reads like "VmRSS:   204800 kB"; dropping the six-character label and taking the
    // first word gives 204800, or 200 MB. The result is 0 when the file or the line is absent.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

// A task with a million log entries in the server's database: a page of 500
// entries of one or two kinds from anywhere in the log, and what the process
// holds meanwhile.
void MillionEntryLogPages(benchmark::State& state)
{
    // With no fixed iteration count the library may call this function several times, and each
    // call fills a new database before its timed loop.
    constexpr int Entries = 1000000;
    QTemporaryDir folder;
    ServerDatabase db;
    QString error;
    if (!db.Open(folder.path(), error))
        qFatal("%s", qPrintable(error));
    SqliteTaskStore store(db);
    TaskRecord record;
    record.task.set_id(std::string(16, 'l'));
    record.task.set_name("Long log");
    store.AddTask(record);
    const double before = ResidentMegabytes();
    // One transaction spans the whole fill; without it SQLite commits each statement by itself,
    // which would make a million inserts very slow.
    db.Exec("BEGIN");
    pb::LogEntry entry;
    for (int i = 0; i < Entries; ++i) {
        // Of the million entries 20,000 are errors, 80,000 warnings and 900,000 infos. Entry 100
        // is an error because the test for 50 comes first; entry 110 is a warning.
        entry.set_kind(i % 50 == 0 ? pb::LOG_KIND_ERROR : i % 10 == 0 ? pb::LOG_KIND_WARNING : pb::LOG_KIND_INFO);
        entry.set_text("Page " + std::to_string(i) + " of the batch processed");
        entry.set_time(i);
        store.AppendLog(record.Id(), entry);
    }
    db.Exec("COMMIT");
    const int mask = static_cast<int>(state.range(0));
    const int total = store.CountLog(record.Id(), mask);
    int page = 0;
    for (auto _ : state) {
        google::protobuf::RepeatedPtrField<pb::LogEntry> out;
        // Jumps around the log in a repeatable way. With all kinds the modulus is 999,500, so the
        // pages start at 0, 961,000 and 922,500. The start stays below total - 500, so a full page
        // always follows. The product passes the int range from page 543 on, hence qint64.
        const int first = static_cast<int>((static_cast<qint64>(page++) * 7919 * 500) % qMax(1, total - 500));
        store.ReadLog(record.Id(), mask, first, 500, &out);
        benchmark::DoNotOptimize(out);
    }
    state.counters["entries_of_kinds"] = total;
    state.counters["rss_growth_mb"] = ResidentMegabytes() - before;
    // Committed pages can still be in the write-ahead log, so both files count. A file that does
    // not exist adds 0.
    state.counters["db_mb"] =
        QFileInfo(folder.filePath(QStringLiteral("docuvane-server.sqlite"))).size() / 1048576.0 +
        QFileInfo(folder.filePath(QStringLiteral("docuvane-server.sqlite-wal"))).size() / 1048576.0;
}
BENCHMARK(MillionEntryLogPages)
    ->Arg(LKM_All)
    ->Arg(LKM_Errors)
    ->Arg(LKM_Errors | LKM_Warnings)
    ->ArgName("kinds")
    ->Unit(benchmark::kMicrosecond);

// CPU ticks (user + system) and resident memory of a process.
struct ProcessUsage {
    double cpuSeconds = 0;
    double residentMegabytes = 0;
};

ProcessUsage Usage(qint64 pid)
{
    ProcessUsage usage;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        // The process name stands in parentheses and may itself hold spaces or brackets, so
        // splitting starts after the last ")". In "42 (my app) S 1" field 0 is then "S".
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // Fields 14 and 15 of the file (utime, stime) are 11 and 12 after the name.
        usage.cpuSeconds = (fields.value(11).toDouble() + fields.value(12).toDouble()) / sysconf(_SC_CLK_TCK);
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                usage.residentMegabytes = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
        }
    }
    return usage;
}

// The server is a child process (its own CPU and memory); the clients are
// threads here with a channel each.
void PollingClients(benchmark::State& state)
{
    constexpr int Clients = 20;
    constexpr int Tasks = 10000;
    constexpr int PeriodMillis = 3000;
    const int rounds = static_cast<int>(state.range(0));
    QTemporaryDir folder;
    DaemonProcess server(DaemonProcess::DR_Server, {QStringLiteral("--data"), folder.filePath(QStringLiteral("data"))});
    if (!server.Start())
        qFatal("%s", qPrintable(server.GetError()));
    const std::string target = server.GetAddress().toStdString();
    grpc::ChannelArguments args;
    args.SetMaxReceiveMessageSize(512 * 1024 * 1024);
    // Channels to the same target with equal arguments otherwise share one connection within a
    // process. A pool per channel gives each client its own, as separate consoles would have.
    args.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
    {
        // The inner block closes the filling channel before anything is measured.
        auto tasks = pb::BackgroundTasksManager::NewStub(
            grpc::CreateCustomChannel(target, grpc::InsecureChannelCredentials(), args));
        pb::SubmitTaskRequest request;
        request.set_project_path("/srv/docuvane/in/Invoices");
        request.set_batch_name("Batch 0001");
        request.mutable_creator()->set_user_name("alice");
        request.mutable_synthetic()->set_pages(20);
        for (int i = 0; i < Tasks; ++i) {
            request.set_name("Task " + std::to_string(i));
            pb::Id id;
            tasks->SubmitTask(Context().get(), request, &id);
        }
    }
    for (auto _ : state) {
        const ProcessUsage before = Usage(server.GetPid());
        QElapsedTimer elapsed;
        elapsed.start();
        // The client threads update these by reference; they are joined before the totals are read
        // or go out of scope.
        std::atomic<qint64> refreshMicros{0};
        std::atomic<int> refreshes{0};
        std::atomic<int> failures{0};
        std::vector<std::thread> clients;
        for (int c = 0; c < Clients; ++c) {
            clients.emplace_back([&, c] {
                auto tasks = pb::BackgroundTasksManager::NewStub(
                    grpc::CreateCustomChannel(target, grpc::InsecureChannelCredentials(), args));
                // Spread the clients over the period, as consoles started at different times are.
                std::this_thread::sleep_for(std::chrono::milliseconds(PeriodMillis * c / Clients));
                for (int r = 0; r < rounds; ++r) {
                    const auto start = std::chrono::steady_clock::now();
                    pb::TaskList list;
                    const grpc::Status status = tasks->GetTasks(Context().get(), pb::Empty(), &list);
                    const auto took = std::chrono::steady_clock::now() - start;
                    // A list of the wrong length counts as a failure too, so a fast but incomplete
                    // answer cannot pass as a good refresh.
                    failures += !status.ok() || list.tasks_size() != Tasks;
                    refreshMicros += std::chrono::duration_cast<std::chrono::microseconds>(took).count();
                    ++refreshes;
                    // The next refresh is due 3 seconds after the start of this one, not after its
                    // end, so slow answers do not lower the load. If a call took longer than that,
                    // the next follows at once.
                    std::this_thread::sleep_until(start + std::chrono::milliseconds(PeriodMillis));
                }
            });
        }
        for (std::thread& client : clients)
            client.join();
        const ProcessUsage after = Usage(server.GetPid());
        const double seconds = elapsed.elapsed() / 1000.0;
        // The share is of one core: 1.2 CPU seconds within 24 seconds are 5 percent, and a server
        // busy on several cores can exceed 100.
        state.counters["server_cpu_percent"] = 100.0 * (after.cpuSeconds - before.cpuSeconds) / seconds;
        state.counters["server_rss_mb"] = after.residentMegabytes;
        state.counters["refresh_ms"] =
            refreshes ? static_cast<double>(refreshMicros.load()) / 1000.0 / refreshes.load() : 0;
        state.counters["failed_refreshes"] = failures.load();
    }
    server.Stop();
}
// One iteration already lasts about 24 seconds: seven periods of 3 seconds plus the 2.85 seconds
// by which the last client starts late.
BENCHMARK(PollingClients)->Arg(7)->ArgName("rounds")->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    DaemonLog::SetLevel(LL_Error);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Ends the process without running static destructors, exit handlers or the destructor of app.
    std::_Exit(0);
}
