/*
 * Qt asks the installed factory when it needs an accessible interface, and for a drop-down list
 * gets one that keeps name, value and list apart. The factory answers null for everything else,
 * which leaves other widgets to Qt's own interfaces. Installation therefore has to come before
 * assistive tools first query a list.
 */
#include "platform/afx/detail/AccessibleComboBox.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace afx::detail {

namespace {

class AccessibleComboBox final : public QAccessibleWidget {
public:
    explicit AccessibleComboBox(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return combo()->isEditable() ? combo()->lineEdit()->text() : combo()->currentText();
        // Without a name the value is read instead; the inner call ends in the branch above, so it
        // cannot recurse further.
        if (t == QAccessible::Name && combo()->accessibleName().isEmpty())
            return text(QAccessible::Value);
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return combo()->view() ? 1 : 0; }

    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && combo()->view() ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Compares the objects behind the interfaces, so any interface of the view is recognised.
        return child && combo()->view() && child->object() == combo()->view() ? 0 : -1;
    }

    QStringList actionNames() const override
    {
        return QAccessibleWidget::actionNames() << showMenuAction();
    }

    void doAction(const QString& action) override
    {
        if (action == showMenuAction() || action == pressAction())
            combo()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* MakeInterface(const QString& className, QObject* object)
{
    // Qt also offers the names of base classes, so classes derived from QComboBox match here too.
    if (className == QLatin1String("QComboBox") && object && object->isWidgetType())
        return new AccessibleComboBox(static_cast<QComboBox*>(object));
    return nullptr;
}

}  // namespace

void InstallAccessibleComboBoxes()
{
    QAccessible::installFactory(MakeInterface);
}

}  // namespace afx::detail
