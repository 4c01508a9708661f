// The command-line, settings and start-up tests: a QCoreApplication, stores
// in a temporary folder, the resource module of the bin folder.

#include "TestMain.h"

const TTestMainSetup TestMainSetup = {
    // The system language decides what code 0 means; pin it.
    .prepare =
        [] {
            qputenv("LANG", "C");
            qputenv("LC_ALL", "C");
        },
    .settingsWriter = true,
    .resourceModules = {QStringLiteral("Saxtrel")},
    .resourcesRequired = true,
};
