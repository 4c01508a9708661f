#include "BackgroundTaskState.h"

#include "docuvane_remoting_v1.pb.h"

namespace Remoting {

TaskStateValues::TaskStateValues(const docuvane::remoting::v1::TaskState& message)
    : startTime(message.start_time()), finishTime(message.finish_time()), priority(message.priority()),
      status(message.status()), progress(message.progress()), doneCount(message.done_count()),
      leftCount(message.left_count()), hasErrors(message.has_errors()), hasWarnings(message.has_warnings()),
      hasInfo(message.has_info())
{
}

KObj::CPtr<KObj::CObject> BackgroundTaskState::Duplicate() const
{
    return std::make_shared<BackgroundTaskState>(*this);
}

} // namespace Remoting
