#pragma once
// A processing station's client (the console's connection test, and the
// station's own view of itself).

#include "RemotingClient.h"

namespace Remoting {

class DVProcessingStationClient : public Quellar::IDVProcessingStationClient, public RemotingClient {
public:
    DVProcessingStationClient();

    KObj::CPtr<Quellar::IStationInfo> GetStationInfo() override;
};

} // namespace Remoting
