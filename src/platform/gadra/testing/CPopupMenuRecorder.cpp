/*
 * Swaps in a pop-up menu hook for its lifetime, which stores a record per call and returns the
 * scripted command.
 */
#include "CPopupMenuRecorder.h"

namespace Gadra {

CPopupMenuRecorder::CPopupMenuRecorder()
{
    previous = SetTrackPopupMenuHook([this](const CMenu& menu, uint32 flags, int x, int y, CWnd& owner) {
        TPopupRecord record;
        record.menuName = menu.GetName();
        for (int i = 0; i < menu.GetMenuItemCount(); ++i)
            if (menu.GetMenuItemID(i) > 0)
                record.commands.append(menu.GetMenuItemID(i));
        record.x = x;
        record.y = y;
        record.flags = flags;
        record.owner = &owner;
        records.append(record);
        const int choice = nextChoice;
        // A choice serves one pop-up; the next gets 0 unless Choose is called again.
        nextChoice = 0;
        return choice;
    });
}

CPopupMenuRecorder::~CPopupMenuRecorder()
{
    SetTrackPopupMenuHook(std::move(previous));
}

} // namespace Gadra
