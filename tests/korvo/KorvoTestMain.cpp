// The foundation tests run with a QCoreApplication (translators need one),
// in UTC, with settings stores of their own, and with the resource module of
// the bin folder registered and English selected.

#include "TestMain.h"

const TTestMainSetup TestMainSetup = {
    .prepare = [] { qputenv("TZ", "UTC"); },
    .settingsWriter = true,
    .resourceModules = {QStringLiteral("Saxtrel")},
    .resourcesRequired = true,
};
