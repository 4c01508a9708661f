/*
 * Gives the combo box its own accessibility object, so assistive tools read a stable name and the
 * current entry as two separate things. The first box constructed registers a factory with Qt.
 * When a tool later asks for an interface, Qt calls the factory with a class name and the object,
 * and the factory answers with the wrapper. The wrapper stores no text or index of its own: each
 * query reads the live combo, so there is nothing to keep in step.
 */
#include "CNamedComboBox.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>

#include <algorithm>

namespace Gadra {

namespace {

// Named by its accessible name; the value it shows is its value (read as
// text or as the entry's position, and set by position as a choice of the
// user's), and its entries are its child list, as in Qt's own combo.
class CNamedComboAccessible : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleValueInterface {
public:
    explicit CNamedComboAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QComboBox* Combo() const { return static_cast<QComboBox*>(object()); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The casts matter because the class has several bases: each interface sits at its own
        // address within the object, and the caller turns the void pointer straight back into the
        // type it asked for.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            // A box without an accessible name falls back to the shown text, so it is not left
            // nameless while an entry is shown.
            return Combo()->accessibleName().isEmpty() ? Combo()->currentText() : Combo()->accessibleName();
        case QAccessible::Value:
            return Combo()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    // The entries: the list the combo pops up.
    int childCount() const override { return Combo()->view() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && Combo()->view() ? QAccessible::queryAccessibleInterface(Combo()->view()) : nullptr;
    }
    // Compares the objects behind the interfaces, not the interface pointers; -1 means the
    // interface is not a child.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && Combo()->view() && child->object() == Combo()->view() ? 0 : -1;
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

    // QAccessibleTextInterface: the shown text, read-only.
    QString text(int startOffset, int endOffset) const override
    {
        // A negative end means the end of the text, and both offsets are forced into range. For
        // "Medium", (2, -1) gives end 6 and start 2, hence "dium"; (9, 4) gives end 4 and start 4,
        // hence an empty string.
        const QString shown = Combo()->currentText();
        const int end = endOffset < 0 ? int(shown.size()) : std::min(endOffset, int(shown.size()));
        const int start = std::clamp(startOffset, 0, end);
        return shown.mid(start, end - start);
    }
    int characterCount() const override { return int(Combo()->currentText().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

    // QAccessibleValueInterface: the position of the entry shown.
    QVariant currentValue() const override { return Combo()->currentIndex(); }
    void setCurrentValue(const QVariant& value) override
    {
        bool ok = false;
        const int index = value.toInt(&ok);
        QComboBox* combo = Combo();
        // With three entries only 0 to 2 pass; text that is no number, 3 or a disabled box changes
        // nothing.
        if (!ok || index < 0 || index >= combo->count() || !combo->isEnabled())
            return;
        // Setting the index from code does not emit activated, which Qt keeps for user choices, so
        // the signal is sent by hand after the index has changed.
        combo->setCurrentIndex(index);
        // As a choice in the list: the program hears of it as of a click.
        emit combo->activated(index);
    }
    // An empty box would give -1, below the minimum, so the range stays 0 to 0.
    QVariant maximumValue() const override { return std::max(0, Combo()->count() - 1); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }
};

QAccessibleInterface* NamedComboFactory(const QString& className, QObject* object)
{
    // The name comes from the meta-object, so it includes the namespace as Qt passes it. A null
    // result lets Qt go on looking for another factory.
    if (className == QLatin1String(CNamedComboBox::staticMetaObject.className()))
        if (auto* combo = qobject_cast<QComboBox*>(object))
            return new CNamedComboAccessible(combo);
    return nullptr;
}

} // namespace

CNamedComboBox::CNamedComboBox(QWidget* parent) : QComboBox(parent)
{
    // The static makes the installation run once, at the first box; the comma supplies a value
    // because installFactory returns none.
    static const bool installed = (QAccessible::installFactory(&NamedComboFactory), true);
    Q_UNUSED(installed);
}

} // namespace Gadra
