/*
 * Makes Esc empty a line edit through an event filter that is a child of the edit and so is
 * deleted with it.
 */
#include "GadraLineEdit.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace Gadra {

namespace {

class CClearOnEscape : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        const bool escape = (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
                            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
                            static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier;
        if (!edit || !escape || edit->text().isEmpty())
            return false;
        // Accepting the ShortcutOverride makes Qt deliver Esc as a key press instead of firing a
        // shortcut; the text is cleared only on that press, which is then consumed.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            edit->clear();
        return event->type() == QEvent::KeyPress;
    }
};

} // namespace

void ClearOnEscape(QLineEdit& edit)
{
    edit.installEventFilter(new CClearOnEscape(&edit));
}

} // namespace Gadra
