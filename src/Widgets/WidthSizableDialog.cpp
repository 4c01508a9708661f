/*
 * Remembers the size the dialog has when control moving starts, then holds the height to it and
 * lets the width only grow, while each layout pass repositions the controls.
 */
#include "WidthSizableDialog.h"

CWidthSizableDialog::CWidthSizableDialog() = default;

CWidthSizableDialog::~CWidthSizableDialog() = default;

void CWidthSizableDialog::StartMovingControls(const TAnchorEntry* anchors)
{
    initialRect = GetWindowRect();
    mover = std::make_unique<ControlsMover>(anchors, *this);
}

void CWidthSizableDialog::DoRecalcLayout()
{
    // No mover exists before StartMovingControls or after OnDestroy, so a layout pass then does
    // only the base work.
    if (mover)
        mover->MoveControls();
    CDialog::DoRecalcLayout();
}

void CWidthSizableDialog::OnGetMinMaxInfo(Gadra::TMinMaxInfo& info)
{
    CDialog::OnGetMinMaxInfo(info);
    info.minTrackWidth = initialRect.width();
    info.minTrackHeight = initialRect.height();
    info.maxTrackHeight = initialRect.height();
}

void CWidthSizableDialog::OnDestroy()
{
    mover.reset();
    CDialog::OnDestroy();
}
