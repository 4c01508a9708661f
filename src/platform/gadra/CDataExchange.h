#pragma once
// One pass of data exchange between a dialog's controls and its members.
// Loading writes the members into the controls; saving reads, validates and
// writes the members, and on the first invalid field tells the user
// ("MSG_GADRA_..."), focuses the control and stops. A quiet pass (the one
// DoUpdateUI runs on idle) skips an invalid field instead and tells nobody.

#include "GadraDefs.h"

#include <climits>

class QWidget;

namespace Gadra {

class CDialog;

// Trim modes of text exchange: which white space is cut from a saved text.
enum TTrimMode : int { TM_None = 0, TM_Left = 1, TM_Right = 2, TM_Both = 3 };

class CDataExchange {
public:
    CDataExchange(CDialog& dialog, bool saveAndValidate, bool quiet = false);

    bool IsSaving() const { return saving; }
    bool IsQuiet() const { return quiet; }
    bool HasFailed() const { return failed; }
    CDialog& GetDialog() const { return dialog; }

    // Text of an edit (or label, or editable combo) with length bounds; an
    // empty text when minLength > 0 fails with "MSG_GADRA_NEED_NOT_EMPTY_TEXT",
    // another length outside the bounds with "MSG_GADRA_VALUE_OUT_OF_RANGE".
    void Text(int id, CUnicodeString& value, int minLength = 0, int maxLength = INT_MAX, int trimMode = TM_None);
    // A decimal number: not a number fails with "MSG_GADRA_INVALID_VALUE",
    // outside the bounds with "MSG_GADRA_VALUE_OUT_OF_RANGE" (%1 min, %2 max).
    void Number(int id, int32& value, int32 minValue = INT32_MIN, int32 maxValue = INT32_MAX);
    void Check(int id, bool& value);
    // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
    void ThreeState(int id, int& state);
    // The selected position of a combo box or list box (-1: none).
    void Selection(int id, int& index);

    // Reports the failure of the field (unless quiet) and ends the pass; in
    // a quiet pass it only marks it.
    void Fail(int id, const CUnicodeString& text);

private:
    QWidget* Control(int id) const;

    CDialog& dialog;
    bool saving;
    bool quiet;
    bool failed = false;
};

// Ends a reporting pass after Fail; SaveData catches it.
struct TDataExchangeFailure {};

} // namespace Gadra
