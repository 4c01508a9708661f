#pragma once
// Moves a group of child windows together: the new rectangles are queued and
// applied at once, with the parent's painting held back meanwhile.

#include "CWnd.h"

namespace Gadra {

class CWindowGroupMover {
public:
    CWindowGroupMover(CWnd& parent, int count);
    // Applies what is still queued.
    ~CWindowGroupMover();
    CWindowGroupMover(const CWindowGroupMover&) = delete;
    CWindowGroupMover& operator=(const CWindowGroupMover&) = delete;

    // rect in the parent's client coordinates.
    void Move(QWidget* child, const QRect& rect);
    void End();

private:
    QPointer<QWidget> parent;
    KObj::CArray<std::pair<QPointer<QWidget>, QRect>> moves;
};

} // namespace Gadra
