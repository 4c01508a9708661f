#pragma once
// Records the pop-up menus the program would show (TrackPopupMenu) instead
// of showing them, and chooses a scripted command. Installed while it lives.

#include "CMenu.h"

namespace Gadra {

struct TPopupRecord {
    CUnicodeString menuName;
    KObj::CArray<int> commands; // the menu's command IDs, popups left out
    int x = 0;
    int y = 0;
    uint32 flags = 0;
    CWnd* owner = nullptr;
};

class CPopupMenuRecorder {
public:
    CPopupMenuRecorder();
    ~CPopupMenuRecorder();
    CPopupMenuRecorder(const CPopupMenuRecorder&) = delete;
    CPopupMenuRecorder& operator=(const CPopupMenuRecorder&) = delete;

    // The command the next pop-up chooses (0: none).
    void Choose(int id) { nextChoice = id; }
    const KObj::CArray<TPopupRecord>& GetRecords() const { return records; }
    int GetCount() const { return static_cast<int>(records.size()); }

private:
    TTrackPopupMenuHook previous;
    KObj::CArray<TPopupRecord> records;
    int nextChoice = 0;
};

} // namespace Gadra
