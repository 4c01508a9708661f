// ravelin-probe: connects to a processing server, a station or the user's
// service through the RPCClientWrappers module and lists what it finds, once
// or every second while tasks run.
//
//   ravelin-probe [address]                 a processing server (default 127.0.0.1)
//   ravelin-probe --station <address>       a processing station
//   ravelin-probe --user [endpoint]         the user's background task service
//   options: --watch <seconds>  refresh every second; --quiet  summaries only;
//            --timing  after each refresh, its remote calls and milliseconds

#include "KException.h"
#include "KFactory.h"
#include "Quellar.h"
#include "RemotingDiagnostics.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include <cstdio>

namespace {

using KObj::CArray;
using KObj::CPtr;

// Each table is indexed by the number the service reports, so the order of the names must follow
// that numbering: task status 2 reads as running.
const char* const TaskStatusNames[] = {"suspended", "pending", "running", "succeeded", "failed", "cancelled"};
const char* const StationStatusNames[] = {"started", "stopped", "stopping", "restarting", "starting"};
const char* const ServerStateNames[] = {"started", "stopped", "stopping"};
const char* const PriorityNames[] = {"high", "normal", "low"};

// N is deduced from the table passed in, so the bound follows when a name is added. A negative
// number or one past the end gives a question mark, as 3 does in ServerStateNames with its three
// entries.
template <std::size_t N> const char* Name(const char* const (&names)[N], int value)
{
    return value >= 0 && static_cast<std::size_t>(value) < N ? names[value] : "?";
}

void Print(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
}

// Subscribed to the tasks client by raw pointer, so it has to outlive its subscription. Run polls
// the flag between refreshes, and nothing resets it.
class ClosedFlag : public Quellar::IRemotingClientNotifySink {
public:
    void OnClientClosed() override { closed = true; }
    bool closed = false;
};

template <class I> CPtr<I> Create(const char* className)
{
    // A null object and one without the interface both cast to null, so both end in the exception
    // below and callers may use the result unchecked.
    CPtr<I> object = std::dynamic_pointer_cast<I>(KObj::DoCreateObject(QString::fromLatin1(className)));
    if (!object)
        throw KObj::CException(QStringLiteral("%1 has the wrong interface").arg(QString::fromLatin1(className)));
    return object;
}

void ListStations(Quellar::IDVProcessingServerClient& server, bool quiet)
{
    CArray<CPtr<Quellar::IStationInfo>> stations;
    server.GetStations(stations);
    Print(QStringLiteral("stations: %1").arg(stations.size()));
    if (quiet)
        return;
    for (const auto& station : stations) {
        const auto settings = station->GetSettings();
        // The executors are shown as allowed against maximum: 2 allowed of at most 8 prints as
        // 2/8. The first number comes from the station, the second from its settings.
        Print(QStringLiteral("  %1  %2  %3  executors %4/%5  %6")
                  .arg(station->GetId().ToHex(), settings->GetName(),
                       QString::fromLatin1(Name(StationStatusNames, station->GetStatus())))
                  .arg(station->GetAllowedExecutors())
                  .arg(settings->GetMaxExecutors())
                  .arg(station->GetStatusDetails()));
    }
}

// Tallies the tasks by status and collects their rows in one pass, because the summary is printed
// first yet needs the whole list counted.
void ListTasks(Quellar::IBackgroundTasksManagerClient& tasks, bool quiet)
{
    CArray<CPtr<Quellar::IBackgroundTask>> list;
    tasks.GetTasks(list);
    int counts[6] = {};
    QStringList lines;
    for (const auto& task : list) {
        CPtr<Quellar::IBackgroundTaskState> state;
        task->GetState(state);
        const int status = state->GetStatus();
        // A status outside the table is not tallied, though its task still counts in the total, so
        // the numbers in brackets can add up to less than the total.
        if (status >= 0 && status < 6)
            ++counts[status];
        if (quiet)
            continue;
        const auto creator = task->GetCreator();
        // The counts are shown as done over done plus left: 3 done and 5 left print as (3/8). The
        // percent sign after the progress is literal, and the user name gets its domain in front
        // only when there is one.
        lines << QStringLiteral("  %1  %2  %3  %4%  (%5/%6)  %7  %8  %9%10%11")
                     .arg(task->GetId().ToHex().left(8), task->GetName(),
                          QString::fromLatin1(Name(TaskStatusNames, status)))
                     .arg(state->GetProgress())
                     .arg(state->GetDoneCount())
                     .arg(state->GetDoneCount() + state->GetLeftCount())
                     .arg(QString::fromLatin1(Name(PriorityNames, state->GetPriority())), state->GetStationName(),
                          creator->GetDomain().isEmpty() ? creator->GetUserName()
                                                         : creator->GetDomain() + u'\\' + creator->GetUserName(),
                          state->HasErrors() ? QStringLiteral(" E") : QString(),
                          state->HasWarnings() ? QStringLiteral(" W") : QString());
    }
    QStringList summary;
    // Statuses without tasks are left out: 2 running and 1 failed give "tasks: 3 (2 running, 1
    // failed)".
    for (int s = 0; s < 6; ++s)
        if (counts[s])
            summary << QStringLiteral("%1 %2").arg(counts[s]).arg(QString::fromLatin1(TaskStatusNames[s]));
    Print(QStringLiteral("tasks: %1%2")
              .arg(list.size())
              .arg(summary.isEmpty() ? QString() : QStringLiteral(" (") + summary.join(QStringLiteral(", ")) + u')'));
    for (const QString& line : lines)
        Print(line);
}

// Parses the options, connects the clients for the chosen mode, then refreshes until the watch
// time is over or the service closes. Returns the exit status; exceptions from the clients pass
// through to main.
int Run(const QStringList& args)
{
    enum { Server, Station, User } mode = Server;
    QString address;
    int watchSeconds = 0;
    bool quiet = false;
    bool timing = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--station"))
            mode = Station;
        else if (arg == QLatin1String("--user"))
            mode = User;
        else if (arg == QLatin1String("--quiet"))
            quiet = true;
        else if (arg == QLatin1String("--timing"))
            timing = true;
        else if (arg == QLatin1String("--watch") && i + 1 < args.size())
            watchSeconds = args[++i].toInt();
        else if (arg == QLatin1String("--help") || arg.startsWith(u'-')) {
            // Also reached by --watch as the last word, which has no value to take; it then exits
            // with 2 like an unknown option.
            Print(QStringLiteral(
                "usage: ravelin-probe [--station|--user] [address|endpoint] [--watch seconds] [--quiet] [--timing]\n"
                "Lists what a Docuvane service holds: a processing server's stations and tasks, or the tasks of\n"
                "a station or of this user's background task service.\n"
                "  address               a processing server, host[:port] (default 127.0.0.1:47100)\n"
                "  --station ADDRESS     a processing station, host[:port] (default port 47101)\n"
                "  --user [ENDPOINT]     this user's service (default $XDG_RUNTIME_DIR/docuvane/user-service.sock)\n"
                "  --watch SECONDS       refresh every second for this long\n"
                "  --quiet               summaries only, no rows\n"
                "  --timing              after each refresh, its remote calls and milliseconds\n"
                "  --help                show this text\n"
                "Exit status: 0 when the service answered, 1 when it did not, 2 for an unknown option."));
            return arg == QLatin1String("--help") ? 0 : 2;
        } else
            address = arg;
    }
    // Loaded before the first Create, because the module registers the classes that are created by
    // name below.
    if (!KObj::LoadModule(QStringLiteral("RPCClientWrappers.dll"))) {
        Print(QStringLiteral("cannot load the remoting module from %1")
                  .arg(KObj::FindModuleFolder(QStringLiteral("libRPCClientWrappers.so"))));
        return 1;
    }
    auto protocols = Create<Quellar::IStationRemotingProtocolSettings>(Quellar::ProtocolSettingsClass);
    // The tasks client is used in every mode. The server and station pointers stay null outside
    // their own mode, so later code tests them.
    auto tasks = Create<Quellar::IBackgroundTasksManagerClient>(Quellar::TasksManagerClientClass);
    CPtr<Quellar::IDVProcessingServerClient> server;
    CPtr<Quellar::IDVProcessingStationClient> station;

    if (mode == Server) {
        if (address.isEmpty())
            address = QStringLiteral("127.0.0.1");
        server = Create<Quellar::IDVProcessingServerClient>(Quellar::ServerClientClass);
        server->Connect(address, protocols->GetServerProtocol());
        std::dynamic_pointer_cast<Quellar::IRemotingClient>(tasks)->Connect(address, protocols->GetServerProtocol());
        const auto settings = server->GetServerSettings();
        Print(QStringLiteral("server %1 at %2: %3")
                  .arg(settings->GetName(),
                       std::dynamic_pointer_cast<Remoting::IRemotingDiagnostics>(server)->GetConnectedAddress(),
                       QString::fromLatin1(Name(ServerStateNames, server->GetServerState()))));
    } else if (mode == Station) {
        station = Create<Quellar::IDVProcessingStationClient>(Quellar::StationClientClass);
        station->Connect(address, protocols->GetStationProtocol());
        std::dynamic_pointer_cast<Quellar::IRemotingClient>(tasks)->Connect(address, protocols->GetStationProtocol());
        const auto info = station->GetStationInfo();
        Print(QStringLiteral("station %1: %2, %3 executors")
                  .arg(info->GetSettings()->GetName(), QString::fromLatin1(Name(StationStatusNames, info->GetStatus())))
                  .arg(info->GetAllowedExecutors()));
    } else {
        std::dynamic_pointer_cast<Quellar::IRemotingClient>(tasks)->ConnectLocal(
            {}, address.isEmpty() ? protocols->GetUserEndpoint() : address, 32);
        Print(QStringLiteral("user service at %1")
                  .arg(std::dynamic_pointer_cast<Remoting::IRemotingDiagnostics>(tasks)->GetConnectedAddress()));
    }

    ClosedFlag closed;
    std::dynamic_pointer_cast<Quellar::INotifySource>(tasks)->Subscribe(&closed, 0);
    QElapsedTimer timer;
    timer.start();
    // The calls a refresh costs, as the console's refresh makes them.
    auto roundTrips = [&] {
        KObj::int64 count = std::dynamic_pointer_cast<Remoting::IRemotingDiagnostics>(tasks)->GetRoundTrips();
        if (server)
            count += std::dynamic_pointer_cast<Remoting::IRemotingDiagnostics>(server)->GetRoundTrips();
        return count;
    };
    for (;;) {
        // The clients count from their connect handshake on, so the cost of one refresh is a
        // difference: 9 before and 12 after print as 3 round trips.
        const KObj::int64 tripsBefore = roundTrips();
        QElapsedTimer refresh;
        refresh.start();
        if (server)
            ListStations(*server, quiet);
        ListTasks(*tasks, quiet);
        if (timing)
            Print(QStringLiteral("refresh: %1 round trips, %2 ms")
                      .arg(roundTrips() - tripsBefore)
                      .arg(refresh.elapsed()));
        // Checked after the refresh, so without --watch the limit is 0 and the loop ends after one
        // pass. With --watch 3 and quick refreshes there are passes at about 0, 1, 2 and 3
        // seconds. The LL makes the product 64-bit.
        if (timer.elapsed() >= watchSeconds * 1000LL)
            break;
        QElapsedTimer pause;
        pause.start();
        // Waits out the second in short steps, so that a close is noticed early. The program never
        // calls exec(), so events queued for this thread are handled here; the sleep keeps the
        // loop from spinning when none are pending.
        while (pause.elapsed() < 1000 && !closed.closed) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(20);
        }
        // A close ends the watch normally: the clean-up below still runs and the exit status is 0.
        if (closed.closed) {
            Print(QStringLiteral("the service closed"));
            break;
        }
        Print(QStringLiteral("--"));
    }
    // The sink is a local of Run, so the client has to forget its pointer before Run returns.
    std::dynamic_pointer_cast<Quellar::INotifySource>(tasks)->Unsubscribe(&closed);
    std::dynamic_pointer_cast<Quellar::IRemotingClient>(tasks)->Disconnect();
    if (server)
        std::dynamic_pointer_cast<Quellar::IRemotingClient>(server)->Disconnect();
    if (station)
        std::dynamic_pointer_cast<Quellar::IRemotingClient>(station)->Disconnect();
    return 0;
}

} // namespace

// The application object comes first because Run needs its arguments and its event processing.
// Client exceptions end as one line on stderr and exit status 1, which leaves stdout to the
// listing.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        return Run(app.arguments());
    } catch (const KObj::CException& e) {
        std::fprintf(stderr, "ravelin-probe: %s\n", e.GetText().toLocal8Bit().constData());
        return 1;
    }
}
