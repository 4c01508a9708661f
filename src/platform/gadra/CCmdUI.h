#pragma once
// What an update handler receives: the command's menu item, toolbar button or
// embedded control, to enable, check or mark as the radio choice.

#include "GadraDefs.h"

class QAction;
class QWidget;

namespace Gadra {

class CCmdUI {
public:
    explicit CCmdUI(int id, QAction* action = nullptr, QWidget* control = nullptr);
    virtual ~CCmdUI();

    int GetID() const { return id; }
    QAction* GetAction() const { return action; }
    QWidget* GetControl() const { return control; }

    virtual void Enable(bool on = true);
    // 0 unchecked, 1 checked, 2 indeterminate (shown as checked on menu items).
    virtual void SetCheck(int check = 1);
    virtual void SetRadio(bool on = true);
    virtual void SetText(const CUnicodeString& text);

    bool IsEnabled() const { return enabled; }
    int GetCheck() const { return check; }
    bool IsRadio() const { return radio; }
    // Whether a handler called Enable (the library enables a command without
    // an update handler only when something handles the command).
    bool IsEnableChanged() const { return enableChanged; }

private:
    int id;
    QAction* action;
    QWidget* control;
    bool enabled = true;
    bool enableChanged = false;
    int check = 0;
    bool radio = false;
};

} // namespace Gadra
