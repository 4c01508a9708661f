/*
 * Runs one in-process gRPC server with two services whose answers are steered by Behaviour and by
 * the public fields of the fake. Both services hold a reference to the same Impl, which supplies
 * the Hello, Watch, Hang and Id they share. Handlers run on gRPC's threads; released and stopping,
 * guarded by the mutex and announced through wake, end their waits. The mutex does not cover the
 * public fields, so a test has to set them before a call and read them after it has returned.
 */
#include "FakeRemotingServer.h"

#include <grpcpp/server_builder.h>

#include <chrono>
#include <thread>

namespace pb = docuvane::remoting::v1;

struct FakeRemotingServer::Impl {
    explicit Impl(FakeRemotingServer& fake) : owner(fake) {}
    // Handlers reach the public fields of the fake through this, both to serve from them and to
    // record requests.
    FakeRemotingServer& owner;
    Behaviour behaviour;
    std::mutex mutex;
    std::condition_variable wake;
    // Guarded by mutex, like stopping. It is not set back to false, so after Release later calls
    // pass through Hang without waiting.
    bool released = false;
    bool stopping = false;
    // Atomic because StopHeartbeats writes it without the mutex while watch streams read it on
    // other threads.
    std::atomic<bool> heartbeats{true};
    int port = 0;

    // Waits until released or stopping, at most 30 s.
    void Hang()
    {
        // The condition is tested before the first wait too, so a Release that came earlier is not
        // missed. After 30 s without one the call goes on and answers normally.
        std::unique_lock lock(mutex);
        wake.wait_for(lock, std::chrono::seconds(30), [this] { return released || stopping; });
    }

    // Ignores hangCalls, so a client can get its greeting first and meet the hanging calls
    // afterwards.
    grpc::Status Hello(pb::HelloReply* reply)
    {
        reply->set_role(behaviour.role);
        reply->set_protocol_version(1);
        reply->set_instance_id("fake");
        return grpc::Status::OK;
    }

    // Each turn waits up to 200 ms for stopping; a timeout means that a heartbeat is due. Stopping
    // leaves the loop, sends one shutdown event and ends the stream with OK. Release does not end
    // a watch, since the condition looks at stopping alone.
    grpc::Status Watch(grpc::ServerContext* context, grpc::ServerWriter<pb::WatchEvent>* writer)
    {
        for (;;) {
            {
                // The inner block gives the lock back before Write, which can block on a slow
                // client and would hold up Release, Shutdown and the other waiting calls.
                std::unique_lock lock(mutex);
                if (wake.wait_for(lock, std::chrono::milliseconds(200), [this] { return stopping; }))
                    break;
            }
            // Needed above all with heartbeats off, when no failing Write would show that the
            // client has gone.
            if (context->IsCancelled())
                return grpc::Status::CANCELLED;
            if (heartbeats) {
                pb::WatchEvent event;
                event.set_kind(pb::WatchEvent::KIND_HEARTBEAT);
                if (!writer->Write(event))
                    return grpc::Status::CANCELLED;
            }
        }
        pb::WatchEvent event;
        event.set_kind(pb::WatchEvent::KIND_SHUTDOWN);
        writer->Write(event);
        return grpc::Status::OK;
    }

    // A well-formed id is 16 bytes, here all of value 7; badIds gives the 3 bytes of "abc"
    // instead.
    std::string Id() const { return behaviour.badIds ? std::string("abc") : std::string(16, '\x07'); }

    // Methods that are not overridden here answer UNIMPLEMENTED from the generated base class, as
    // in Tasks.
    class Server final : public pb::ProcessingServer::Service {
    public:
        explicit Server(Impl& owner) : impl(owner) {}
        grpc::Status Hello(grpc::ServerContext*, const pb::HelloRequest*, pb::HelloReply* reply) override
        {
            return impl.Hello(reply);
        }
        grpc::Status Watch(grpc::ServerContext* context, const pb::WatchRequest*,
                           grpc::ServerWriter<pb::WatchEvent>* writer) override
        {
            return impl.Watch(context, writer);
        }
        grpc::Status GetServerState(grpc::ServerContext*, const pb::Empty*, pb::ServerStateReply* reply) override
        {
            if (impl.behaviour.hangCalls)
                impl.Hang();
            reply->set_state(pb::SERVER_STATE_STARTED);
            return grpc::Status::OK;
        }
        grpc::Status GetStations(grpc::ServerContext*, const pb::Empty*, pb::StationList* reply) override
        {
            if (impl.behaviour.hangCalls)
                impl.Hang();
            // An empty list counts as not set and yields one station with the id from Id, so a
            // reply without stations cannot be requested this way.
            if (impl.owner.stations.stations_size() > 0)
                *reply = impl.owner.stations;
            else
                reply->add_stations()->set_id(impl.Id());
            return grpc::Status::OK;
        }
        grpc::Status GetServerSettings(grpc::ServerContext*, const pb::Empty*, pb::ServerSettings* reply) override
        {
            *reply = impl.owner.serverSettings;
            return grpc::Status::OK;
        }
        grpc::Status SetServerSettings(grpc::ServerContext*, const pb::ServerSettings* request, pb::Empty*) override
        {
            impl.owner.receivedServerSettings = *request;
            return grpc::Status::OK;
        }
        grpc::Status SetStationSettings(grpc::ServerContext*, const pb::SetStationSettingsRequest* request,
                                        pb::Empty*) override
        {
            impl.owner.receivedStationSettings = *request;
            return grpc::Status::OK;
        }
        grpc::Status AddStation(grpc::ServerContext*, const pb::AddStationRequest* request, pb::Id* reply) override
        {
            // The one input check here; a named station gets the same id on every call.
            if (request->name().empty())
                return grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, "A station needs a name.");
            reply->set_value(impl.Id());
            return grpc::Status::OK;
        }

    private:
        Impl& impl;
    };

    class Tasks final : public pb::BackgroundTasksManager::Service {
    public:
        explicit Tasks(Impl& owner) : impl(owner) {}
        grpc::Status Hello(grpc::ServerContext*, const pb::HelloRequest*, pb::HelloReply* reply) override
        {
            return impl.Hello(reply);
        }
        grpc::Status Watch(grpc::ServerContext* context, const pb::WatchRequest*,
                           grpc::ServerWriter<pb::WatchEvent>* writer) override
        {
            return impl.Watch(context, writer);
        }
        grpc::Status GetTaskChanges(grpc::ServerContext* context, const pb::TaskChangesRequest* request,
                                    pb::TaskChanges* reply) override
        {
            // Comes before the recording below, so refused calls do not appear in
            // receivedChangeRequests.
            if (impl.behaviour.withoutTaskChanges)
                return grpc::Status(grpc::StatusCode::UNIMPLEMENTED, "");
            if (impl.behaviour.hangCalls)
                impl.Hang();
            // Recorded after Hang, so a hanging request shows up only once its wait is over.
            impl.owner.receivedChangeRequests.push_back(*request);
            if (!impl.owner.scriptedChanges.empty()) {
                *reply = impl.owner.scriptedChanges.front();
                // Each scripted answer is used once, in order; when the script is empty, the full
                // list below takes over.
                impl.owner.scriptedChanges.erase(impl.owner.scriptedChanges.begin());
                return grpc::Status::OK;
            }
            pb::TaskList list;
            // Calls List and not GetTasks, so that listCalls counts only the client's own GetTasks
            // calls.
            grpc::Status status = List(&list);
            reply->set_instance("fake");
            reply->set_revision(1);
            reply->set_full(true);
            // Has to come before the Swap, which leaves list with the reply's empty task field.
            reply->set_total(list.tasks_size());
            reply->mutable_tasks()->Swap(list.mutable_tasks());
            return status;
        }
        grpc::Status GetTasks(grpc::ServerContext*, const pb::Empty*, pb::TaskList* reply) override
        {
            // Counted before Hang, so a test can see that a call has arrived while it still hangs.
            ++impl.owner.listCalls;
            if (impl.behaviour.hangCalls)
                impl.Hang();
            return List(reply);
        }
        grpc::Status List(pb::TaskList* reply)
        {
            if (impl.owner.taskList.tasks_size() > 0) {
                *reply = impl.owner.taskList;
                return grpc::Status::OK;
            }
            for (int i = 0; i < impl.behaviour.tasks; ++i) {
                pb::Task* task = reply->add_tasks();
                std::string id = impl.Id();
                // The index in the first byte keeps ids distinct: with tasks = 3 they begin with
                // 0, 1 and 2, followed by fifteen bytes of 7. One byte holds 256 values, so ids
                // repeat beyond that many tasks. Bad ids all stay "abc".
                if (!impl.behaviour.badIds)
                    id[0] = static_cast<char>(i);
                task->set_id(id);
            }
            return grpc::Status::OK;
        }
        grpc::Status GetLogEntries(grpc::ServerContext*, const pb::GetLogEntriesRequest* request,
                                   pb::LogEntries* reply) override
        {
            impl.owner.receivedLogRequest = *request;
            // Can exceed what was asked: logEntriesSent = 5 against a max_count of 2 sends five
            // entries.
            const int count = impl.behaviour.logEntriesSent >= 0 ? impl.behaviour.logEntriesSent : request->max_count();
            for (int i = 0; i < count; ++i)
                reply->add_entries()->set_text("entry");
            reply->set_total(count);
            return grpc::Status::OK;
        }

    private:
        Impl& impl;
    };

    Server serverService{*this};
    Tasks tasksService{*this};
    // Declared after the services because members are destroyed in reverse order, and registered
    // services must outlive the server.
    std::unique_ptr<grpc::Server> server;
};

FakeRemotingServer::FakeRemotingServer() : FakeRemotingServer(Behaviour())
{
}

FakeRemotingServer::FakeRemotingServer(Behaviour behaviour) : impl(std::make_unique<Impl>(*this))
{
    // Set before the server starts, since handlers read it without a lock and calls can arrive
    // from then on.
    impl->behaviour = behaviour;
    grpc::ServerBuilder builder;
    // Port 0 lets the system choose; the number is written to impl->port by BuildAndStart, and
    // Address is built from it.
    builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &impl->port);
    builder.RegisterService(&impl->serverService);
    builder.RegisterService(&impl->tasksService);
    // Without port sharing, no second server can bind the same port and take some of the
    // connections.
    builder.AddChannelArgument(GRPC_ARG_ALLOW_REUSEPORT, 0);
    impl->server = builder.BuildAndStart();
}

FakeRemotingServer::~FakeRemotingServer()
{
    Shutdown();
}

std::string FakeRemotingServer::Address() const
{
    return "127.0.0.1:" + std::to_string(impl->port);
}

void FakeRemotingServer::StopHeartbeats()
{
    impl->heartbeats = false;
}

void FakeRemotingServer::Release()
{
    std::lock_guard lock(impl->mutex);
    impl->released = true;
    // Wakes all waiters, as several calls can hang at once; watch streams wake too and go back to
    // waiting.
    impl->wake.notify_all();
}

void FakeRemotingServer::Shutdown()
{
    // Allows repeated calls: the reset below leaves server null, and the destructor calls this
    // again after an explicit Shutdown.
    if (!impl->server)
        return;
    {
        std::lock_guard lock(impl->mutex);
        impl->stopping = true;
        impl->wake.notify_all();
    }
    // The lock is released by now, because woken handlers need it to leave their waits. They get 2
    // s to finish, during which watch streams can send their shutdown event; calls still open then
    // are cancelled.
    impl->server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(2));
    impl->server->Wait();
    impl->server.reset();
}
