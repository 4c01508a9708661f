/*
 * Finds the map entry for a command or update request and calls it. Public entry points pack their
 * arguments into a TCmdMsg and send it through the virtual RouteCmdMsg, which ends in
 * DispatchCmdMsg here; overriding the route therefore changes running, updating and probing alike.
 */
#include "CCmdTarget.h"

#include "BlockingRunner.h"
#include "CCmdUI.h"
#include "KBlocking.h"

namespace Gadra {

CCmdTarget::CCmdTarget() = default;
CCmdTarget::~CCmdTarget() = default;

const CMessageMap* CCmdTarget::GetMessageMap() const
{
    static const CMessageMap map;
    return &map;
}

bool CCmdTarget::DispatchCmdMsg(TCmdMsg& msg)
{
    const CMessageMap* map = GetMessageMap();
    const TMessageMapEntry* entry = map ? map->Find(msg.code, msg.id) : nullptr;
    if (!entry)
        return false;
    if (msg.probe)
        return true;
    if (msg.code == CN_UPDATE_COMMAND_UI) {
        // An entry without an update function still counts as taking the message, so
        // UpdateCommandUI then applies no default.
        if (msg.ui && entry->update)
            entry->update(*this, *msg.ui);
    } else if (entry->command) {
        entry->command(*this, msg.id);
    }
    return true;
}

bool CCmdTarget::RouteCmdMsg(TCmdMsg& msg)
{
    return DispatchCmdMsg(msg);
}

bool CCmdTarget::ExecuteCommand(int id, int code)
{
    // While the GUI thread waits for long work, no command may run on what
    // that work is about to replace; the menus show them disabled.
    if (code == CN_COMMAND && KObj::IsBlockingWorkPending())
        return false;
    TCmdMsg msg;
    msg.id = id;
    msg.code = code;
    return RouteCmdMsg(msg);
}

void CCmdTarget::UpdateCommandUI(CCmdUI& ui)
{
    if (KObj::IsBlockingWorkPending()) {
        // This must precede Enable(false): it records only actions that are still enabled, and one
        // disabled earlier would not be enabled again when the wait ends.
        GadraDisableWhileWaiting(ui.GetAction());
        ui.Enable(false);
        return;
    }
    if (!RunUpdateHandler(ui))
        ui.Enable(HasCommandHandler(ui.GetID()));
}

bool CCmdTarget::RunUpdateHandler(CCmdUI& ui)
{
    TCmdMsg msg;
    msg.id = ui.GetID();
    msg.code = CN_UPDATE_COMMAND_UI;
    msg.ui = &ui;
    return RouteCmdMsg(msg);
}

bool CCmdTarget::HasCommandHandler(int id, int code)
{
    TCmdMsg msg;
    msg.id = id;
    msg.code = code;
    msg.probe = true;
    return RouteCmdMsg(msg);
}

} // namespace Gadra
