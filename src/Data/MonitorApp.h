#pragma once
// What the data layer needs from the application object: the number of
// connected servers, the settings record and the main frame window that owns
// message boxes. The application object installs itself; tests install a fake.

namespace Gadra {
class CWnd;
}
class MonitorSettings;

class IMonitorApp {
public:
    virtual ~IMonitorApp();
    virtual int GetServerCount() const = 0;
    virtual MonitorSettings& GetMonitorSettings() = 0;
    // May be null while no frame exists.
    virtual Gadra::CWnd* GetMainWnd() const = 0;
};

// The installed application; a missing one is an internal error.
IMonitorApp& GetMonitorApp();
// Returns the previous application; nullptr uninstalls.
IMonitorApp* SetMonitorApp(IMonitorApp* app);
