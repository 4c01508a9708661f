/*
 * Builds a dialog from its template, runs it and turns what its controls do into commands. Enter,
 * Escape, the close box and the buttons all arrive at ExecuteCommand, whose OK and Cancel entries
 * lead to OnOK and OnCancel and from there to EndDialog. Create must come before DoModal, which
 * waits for the end and then destroys the window. The member result links them: 0 means still
 * open, so an end during initialisation is noticed later. While inUpdateUI is set, SaveData
 * reports nothing to the user.
 */
#include "CDialog.h"

#include <algorithm>

#include "CDataExchange.h"
#include "CHtmlHelp.h"
#include "GadraGuard.h"
#include "GadraResource.h"
#include "KException.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSizeGrip>
#include <QUiLoader>

namespace Gadra {

bool GadraPeekQuitRequest(int& exitCode);
void GadraRegisterModalDialog(QDialog* dialog, bool running);

namespace {
// Must match the name that CComboBox::OnAttached sets on its widget.
const char* const selfNotifyProperty = "gadraSelfNotify";
}

// The template's top widget: Escape, the close box and accept/reject go
// through the dialog's commands instead of ending the dialog behind its back.
class CDialogWidget : public QDialog {
public:
    explicit CDialogWidget(QWidget* parent) : QDialog(parent) {}

    void accept() override { Route(IDC_OK); }
    void reject() override { Route(IDC_CANCEL); }

protected:
    // Enter is the OK command, as in any dialog, also in one without an OK
    // button (QDialog only clicks a default button); the dialog's OnOK may
    // give it another meaning where the focus is.
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // The Enter key of the number pad carries KeypadModifier, which is masked out so that it
        // counts as plain Enter. Ctrl+Enter and the like go on to QDialog.
        if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            const QList<QPushButton*> buttons = findChildren<QPushButton*>();
            // A visible default button, or a focused one with autoDefault, is left for QDialog to
            // click. A hidden OK button does not count, so Enter then sends the command directly.
            const bool hasDefault = std::any_of(buttons.begin(), buttons.end(), [](QPushButton* b) {
                return b->isVisible() && (b->isDefault() || (b->autoDefault() && b->hasFocus()));
            });
            if (!hasDefault) {
                event->accept();
                Route(IDC_OK);
                return;
            }
        }
        QDialog::keyPressEvent(event);
    }

private:
    void Route(int id)
    {
        // Without an attached CDialog there is nobody to receive the command, so the widget ends
        // itself.
        auto* owner = dynamic_cast<CDialog*>(CWnd::FromWidget(this));
        if (!owner) {
            QDialog::done(id == IDC_OK ? QDialog::Accepted : QDialog::Rejected);
            return;
        }
        GadraGuard(owner, WM_COMMAND, [owner, id] { owner->ExecuteCommand(id); });
    }
};

// Builds the template's top QDialog as a CDialogWidget and knows the size
// grip, which Designer's widget set lacks.
class CDialogLoader : public QUiLoader {
public:
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override
    {
        QWidget* widget = nullptr;
        // Only the first QDialog, the root of the template, becomes a CDialogWidget; Create's cast
        // depends on that. Nested ones are built by the base class.
        if (className == QLatin1String("QDialog") && !top) {
            widget = new CDialogWidget(parent);
            top = widget;
        } else if (className == QLatin1String("QSizeGrip")) {
            widget = new QSizeGrip(parent);
        } else {
            return QUiLoader::createWidget(className, parent, name);
        }
        widget->setObjectName(name);
        return widget;
    }
    QWidget* top = nullptr;
};

namespace {

// Texts of a template may be message identifiers; they show in the
// interface language.
bool IsTextId(const QString& text)
{
    // At least one underscore is required: "MSG_GADRA_INVALID_VALUE" matches, while "OK" and
    // "Save_As" are shown as they stand.
    static const QRegularExpression id(QStringLiteral("^[A-Z][A-Z0-9]*(_[A-Z0-9]+)+$"));
    return id.match(text).hasMatch();
}

QString Localized(const QString& text)
{
    return IsTextId(text) ? ResourceText(text) : text;
}

// Translates the title, captions and tool tips of all descendants. Of a line edit only the
// placeholder is looked up; its content is left alone, as are the items of lists and combo boxes.
void LocalizeTemplate(QWidget* dialog)
{
    dialog->setWindowTitle(Localized(dialog->windowTitle()));
    const QList<QWidget*> children = dialog->findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (auto* label = qobject_cast<QLabel*>(child))
            label->setText(Localized(label->text()));
        else if (auto* button = qobject_cast<QAbstractButton*>(child))
            button->setText(Localized(button->text()));
        else if (auto* box = qobject_cast<QGroupBox*>(child))
            box->setTitle(Localized(box->title()));
        else if (auto* edit = qobject_cast<QLineEdit*>(child))
            edit->setPlaceholderText(Localized(edit->placeholderText()));
        if (!child->toolTip().isEmpty())
            child->setToolTip(Localized(child->toolTip()));
    }
}

} // namespace

CDialog::CDialog() = default;
CDialog::~CDialog() = default;

const CMessageMap* CDialog::GetMessageMap() const
{
    // One map serves all dialogs and is built on the first call. It extends the map of CWnd, so
    // entries there still apply.
    static const CMessageMap map = CMessageMap(CWnd::GetMessageMap())
                                       .Command(IDC_OK, &CDialog::OnOKCommand)
                                       .Command(IDC_CANCEL, &CDialog::OnCancelCommand);
    return &map;
}

bool CDialog::Create(const CUnicodeString& name, CWnd* parent)
{
    KORVO_CHECK(!IsWindow(), "CDialog");
    const CUnicodeString path = FindResourceFile(QStringLiteral("ui"), name, {QStringLiteral(".ui")});
    if (path.isEmpty())
        KORVO_INTERNAL_ERROR("CDialog", QStringLiteral("missing dialog template %1").arg(name));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        KORVO_INTERNAL_ERROR("CDialog", QStringLiteral("unreadable dialog template %1").arg(path));
    CDialogLoader loader;
    // parent may be a control inside a window, so the dialog is tied to the top-level window
    // around it. A parent without a widget counts as none.
    QWidget* parentWidget = parent && parent->GetWidget() ? parent->GetWidget()->window() : nullptr;
    QWidget* loaded = loader.load(&file, parentWidget);
    auto* dialog = dynamic_cast<CDialogWidget*>(loaded);
    if (!dialog) {
        // The loader may have built a widget of another class, which nobody else would delete;
        // deleting null does nothing.
        delete loaded;
        KORVO_INTERNAL_ERROR("CDialog",
                             QStringLiteral("%1 is not a dialog template: %2").arg(name, loader.errorString()));
    }
    if (parentWidget)
        dialog->setWindowFlag(Qt::Dialog, true);
    LocalizeTemplate(dialog);
    resourceName = name;
    // Cleared before OnInitDialog, because a value set there by EndDialog has to survive until
    // DoModal reads it.
    result = 0;
    Attach(dialog, true);
    // Needs the attached widget. As it runs before OnInitDialog, texts that LoadData puts into
    // line edits already send EN_CHANGE, so handlers can run while later fields are not yet
    // loaded.
    ConnectControls();
    // A false return leaves the focus where OnInitDialog put it.
    if (OnInitDialog()) {
        // The first control in tab order takes the focus.
        const QList<QWidget*> children = dialog->findChildren<QWidget*>();
        for (QWidget* child : children)
            if (child->isEnabled() && (child->focusPolicy() & Qt::TabFocus)) {
                child->setFocus(Qt::TabFocusReason);
                break;
            }
    }
    UpdateSizeLimits();
    if (IsWindow()) {
        // A first update before the dialog is shown, quiet like the idle ones.
        inUpdateUI = true;
        DoUpdateUI();
        inUpdateUI = false;
    }
    return true;
}

void CDialog::ConnectControls()
{
    QWidget* dialog = GetWidget();
    const QList<QWidget*> children = dialog->findChildren<QWidget*>();
    for (QWidget* child : children) {
        // A control without an ID could not be told apart in a command, so it gets no connections.
        if (GetControlId(child) == 0)
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(child)) {
            if (auto* push = qobject_cast<QPushButton*>(button)) {
                // Only OK reacts to Enter. Without this, Qt makes each push button in a dialog an
                // autoDefault one, and Enter would press whichever has the focus, for example
                // Cancel.
                push->setAutoDefault(GetControlId(push) == IDC_OK);
                push->setDefault(GetControlId(push) == IDC_OK);
            }
            QObject::connect(button, &QAbstractButton::clicked, dialog,
                             [this, button] { ControlNotify(button, BN_CLICKED); });
        } else if (auto* edit = qobject_cast<QLineEdit*>(child)) {
            QObject::connect(edit, &QLineEdit::textChanged, dialog, [this, edit] { ControlNotify(edit, EN_CHANGE); });
        } else if (auto* combo = qobject_cast<QComboBox*>(child)) {
            // activated reports only the user's choice, unlike textChanged above and
            // itemSelectionChanged below, which also fire when the program changes the control.
            QObject::connect(combo, &QComboBox::activated, dialog,
                             [this, combo] { ControlNotify(combo, CBN_SELCHANGE); });
        } else if (auto* list = qobject_cast<QListWidget*>(child)) {
            QObject::connect(list, &QListWidget::itemSelectionChanged, dialog,
                             [this, list] { ControlNotify(list, LBN_SELCHANGE); });
            QObject::connect(list, &QListWidget::itemDoubleClicked, dialog,
                             [this, list] { ControlNotify(list, LBN_DBLCLK); });
        }
    }
}

// The property is tested at each notification rather than when connecting, so a control class
// attached after Create is respected too.
void CDialog::ControlNotify(QWidget* control, int code)
{
    // Control classes attached to the item send their own notifications.
    if (control->property(selfNotifyProperty).toBool())
        return;
    const int id = GetControlId(control);
    GadraGuard(this, WM_COMMAND, [this, id, code] { ExecuteCommand(id, code); });
}

bool CDialog::PreTranslateMessage(TMsg& msg)
{
    // Before the owner's accelerators: F1 in a dialog is the dialog's help.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_F1 &&
        !(msg.modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        OnHelp();
        return true;
    }
    return CWnd::PreTranslateMessage(msg);
}

void CDialog::OnHelp()
{
    // The nearest non-empty topic wins, starting with the dialog and going up its parents. If none
    // has one, the help window is still called, with an empty topic.
    CUnicodeString topic = GetHelpTopic();
    for (CWnd* owner = GetParentWnd(); topic.isEmpty() && owner; owner = owner->GetParentWnd())
        topic = owner->GetHelpTopic();
    if (CHtmlHelp* help = CHtmlHelp::GetCurrent())
        help->ShowTopic(this, topic);
}

// Needs a created dialog that is not already running. On each path the window is destroyed before
// the return, so another run needs a new Create.
int CDialog::DoModal()
{
    auto* dialog = qobject_cast<QDialog*>(GetWidget());
    KORVO_CHECK(dialog && !modal, "CDialog");
    if (result != 0) {
        // Ended during OnInitDialog.
        const int early = result;
        // EndDialog has only hidden the window in this case, as modal was not yet set.
        DestroyWindow();
        return early;
    }
    int quitCode = 0;
    if (GadraPeekQuitRequest(quitCode)) {
        // The program is ending.
        DestroyWindow();
        return IDC_CANCEL;
    }
    modal = true;
    GadraRegisterModalDialog(dialog, true);
    const int code = dialog->exec();
    GadraRegisterModalDialog(dialog, false);
    modal = false;
    // Still 0 when the loop ended without EndDialog, or with EndDialog(0): Qt's code 0 means
    // rejected, so the caller then gets IDC_CANCEL, 2.
    if (result == 0)
        result = code == QDialog::Accepted ? IDC_OK : IDC_CANCEL;
    const int ended = result;
    DestroyWindow();
    return ended;
}

// Records the result even when there is no widget. A modal dialog leaves exec() and DoModal cleans
// up; otherwise the window is only hidden and continues to exist.
void CDialog::EndDialog(int endResult)
{
    result = endResult;
    auto* dialog = qobject_cast<QDialog*>(GetWidget());
    if (!dialog)
        return;
    if (modal)
        dialog->QDialog::done(endResult);
    else
        dialog->hide();
}

void CDialog::DoDataExchange(CDataExchange&)
{
}

bool CDialog::SaveData()
{
    // A reporting pass stops at the first bad field through the exception; a quiet one runs
    // through and is judged by HasFailed. In both cases fields that passed are already stored, so
    // false does not mean that the members are unchanged.
    CDataExchange dx(*this, true, inUpdateUI);
    try {
        DoDataExchange(dx);
    } catch (const TDataExchangeFailure&) {
        return false;
    }
    return !dx.HasFailed();
}

void CDialog::LoadData()
{
    CDataExchange dx(*this, false);
    try {
        // A DoDataExchange that calls Fail itself also throws on loading; that only ends the pass.
        DoDataExchange(dx);
    } catch (const TDataExchangeFailure&) {
    }
}

bool CDialog::OnInitDialog()
{
    LoadData();
    return true;
}

void CDialog::OnOK()
{
    // A failed save leaves the dialog open with the user's input.
    if (SaveData())
        EndDialog(IDC_OK);
}

void CDialog::OnCancel()
{
    EndDialog(IDC_CANCEL);
}

// The message map points to this fixed handler, which calls the virtual OnOK; a derived dialog
// overrides that without a map entry of its own.
void CDialog::OnOKCommand()
{
    OnOK();
}

void CDialog::OnCancelCommand()
{
    OnCancel();
}

void CDialog::DoUpdateUI()
{
}

void CDialog::OnGetMinMaxInfo(TMinMaxInfo&)
{
}

// OnGetMinMaxInfo is asked only when this runs, so a dialog whose limits change has to call it
// again.
void CDialog::UpdateSizeLimits()
{
    QWidget* dialog = GetWidget();
    if (!dialog)
        return;
    TMinMaxInfo info;
    OnGetMinMaxInfo(info);
    dialog->setMinimumSize(info.minTrackWidth, info.minTrackHeight);
    dialog->setMaximumSize(info.maxTrackWidth, info.maxTrackHeight);
}

bool CDialog::RouteCmdMsg(TCmdMsg& msg)
{
    // Commands not sent by a child go first to the focused control and its parents below the
    // dialog, and the first handler ends the search. A child's notification goes straight to the
    // dialog, whatever has the focus. The base routing is not called.
    if (!msg.fromChild) {
        QWidget* dialog = GetWidget();
        QWidget* focus = QApplication::focusWidget();
        if (dialog && focus && dialog->isAncestorOf(focus))
            for (CWnd* wnd = CWnd::FromWidgetOrAncestor(focus); wnd && wnd != this; wnd = wnd->GetParentWnd())
                if (wnd->DispatchCmdMsg(msg))
                    return true;
    }
    return DispatchCmdMsg(msg);
}

void CDialog::OnIdleUpdate()
{
    if (!IsWindowVisible())
        return;
    inUpdateUI = true;
    // The flag must be cleared on an exception too. If it stayed set, later saves would be quiet,
    // and OK on an invalid field would do nothing visible.
    try {
        DoUpdateUI();
    } catch (...) {
        inUpdateUI = false;
        throw;
    }
    inUpdateUI = false;
}

void CDialog::OnClose()
{
    // Sent as a command, so the close box passes through the same handler as the Cancel button.
    ExecuteCommand(IDC_CANCEL);
}

void CDialog::CheckDlgButton(int id, int state)
{
    QWidget* control = GetDlgItemChecked(*this, id);
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        if (state == BST_INDETERMINATE)
            box->setTristate(true);
        box->setCheckState(state == BST_INDETERMINATE ? Qt::PartiallyChecked : (state ? Qt::Checked : Qt::Unchecked));
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        // Other buttons know only on and off, so BST_INDETERMINATE checks them. A control that is
        // no button is ignored.
        button->setChecked(state != BST_UNCHECKED);
    }
}

int CDialog::IsDlgButtonChecked(int id) const
{
    QWidget* control = GetDlgItemChecked(*this, id);
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        switch (box->checkState()) {
        case Qt::PartiallyChecked:
            return BST_INDETERMINATE;
        case Qt::Checked:
            return BST_CHECKED;
        default:
            return BST_UNCHECKED;
        }
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    // A control that is no button counts as unchecked.
    return BST_UNCHECKED;
}

// Sets each button of the range: for 10 to 12 with checkId 11, only 11 ends up checked. IDs
// without a button are skipped, and a checkId outside the range clears them all.
void CDialog::CheckRadioButton(int firstId, int lastId, int checkId)
{
    for (int id = firstId; id <= lastId; ++id)
        if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id))) {
            // Exclusive groups refuse to clear their checked button directly.
            const bool exclusive = button->autoExclusive();
            button->setAutoExclusive(false);
            button->setChecked(id == checkId);
            button->setAutoExclusive(exclusive);
        }
}

void CDialog::EnableDlgItem(int id, bool enable)
{
    QWidget* control = GetDlgItemChecked(*this, id);
    if (control->isEnabled() != enable)
        control->setEnabled(enable);
}

bool CDialog::IsDlgItemEnabled(int id) const
{
    return GetDlgItemChecked(*this, id)->isEnabled();
}

void CDialog::SetDlgItemText(int id, const CUnicodeString& text)
{
    SetWidgetText(GetDlgItemChecked(*this, id), text);
}

CUnicodeString CDialog::GetDlgItemText(int id) const
{
    return GetWidgetText(GetDlgItemChecked(*this, id));
}

void CDialog::GotoDlgCtrl(int id)
{
    QWidget* control = GetDlgItemChecked(*this, id);
    control->setFocus(Qt::TabFocusReason);
    // Selected text is replaced by whatever the user types next.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
}

// Callers use the result without a null test, so an unknown ID has to end here.
QWidget* GetDlgItemChecked(const CWnd& dialog, int id)
{
    QWidget* control = dialog.GetDlgItem(id);
    if (!control)
        KORVO_INTERNAL_ERROR("CDialog", QStringLiteral("no control %1").arg(id));
    return control;
}

} // namespace Gadra
