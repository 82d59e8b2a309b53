#pragma once
// What assistive technology sees of a WordLimitEditor: one adjustable element
// named "Word limit" whose value reads "Up to 15 words" (or "No limit"), with
// the increase and decrease actions that step the limit as a drag would. The
// numeric value is the ladder's step index (20 for no limit).

#include <QAccessibleWidget>

class WordLimitEditor;

class WordLimitEditorAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit WordLimitEditorAccessible(WordLimitEditor *editor);

    // Makes the editors' interfaces from now on (once per process; any later
    // call does nothing).
    static void installFactory();

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant &value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    WordLimitEditor *editor() const;
};
