/*
 * Turns the task service's gRPC calls into calls on the backend. Reads and RefreshLog go through
 * Answer, calls that change tasks through AnswerChange with a phrase naming the action, and Watch
 * goes to the hub, which supplies the stream's reactor. Cancel reasons and submissions are checked
 * here first, so the backend gets them after they have passed. The lambdas capture the method's
 * parameters by reference and so have to run before the method returns. The backend and the hub
 * are held by reference and must outlive the service.
 */
#include "TasksManagerService.h"

#include "RequestRules.h"
#include "UnaryAnswer.h"

#include <google/protobuf/arena.h>
#include <grpcpp/support/message_allocator.h>

namespace Daemon {

// The changes of a large list on an arena: a quarter of a million changed
// tasks are copied into a few large blocks instead of three allocations
// each, and freed at once when the answer has gone.
class TasksManagerService::ChangesAllocator : public grpc::MessageAllocator<pb::TaskChangesRequest, pb::TaskChanges> {
public:
    // One Holder per call: gRPC parses into its request, passes both messages to GetTaskChanges
    // and calls Release when it has finished with them.
    grpc::MessageHolder<pb::TaskChangesRequest, pb::TaskChanges>* AllocateMessages() override { return new Holder; }

private:
    class Holder : public grpc::MessageHolder<pb::TaskChangesRequest, pb::TaskChanges> {
    public:
        Holder()
        {
            // Both messages belong to the arena and must not be deleted on their own; the base
            // class merely keeps the pointers.
            set_request(google::protobuf::Arena::CreateMessage<pb::TaskChangesRequest>(&arena));
            set_response(google::protobuf::Arena::CreateMessage<pb::TaskChanges>(&arena));
        }
        // Deleting the holder destroys the arena and both messages with it. This requires a holder
        // made with new, as AllocateMessages does.
        void Release() override { delete this; }

    private:
        google::protobuf::Arena arena;
    };
};

TasksManagerService::TasksManagerService(TasksBackend& tasksBackend, WatchHub& hub,
                                         std::function<pb::HelloReply()> helloReply)
    : backend(tasksBackend), watchHub(hub), hello(std::move(helloReply)),
      changesAllocator(std::make_unique<ChangesAllocator>())
{
    // This passes a plain pointer and ownership stays with changesAllocator, so the allocator has
    // to exist before this call.
    SetMessageAllocatorFor_GetTaskChanges(changesAllocator.get());
}

// Defined here, where ChangesAllocator is complete: the header just declares it, and unique_ptr
// needs the full type to delete it.
TasksManagerService::~TasksManagerService() = default;

grpc::ServerUnaryReactor* TasksManagerService::Hello(grpc::CallbackServerContext* context, const pb::HelloRequest*,
                                                     pb::HelloReply* reply)
{
    // The reply is built anew for each call. The function given to the constructor must not be
    // empty, as calling an empty std::function throws.
    return Answer(context, [&]() -> grpc::Status {
        *reply = hello();
        return grpc::Status::OK;
    });
}

grpc::ServerWriteReactor<pb::WatchEvent>* TasksManagerService::Watch(grpc::CallbackServerContext* context,
                                                                     const pb::WatchRequest* request)
{
    return watchHub.Serve(context, request);
}

grpc::ServerUnaryReactor* TasksManagerService::GetTasks(grpc::CallbackServerContext* context, const pb::Empty*,
                                                        pb::TaskList* reply)
{
    return Answer(context, [&]() -> grpc::Status { return backend.GetTasks(reply); });
}

grpc::ServerUnaryReactor* TasksManagerService::GetTaskChanges(grpc::CallbackServerContext* context,
                                                              const pb::TaskChangesRequest* request,
                                                              pb::TaskChanges* reply)
{
    // Both messages lie in the call's Holder, so pointers into them must not be kept once the call
    // is over.
    return Answer(context, [&]() -> grpc::Status { return backend.GetTaskChanges(*request, reply); });
}

grpc::ServerUnaryReactor* TasksManagerService::GetTask(grpc::CallbackServerContext* context, const pb::Id* request,
                                                       pb::Task* reply)
{
    return Answer(context, [&]() -> grpc::Status { return backend.GetTask(request->value(), reply); });
}

grpc::ServerUnaryReactor* TasksManagerService::SetTaskPriority(grpc::CallbackServerContext* context,
                                                               const pb::SetTaskPriorityRequest* request, pb::Empty*)
{
    return AnswerChange(context, "change the priority of tasks",
                        [&]() -> grpc::Status { return backend.SetTaskPriority(request->id(), request->priority()); });
}

grpc::ServerUnaryReactor* TasksManagerService::CancelTask(grpc::CallbackServerContext* context,
                                                          const pb::CancelTaskRequest* request, pb::Empty*)
{
    return AnswerChange(context, "cancel tasks", [&]() -> grpc::Status {
        // A reason that fails the check ends the call with that status, and the backend is not
        // asked to cancel.
        grpc::Status status =
            RequestRules::CheckText(request->reason(), "cancel reason", RequestRules::MaxTextLength, false);
        return status.ok() ? backend.CancelTask(request->id(), request->reason()) : status;
    });
}

grpc::ServerUnaryReactor* TasksManagerService::ExecuteTaskCommand(grpc::CallbackServerContext* context,
                                                                  const pb::Id* request, pb::Empty*)
{
    // The request carries an id but no direction, so whether the task is suspended or resumed is
    // decided behind the backend.
    return AnswerChange(context, "suspend or resume tasks",
                        [&]() -> grpc::Status { return backend.ExecuteTaskCommand(request->value()); });
}

grpc::ServerUnaryReactor* TasksManagerService::GetLogEntries(grpc::CallbackServerContext* context,
                                                             const pb::GetLogEntriesRequest* request,
                                                             pb::LogEntries* reply)
{
    return Answer(context, [&]() -> grpc::Status { return backend.GetLogEntries(*request, reply); });
}

grpc::ServerUnaryReactor* TasksManagerService::RefreshLog(grpc::CallbackServerContext* context, const pb::Id* request,
                                                          pb::Empty*)
{
    return Answer(context, [&]() -> grpc::Status { return backend.RefreshLog(request->value()); });
}

grpc::ServerUnaryReactor* TasksManagerService::SubmitTask(grpc::CallbackServerContext* context,
                                                          const pb::SubmitTaskRequest* request, pb::Id* reply)
{
    return AnswerChange(context, "submit tasks", [&]() -> grpc::Status {
        // The check has to come first: TaskTable::Submit expects a request that has passed it. On
        // failure the reply's id stays unset.
        grpc::Status status = RequestRules::CheckSubmit(*request);
        return status.ok() ? backend.SubmitTask(*request, reply) : status;
    });
}

} // namespace Daemon
