#pragma once
// Docking of the frame's bars: the rebar along the top (dock 0), the status
// bar along the bottom (dock 1). A frame class derives from it next to its
// frame base.

#include "GadraDefs.h"

namespace Gadra {

class CFrameWindow;
class CReBar;
class CStatusBar;

enum : int { DOCK_TOP = 0, DOCK_BOTTOM = 1 };

class CDocking {
public:
    CDocking() = default;
    virtual ~CDocking();
    CDocking(const CDocking&) = delete;
    CDocking& operator=(const CDocking&) = delete;

    void DockStatusBar(CStatusBar& statusBar, int dock, uint32 flags = 0);
    void DockReBar(CReBar& reBar, int dock, uint32 flags = 0);

private:
    CFrameWindow& GetDockFrame();
};

} // namespace Gadra
