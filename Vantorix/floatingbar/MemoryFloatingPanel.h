#pragma once
// A floating panel without a window: it keeps its frame and visibility.
// Used where no widget application runs, and by tests.

#include "floatingbar/FloatingPanel.h"

#include <functional>

class MemoryFloatingPanel : public FloatingPanel {
public:
    QRectF frame() const override { return m_frame; }
    void setFrame(const QRectF &f) override { m_frame = f; }
    bool isVisible() const override { return m_visible; }
    void orderFrontRegardless() override
    {
        m_visible = !neverShows;
        ++fronted;
    }
    void orderOut() override { m_visible = false; }
    void dispose() override
    {
        m_visible = false;
        disposed = true;
        if (onDispose)
            onDispose();
    }
    void setIgnoresMouseEvents(bool ignores) override { ignoresMouse = ignores; }
    bool isOnScreen() const override { return m_visible && !offScreen; }

    bool ignoresMouse = true;
    bool disposed = false;
    bool neverShows = false; // ordered front but never visible
    bool offScreen = false; // visible but not on screen
    int fronted = 0;
    std::function<void()> onDispose;

private:
    QRectF m_frame;
    bool m_visible = false;
};
