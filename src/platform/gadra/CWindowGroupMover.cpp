/*
 * Queues new rectangles for child widgets and applies them in queue order in End, which the
 * destructor also calls. Children destroyed meanwhile are skipped through their QPointer.
 */
#include "CWindowGroupMover.h"

namespace Gadra {

CWindowGroupMover::CWindowGroupMover(CWnd& parentWnd, int count) : parent(parentWnd.GetWidget())
{
    moves.reserve(count);
}

CWindowGroupMover::~CWindowGroupMover()
{
    End();
}

void CWindowGroupMover::Move(QWidget* child, const QRect& rect)
{
    if (child)
        moves.append({QPointer<QWidget>(child), rect});
}

void CWindowGroupMover::End()
{
    if (moves.isEmpty())
        return;
    // Updates are switched back on only if they were on before, so an outer hold on painting
    // survives.
    const bool updates = parent && parent->updatesEnabled();
    if (updates)
        parent->setUpdatesEnabled(false);
    for (const auto& move : std::as_const(moves)) {
        if (!move.first)
            continue;
        // The rectangle is in the parent's client coordinates; the child may
        // sit deeper.
        QRect rect = move.second;
        // With the direct parent at (20, 10), a queued corner (50, 40) becomes (30, 30).
        if (parent && move.first->parentWidget() && move.first->parentWidget() != parent)
            rect.moveTopLeft(move.first->parentWidget()->mapFrom(parent, rect.topLeft()));
        if (move.first->geometry() != rect)
            move.first->setGeometry(rect);
    }
    moves.clear();
    if (updates)
        parent->setUpdatesEnabled(true);
}

} // namespace Gadra
