#pragma once
// A frame split into two panes side by side. Each pane shows one window at a
// time; putting another window into a pane hides the one it replaces. The
// first pane's width survives until the window is laid out, so a width set
// before the window is shown is the width the user sees.

#include "CFrameWindow.h"

#include <QPointer>
#include <QSplitter>
#include <QStackedWidget>

namespace Gadra {

class CSplitterWindow : public CFrameWindow {
public:
    CSplitterWindow();
    ~CSplitterWindow() override;

    // Makes the frame's client area a two-pane splitter (the flags are
    // accepted for the record).
    bool MakeSplitter(uint32 flags = 0);
    QSplitter* GetSplitter() const { return splitter; }

    // The window must be a child of the frame; it moves into the pane.
    void SetPane(int pane, CWnd& wnd);
    CWnd* GetPane(int pane) const;
    // 0 hides the first pane.
    void SetFirstPaneWidth(int width);
    int GetFirstPaneWidth() const;
    // The pane's rectangle, also before the window is shown: the size a
    // window put into it will have once the frame is laid out.
    QRect GetPaneRect(int pane) const;
    // The pane that holds the focus: 0, 1, or -1.
    int GetActivePane() const;
    void SetActivePane(int pane);

protected:
    void SaveExtraLayout(QDataStream& out) const override;
    bool RestoreExtraLayout(QDataStream& in) override;

private:
    friend class CSplitterFilter;
    void ApplyPendingWidth();

    QPointer<QSplitter> splitter;
    QPointer<QStackedWidget> panes[2];
    CWnd* paneWnds[2] = {nullptr, nullptr};
    int pendingWidth = -1;
};

} // namespace Gadra
