// How a task stream that ended without a result is judged: every way a
// station can end it, and which of the facts about the ending win.

#include "TaskStreamEnd.h"

#include <gtest/gtest.h>

namespace {

using Daemon::TaskStreamEnd;
using Daemon::TaskStreamOutcome;
using Code = grpc::StatusCode;

// Feeds JudgeTaskStreamEnd a table of endings, each with the facts known when the stream closed
// and the outcome expected. The rows fix an order of precedence: a server shutting down or a task
// no longer here leaves things alone, then a requested cancel wins, and only then does the status
// code count. For busy and released stations the code is read together with whether events had
// arrived, while a lost connection gives the same outcome either way.
TEST(TaskStreamEndTest, EachEndingHasItsOutcome)
{
    // The ends are filled by position, so the braces must follow the field order of TaskStreamEnd.
    // Four of the five fields are booleans, and swapping two of them would still compile.
    struct Case {
        const char* what;
        TaskStreamEnd end;
        TaskStreamOutcome expected;
    };
    // Fields: shuttingDown, taskStillHere, anyEvents, code, cancelRequested.
    const Case cases[] = {
        {"server shutting down", {true, true, true, Code::UNAVAILABLE, false}, TaskStreamOutcome::Leave},
        {"shutting down wins over a cancel", {true, true, false, Code::CANCELLED, true}, TaskStreamOutcome::Leave},
        {"task finished here meanwhile", {false, false, true, Code::OK, false}, TaskStreamOutcome::Leave},
        {"task gone even though the station refused",
         {false, false, false, Code::INVALID_ARGUMENT, false},
         TaskStreamOutcome::Leave},
        {"station busy before any event",
         {false, true, false, Code::RESOURCE_EXHAUSTED, false},
         TaskStreamOutcome::RequeueShortly},
        {"busy after events is a broken run",
         {false, true, true, Code::RESOURCE_EXHAUSTED, false},
         TaskStreamOutcome::Failed},
        {"station released before any event",
         {false, true, false, Code::FAILED_PRECONDITION, false},
         TaskStreamOutcome::RequeueElsewhere},
        {"released after events is a broken run",
         {false, true, true, Code::FAILED_PRECONDITION, false},
         TaskStreamOutcome::Failed},
        {"connection broke before any event",
         {false, true, false, Code::UNAVAILABLE, false},
         TaskStreamOutcome::StationWentAway},
        {"connection broke mid-run", {false, true, true, Code::UNAVAILABLE, false}, TaskStreamOutcome::StationWentAway},
        {"cancel requested, stream cancelled",
         {false, true, true, Code::CANCELLED, true},
         TaskStreamOutcome::Cancelled},
        {"cancel wins over busy", {false, true, false, Code::RESOURCE_EXHAUSTED, true}, TaskStreamOutcome::Cancelled},
        {"cancel wins over released",
         {false, true, false, Code::FAILED_PRECONDITION, true},
         TaskStreamOutcome::Cancelled},
        {"cancel wins over a broken connection",
         {false, true, true, Code::UNAVAILABLE, true},
         TaskStreamOutcome::Cancelled},
        {"refused outright", {false, true, false, Code::INVALID_ARGUMENT, false}, TaskStreamOutcome::Refused},
        {"refused with an empty answer", {false, true, false, Code::OK, false}, TaskStreamOutcome::Refused},
        {"deadline before any event", {false, true, false, Code::DEADLINE_EXCEEDED, false}, TaskStreamOutcome::Refused},
        {"cancelled before any event is not a refusal",
         {false, true, false, Code::CANCELLED, false},
         TaskStreamOutcome::Failed},
        {"stream ended without a result", {false, true, true, Code::OK, false}, TaskStreamOutcome::Failed},
        {"deadline mid-run", {false, true, true, Code::DEADLINE_EXCEEDED, false}, TaskStreamOutcome::Failed},
    };
    // Several rows differ in one fact only, which shows what that fact decides: RESOURCE_EXHAUSTED
    // before any event is RequeueShortly, with events it is Failed, and with a cancel requested it
    // is Cancelled. An OK status is no success here either: it is Refused without events and
    // Failed with them.
    for (const Case& c : cases)
        EXPECT_EQ(Daemon::JudgeTaskStreamEnd(c.end), c.expected) << c.what;
}

} // namespace
