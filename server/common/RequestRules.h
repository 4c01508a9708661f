#pragma once
// Checks shared by every service: identifiers, text lengths, enumerations and
// settings ranges. Each returns OK or a status with a readable message, so a
// handler can refuse a request before it changes anything.

#include "docuvane_remoting_v1.pb.h"

#include <grpcpp/support/status.h>

#include <QString>

#include <string>

namespace Daemon {

namespace pb = docuvane::remoting::v1;

class RequestRules {
public:
    static constexpr int IdLength = 16;
    static constexpr int MaxNameLength = 256;     // names of servers, stations, tasks, accounts
    static constexpr int MaxTextLength = 4096;    // descriptions, paths, reasons
    static constexpr int MaxAddressLength = 2048; // application server, station location
    static constexpr int MaxExecutors = 64;
    static constexpr int TaskTypeCount = 15;
    static constexpr int MaxLogEntriesPerCall = 10000;

    static grpc::Status Fail(grpc::StatusCode code, const QString& message);

    static grpc::Status CheckId(const std::string& id, const char* what);
    // UTF-8 text of at most maxChars characters; empty refused when required.
    static grpc::Status CheckText(const std::string& text, const char* what, int maxChars, bool required);
    // A name (of a task, station, server or project): text of at most
    // MaxNameLength characters without control characters.
    static grpc::Status CheckName(const std::string& text, const char* what, bool required = true);
    static grpc::Status CheckTaskPriority(int priority);
    static grpc::Status CheckTaskType(int type);
    static grpc::Status CheckSynthetic(const pb::SyntheticWork& work);
    static grpc::Status CheckSubmit(const pb::SubmitTaskRequest& request);
    // A station location: "host" or "host:port" (also "[v6]:port").
    static grpc::Status CheckLocation(const std::string& location);
    // Station settings as the server stores them; sorts and de-duplicates the
    // allowed task types of a copy the caller then stores.
    static grpc::Status CheckStationSettings(const pb::StationSettings& settings);
    static void NormalizeStationSettings(pb::StationSettings& settings);

    // Characters are code points: a pair of UTF-16 surrogates is one.
    static qsizetype CharCount(const QString& text);
    // The first maxChars characters; a surrogate pair is never split.
    static QString LeftChars(const QString& text, qsizetype maxChars);

    static QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }
    static QString IdText(const std::string& id);
};

} // namespace Daemon
