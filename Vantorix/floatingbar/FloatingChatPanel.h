#pragma once
// The floating chat's panel: a borderless panel above ordinary windows on
// every desktop that can take the keyboard but never becomes the main window.
// Besides the window it tracks one press at a time, so the window manager
// learns that a drag may begin, has begun (the panel's origin moved) and has
// ended. The window layer reports mouse presses, releases and frame changes.

#include "floatingbar/ManagedWindow.h"

#include <QPointF>
#include <functional>
#include <optional>

class FloatingChatPanel : public ManagedWindow {
public:
    // Animated to the frame over the time, easing in and out.
    virtual void animateFrame(const QRectF &frame, int durationMs) = 0;
    // Shows the chat's mode (the widget's own state follows it).
    virtual void showMode(bool expanded) { (void)expanded; }

    // Run once per press when the panel really starts to move.
    std::function<void()> onDragStart;
    // Run when a tracked press ends, with the pointer's global location (y up).
    std::function<void(QPointF)> onDragEnd;
    // Run by the drag area when a click may turn into a drag.
    std::function<void()> onPotentialDragBegin;

    std::optional<QRectF> dragStartFrame() const { return m_dragStartFrame; }
    bool didFireDragStart() const { return m_didFireDragStart; }

    void beginPotentialDrag();
    void checkDragStarted();
    void endDrag(QPointF point);

    // From the window layer: the frame is about to change to newFrame; the
    // primary mouse button is down or not at that moment.
    void frameWillChange(const QRectF &newFrame, bool primaryButtonDown);
    void mousePressed();
    void mouseReleased(QPointF pointer);

private:
    std::optional<QRectF> m_dragStartFrame;
    bool m_didFireDragStart = false;
};
