#pragma once
// A command target: an object with a message map. Commands and update
// requests travel as a TCmdMsg along a route of targets (a window's route is
// the focused view, the frame, then the application); each target looks only
// in its own map.

#include "CMessageMap.h"

namespace Gadra {

struct TCmdMsg {
    int id = 0;
    int code = CN_COMMAND;
    // Set for an update request (code CN_UPDATE_COMMAND_UI).
    CCmdUI* ui = nullptr;
    // Only ask whether some target handles the command; run nothing.
    bool probe = false;
    // The request comes up from a child window (a frame then skips its views).
    bool fromChild = false;
};

class CCmdTarget {
public:
    CCmdTarget();
    virtual ~CCmdTarget();
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // The class's map; the base map is empty.
    virtual const CMessageMap* GetMessageMap() const;

    // Looks in this target's own map; true when an entry took the message.
    virtual bool DispatchCmdMsg(TCmdMsg& msg);
    // The whole route; the default is the target itself.
    virtual bool RouteCmdMsg(TCmdMsg& msg);

    // Runs the command along the route; false when nobody handles it, and
    // while the GUI thread waits for long work (KObj::RunBlocking).
    bool ExecuteCommand(int id, int code = CN_COMMAND);
    // Runs the update handler along the route. Without one, the command is
    // enabled exactly when some target on the route handles it. While the
    // GUI thread waits for long work every command is disabled.
    void UpdateCommandUI(CCmdUI& ui);
    // Only the update handler; false when the route has none.
    bool RunUpdateHandler(CCmdUI& ui);
    bool HasCommandHandler(int id, int code = CN_COMMAND);
};

} // namespace Gadra
