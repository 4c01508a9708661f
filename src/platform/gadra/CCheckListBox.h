#pragma once

#include "CListBox.h"

namespace Gadra {

// A list box whose items carry check boxes; CLBN_CHKCHANGE when the user
// changes one.
class CCheckListBox : public CListBox {
public:
    // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
    void SetCheck(int index, int check);
    int GetCheck(int index) const;

protected:
    void OnAttached() override;
};

} // namespace Gadra
