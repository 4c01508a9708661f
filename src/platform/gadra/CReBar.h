#pragma once
// The rebar: the frame's toolbars as bands along the top, each with an ID,
// shown and hidden by ID. A band may carry a caption and start a new row
// (RBBS_BREAK).

#include "GadraDefs.h"

namespace Gadra {

class CFrameWindow;
class CToolBar;

class CReBar {
public:
    CReBar() = default;
    CReBar(const CReBar&) = delete;
    CReBar& operator=(const CReBar&) = delete;

    bool Create(CFrameWindow& frame, uint32 style = 0);
    bool IsCreated() const { return frame != nullptr; }

    // visible: whether the band shows at once.
    bool AddBand(int id, CToolBar& toolBar, const CUnicodeString& caption = {}, uint32 bandStyle = 0,
                 bool visible = true);
    void ShowBand(int id, bool show);
    bool IsBandVisible(int id) const;
    bool HasBand(int id) const;
    CToolBar* GetBand(int id) const;
    KObj::CArray<int> GetBandIds() const;

private:
    CFrameWindow* frame = nullptr;
    KObj::CArray<std::pair<int, CToolBar*>> bands;
};

} // namespace Gadra
