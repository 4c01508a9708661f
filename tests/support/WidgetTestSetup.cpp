// The set-up of widget tests: offscreen unless a platform is chosen, a
// private settings profile, the Gadra application class (its notify is the
// last-resort guard), the resource module beside the test executable when it
// is there, English texts.

#include "CGadraApplication.h"
#include "TestMain.h"

const TTestMainSetup TestMainSetup = {
    .prepare =
        [] {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
        },
    .privateSettings = true,
    .application = [](int& argc, char** argv) -> std::unique_ptr<QCoreApplication> {
        return std::make_unique<Gadra::CGadraApplication>(argc, argv);
    },
    .resourceModules = {QStringLiteral("Saxtrel")},
};
