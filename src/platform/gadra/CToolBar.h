#pragma once
// A toolbar from a toolbar resource ("menus/<name>.json", {"toolbar": [...]})
// whose buttons are the frame's command actions, with normal and disabled
// image strips, an image per command and controls placed on buttons.

#include "CImageList.h"
#include "CWnd.h"

class QToolBar;

namespace Gadra {

class CFrameWindow;

class CToolBar : public CWnd {
public:
    CToolBar();
    ~CToolBar() override;

    bool Create(CFrameWindow& frame, const CUnicodeString& resourceName, uint32 style = 0);
    QToolBar* GetToolBar() const;

    // The image strips; button images are indexes into them.
    bool SetImages(const CUnicodeString& normalName, const CUnicodeString& disabledName);
    void SetButtonImage(int id, int image);
    int GetButtonImage(int id) const;
    // image -2: no image (a place for a control); text shows when there is no image.
    void InsertButton(int position, int id, int image, const CUnicodeString& text = {});
    void AddButton(int id, int image, const CUnicodeString& text = {});
    // Puts the control on the button's place.
    void SetButtonControl(int id, CWnd& control);
    int GetButtonCount() const { return static_cast<int>(buttons.size()); }
    int GetButtonID(int position) const;
    QAction* GetButtonAction(int id) const;

    // Runs the update handler of every button (and control) along the
    // frame's route.
    void UpdateButtons(CFrameWindow& frame);

    // Shown as a band or not; kept by the toolbar so a restored layout cannot
    // override what the program decided.
    void SetBandVisible(bool visible);
    bool IsBandVisible() const { return bandVisible; }
    void ApplyVisibility();

    void OnNcDestroy() override;

private:
    struct TButton {
        int id = 0;
        int image = -1;
        QAction* action = nullptr; // the frame's command action, or the control's slot
        QWidget* control = nullptr;
    };
    TButton* FindButton(int id);
    const TButton* FindButton(int id) const;
    void ApplyImage(TButton& button);

    CFrameWindow* frame = nullptr;
    KObj::CArray<TButton> buttons;
    CImageList normalImages;
    CImageList disabledImages;
    bool bandVisible = true;
};

} // namespace Gadra
