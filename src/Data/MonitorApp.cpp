/*
 * Keeps the installed application as a plain pointer that is not owned; SetMonitorApp swaps it and
 * returns the old one, so that a caller can put it back.
 */
#include "MonitorApp.h"

#include "KException.h"

namespace {
IMonitorApp* installedApp = nullptr;
}

IMonitorApp::~IMonitorApp() = default;

IMonitorApp& GetMonitorApp()
{
    if (!installedApp)
        KORVO_INTERNAL_ERROR("MonitorApp", QStringLiteral("no application installed"));
    return *installedApp;
}

IMonitorApp* SetMonitorApp(IMonitorApp* app)
{
    IMonitorApp* previous = installedApp;
    installedApp = app;
    return previous;
}
