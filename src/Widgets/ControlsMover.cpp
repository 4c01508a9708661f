/*
 * Records how far the right and bottom edges of registered controls lie from those of the dialog's
 * client area, and later rebuilds the controls' rectangles from these gaps. AddControl measures
 * when it is called, so registration belongs at a moment when the layout is as intended.
 * MoveControls works from the stored gaps and never updates them, so a control squeezed to nothing
 * regains its size when the dialog grows again.
 */
#include "ControlsMover.h"

#include "CWindowGroupMover.h"
#include "KException.h"

namespace {

// Rectangles as Windows keeps them: right and bottom one past the last pixel.
int Right(const QRect& rect)
{
    return rect.x() + rect.width();
}

int Bottom(const QRect& rect)
{
    return rect.y() + rect.height();
}

} // namespace

ControlsMover::ControlsMover(const TAnchorEntry* table, Gadra::CWnd& dialog) : dialog(dialog)
{
    if (!dialog.IsWindow())
        KORVO_INTERNAL_ERROR("ControlsMover", "the dialog has no window");
    // A null table is accepted and registers nothing.
    for (const TAnchorEntry* entry = table; entry && entry->flags != 0; ++entry)
        AddControl(entry->controlId, entry->flags);
}

void ControlsMover::AddControl(KObj::int32 controlId, KObj::uint32 flags)
{
    if (!dialog.IsWindow())
        KORVO_INTERNAL_ERROR("ControlsMover", "the dialog has no window");
    QWidget* control = dialog.GetDlgItem(controlId);
    if (!control)
        KORVO_INTERNAL_ERROR("ControlsMover", QStringLiteral("no control %1").arg(controlId));
    const QRect rect = dialog.GetChildRect(control);
    const QRect client = dialog.GetClientRect();
    TEntry entry;
    entry.controlId = controlId;
    entry.flags = flags;
    entry.rightGap = Right(client) - Right(rect);
    entry.bottomGap = Bottom(client) - Bottom(rect);
    entries.append(entry);
}

void ControlsMover::MoveControls()
{
    const QRect client = dialog.GetClientRect();
    if (client.width() <= 0 || client.height() <= 0)
        return;
    {
        Gadra::CWindowGroupMover group(dialog, static_cast<int>(entries.size()));
        for (const TEntry& entry : std::as_const(entries)) {
            QWidget* control = dialog.GetDlgItem(entry.controlId);
            if (!control)
                KORVO_INTERNAL_ERROR("ControlsMover", QStringLiteral("no control %1").arg(entry.controlId));
            QRect rect = dialog.GetChildRect(control);
            // With a right gap of 90 and a client 500 wide, the right edge goes to 410: a control
            // at x 10 anchored on both sides becomes 400 wide, while one 80 wide with AF_Right
            // alone moves to x 330.
            if (entry.flags & AF_Right) {
                const int right = Right(client) - entry.rightGap;
                if (entry.flags & AF_Left)
                    rect.setWidth(std::max(0, right - rect.x()));
                else
                    rect.moveLeft(right - rect.width());
            }
            if (entry.flags & AF_Bottom) {
                const int bottom = Bottom(client) - entry.bottomGap;
                if (entry.flags & AF_Top)
                    rect.setHeight(std::max(0, bottom - rect.y()));
                else
                    rect.moveTop(bottom - rect.height());
            }
            group.Move(control, rect);
        }
    }
    // The block above has destroyed the group by now, so repainting starts after its work is over.
    for (const TEntry& entry : std::as_const(entries))
        if (QWidget* control = dialog.GetDlgItem(entry.controlId))
            control->repaint();
}
