#include "insertion/views/WordLimitEditorAccessible.h"

#include "insertion/AutoEnterWordLimitSteps.h"
#include "insertion/WordLimitEditorModel.h"
#include "insertion/views/WordLimitEditor.h"

namespace {
QAccessibleInterface *wordLimitEditorAccessibleFactory(const QString &, QObject *object)
{
    if (auto *editor = qobject_cast<WordLimitEditor *>(object))
        return new WordLimitEditorAccessible(editor);
    return nullptr;
}
} // namespace

WordLimitEditorAccessible::WordLimitEditorAccessible(WordLimitEditor *editor)
    : QAccessibleWidget(editor, QAccessible::Slider, QStringLiteral("Word limit"))
{}

void WordLimitEditorAccessible::installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(wordLimitEditorAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

WordLimitEditor *WordLimitEditorAccessible::editor() const
{
    return static_cast<WordLimitEditor *>(widget());
}

void *WordLimitEditorAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString WordLimitEditorAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name:
        return QStringLiteral("Word limit");
    case QAccessible::Value:
        return editor()->model().accessibilityValue();
    case QAccessible::Help:
        return QStringLiteral("Drag sideways or scroll to change");
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State WordLimitEditorAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.focusable = false;
    return s;
}

QStringList WordLimitEditorAccessible::actionNames() const
{
    if (!editor()->isEnabled())
        return {};
    return {increaseAction(), decreaseAction()};
}

void WordLimitEditorAccessible::doAction(const QString &actionName)
{
    if (!editor()->isEnabled())
        return;
    if (actionName == increaseAction())
        editor()->model().increment();
    else if (actionName == decreaseAction())
        editor()->model().decrement();
}

QStringList WordLimitEditorAccessible::keyBindingsForAction(const QString &) const
{
    return {};
}

QVariant WordLimitEditorAccessible::currentValue() const
{
    return editor()->model().stepIndex();
}

void WordLimitEditorAccessible::setCurrentValue(const QVariant &value)
{
    bool ok = false;
    const int index = value.toInt(&ok);
    if (ok && editor()->isEnabled())
        editor()->model().setStepIndex(index);
}

QVariant WordLimitEditorAccessible::maximumValue() const
{
    return autoenter::kNoLimitIndex;
}

QVariant WordLimitEditorAccessible::minimumValue() const
{
    return 0;
}

QVariant WordLimitEditorAccessible::minimumStepSize() const
{
    return 1;
}
