/*
 * Builds a horizontal splitter as the frame's central widget, with a stack of widgets in each
 * pane, and keeps track of which window each pane shows. MakeSplitter must run before SetPane,
 * SetFirstPaneWidth or GetPaneRect. A requested first-pane width is parked in pendingWidth until
 * the splitter is visible and wide enough; an event filter retries it on show and resize. Saving
 * and restoring the layout use the same path for the width.
 */
#include "CSplitterWindow.h"

#include "KException.h"

#include <algorithm>

#include <QApplication>
#include <QDataStream>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QSplitter>
#include <QStackedWidget>

namespace Gadra {

class CSplitterFilter : public QObject {
public:
    CSplitterFilter(CSplitterWindow* owner, QObject* parent) : QObject(parent), owner(owner) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            owner->ApplyPendingWidth();
        // The event is only observed; false lets the splitter handle it as usual.
        return false;
    }
    CSplitterWindow* owner;
};

CSplitterWindow::CSplitterWindow() = default;

CSplitterWindow::~CSplitterWindow()
{
    // The filter lives on the splitter and must not outlive this object.
    if (splitter)
        for (CSplitterFilter* filter : splitter->findChildren<CSplitterFilter*>(Qt::FindDirectChildrenOnly))
            delete filter;
}

bool CSplitterWindow::MakeSplitter(uint32)
{
    QMainWindow* window = GetMainWindow();
    KORVO_CHECK(window && !splitter, "CSplitterWindow");
    splitter = new QSplitter(Qt::Horizontal, window);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setChildrenCollapsible(true);
    for (QPointer<QStackedWidget>& pane : panes) {
        pane = new QStackedWidget(splitter);
        splitter->addWidget(pane);
    }
    // When the frame grows, the extra width goes to the second pane and the first keeps its size.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->installEventFilter(new CSplitterFilter(this, splitter));
    window->setCentralWidget(splitter);
    return true;
}

void CSplitterWindow::SetPane(int pane, CWnd& wnd)
{
    KORVO_CHECK(splitter && (pane == 0 || pane == 1) && wnd.GetWidget(), "CSplitterWindow");
    QStackedWidget* stack = panes[pane];
    QWidget* widget = wnd.GetWidget();
    if (stack->indexOf(widget) < 0)
        stack->addWidget(widget);
    // Must be worked out before the switch, because hiding the old window takes the focus away
    // from it. The new window gets the focus only if the old one's children held it.
    const bool hadFocus = paneWnds[pane] && paneWnds[pane]->GetWidget() &&
                          paneWnds[pane]->GetWidget()->isAncestorOf(QApplication::focusWidget());
    stack->setCurrentWidget(widget);
    widget->show();
    paneWnds[pane] = &wnd;
    if (hadFocus)
        widget->setFocus();
}

CWnd* CSplitterWindow::GetPane(int pane) const
{
    return pane == 0 || pane == 1 ? paneWnds[pane] : nullptr;
}

void CSplitterWindow::SetFirstPaneWidth(int width)
{
    KORVO_CHECK(splitter, "CSplitterWindow");
    pendingWidth = std::max(0, width);
    ApplyPendingWidth();
}

void CSplitterWindow::ApplyPendingWidth()
{
    // A pendingWidth of -1 means nothing is waiting.
    if (pendingWidth < 0 || !splitter || !splitter->isVisible())
        return;
    const int total = splitter->width() - splitter->handleWidth();
    // Too narrow for now: the width stays pending and the next resize tries again.
    if (total <= pendingWidth)
        return;
    // Clearing the request makes it apply once, so later resizes do not undo a handle the user has
    // dragged. With a splitter 805 wide, a handle of 5 and a request of 200, total is 800 and the
    // panes get 200 and 600.
    const int width = pendingWidth;
    pendingWidth = -1;
    splitter->setSizes({width, total - width});
}

int CSplitterWindow::GetFirstPaneWidth() const
{
    if (!splitter)
        return 0;
    // A waiting width wins over the real sizes, so callers read back what they set before the
    // layout exists.
    if (pendingWidth >= 0)
        return pendingWidth;
    return splitter->sizes().value(0);
}

QRect CSplitterWindow::GetPaneRect(int pane) const
{
    KORVO_CHECK(splitter && (pane == 0 || pane == 1), "CSplitterWindow");
    // A hidden frame has not laid out its client area yet.
    if (!splitter->isVisible())
        if (QLayout* layout = GetMainWindow() ? GetMainWindow()->layout() : nullptr)
            layout->activate();
    const int total = std::max(0, splitter->width() - splitter->handleWidth());
    // A pending width may exceed the room: 900 asked with a total of 800 gives the first pane 800
    // and the second 0. The rectangle is relative to the pane, so it starts at 0, 0.
    const int first = std::clamp(GetFirstPaneWidth(), 0, total);
    return QRect(0, 0, pane == 0 ? first : total - first, splitter->height());
}

int CSplitterWindow::GetActivePane() const
{
    QWidget* focus = QApplication::focusWidget();
    for (int i = 0; i < 2; ++i)
        if (panes[i] && focus && panes[i]->isAncestorOf(focus))
            return i;
    return -1;
}

void CSplitterWindow::SetActivePane(int pane)
{
    if ((pane == 0 || pane == 1) && paneWnds[pane] && paneWnds[pane]->GetWidget()) {
        QWidget* widget = paneWnds[pane]->GetWidget();
        // Keyboard focus takes effect only in the active window, hence the activation first.
        widget->activateWindow();
        widget->setFocus(Qt::TabFocusReason);
    }
}

void CSplitterWindow::SaveExtraLayout(QDataStream& out) const
{
    // Without a splitter an empty array and 0 are written, so the stream keeps the same two fields
    // for RestoreExtraLayout.
    out << (splitter ? splitter->saveState() : QByteArray()) << GetFirstPaneWidth();
}

bool CSplitterWindow::RestoreExtraLayout(QDataStream& in)
{
    QByteArray state;
    int width = -1;
    in >> state >> width;
    // A short or damaged stream is refused before the current width is touched.
    if (in.status() != QDataStream::Ok)
        return false;
    if (splitter && width >= 0)
        SetFirstPaneWidth(width);
    return true;
}

} // namespace Gadra
