#pragma once
// A managed window without a window: it keeps its frame and state and counts
// what was asked of it. Used where no widget application runs, and by tests.

#include "floatingbar/ManagedWindow.h"

#include <QString>

class MemoryManagedWindow : public ManagedWindow {
public:
    explicit MemoryManagedWindow(const QRectF &frame = {}) : m_frame(frame) {}

    QRectF frame() const override { return m_frame; }
    void setFrame(const QRectF &f) override
    {
        m_frame = f;
        ++frameChanges;
    }
    bool isVisible() const override { return m_visible; }
    void orderFrontRegardless() override
    {
        m_visible = true;
        ++fronted;
    }
    void orderOut() override
    {
        m_visible = false;
        ++orderedOut;
    }
    void dispose() override
    {
        m_visible = false;
        disposed = true;
    }
    void setIgnoresMouseEvents(bool ignores) override { ignoresMouse = ignores; }
    bool isOnScreen() const override { return m_visible; }
    void makeKeyAndOrderFront() override
    {
        m_visible = true;
        ++madeKey;
    }
    bool isFullScreen() const override { return fullScreen; }
    bool isMinimized() const override { return minimized; }
    void setMovable(bool m) override { movable = m; }
    void setLevel(WindowLevel l) override { level = l; }
    void setMinimumContentSize(const QSizeF &size) override { minimumContentSize = size; }

    // The close button: closes (hides) unless the delegate keeps it.
    bool close()
    {
        if (!requestClose())
            return false;
        m_visible = false;
        closed = true;
        return true;
    }

    QString title;
    bool movable = true;
    WindowLevel level = WindowLevel::Normal;
    QSizeF minimumContentSize;
    bool fullScreen = false;
    bool minimized = false;
    bool ignoresMouse = false;
    bool disposed = false;
    bool closed = false;
    int fronted = 0;
    int madeKey = 0;
    int orderedOut = 0;
    int frameChanges = 0;

private:
    QRectF m_frame;
    bool m_visible = false;
};
