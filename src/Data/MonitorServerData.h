#pragma once
// One connected processing server: its address, its two remoting clients and
// the three view models built on them. The record lives by value in the
// application's server list; a copy shares the clients and the updater
// pointers, and only Disconnect deletes the updaters.

#include "Quellar.h"

#include <memory>

class MonitorSettingsUpdater;
class MonitorTasksUpdater;
class MonitorStationsUpdater;

class MonitorServerData {
public:
    // true when both clients are connected and the updaters exist; on
    // failure the user has seen one error box and the record is empty.
    bool Connect(const KObj::CUnicodeString& serverAddress);
    // true when the server answers; otherwise errorText is the failure's
    // text. Changes nothing in the record. A server whose tasks manager the
    // client has already seen go silent is not asked again: that would cost
    // another connect timeout on a server that hangs.
    bool CheckConnection(KObj::CUnicodeString& errorText) const;
    void Disconnect();

    KObj::CUnicodeString address;
    KObj::CPtr<Quellar::IDVProcessingServerClient> serverClient;
    KObj::CPtr<Quellar::IBackgroundTasksManagerClient> tasksManagerClient;
    MonitorSettingsUpdater* settingsUpdater = nullptr;
    MonitorTasksUpdater* tasksUpdater = nullptr;
    MonitorStationsUpdater* stationsUpdater = nullptr;

private:
    struct TClosedSink;
    bool ConnectClient(const KObj::CPtr<Quellar::IRemotingClient>& client);
    void WatchClosed();
    void CreateUpdaters();

    // Told by the tasks manager's client when its service is gone; shared by
    // the copies of the record.
    std::shared_ptr<TClosedSink> closedSink;
};
