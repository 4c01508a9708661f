#pragma once
// The view model of one connected processing server as a whole: name,
// description, hot folders and application server, and the server-level
// commands. Changes are made on a local copy of the settings and sent back
// whole.

#include "Quellar.h"

class MonitorSettingsUpdater {
public:
    MonitorSettingsUpdater(const KObj::CPtr<Quellar::IDVProcessingServerClient>& serverClient,
                           const KObj::CUnicodeString& address);
    MonitorSettingsUpdater(const MonitorSettingsUpdater&) = delete;
    MonitorSettingsUpdater& operator=(const MonitorSettingsUpdater&) = delete;

    void Refresh();

    KObj::CUnicodeString GetDisplayName() const { return name; }
    KObj::CUnicodeString GetDescription() const { return description; }
    KObj::CUnicodeString GetLocationText() const;

    KObj::CUnicodeString GetAppServer() const;
    void SetAppServer(const KObj::CUnicodeString& newAddress);
    void SetServerName(const KObj::CUnicodeString& newName);
    void SetDescription(const KObj::CUnicodeString& newDescription);

    void StartServer();
    void StopServer(bool hard);

    int GetHotFolderCount() const { return int(hotFolders.size()); }
    KObj::CUnicodeString GetHotFolderText(int index) const;
    bool IsHotFolderEnabled(int index) const;
    // Why the server takes no entries from it now; empty while it works.
    KObj::CUnicodeString GetHotFolderProblem(int index) const;
    void SetHotFolderEnabled(int index, bool enabled);
    void SaveHotFolders();

    KObj::CPtr<Quellar::IDVProcessingServerClient> serverClient;
    KObj::CPtr<Quellar::IProcessingServerSettings> serverSettings;
    KObj::CArray<KObj::CPtr<Quellar::IHotFolder>> hotFolders;
    KObj::CUnicodeString address;
    KObj::CUnicodeString name;
    KObj::CUnicodeString description;

private:
    Quellar::IDVProcessingServerClient& Client() const;
    Quellar::IProcessingServerSettings& Settings() const;
    Quellar::IHotFolder& HotFolder(int index) const;
    void StoreAndRefresh();
};
