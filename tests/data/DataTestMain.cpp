// The data-layer tests run with a Qt application object (the remoting client
// delivers its notifications through the event loop), the remoting module
// loaded from the executable's folder, and the English texts when the
// resource module is there (without it the texts show as their identifiers;
// the tests compare against the same lookup, so they still hold).

#include "TestMain.h"

const TTestMainSetup TestMainSetup = {
    .privateSettings = true,
    .resourceModules = {QStringLiteral("Saxtrel")},
    .remotingModule = true,
};
