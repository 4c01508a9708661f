/*
 * Gives the library's combo box its own accessible interface, which reports the accessible name
 * and the shown value separately. Building the first such box registers a factory that Qt then
 * asks for interfaces.
 */
#include "CNamedComboBox.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace Gadra {

namespace {

class CNamedComboAccessible : public QAccessibleWidget {
public:
    explicit CNamedComboAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QComboBox* Combo() const { return static_cast<QComboBox*>(object()); }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            // Without an accessible name, the shown text serves as the name.
            return Combo()->accessibleName().isEmpty() ? Combo()->currentText() : Combo()->accessibleName();
        case QAccessible::Value:
            return Combo()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override
    {
        if (actionName == showMenuAction())
            Combo()->showPopup();
        else
            QAccessibleWidget::doAction(actionName);
    }
};

QAccessibleInterface* NamedComboFactory(const QString& className, QObject* object)
{
    // Only the exact class name is accepted; for other classes the null result lets Qt go on to
    // its other factories.
    if (className == QLatin1String(CNamedComboBox::staticMetaObject.className()))
        if (auto* combo = qobject_cast<QComboBox*>(object))
            return new CNamedComboAccessible(combo);
    return nullptr;
}

} // namespace

CNamedComboBox::CNamedComboBox(QWidget* parent) : QComboBox(parent)
{
    // The static initializer runs once however many boxes are built, so the factory is installed a
    // single time.
    static const bool installed = (QAccessible::installFactory(&NamedComboFactory), true);
    Q_UNUSED(installed);
}

} // namespace Gadra
