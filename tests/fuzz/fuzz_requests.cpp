// The checks every request passes before it changes anything: a task
// submission, station settings, a text and an id, from any bytes. A check
// that passes leaves nothing a later check refuses; a refusal says why.

#include "FuzzInput.h"
#include "RequestRules.h"

#include <google/protobuf/stubs/logging.h>

using Daemon::RequestRules;
namespace pb = docuvane::remoting::v1;

// Protobuf logs every string it refuses as UTF-8; the harness sees millions.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A null handler makes protobuf drop its messages. libFuzzer calls this once before the first
    // input, so logging is already off when parsing starts.
    google::protobuf::SetLogHandler(nullptr);
    return 0;
}

// One byte picks the check and the rest is its raw payload: 6 % 4 = 2 gives the text check. Bytes
// that do not parse as the message are no finding, so those inputs end early with 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Input input(data, size);
    const int kind = input.Byte() % 4;
    const QByteArray rest = input.Rest();
    switch (kind) {
    case 0: {
        pb::SubmitTaskRequest request;
        if (!request.ParseFromArray(rest.constData(), static_cast<int>(rest.size())))
            return 0;
        const grpc::Status status = RequestRules::CheckSubmit(request);
        Fuzz::Require(status.ok() || !status.error_message().empty(), "a refused submission says why");
        if (status.ok()) {
            // The whole-submission check must be at least as strict as the single-field checks, or
            // a stored task could later be refused for its own priority or type.
            Fuzz::Require(RequestRules::CheckTaskPriority(request.priority()).ok(), "a submitted priority is valid");
            Fuzz::Require(RequestRules::CheckTaskType(request.task_type()).ok(), "a submitted task type is valid");
        }
        break;
    }
    case 1: {
        pb::StationSettings settings;
        if (!settings.ParseFromArray(rest.constData(), static_cast<int>(rest.size())))
            return 0;
        const grpc::Status status = RequestRules::CheckStationSettings(settings);
        Fuzz::Require(status.ok() || !status.error_message().empty(), "refused station settings say why");
        if (status.ok()) {
            pb::StationSettings normalized = settings;
            RequestRules::NormalizeStationSettings(normalized);
            Fuzz::Require(RequestRules::CheckStationSettings(normalized).ok(), "normalized settings stay valid");
            // Starting at 1 lets an empty or one-entry list pass. The strict comparison catches
            // duplicates as well as wrong order: 2, 2 fails just as 3, 2 does.
            for (int i = 1; i < normalized.allowed_task_types_size(); ++i)
                Fuzz::Require(normalized.allowed_task_types(i - 1) < normalized.allowed_task_types(i),
                              "allowed task types sorted and unique");
            pb::StationSettings twice = normalized;
            RequestRules::NormalizeStationSettings(twice);
            // Comparing the serialized bytes covers the whole message, not just the sorted list.
            Fuzz::Require(twice.SerializeAsString() == normalized.SerializeAsString(),
                          "normalizing twice changes nothing");
        }
        break;
    }
    case 2: {
        // Texts arrive in string fields, which protobuf only lets through as UTF-8.
        const std::string text = rest.toStdString();
        pb::Account carrier;
        carrier.set_user_name(text);
        if (!carrier.ParseFromString(carrier.SerializeAsString()))
            return 0;
        const grpc::Status status = RequestRules::CheckText(text, "text", 256, true);
        if (status.ok()) {
            const QString decoded = QString::fromStdString(text);
            Fuzz::Require(!decoded.isEmpty(), "a required text is not empty");
            // Decoding replaces invalid bytes with U+FFFD, so a lone 0xFF would come back as three
            // other bytes. Equality therefore proves the text was valid.
            Fuzz::Require(decoded.toStdString() == text, "an accepted text is valid UTF-8");
        } else {
            Fuzz::Require(!status.error_message().empty(), "a refused text says why");
        }
        break;
    }
    default: {
        const std::string id = rest.toStdString();
        const grpc::Status status = RequestRules::CheckId(id, "task");
        // This holds in both directions: 15 or 17 bytes must be refused, and 16 bytes must pass
        // whatever their values.
        Fuzz::Require(status.ok() == (id.size() == RequestRules::IdLength), "an id is 16 bytes");
        // Ids of the wrong length need a text too; only the empty id is exempt.
        Fuzz::Require(!RequestRules::IdText(id).isEmpty() || id.empty(), "an id has a text");
        break;
    }
    }
    return 0;
}
