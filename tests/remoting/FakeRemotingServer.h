#pragma once
// A gRPC server in the test process that misbehaves on purpose: it reports a
// chosen role, can hang, can send malformed ids, and can stop its watch
// heartbeats. Only for faults; behaviour is tested against the real daemons.

#include "docuvane_remoting_v1.grpc.pb.h"

#include <grpcpp/server.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class FakeRemotingServer {
public:
    struct Behaviour {
        docuvane::remoting::v1::ServiceRole role = docuvane::remoting::v1::SERVICE_ROLE_PROCESSING_SERVER;
        bool hangCalls = false;          // every call but Hello and Watch waits until Release
        bool badIds = false;             // ids in replies are 3 bytes long
        int tasks = 0;                   // tasks in GetTasks
        int logEntriesSent = -1;         // GetLogEntries sends this many entries (-1: as asked)
        bool withoutTaskChanges = false; // GetTaskChanges is UNIMPLEMENTED (an older service)
    };

    FakeRemotingServer();
    explicit FakeRemotingServer(Behaviour behaviour);
    ~FakeRemotingServer();

    std::string Address() const; // "127.0.0.1:<port>"

    // Served by GetServerSettings / GetStations / GetTasks when set; what
    // SetServerSettings / SetStationSettings received.
    docuvane::remoting::v1::ServerSettings serverSettings;
    docuvane::remoting::v1::StationList stations;
    docuvane::remoting::v1::TaskList taskList;
    docuvane::remoting::v1::ServerSettings receivedServerSettings;
    docuvane::remoting::v1::SetStationSettingsRequest receivedStationSettings;
    docuvane::remoting::v1::GetLogEntriesRequest receivedLogRequest;
    // GetTaskChanges answers with these in turn, then with the whole list
    // (instance "fake", revision 1); what it and GetTasks received.
    std::vector<docuvane::remoting::v1::TaskChanges> scriptedChanges;
    std::vector<docuvane::remoting::v1::TaskChangesRequest> receivedChangeRequests;
    int listCalls = 0;
    void StopHeartbeats(); // the watch stays open but falls silent
    void Release();        // ends hanging calls
    void Shutdown();       // a clean stop (watch streams end)

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};
