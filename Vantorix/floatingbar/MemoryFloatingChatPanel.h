#pragma once
// A floating chat panel without a window: animations end at once.

#include "floatingbar/FloatingChatPanel.h"

class MemoryFloatingChatPanel : public FloatingChatPanel {
public:
    QRectF frame() const override { return m_frame; }
    void setFrame(const QRectF &f) override { m_frame = f; }
    bool isVisible() const override { return m_visible; }
    void orderFrontRegardless() override { m_visible = true; }
    void orderOut() override
    {
        m_visible = false;
        ++orderedOut;
    }
    void dispose() override { m_visible = false; }
    void setIgnoresMouseEvents(bool) override {}
    bool isOnScreen() const override { return m_visible; }
    void makeKeyAndOrderFront() override
    {
        m_visible = true;
        ++madeKey;
    }
    bool isFullScreen() const override { return false; }
    bool isMinimized() const override { return false; }
    void setMovable(bool m) override { movable = m; }
    void setLevel(WindowLevel l) override { level = l; }
    void animateFrame(const QRectF &f, int durationMs) override
    {
        m_frame = f;
        lastAnimationMs = durationMs;
    }
    void showMode(bool e) override { expanded = e; }

    bool movable = true;
    bool expanded = true;
    WindowLevel level = WindowLevel::Normal;
    int madeKey = 0;
    int orderedOut = 0;
    int lastAnimationMs = -1;

private:
    QRectF m_frame;
    bool m_visible = false;
};
