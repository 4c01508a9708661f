#pragma once
// The message loop and its idle work. Idle work runs when the event queue
// drains after some activity, coalesced so that it runs at most a few times
// a second: OnIdle(0), OnIdle(1), ... while it asks for more.

#include "GadraDefs.h"

namespace Gadra {

class CIdleScheduler;

class CMessageLoop {
public:
    CMessageLoop();
    virtual ~CMessageLoop();
    CMessageLoop(const CMessageLoop&) = delete;
    CMessageLoop& operator=(const CMessageLoop&) = delete;

    // Runs the loop until GadraQuitApp; returns its exit code.
    virtual int Run();
    // Idle work; true asks for another call with the next count. The base
    // updates every window's commands and dialogs (count 0) and then stops.
    virtual bool OnIdle(int idleCount);

    // Runs the idle work now (tests, and after a change the user should see
    // at once).
    void RunIdle();
    // Starts watching the event queue (once a QApplication exists).
    void StartIdleProcessing();
    // The shortest time between two idle runs; default 250 ms.
    void SetIdleInterval(int ms);
    int GetIdleInterval() const;
    // How many times the idle work ran.
    int GetIdleRunCount() const;

private:
    CIdleScheduler* scheduler = nullptr;
};

} // namespace Gadra
