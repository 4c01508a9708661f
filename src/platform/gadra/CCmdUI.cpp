/*
 * Applies an update handler's decisions to the action and control, either of which may be null,
 * and keeps them in fields for the caller to read back.
 */
#include "CCmdUI.h"

#include <QAbstractButton>
#include <QAction>
#include <QWidget>

namespace Gadra {

CCmdUI::CCmdUI(int id, QAction* action, QWidget* control) : id(id), action(action), control(control)
{
}

CCmdUI::~CCmdUI() = default;

void CCmdUI::Enable(bool on)
{
    enabled = on;
    enableChanged = true;
    if (action && action->isEnabled() != on)
        action->setEnabled(on);
    if (control && control->isEnabled() != on)
        control->setEnabled(on);
}

void CCmdUI::SetCheck(int newCheck)
{
    check = newCheck;
    const bool checked = newCheck != 0;
    if (action) {
        // Qt ignores setChecked(true) on an action that is not checkable.
        if (!action->isCheckable())
            action->setCheckable(true);
        if (action->isChecked() != checked)
            action->setChecked(checked);
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setCheckable(true);
        button->setChecked(checked);
    }
}

void CCmdUI::SetRadio(bool on)
{
    // The radio mark stays set even for SetRadio(false); only the check value tells whether this
    // choice is selected.
    radio = true;
    SetCheck(on ? 1 : 0);
}

void CCmdUI::SetText(const CUnicodeString& text)
{
    if (action && action->text() != text)
        action->setText(text);
}

} // namespace Gadra
