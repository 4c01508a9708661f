#include "WorkloadCommand.h"

#include "DaemonLog.h"
#include "ListenAddress.h"
#include "RequestRules.h"

#include "docuvane_remoting_v1.grpc.pb.h"

#include <grpcpp/create_channel.h>

#include <chrono>

namespace Daemon {

namespace {

constexpr int CallTimeoutMillis = 10000;

std::chrono::system_clock::time_point Deadline()
{
    return std::chrono::system_clock::now() + std::chrono::milliseconds(CallTimeoutMillis);
}

std::string ServerTarget(const QString& address)
{
    QString text = address.trimmed();
    for (const char* scheme : {"http://", "https://"}) {
        if (text.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            text = text.mid(static_cast<int>(strlen(scheme)));
    }
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    const bool bracketed = text.startsWith(QLatin1Char('['));
    const bool hasPort = bracketed ? text.contains(QLatin1String("]:")) : text.contains(QLatin1Char(':'));
    if (!hasPort)
        text += QStringLiteral(":%1").arg(ListenAddress::DefaultServerPort);
    return text.toStdString();
}

} // namespace

int WorkloadCommand::Run(const WorkloadOptions& options, QTextStream& out)
{
    const std::string target =
        options.userSocket.isEmpty() ? ServerTarget(options.serverAddress) : "unix:" + options.userSocket.toStdString();
    auto channel = grpc::CreateChannel(target, grpc::InsecureChannelCredentials());
    auto stub = pb::BackgroundTasksManager::NewStub(channel);
    {
        grpc::ClientContext context;
        context.set_deadline(Deadline());
        pb::HelloRequest hello;
        hello.set_client_name("docuvaned workload");
        hello.set_protocol_version(1);
        pb::HelloReply reply;
        const grpc::Status status = stub->Hello(&context, hello, &reply);
        if (!status.ok()) {
            DaemonLog::Error(QStringLiteral("Cannot reach the tasks manager at %1: %2")
                                 .arg(QString::fromStdString(target), QString::fromStdString(status.error_message())));
            return 2;
        }
    }
    const auto started = std::chrono::steady_clock::now();
    pb::SubmitTaskRequest request = options.request;
    const int width = QString::number(options.count).size();
    for (int i = 0; i < options.count; ++i) {
        request.set_name(
            QStringLiteral("%1 %2").arg(options.namePrefix).arg(i + 1, width, 10, QLatin1Char('0')).toStdString());
        grpc::ClientContext context;
        context.set_deadline(Deadline());
        pb::Id id;
        const grpc::Status status = stub->SubmitTask(&context, request, &id);
        if (!status.ok()) {
            DaemonLog::Error(QStringLiteral("Task %1 was refused: %2")
                                 .arg(i + 1)
                                 .arg(QString::fromStdString(status.error_message())));
            return 1;
        }
        if (options.printIds)
            out << RequestRules::IdText(id.value()) << '\n';
    }
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    // The command's result goes with its output (the identifiers, when
    // printed, stand alone there): >/dev/null silences it.
    const QString summary = QStringLiteral("Submitted %1 tasks to %2 in %3 ms")
                                .arg(options.count)
                                .arg(QString::fromStdString(target))
                                .arg(elapsed);
    if (options.printIds)
        DaemonLog::Info(summary);
    else
        out << summary << '\n';
    out.flush();
    return 0;
}

} // namespace Daemon
