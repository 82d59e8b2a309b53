#pragma once
// Shows the focus ring over the control the keyboard is on, anywhere in one
// window, for the controls that do not draw it themselves (buttons, fields,
// lists). A control that draws its own ring sets the property
// "paintsFocusRing"; one with round corners may set "focusRingRadius".
// The ring is a frame above the control, in the control's own parent, so it
// moves and is clipped with it (inside a scrolled list, too); the mouse goes
// through it. A press of the mouse in the window hides the ring (and the
// controls' own) until the next Tab.

#include <QObject>
#include <QPointer>

class QWidget;

class FocusRingOverlay : public QObject {
    Q_OBJECT
public:
    explicit FocusRingOverlay(QWidget *window);

    // The control the ring is shown on, if any.
    QWidget *target() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(QWidget *now);
    void place();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_target;
    QPointer<QWidget> m_frame;
};
