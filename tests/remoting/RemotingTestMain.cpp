// The remoting tests need a Qt application object: OnClientClosed arrives
// through its event loop.

#include "TestMain.h"

const TTestMainSetup TestMainSetup = {
    .privateSettings = true,
};
