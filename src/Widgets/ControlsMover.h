#pragma once
// Keeps a resizable dialog in shape: each registered control keeps its
// distance to the right and/or bottom edge of the dialog's client area, by
// moving or, anchored on both sides, by stretching.

#include "CWnd.h"

enum TAnchorFlags : KObj::uint32 {
    AF_Left = 0x1,   // left edge stays (with AF_Right: stretches horizontally)
    AF_Right = 0x2,  // right edge keeps its distance to the client's right edge
    AF_Top = 0x4,    // top edge stays (with AF_Bottom: stretches vertically)
    AF_Bottom = 0x8, // bottom edge keeps its distance to the client's bottom edge
};

// One row of a registration table; a row with flags 0 ends the table.
struct TAnchorEntry {
    KObj::int32 controlId;
    KObj::uint32 flags;
};

class ControlsMover {
public:
    // The dialog must exist; registers every row of the table in order.
    ControlsMover(const TAnchorEntry* table, Gadra::CWnd& dialog);
    ControlsMover(const ControlsMover&) = delete;
    ControlsMover& operator=(const ControlsMover&) = delete;

    // Measures the control's gaps now; the control must exist.
    void AddControl(KObj::int32 controlId, KObj::uint32 flags);
    // Repositions every registered control; nothing happens while the client
    // area is empty (a minimised dialog).
    void MoveControls();

    int GetControlCount() const { return static_cast<int>(entries.size()); }

private:
    struct TEntry {
        KObj::int32 controlId = 0;
        KObj::uint32 flags = 0;
        KObj::int32 rightGap = 0;
        KObj::int32 bottomGap = 0;
    };

    Gadra::CWnd& dialog;
    KObj::CArray<TEntry> entries;
};
