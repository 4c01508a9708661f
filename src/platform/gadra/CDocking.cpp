/*
 * Places status bars and tool bars in the main window of the frame that this object is itself part
 * of. Both docking methods obtain that window through GetDockFrame, so it must exist before they
 * are called.
 */
#include "CDocking.h"

#include "CFrameWindow.h"
#include "CReBar.h"
#include "CStatusBar.h"
#include "CToolBar.h"

#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>

namespace Gadra {

CDocking::~CDocking() = default;

CFrameWindow& CDocking::GetDockFrame()
{
    auto* frame = dynamic_cast<CFrameWindow*>(this);
    if (!frame || !frame->GetMainWindow())
        KORVO_INTERNAL_ERROR("CDocking", "docking outside a frame window");
    return *frame;
}

void CDocking::DockStatusBar(CStatusBar& statusBar, int, uint32)
{
    QMainWindow* window = GetDockFrame().GetMainWindow();
    KORVO_CHECK(statusBar.GetStatusBar(), "CDocking");
    // The status bar has one place in a main window, along the bottom.
    window->setStatusBar(statusBar.GetStatusBar());
}

void CDocking::DockReBar(CReBar& reBar, int dock, uint32)
{
    QMainWindow* window = GetDockFrame().GetMainWindow();
    // Any value other than DOCK_BOTTOM means the top.
    const Qt::ToolBarArea area = dock == DOCK_BOTTOM ? Qt::BottomToolBarArea : Qt::TopToolBarArea;
    for (int id : reBar.GetBandIds()) {
        CToolBar* band = reBar.GetBand(id);
        // A band already in the area keeps its place; one not yet added reports no area and is
        // therefore added.
        if (band && band->GetToolBar() && window->toolBarArea(band->GetToolBar()) != area) {
            window->addToolBar(area, band->GetToolBar());
            band->ApplyVisibility();
        }
    }
}

} // namespace Gadra
