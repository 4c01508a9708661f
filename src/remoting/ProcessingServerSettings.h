#pragma once
// The server's settings as a local value. GetHotFolders hands out the
// folders themselves, so that a change of one (SetEnabled) is part of these
// settings when they are sent back; Duplicate copies every folder.

#include "Quellar.h"

namespace docuvane::remoting::v1 {
class ServerSettings;
}

namespace Remoting {

class ProcessingServerSettings : public Quellar::IProcessingServerSettings {
public:
    ProcessingServerSettings() = default;
    explicit ProcessingServerSettings(const docuvane::remoting::v1::ServerSettings& message);
    // The message for any implementation of the interface.
    static void ToMessage(const Quellar::IProcessingServerSettings& settings,
                          docuvane::remoting::v1::ServerSettings& message);

    KObj::CUnicodeString GetName() const override { return name; }
    void SetName(const KObj::CUnicodeString& value) override { name = value; }
    KObj::CUnicodeString GetDescription() const override { return description; }
    void SetDescription(const KObj::CUnicodeString& value) override { description = value; }
    KObj::CUnicodeString GetAppServer() const override { return appServer; }
    void SetAppServer(const KObj::CUnicodeString& value) override { appServer = value; }
    void GetHotFolders(KObj::CArray<KObj::CPtr<Quellar::IHotFolder>>& folders) const override { folders = hotFolders; }
    void SetHotFolders(const KObj::CArray<KObj::CPtr<Quellar::IHotFolder>>& folders) override;
    KObj::CPtr<KObj::CObject> Duplicate() const override;

private:
    KObj::CUnicodeString name;
    KObj::CUnicodeString description;
    KObj::CUnicodeString appServer;
    KObj::CArray<KObj::CPtr<Quellar::IHotFolder>> hotFolders;
};

} // namespace Remoting
