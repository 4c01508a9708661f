#pragma once
// The one main of the test executables. Each executable says what its tests
// need by defining TestMainSetup once; the main prepares it in this order:
// environment, settings stores, application object, Google Test, resource
// modules (English selected when the program's module is there), remoting
// module, then the executable's own start.

#include <QCoreApplication>
#include <QStringList>

#include <functional>
#include <memory>

struct TTestMainSetup {
    // Before anything else: environment pins, signal dispositions.
    std::function<void()> prepare = {};
    // Settings stores in a temporary folder of this run (XDG_CONFIG_HOME and
    // XDG_CONFIG_DIRS below it).
    bool privateSettings = false;
    // The executable may be started again as the writer child of
    // SetupTestSupport.h; implies privateSettings.
    bool settingsWriter = false;
    // The application object; a QCoreApplication when empty.
    std::function<std::unique_ptr<QCoreApplication>(int& argc, char** argv)> application = {};
    // Resource modules beside the executable, registered in this order;
    // with "Saxtrel" among them, English texts are selected.
    QStringList resourceModules = {};
    // A module that cannot be registered ends the run (exit code 3) instead
    // of being left out.
    bool resourcesRequired = false;
    // Loads the remoting module (RPCClientWrappers) from the executable's folder.
    bool remotingModule = false;
    // After Google Test took its arguments: global environments, log levels.
    std::function<void()> start = {};
};

// Defined by each test executable.
extern const TTestMainSetup TestMainSetup;
