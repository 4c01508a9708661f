#pragma once
// The status bar: text panes, the first one showing the default text while
// nothing else is set.

#include "CWnd.h"

class QStatusBar;
class QLabel;

namespace Gadra {

class CFrameWindow;

class CStatusBar : public CWnd {
public:
    bool Create(CFrameWindow& frame, uint32 style = 0);
    QStatusBar* GetStatusBar() const;

    int AddTextPane(const CUnicodeString& text = {});
    void SetPaneText(int pane, const CUnicodeString& text);
    CUnicodeString GetPaneText(int pane) const;
    // What the pane shows (the default text for an empty first pane).
    CUnicodeString GetShownText(int pane) const;
    int GetPaneCount() const { return static_cast<int>(panes.size()); }
    void SetDefaultMessageText(const CUnicodeString& text);
    const CUnicodeString& GetDefaultMessageText() const { return defaultText; }

private:
    void Show(int pane);

    KObj::CArray<QLabel*> panes;
    KObj::CArray<CUnicodeString> texts;
    CUnicodeString defaultText;
};

} // namespace Gadra
