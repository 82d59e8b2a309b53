#pragma once
// What screen readers see of the program's push buttons, painted ones
// included: Qt's button interface, except that a checkable one (a design
// tile, a range button, a chip, a switch) offers "Press" beside "Toggle" and
// both do what a click does. Qt's own offers only "Toggle" there and flips
// the check without the click, so a button that acts on its click (most of
// ours) ticked and did nothing. A button may become checkable after its
// interface is made (Qt makes it as soon as the widget names itself), so
// every push button gets this one and it asks at each call. Check boxes,
// radio buttons and tool buttons keep Qt's interface.

#include <QAccessibleWidget>

class QAbstractButton;
class QMenu;

class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(QAbstractButton *button);

    // Makes the program's buttons use this interface: once the QApplication
    // is made (factories installed later are asked first) and before any
    // widget is, since Qt makes a widget's interface as soon as the widget
    // names itself or changes its state, and only once.
    static void installFactory();
    // Whether a widget gets this interface: a button, not a check box, radio
    // button or tool button.
    static bool appliesTo(const QObject *object);

    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    QAbstractButton *button() const;
    QMenu *menu() const;
};
