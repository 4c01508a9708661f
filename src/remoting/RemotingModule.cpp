// The module's entry point: registers the client classes by name.

#include "BackgroundTasksManagerClient.h"
#include "DVProcessingServerClient.h"
#include "DVProcessingStationClient.h"
#include "KFactory.h"
#include "StationRemotingProtocolSettings.h"

// Each name is paired with a function, not an object: no client is built during registration, and
// every call of the function makes a separate instance under shared ownership. The names come from
// the Quellar constants, so a name used for creation has to match its constant.
KORVO_MODULE_INIT
{
    using namespace Remoting;
    KObj::RegisterObjectClass(QString::fromLatin1(Quellar::ServerClientClass),
                              [] { return std::make_shared<DVProcessingServerClient>(); });
    KObj::RegisterObjectClass(QString::fromLatin1(Quellar::StationClientClass),
                              [] { return std::make_shared<DVProcessingStationClient>(); });
    KObj::RegisterObjectClass(QString::fromLatin1(Quellar::TasksManagerClientClass),
                              [] { return std::make_shared<BackgroundTasksManagerClient>(); });
    KObj::RegisterObjectClass(QString::fromLatin1(Quellar::ProtocolSettingsClass),
                              [] { return std::make_shared<StationRemotingProtocolSettings>(); });
}
