#pragma once
// The protocol values and the user service's endpoint.

#include "Quellar.h"

namespace Remoting {

class StationRemotingProtocolSettings : public Quellar::IStationRemotingProtocolSettings {
public:
    KObj::int32 GetServerProtocol() const override;
    KObj::int32 GetStationProtocol() const override;
    KObj::CUnicodeString GetUserEndpoint() const override;
};

} // namespace Remoting
