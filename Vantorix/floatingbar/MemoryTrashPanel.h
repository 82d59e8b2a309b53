#pragma once
// A trash panel without a window: fades end at once.

#include "floatingbar/TrashPanel.h"

class MemoryTrashPanel : public TrashPanel {
public:
    QRectF frame() const override { return m_frame; }
    void setFrame(const QRectF &f) override { m_frame = f; }
    bool isVisible() const override { return m_visible; }
    void orderFrontRegardless() override { m_visible = true; }
    void orderOut() override { m_visible = false; }
    void dispose() override { m_visible = false; }
    void setIgnoresMouseEvents(bool i) override { ignoresMouse = i; }
    bool isOnScreen() const override { return m_visible; }
    void setActive(bool a) override { active = a; }
    double alpha() const override { return m_alpha; }
    void setAlpha(double a) override { m_alpha = a; }
    void fadeTo(double a, int, std::function<void()> done) override
    {
        m_alpha = a;
        if (done)
            done();
    }

    bool active = false;
    bool ignoresMouse = false;

private:
    QRectF m_frame;
    bool m_visible = false;
    double m_alpha = 1;
};
