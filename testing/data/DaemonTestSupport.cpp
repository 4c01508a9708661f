/*
 * Helpers for tests that talk to a daemon through the client classes or a plain gRPC stub. They
 * read a client's call counter, submit tasks, and replace the class that a name creates for as
 * long as an override object lives. The counter and submit helpers record a test failure and
 * return -1 or an empty id, so the calling test goes on.
 */
#include "DaemonTestSupport.h"

#include "KException.h"
#include "RemotingDiagnostics.h"
#include "docuvane_remoting_v1.grpc.pb.h"

#include <QLibrary>

#include <grpcpp/create_channel.h>

#include <gtest/gtest.h>

namespace pb = docuvane::remoting::v1;

namespace daemontest {

KObj::int64 RoundTrips(const KObj::CPtr<KObj::CObject>& client)
{
    auto diagnostics = std::dynamic_pointer_cast<Remoting::IRemotingDiagnostics>(client);
    if (!diagnostics) {
        ADD_FAILURE() << "the client has no diagnostics";
        return -1;
    }
    return diagnostics->GetRoundTrips();
}

KObj::CGuid SubmitTask(const QString& address, const QString& name, int pages, int pageMillis)
{
    auto channel = grpc::CreateChannel(address.toStdString(), grpc::InsecureChannelCredentials());
    auto stub = pb::BackgroundTasksManager::NewStub(channel);
    grpc::ClientContext context;
    // With a deadline, a daemon that hangs fails the test instead of blocking it.
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(10));
    pb::SubmitTaskRequest request;
    request.set_name(name.toStdString());
    request.set_project_path("/projects/test");
    request.set_batch_name("batch");
    request.mutable_creator()->set_user_name("tester");
    request.mutable_synthetic()->set_pages(pages);
    request.mutable_synthetic()->set_page_millis(pageMillis);
    pb::Id reply;
    const grpc::Status status = stub->SubmitTask(&context, request, &reply);
    if (!status.ok()) {
        ADD_FAILURE() << "SubmitTask: " << status.error_message();
        return {};
    }
    return KObj::CGuid::FromBytes(reply.value().data(), reply.value().size());
}

ClassOverride::ClassOverride(const char* className, KObj::TObjectCreator creator)
{
    KObj::RegisterObjectClass(QString::fromLatin1(className), std::move(creator));
}

ClassOverride::~ClassOverride()
{
    // The module registers its classes again.
    QLibrary module(KObj::GetEXEDir() + QStringLiteral("libRPCClientWrappers.so"));
    // QLibrary does not unload the module when this object goes out of scope, so what init
    // registers stays valid afterwards.
    auto init = reinterpret_cast<void (*)()>(module.resolve("KorvoModuleInit"));
    if (!init)
        ADD_FAILURE() << "cannot restore the remoting classes: " << module.errorString().toStdString();
    else
        init();
}

Quellar::IRemotingClient& SpyServerClient::Remoting()
{
    auto remoting = std::dynamic_pointer_cast<Quellar::IRemotingClient>(inner);
    // A null inner client, or one without the interface, stops here with an exception and not at a
    // null dereference in the caller.
    if (!remoting)
        throw KObj::CInternalError(QStringLiteral("SpyServerClient"), __LINE__);
    return *remoting;
}

void SpyServerClient::Connect(const QString& address, KObj::int32 protocol)
{
    // Recorded before the call is forwarded, so a Connect that throws still shows in calls.
    calls.push_back(QStringLiteral("Connect ") + address);
    Remoting().Connect(address, protocol);
}

void SpyServerClient::Disconnect()
{
    calls.push_back(QStringLiteral("Disconnect"));
    Remoting().Disconnect();
}

void UnreachableTasksClient::Connect(const QString& address, KObj::int32)
{
    // Counted before the throw, so a test can see how often a connect was tried.
    ++connects;
    throw KorvoNet::CKorvoNetException(QStringLiteral("tasks manager at %1 does not answer").arg(address));
}

} // namespace daemontest
