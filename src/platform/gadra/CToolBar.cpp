/*
 * Builds a toolbar from a JSON resource and keeps a record per button that ties a command ID to
 * its action, image index and control. Ordinary buttons use the action the frame gives for the
 * command, while separators and places for controls use actions made for the bar. Create must come
 * before buttons are inserted and adds the toolbar to the frame's list; the destructor or
 * OnNcDestroy takes it out again. UpdateButtons passes the records to the frame's update handlers.
 */
#include "CToolBar.h"

#include "CCmdUI.h"
#include "CFrameWindow.h"
#include "GadraResource.h"

#include <QAction>
#include <QJsonArray>
#include <QMainWindow>
#include <QToolBar>

namespace Gadra {

CToolBar::CToolBar() = default;

CToolBar::~CToolBar()
{
    if (frame)
        frame->RemoveToolBar(this);
}

bool CToolBar::Create(CFrameWindow& owner, const CUnicodeString& resourceName, uint32)
{
    KORVO_CHECK(owner.GetMainWindow() && !IsWindow(), "CToolBar");
    frame = &owner;
    auto* bar = new QToolBar(owner.GetMainWindow());
    bar->setObjectName(QStringLiteral("toolbar_") + resourceName);
    bar->setMovable(true);
    bar->setFloatable(false);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    Attach(bar, true);
    owner.GetMainWindow()->addToolBar(Qt::TopToolBarArea, bar);
    const QJsonArray entries = LoadJsonResource(resourceName).value(QStringLiteral("toolbar")).toArray();
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        if (entry.value(QStringLiteral("separator")).toBool()) {
            // A separator's record keeps ID 0, so searches and updates pass over it, yet it counts
            // as a position for InsertButton and GetButtonID.
            TButton button;
            button.action = bar->addSeparator();
            buttons.append(button);
            continue;
        }
        const int id = entry.value(QStringLiteral("id")).toInt();
        if (id == 0)
            KORVO_INTERNAL_ERROR("CToolBar", QStringLiteral("button without a command in %1").arg(resourceName));
        // An entry without an image gets -1, for which ApplyImage sets no icon.
        AddButton(id, entry.value(QStringLiteral("image")).toInt(-1),
                  ResourceText(entry.value(QStringLiteral("tip")).toString()));
    }
    owner.AddToolBar(this);
    return true;
}

QToolBar* CToolBar::GetToolBar() const
{
    return qobject_cast<QToolBar*>(GetWidget());
}

bool CToolBar::SetImages(const CUnicodeString& normalName, const CUnicodeString& disabledName)
{
    const bool normal = normalImages.LoadBitmap(normalName);
    // The disabled strip is optional: an empty name counts as success and loads nothing.
    const bool disabled = disabledName.isEmpty() || disabledImages.LoadBitmap(disabledName);
    // Buttons may exist before the strips are loaded, so each one's icon is set again.
    for (TButton& button : buttons)
        ApplyImage(button);
    return normal && disabled;
}

void CToolBar::SetButtonImage(int id, int image)
{
    if (TButton* button = FindButton(id)) {
        button->image = image;
        ApplyImage(*button);
    }
}

int CToolBar::GetButtonImage(int id) const
{
    const TButton* button = FindButton(id);
    return button ? button->image : -1;
}

void CToolBar::ApplyImage(TButton& button)
{
    // Separators, controls and negative image indexes have no icon to set.
    if (!button.action || button.control || button.id == 0 || button.image < 0)
        return;
    button.action->setIcon(normalImages.GetIconWithDisabled(button.image, disabledImages));
}

void CToolBar::InsertButton(int position, int id, int image, const CUnicodeString& text)
{
    QToolBar* bar = GetToolBar();
    KORVO_CHECK(bar && frame, "CToolBar");
    // With 3 buttons, a position of 9 becomes 3; there is then no action to insert before, and the
    // new one goes to the end.
    position = std::clamp(position, 0, static_cast<int>(buttons.size()));
    QAction* before = position < buttons.size() ? buttons.at(position).action : nullptr;
    TButton button;
    button.id = id;
    button.image = image;
    if (image == -2) {
        // A place for a control.
        button.action = new QAction(bar);
        // A separator owned by the bar holds the place until SetButtonControl swaps it for the
        // control.
        button.action->setSeparator(true);
        bar->insertAction(before, button.action);
    } else {
        button.action = frame->GetCommandAction(id);
        if (!text.isEmpty()) {
            // The action belongs to the command and not to this button alone, so a text it already
            // has is kept. The tool tip is replaced either way.
            if (button.action->text().isEmpty())
                button.action->setText(text);
            button.action->setToolTip(text);
        }
        bar->insertAction(before, button.action);
    }
    // The records must stay in the order of the bar's actions, because a position is used to find
    // the action to insert before.
    buttons.insert(position, button);
    ApplyImage(buttons[position]);
}

void CToolBar::AddButton(int id, int image, const CUnicodeString& text)
{
    InsertButton(static_cast<int>(buttons.size()), id, image, text);
}

void CToolBar::SetButtonControl(int id, CWnd& control)
{
    QToolBar* bar = GetToolBar();
    TButton* button = FindButton(id);
    KORVO_CHECK(bar && button && control.GetWidget(), "CToolBar");
    QAction* slot = button->action;
    // The control goes in just before the old action, which is then removed, so the control ends
    // up in its place.
    button->action = bar->insertWidget(slot, control.GetWidget());
    button->control = control.GetWidget();
    // Only an action whose parent is the bar is deleted here; a command action from the frame may
    // be in use elsewhere.
    if (slot && slot->parent() == bar) {
        bar->removeAction(slot);
        delete slot;
    }
    control.GetWidget()->show();
}

int CToolBar::GetButtonID(int position) const
{
    return position >= 0 && position < buttons.size() ? buttons.at(position).id : 0;
}

QAction* CToolBar::GetButtonAction(int id) const
{
    const TButton* button = FindButton(id);
    return button ? button->action : nullptr;
}

CToolBar::TButton* CToolBar::FindButton(int id)
{
    // ID 0 marks separators and finds nothing, even when such records exist.
    for (TButton& button : buttons)
        if (button.id == id && id != 0)
            return &button;
    return nullptr;
}

const CToolBar::TButton* CToolBar::FindButton(int id) const
{
    return const_cast<CToolBar*>(this)->FindButton(id);
}

void CToolBar::UpdateButtons(CFrameWindow& owner)
{
    for (const TButton& button : std::as_const(buttons)) {
        if (button.id == 0 || !button.action)
            continue;
        if (button.control) {
            // A control without an update handler keeps its state.
            CCmdUI ui(button.id, nullptr, button.control);
            // The control has no action, so only the handler runs, instead of the UpdateCommandUI
            // call that ordinary buttons get.
            owner.RunUpdateHandler(ui);
        } else if (!button.action->isSeparator()) {
            // A separator with an ID is a place still waiting for its control and has no state to
            // update.
            CCmdUI ui(button.id, button.action);
            owner.UpdateCommandUI(ui);
        }
    }
}

void CToolBar::SetBandVisible(bool visible)
{
    // The flag is kept even without a widget, and ApplyVisibility can put it into effect again
    // after something else has shown or hidden the bar.
    bandVisible = visible;
    ApplyVisibility();
}

void CToolBar::ApplyVisibility()
{
    if (QWidget* bar = GetWidget())
        bar->setVisible(bandVisible);
}

void CToolBar::OnNcDestroy()
{
    if (frame)
        frame->RemoveToolBar(this);
    // Cleared so that the destructor doesn't remove the toolbar from the frame a second time.
    frame = nullptr;
    // The records point to actions and controls that may go with the widget.
    buttons.clear();
}

} // namespace Gadra
