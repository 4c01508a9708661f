// docuvaned: the daemons of a Docuvane installation (processing server,
// processing station, the user's background task service) and the workload
// generator. See docs/PROTOCOL.md.

#include "DaemonCommandLine.h"
#include "DaemonHost.h"
#include "DaemonLog.h"
#include "SampleDocuments.h"
#include "ServerDatabase.h"
#include "StationProjects.h"
#include "WorkloadCommand.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <csignal>
#include <cstring>
#include <memory>
#include <pthread.h>

int main(int argc, char* argv[])
{
    using namespace Daemon;
    // Block the stop signals before any thread exists, so that every gRPC
    // thread inherits the mask and only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    // Drawing the sample scans takes fonts, so that one command gets a GUI
    // application (on the offscreen platform: no display, no window).
    const bool drawing = argc > 1 && std::strcmp(argv[1], "make-samples") == 0;
    if (drawing)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> app =
        drawing ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    if (arguments.value(0) == QLatin1String("--help") || arguments.value(0) == QLatin1String("-h")) {
        QTextStream(stdout) << DaemonCommandLine::Usage();
        return 0;
    }

    DaemonOptions options;
    QString error;
    if (!DaemonCommandLine::Parse(arguments, options, error)) {
        QTextStream(stderr) << "docuvaned: " << error << "\n" << DaemonCommandLine::Usage();
        return 64;
    }
    if (options.helpRequested) {
        QTextStream(stdout) << DaemonCommandLine::Usage(options.role);
        return 0;
    }
    static const char* const tags[] = {"server", "station", "user-service", "workload", "make-samples"};
    DaemonLog::SetTag(QStringLiteral("docuvaned %1").arg(QLatin1String(tags[options.role])));

    if (options.role == DR_Workload) {
        QTextStream out(stdout);
        return WorkloadCommand::Run(options.workload, out);
    }
    if (options.role == DR_MakeSamples) {
        QTextStream out(stdout);
        return SampleDocuments::Write(options.samplesFolder, options.sampleBatches, out) ? 0 : 1;
    }
    if (options.role == DR_Station)
        StationProjects::Set(options.server.projects);
    if (options.role == DR_Server && !options.server.dataFolder.isEmpty()) {
        // Refuse to start rather than run without the state the folder holds.
        ServerDatabase probe;
        if (!probe.Open(options.server.dataFolder, error)) {
            DaemonLog::Error(error);
            return 1;
        }
    }

    DaemonHost host(options);
    if (!host.Start(error)) {
        DaemonLog::Error(error);
        return 1;
    }
    int received = 0;
    sigwait(&stopSignals, &received);
    DaemonLog::Info(QStringLiteral("Signal %1 received").arg(received));
    host.Stop();
    DaemonLog::Info(QStringLiteral("Stopped"));
    return 0;
}
