/*
 * Adds text panes to a Qt status bar and keeps each pane's own text apart from what its label
 * displays. Both lists share one index, and text changes reach the label through Show, which puts
 * the default text in when the first pane is empty. Create must come before the first pane is
 * added.
 */
#include "CStatusBar.h"

#include "CFrameWindow.h"
#include "KException.h"

#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>

namespace Gadra {

namespace {

// A pane's text is cut with an ellipsis where the bar is too narrow: a label's
// minimum width is its whole text, and a long error text would otherwise widen
// the frame (up to the screen) to fit it.
class CPaneLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Zero width lets the layout shrink the pane below its text; the height hint stays, so the
    // line is not squashed.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect room = contentsRect();
        // Only the painted string is cut; text() keeps the full one, which is what GetShownText
        // returns.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
        style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                              isEnabled(), shown, foregroundRole());
    }
};

} // namespace

bool CStatusBar::Create(CFrameWindow& frame, uint32)
{
    KORVO_CHECK(frame.GetMainWindow() && !IsWindow(), "CStatusBar");
    auto* bar = new QStatusBar(frame.GetMainWindow());
    bar->setSizeGripEnabled(true);
    Attach(bar, true);
    return true;
}

QStatusBar* CStatusBar::GetStatusBar() const
{
    return qobject_cast<QStatusBar*>(GetWidget());
}

int CStatusBar::AddTextPane(const CUnicodeString& text)
{
    QStatusBar* bar = GetStatusBar();
    KORVO_CHECK(bar, "CStatusBar");
    auto* label = new CPaneLabel(bar);
    // Without this the label would guess the format, and a message containing markup could be
    // taken as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(4, 0, 4, 0);
    // Tested before the append, so just the first pane gets stretch 1 and takes the spare width.
    bar->addWidget(label, panes.isEmpty() ? 1 : 0);
    panes.append(label);
    texts.append(text);
    // Show reads both lists at this index, so it has to follow both appends.
    Show(static_cast<int>(panes.size()) - 1);
    return static_cast<int>(panes.size()) - 1;
}

void CStatusBar::SetPaneText(int pane, const CUnicodeString& text)
{
    KORVO_CHECK(pane >= 0 && pane < panes.size(), "CStatusBar");
    texts[pane] = text;
    Show(pane);
}

CUnicodeString CStatusBar::GetPaneText(int pane) const
{
    // Returns the stored text: with the default "Ready" and an empty first pane this gives "",
    // while GetShownText(0) gives "Ready".
    return pane >= 0 && pane < texts.size() ? texts.at(pane) : CUnicodeString();
}

CUnicodeString CStatusBar::GetShownText(int pane) const
{
    return pane >= 0 && pane < panes.size() ? panes.at(pane)->text() : CUnicodeString();
}

void CStatusBar::SetDefaultMessageText(const CUnicodeString& text)
{
    defaultText = text;
    if (!panes.isEmpty())
        Show(0);
}

void CStatusBar::Show(int pane)
{
    const CUnicodeString& text = texts.at(pane);
    panes.at(pane)->setText(pane == 0 && text.isEmpty() ? defaultText : text);
}

} // namespace Gadra
