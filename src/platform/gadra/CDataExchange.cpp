/*
 * Carries one field per call between a control and a variable, in the direction fixed at
 * construction. The control's widget class decides how it is read or written. On saving, the
 * variable is assigned only after the checks have passed, so a rejected field keeps its old value.
 * Rejections go through Fail, which either throws to skip the remaining fields or, in a quiet
 * pass, sets a flag and lets the exchange go on.
 */
#include "CDataExchange.h"

#include "CDialog.h"
#include "GadraPrompt.h"
#include "KMessage.h"
#include "KString.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>

namespace Gadra {

namespace {

// Moves the two ends inwards and copies what lies between. TM_Both has both bits set, so "  a b "
// becomes "a b", and with TM_Left alone "a b ". The comparison of begin and end keeps a text of
// only white space within bounds and makes it empty.
CUnicodeString Trim(const CUnicodeString& text, int mode)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    if (mode & TM_Left)
        while (begin < end && text.at(begin).isSpace())
            ++begin;
    if (mode & TM_Right)
        while (end > begin && text.at(end - 1).isSpace())
            --end;
    return text.mid(begin, end - begin);
}

} // namespace

CDataExchange::CDataExchange(CDialog& dialog, bool saveAndValidate, bool quiet)
    : dialog(dialog), saving(saveAndValidate), quiet(quiet)
{
}

QWidget* CDataExchange::Control(int id) const
{
    return GetDlgItemChecked(dialog, id);
}

void CDataExchange::Text(int id, CUnicodeString& value, int minLength, int maxLength, int trimMode)
{
    QWidget* control = Control(id);
    if (!saving) {
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            // 32767 is QLineEdit's own default limit, so larger bounds, such as the default
            // INT_MAX, leave the edit as it is. The limit also applies to the text set next: a
            // longer value is cut.
            if (maxLength > 0 && maxLength < 32767)
                edit->setMaxLength(maxLength);
            // Setting an equal text would still move the cursor and discard the undo history.
            if (edit->text() != value)
                edit->setText(value);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
            plain->setPlainText(value);
        } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
            rich->setPlainText(value);
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            // This has an effect only on an editable combo box.
            combo->setEditText(value);
        } else {
            CWnd::SetWidgetText(control, value);
        }
        return;
    }
    CUnicodeString text;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        text = plain->toPlainText();
    else if (auto* rich = qobject_cast<QTextEdit*>(control))
        text = rich->toPlainText();
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        text = combo->currentText();
    else
        text = CWnd::GetWidgetText(control);
    // Trimming comes before the length checks, so with TM_Both a text of blanks counts as empty.
    text = Trim(text, trimMode);
    const qsizetype length = text.size();
    // With minLength 2, an empty text gets the "not empty" message and "a" the range message. The
    // return after Fail is reached only in a quiet pass, where it keeps value unchanged.
    if (length == 0 && minLength > 0) {
        Fail(id, KObj::CMessage("MSG_GADRA_NEED_NOT_EMPTY_TEXT"));
        return;
    }
    if (length < minLength || length > maxLength) {
        Fail(id, KObj::CMessage("MSG_GADRA_VALUE_OUT_OF_RANGE", minLength, maxLength));
        return;
    }
    value = text;
}

void CDataExchange::Number(int id, int32& value, int32 minValue, int32 maxValue)
{
    QWidget* control = Control(id);
    // A spin box delivers an integer, so only the range can fail. On loading, it limits the value
    // to its own range.
    if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        if (!saving) {
            spin->setValue(value);
            return;
        }
        const int32 number = spin->value();
        if (number < minValue || number > maxValue) {
            Fail(id, KObj::CMessage("MSG_GADRA_VALUE_OUT_OF_RANGE", minValue, maxValue));
            return;
        }
        value = number;
        return;
    }
    if (!saving) {
        CWnd::SetWidgetText(control, KObj::UnicodeStr(value));
        return;
    }
    // Parsed into a local variable, so that neither unreadable text nor a number out of range
    // touches value.
    int32 number = 0;
    if (!KObj::Value(CWnd::GetWidgetText(control).trimmed(), number)) {
        Fail(id, KObj::CMessage("MSG_GADRA_INVALID_VALUE"));
        return;
    }
    if (number < minValue || number > maxValue) {
        Fail(id, KObj::CMessage("MSG_GADRA_VALUE_OUT_OF_RANGE", minValue, maxValue));
        return;
    }
    value = number;
}

void CDataExchange::Check(int id, bool& value)
{
    auto* button = qobject_cast<QAbstractButton*>(Control(id));
    // The lines below use the pointer untested and rely on the error macro not returning.
    if (!button)
        KORVO_INTERNAL_ERROR("CDataExchange", QStringLiteral("control %1 is not a button").arg(id));
    if (saving)
        value = button->isChecked();
    else if (button->isChecked() != value)
        button->setChecked(value);
}

void CDataExchange::ThreeState(int id, int& state)
{
    auto* box = qobject_cast<QCheckBox*>(Control(id));
    if (!box)
        KORVO_INTERNAL_ERROR("CDataExchange", QStringLiteral("control %1 is not a check box").arg(id));
    if (saving) {
        switch (box->checkState()) {
        case Qt::PartiallyChecked:
            state = BST_INDETERMINATE;
            break;
        case Qt::Checked:
            state = BST_CHECKED;
            break;
        default:
            state = BST_UNCHECKED;
            break;
        }
        return;
    }
    // Lets the user return to the third state later; loading another state leaves this setting
    // alone.
    if (state == BST_INDETERMINATE)
        box->setTristate(true);
    box->setCheckState(state == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                  : (state == BST_CHECKED ? Qt::Checked : Qt::Unchecked));
}

// Nothing is validated here: a missing selection is saved as -1 without a failure, and the dialog
// has to deal with it.
void CDataExchange::Selection(int id, int& index)
{
    QWidget* control = Control(id);
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        if (saving)
            index = combo->currentIndex();
        else
            combo->setCurrentIndex(index);
    } else if (auto* list = qobject_cast<QListWidget*>(control)) {
        if (saving)
            index = list->currentRow();
        else
            list->setCurrentRow(index);
    } else {
        KORVO_INTERNAL_ERROR("CDataExchange", QStringLiteral("control %1 has no selection").arg(id));
    }
}

// The flag is set first because a quiet pass leaves at once and has no other trace of the failure.
// Otherwise the focus moves after the message box has closed, since the box holds the focus while
// open, and the exception comes last.
void CDataExchange::Fail(int id, const CUnicodeString& text)
{
    failed = true;
    if (quiet)
        return;
    MessageBox(&dialog, text, {}, MB_OK | MB_ICONWARNING);
    if (QWidget* control = dialog.GetDlgItem(id)) {
        control->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->selectAll();
    }
    throw TDataExchangeFailure();
}

} // namespace Gadra
