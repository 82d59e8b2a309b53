#pragma once
// A borderless, non-activating panel on all desktops above ordinary windows,
// as the island and glow controllers drive it. Frames are in the y-up global
// space of ScreenProvider; the window layer converts them once.

#include <QRectF>
#include <memory>

class FloatingPanel {
public:
    virtual ~FloatingPanel() = default;
    virtual QRectF frame() const = 0;
    virtual void setFrame(const QRectF &frame) = 0;
    virtual bool isVisible() const = 0;
    // Shown in front of every window without activating anything.
    virtual void orderFrontRegardless() = 0;
    virtual void orderOut() = 0;
    virtual void dispose() = 0; // closed for good
    virtual void setIgnoresMouseEvents(bool ignores) = 0;
    // What the window system says: the window is mapped and viewable.
    virtual bool isOnScreen() const = 0;
};
