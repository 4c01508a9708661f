#pragma once
// A dialog whose controls follow its size (a ControlsMover over an anchor
// table) and that can grow only in width beyond the size it opened with.

#include "CDialog.h"
#include "ControlsMover.h"

#include <QRect>

#include <memory>

class CWidthSizableDialog : public Gadra::CDialog {
public:
    ~CWidthSizableDialog() override;

    void DoRecalcLayout() override;
    void OnGetMinMaxInfo(Gadra::TMinMaxInfo& info) override;
    void OnDestroy() override;

protected:
    CWidthSizableDialog();
    // From OnInitDialog, with the dialog at its opening size: that size
    // becomes the smallest and the only height.
    void StartMovingControls(const TAnchorEntry* anchors);

private:
    std::unique_ptr<ControlsMover> mover;
    QRect initialRect;
};
