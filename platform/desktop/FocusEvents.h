#pragma once
// Announcements that the keyboard focus of the desktop may have moved: another
// active window, another focused element, a moved caret or selection. A reader
// of the focused field listens to them instead of asking on a timer.
//
// Implementations: memory/MemoryFocusEvents (tests announce by hand) and
// linux/AtspiFocusEvents (the accessibility bus's focus and caret events and
// the window manager's _NET_ACTIVE_WINDOW). Without a desktop that announces
// both, isAvailable() is false and the reader keeps asking on its timer.

#include <QObject>

class FocusEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether every change of the focus is announced now.
    virtual bool isAvailable() const = 0;

Q_SIGNALS:
    // The active window, the focused element, its caret or its selection may
    // have changed. Carries nothing of what changed: the reader asks.
    void changed();
    void availabilityChanged(bool available);
};
