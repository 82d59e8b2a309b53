#pragma once
// The take's floating panels and notification cards of a run without a
// widget application (the command-line take, headless runs): no window, each
// keeps only its frame, alpha and visibility, so the controllers over them
// still follow every take.

#include "floatingbar/CardSurface.h"
#include "floatingbar/FloatingPanel.h"

class WindowlessPanel : public FloatingPanel {
public:
    QRectF frame() const override { return m_frame; }
    void setFrame(const QRectF &f) override { m_frame = f; }
    bool isVisible() const override { return m_visible; }
    void orderFrontRegardless() override { m_visible = true; }
    void orderOut() override { m_visible = false; }
    void dispose() override { m_visible = false; }
    void setIgnoresMouseEvents(bool) override {}
    bool isOnScreen() const override { return m_visible; } // nothing else would show it

private:
    QRectF m_frame;
    bool m_visible = false;
};

class WindowlessCard : public CardSurface {
public:
    QRectF frame() const override { return m_frame; }
    void setFrame(const QRectF &f) override { m_frame = f; }
    double alpha() const override { return m_alpha; }
    void setAlpha(double a) override { m_alpha = a; }
    void animate(std::optional<QRectF> f, std::optional<double> a, int, Curve) override
    {
        if (f)
            m_frame = *f;
        if (a)
            m_alpha = *a;
    }
    bool isVisible() const override { return m_shown && !m_closed; }
    void orderFrontRegardless() override { m_shown = true; }
    void dispose() override { m_closed = true; }

private:
    QRectF m_frame;
    double m_alpha = 1;
    bool m_shown = false;
    bool m_closed = false;
};

class WindowlessCards : public CardSurfaceFactory {
public:
    std::unique_ptr<CardSurface> makeCard(const NotificationCardContent &, const NotificationCardCallbacks &,
                                          const NotificationCardSpec &) override
    {
        return std::make_unique<WindowlessCard>();
    }
};
