#pragma once
// The keyboard grab of the clipboard panels. The X server keeps one active
// keyboard grab per client, and an ungrab ends it whichever of the client's
// windows asked for it: a panel fading out after another one took the keys
// would end the newer panel's grab with its own. So no panel grabs or
// ungrabs by itself: the one holder hands the grab from panel to panel, and
// a panel that goes releases it only while it still holds it.

#include <QPointer>
#include <QWidget>

class PanelKeyboardGrab {
public:
    PanelKeyboardGrab() = default;
    PanelKeyboardGrab(const PanelKeyboardGrab &) = delete;
    PanelKeyboardGrab &operator=(const PanelKeyboardGrab &) = delete;
    ~PanelKeyboardGrab();

    // Grabs the keyboard for the shown window, taking it from the panel that
    // holds it; its keys then come to that window. False where the X server
    // refuses (the window is not mapped yet, another client holds the
    // keyboard) or where there is no X server.
    bool take(QWidget *window);
    // Ends the grab while that window holds it; otherwise nothing changes.
    void release(QWidget *window);
    QWidget *holder() const { return m_holder.data(); }

private:
    QPointer<QWidget> m_holder;
};
