// docuvaned: the daemons of a Docuvane installation (processing server,
// processing station, the user's background task service) and the workload
// generator. See docs/PROTOCOL.md and docuvaned(8).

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

#include <systemd/sd-daemon.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <pthread.h>

// Runs one role of the program. Help, version, the configuration check, the workload and the
// samples finish and return; the other roles start a DaemonHost and then stay in the signal loop
// until told to stop.
int main(int argc, char* argv[])
{
    using namespace Daemon;
    // Block the stop and reload handledSignals before any thread exists, so that
    // every gRPC thread inherits the mask and only sigwait below receives them.
    sigset_t handledSignals;
    sigemptyset(&handledSignals);
    sigaddset(&handledSignals, SIGTERM);
    sigaddset(&handledSignals, SIGINT);
    sigaddset(&handledSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &handledSignals, nullptr);
    // Writing to a connection the peer has closed then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    // Drawing the sample scans takes fonts, so that one command gets a GUI
    // application (on the offscreen platform: no display, no window).
    const bool drawing = argc > 1 && std::strcmp(argv[1], "make-samples") == 0;
    // Qt chooses its platform when the GUI application is constructed, so the variable has to be
    // set before that.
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
    if (arguments.value(0) == QLatin1String("--version")) {
        QTextStream(stdout) << "docuvaned " << DOCUVANED_VERSION << "\n";
        return 0;
    }
    DaemonLog::SetJournal(DaemonLog::StderrIsJournal());
    DaemonLog::CaptureGrpcLog();

    DaemonOptions options;
    QString error;
    if (!DaemonCommandLine::Parse(arguments, options, error)) {
        QTextStream err(stderr);
        err << "docuvaned: " << error << "\n";
        // A faulty configuration gets its own exit code and no usage hint, because the command
        // line itself was not the problem.
        if (options.configFault)
            return DaemonCommandLine::ExitConfig;
        const QString role = arguments.value(0);
        // The hint names the role if one was given: "station" with a bad option leads to
        // "docuvaned station --help", an option in first place to "docuvaned --help".
        err << "Try \"docuvaned " << (role.startsWith(QLatin1Char('-')) || role.isEmpty() ? QString() : role + " ")
            << "--help\".\n";
        return DaemonCommandLine::ExitUsage;
    }
    if (options.helpRequested) {
        QTextStream(stdout) << DaemonCommandLine::Usage(options.role);
        return 0;
    }
    DaemonLog::SetLevel(options.logLevel);
    if (options.checkConfig) {
        if (!DaemonHost::CheckConfiguration(options, error)) {
            QTextStream(stderr) << "docuvaned: " << options.configFile << ": " << error << "\n";
            return DaemonCommandLine::ExitConfig;
        }
        QTextStream(stdout) << options.configFile << ": the configuration is valid\n";
        return 0;
    }
    // Indexed by the role's value, so the names must stay in the order of the role enumeration,
    // and a new role needs its entry here.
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
        return host.ConfigurationFault() ? DaemonCommandLine::ExitConfig : 1;
    }
    // Sent only once Start has succeeded, so that systemd does not count a failed start as
    // running.
    sd_notify(0, "READY=1");
    for (;;) {
        int received = 0;
        // A signal that arrived during the start was blocked and stayed pending; it is taken here.
        sigwait(&handledSignals, &received);
        if (received != SIGHUP) {
            DaemonLog::Info(QStringLiteral("Signal %1 received").arg(received));
            break;
        }
        sd_notify(0, "RELOADING=1");
        DaemonOptions fresh;
        // Parses the original arguments again into fresh options, so a faulty configuration leaves
        // the running host as it is.
        if (DaemonCommandLine::Parse(arguments, fresh, error))
            host.Reload(fresh);
        else
            DaemonLog::Error(QStringLiteral("The configuration was not read again: %1").arg(error));
        // Sent after a failed reading as well; otherwise systemd would go on regarding the service
        // as reloading.
        sd_notify(0, "READY=1");
    }
    // Told to systemd before Stop, which may take a while.
    sd_notify(0, "STOPPING=1");
    host.Stop();
    DaemonLog::Info(QStringLiteral("Stopped"));
    return 0;
}
