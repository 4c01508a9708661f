#pragma once
// One connected processing server: its address, its two remoting clients and
// the three view models built on them. The record lives by value in the
// application's server list; a copy shares the clients and the updater
// pointers, and only Disconnect deletes the updaters.

#include "KException.h"
#include "Quellar.h"

class MonitorSettingsUpdater;
class MonitorTasksUpdater;
class MonitorStationsUpdater;

class MonitorServerData {
public:
    // true when both clients are connected and the updaters exist; on
    // failure the user has seen one error box and the record is empty.
    bool Connect(const KObj::CUnicodeString& serverAddress);
    // true when the server that is at the address now answers, on a fresh
    // connection, and the record's own connection answers too; otherwise
    // errorText is the failure's text. Changes nothing in the record. Given
    // the failure that led to the check: a server seen silent during that
    // very call is not asked again (that would cost another connect timeout
    // on a server that hangs), and one whose connection was reset or refused
    // is given until that call's deadline to come back (it may be restarting).
    bool CheckConnection(KObj::CUnicodeString& errorText, const KObj::CException* failure = nullptr) const;
    void Disconnect();

    KObj::CUnicodeString address;
    KObj::CPtr<Quellar::IDVProcessingServerClient> serverClient;
    KObj::CPtr<Quellar::IBackgroundTasksManagerClient> tasksManagerClient;
    MonitorSettingsUpdater* settingsUpdater = nullptr;
    MonitorTasksUpdater* tasksUpdater = nullptr;
    MonitorStationsUpdater* stationsUpdater = nullptr;

private:
    bool ConnectClient(const KObj::CPtr<Quellar::IRemotingClient>& client);
    void CreateUpdaters();
};
