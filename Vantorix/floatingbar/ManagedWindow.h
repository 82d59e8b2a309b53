#pragma once
// A window the window manager opens and keeps: the desktop window, the Chat
// Hub, the debugging panels, the floating chat. Frames are in the y-up global
// space of ScreenProvider; the window layer converts them once.
//
// The window's own close command asks its delegate first (requestClose());
// a delegate that answers false keeps the window open.

#include "floatingbar/FloatingPanel.h"

class ManagedWindow;

// Stacking levels of the application's windows: ordinary windows, floating
// panels, and the status level of the bar and the floating chat.
enum class WindowLevel { Normal = 0, Floating = 3, Status = 25 };

class WindowDelegate {
public:
    virtual ~WindowDelegate() = default;
    virtual bool windowShouldClose(ManagedWindow &window) = 0;
    virtual void windowWillClose(ManagedWindow &window) = 0;
};

class ManagedWindow : public FloatingPanel {
public:
    // Shown in front and given the keyboard (the application comes forward).
    virtual void makeKeyAndOrderFront() = 0;
    virtual bool isFullScreen() const = 0;
    virtual bool isMinimized() const = 0;
    // Whether the user can move the window by its frame or content.
    virtual void setMovable(bool) {}
    virtual void setLevel(WindowLevel) {}
    // The smallest size the user can resize the window to. A frame set by the
    // program (setFrame()) still wins: a window fitted to a smaller screen
    // takes the fitted size.
    virtual void setMinimumContentSize(const QSizeF &) {}

    void setDelegate(WindowDelegate *delegate) { m_delegate = delegate; }
    WindowDelegate *delegate() const { return m_delegate; }

    // The close command of the window (its close button, the window system's
    // close request): true when the window may close. Tells the delegate that
    // it closes when it does.
    bool requestClose()
    {
        if (m_delegate && !m_delegate->windowShouldClose(*this))
            return false;
        if (m_delegate)
            m_delegate->windowWillClose(*this);
        return true;
    }

private:
    WindowDelegate *m_delegate = nullptr;
};
