// Widget tests of the list parts: a QApplication (offscreen under CTest),
// settings of this run only, the resource module and then the tests'
// stand-ins for resources of others.

#include "TestMain.h"

#include <QApplication>

const TTestMainSetup TestMainSetup = {
    .prepare =
        [] {
            // Test discovery runs the executable outside CTest's environment.
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
        },
    .privateSettings = true,
    .application = [](int& argc, char** argv) -> std::unique_ptr<QCoreApplication> {
        return std::make_unique<QApplication>(argc, argv);
    },
    .resourceModules = {QStringLiteral("Saxtrel"), QStringLiteral("ReportViewTest")},
};
