#pragma once
// Unary calls on gRPC's callback API: a handler runs on the library's small
// pool of callback threads and answers at once, so concurrent calls cost no
// thread each (the synchronous API starts one per call in flight). A handler
// must therefore never wait for long: no remote call, no sleep.

#include "ClientRole.h"

#include <grpcpp/support/server_callback.h>
#include <grpcpp/support/status.h>

namespace Daemon {

template <typename Body> grpc::ServerUnaryReactor* Answer(grpc::CallbackServerContext* context, Body&& body)
{
    grpc::ServerUnaryReactor* reactor = context->DefaultReactor();
    reactor->Finish(body());
    return reactor;
}

// A call that changes something: refused unless the caller's role may, and
// then answered as Answer does.
template <typename Body>
grpc::ServerUnaryReactor* AnswerChange(grpc::CallbackServerContext* context, const char* action, Body&& body)
{
    return Answer(context, [&]() -> grpc::Status {
        if (grpc::Status role = ClientRole::MayChange(context, action); !role.ok())
            return role;
        return body();
    });
}

} // namespace Daemon
