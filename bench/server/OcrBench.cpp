// Text recognition through a station against OCRmyPDF, the tool an
// administrator would run instead: the same 50 drawn scans (A4, 300 dpi,
// English), the same Tesseract and language, wall time and pages per second.
// The station gets them as 50 single-page PNGs in an "ocr" hot folder of an
// in-process server with one station of N executors (N = 1, 2, 4 and the
// machine's cores); `ocrmypdf --jobs N -l eng` gets them as one 50-page TIFF
// (N = 1 and the cores), as it comes (PDF/A output) and lean (plain PDF, no
// optimisation). Both run Tesseract single-threaded (OMP_THREAD_LIMIT=1).
// OCRmyPDF is a peer of this benchmark only, not a dependency of the project:
// scripts/bench.sh installs it; without it its cases are skipped.
// Run by hand; several minutes.

#include "BenchServers.h"
#include "DaemonHost.h"
#include "DaemonLog.h"
#include "SampleDocuments.h"
#include "StationProjects.h"

#include "docuvane_remoting_v1.grpc.pb.h"

#include <grpcpp/create_channel.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <thread>

namespace {

namespace pb = docuvane::remoting::v1;
using namespace Daemon;

constexpr int Pages = 50;

// The drawn pages, once: PNGs for the station, a TIFF for OCRmyPDF.
struct Scans {
    QTemporaryDir folder;
    QString pngs = folder.filePath(QStringLiteral("pngs"));
    QString tiff = folder.filePath(QStringLiteral("scans.tif"));

    Scans()
    {
        QDir().mkpath(pngs);
        QList<QImage> pages;
        for (int page = 1; page <= Pages; ++page) {
            pages << SampleDocuments::ScannedPage(SampleDocuments::PageText(QStringLiteral("eng"), page), page);
            pages.last().save(pngs + QStringLiteral("/page-%1.png").arg(page, 2, 10, QLatin1Char('0')));
        }
        QFile file(tiff);
        if (!file.open(QIODevice::WriteOnly) || file.write(SampleDocuments::MultiPageTiff(pages)) < 0)
            qFatal("cannot write %s", qPrintable(tiff));
    }
};

Scans& Staged()
{
    static Scans scans;
    return scans;
}

int Cores()
{
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void Report(benchmark::State& state, double seconds)
{
    state.SetIterationTime(seconds);
    state.counters["pages_per_s"] = Pages / seconds;
    state.counters["wall_s"] = seconds;
}

void Station(benchmark::State& state)
{
    const int executors = state.range(0) > 0 ? static_cast<int>(state.range(0)) : Cores();
    Scans& scans = Staged();
    for (auto _ : state) {
        QTemporaryDir root;
        ProjectConfig project;
        project.name = QStringLiteral("Scans");
        project.hotFolder = root.filePath(QStringLiteral("in"));
        project.outputFolder = root.filePath(QStringLiteral("out"));
        project.processor = PK_Ocr;
        project.Complete();
        QDir().mkpath(project.hotFolder);
        StationProjects::Set({project});
        DaemonOptions stationOptions;
        stationOptions.role = DR_Station;
        stationOptions.listen = QStringLiteral("127.0.0.1:0");
        stationOptions.name = QStringLiteral("Station");
        stationOptions.executors = executors;
        DaemonHost station(stationOptions);
        QString error;
        if (!station.Start(error))
            qFatal("%s", qPrintable(error));
        DaemonOptions options = HotFolderServerOptions(project);
        options.server.AddStation(station.Endpoint());
        DaemonHost server(options);
        if (!server.Start(error))
            qFatal("%s", qPrintable(error));
        auto tasks = pb::BackgroundTasksManager::NewStub(
            grpc::CreateChannel(server.Endpoint().toStdString(), grpc::InsecureChannelCredentials()));
        QThread::msleep(300); // the station starts
        const QString staged = root.filePath(QStringLiteral("staged"));
        QDir().mkpath(staged);
        for (const QString& name : QDir(scans.pngs).entryList(QDir::Files))
            QFile::copy(scans.pngs + QLatin1Char('/') + name, staged + QLatin1Char('/') + name);
        QElapsedTimer timer;
        timer.start();
        for (const QString& name : QDir(staged).entryList(QDir::Files))
            QFile::rename(staged + QLatin1Char('/') + name, project.hotFolder + QLatin1Char('/') + name);
        int succeeded = 0;
        for (int finished = 0; finished < Pages;) {
            QThread::msleep(20);
            grpc::ClientContext context;
            context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(30));
            pb::TaskList list;
            tasks->GetTasks(&context, pb::Empty(), &list);
            finished = succeeded = 0;
            for (const pb::Task& task : list.tasks()) {
                finished += task.state().status() >= pb::TASK_STATUS_SUCCEEDED;
                succeeded += task.state().status() == pb::TASK_STATUS_SUCCEEDED;
            }
        }
        Report(state, timer.elapsed() / 1000.0);
        if (succeeded != Pages)
            state.SkipWithError("not every page was recognised");
        server.Stop();
        station.Stop();
        StationProjects::Set({});
    }
    state.counters["executors"] = executors;
}
BENCHMARK(Station)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(0)
    ->ArgName("executors")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

void OcrMyPdf(benchmark::State& state)
{
    const int jobs = state.range(0) > 0 ? static_cast<int>(state.range(0)) : Cores();
    const bool lean = state.range(1) != 0;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ocrmypdf"));
    if (program.isEmpty()) {
        state.SkipWithError("ocrmypdf is not installed (scripts/bench.sh installs it)");
        for (auto _ : state) {
        }
        return;
    }
    Scans& scans = Staged();
    for (auto _ : state) {
        QTemporaryDir out;
        QStringList arguments{QStringLiteral("-l"), QStringLiteral("eng"), QStringLiteral("--jobs"),
                              QString::number(jobs), QStringLiteral("--quiet")};
        if (lean)
            arguments << QStringLiteral("--output-type") << QStringLiteral("pdf") << QStringLiteral("--optimize")
                      << QStringLiteral("0");
        arguments << scans.tiff << out.filePath(QStringLiteral("scans.pdf"));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer timer;
        timer.start();
        process.start(program, arguments);
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError("ocrmypdf failed");
            continue;
        }
        Report(state, timer.elapsed() / 1000.0);
    }
    state.counters["jobs"] = jobs;
}
BENCHMARK(OcrMyPdf)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->ArgNames({"jobs", "lean"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen"); // fonts for the drawn scans, no display
    QGuiApplication app(argc, argv);
    DaemonLog::SetLevel(LL_Error);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::_Exit(0);
}
