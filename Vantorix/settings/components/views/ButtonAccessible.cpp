#include "settings/components/views/ButtonAccessible.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

QAccessibleInterface *buttonAccessibleFactory(const QString &, QObject *object)
{
    if (!ButtonAccessible::appliesTo(object))
        return nullptr;
    return new ButtonAccessible(static_cast<QAbstractButton *>(object));
}

// A button's text without its mnemonic marks ("&Save" reads "Save", "&&" "&").
QString withoutMnemonic(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (i + 1 == text.size())
                break;
            ++i; // the mark goes, the character after it stays
        }
        plain += text.at(i);
    }
    return plain;
}

} // namespace

ButtonAccessible::ButtonAccessible(QAbstractButton *button) : QAccessibleWidget(button, QAccessible::Button)
{
    addControllingSignal(button->isCheckable() ? QStringLiteral("toggled(bool)") : QStringLiteral("clicked()"));
}

void ButtonAccessible::installFactory()
{
    QAccessible::installFactory(buttonAccessibleFactory);
}

bool ButtonAccessible::appliesTo(const QObject *object)
{
    return qobject_cast<const QAbstractButton *>(object) && !qobject_cast<const QCheckBox *>(object)
        && !qobject_cast<const QRadioButton *>(object) && !qobject_cast<const QToolButton *>(object);
}

QMenu *ButtonAccessible::menu() const
{
    const auto *push = qobject_cast<const QPushButton *>(object());
    return push ? push->menu() : nullptr;
}

QAbstractButton *ButtonAccessible::button() const
{
    return static_cast<QAbstractButton *>(object());
}

QAccessible::Role ButtonAccessible::role() const
{
    if (menu())
        return QAccessible::ButtonMenu;
    if (button()->isCheckable())
        return button()->autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
    return QAccessible::Button;
}

QAccessible::State ButtonAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = button()->isCheckable();
    s.checked = button()->isChecked();
    s.pressed = button()->isDown();
    if (const auto *push = qobject_cast<const QPushButton *>(object()); push && push->isDefault())
        s.defaultButton = true;
    s.hasPopup = menu() != nullptr;
    return s;
}

QString ButtonAccessible::text(QAccessible::Text t) const
{
    QString str;
    if (t == QAccessible::Name) {
        str = widget()->accessibleName();
        if (str.isEmpty())
            str = withoutMnemonic(button()->text());
    }
    return str.isEmpty() ? QAccessibleWidget::text(t) : str;
}

QStringList ButtonAccessible::actionNames() const
{
    QStringList names;
    if (widget()->isEnabled()) {
        if (menu())
            names << showMenuAction();
        else if (button()->isCheckable())
            names << pressAction() << toggleAction();
        else
            names << pressAction();
    }
    return names + QAccessibleWidget::actionNames();
}

void ButtonAccessible::doAction(const QString &actionName)
{
    const bool press = actionName == pressAction() || actionName == showMenuAction();
    if (!press && actionName != toggleAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    if (!widget()->isEnabled())
        return;
    if (QMenu *shown = menu(); shown && press) {
        static_cast<QPushButton *>(object())->showMenu();
    } else if (button()->isCheckable()) {
        // As the mouse does: the check flips and the button's click follows.
        button()->click();
    } else if (press) {
        button()->animateClick();
    }
}

QStringList ButtonAccessible::keyBindingsForAction(const QString &actionName) const
{
    if (actionName == pressAction() || actionName == toggleAction())
        return {QStringLiteral("Space")};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}
