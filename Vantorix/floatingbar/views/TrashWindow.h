#pragma once
// The floating chat's drop target: a click-through panel at the bottom of the
// screen with a round target (a cross) that turns red and larger while the
// pointer is near. Fades in and out; without a compositing manager its
// outline is the circle, so the rest never shows black.

#include "floatingbar/TrashPanel.h"

#include <QWidget>

class QVariantAnimation;
class ScreenProvider;
class WindowSurfaces;

class TrashWindow : public QWidget, public TrashPanel {
    Q_OBJECT
public:
    TrashWindow(ScreenProvider &screens, WindowSurfaces &surfaces);

    QRectF frame() const override;
    void setFrame(const QRectF &frame) override;
    bool isVisible() const override { return QWidget::isVisible(); }
    void orderFrontRegardless() override;
    void orderOut() override { hide(); }
    void dispose() override { hide(); }
    void setIgnoresMouseEvents(bool) override {}
    bool isOnScreen() const override { return QWidget::isVisible(); }
    void setActive(bool active) override;
    bool isActive() const { return m_active; }
    double alpha() const override { return m_alpha; }
    void setAlpha(double alpha) override;
    void fadeTo(double alpha, int durationMs, std::function<void()> done) override;

    // The target's circle in widget coordinates.
    QRectF circle() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyShape();

    ScreenProvider &m_screens;
    WindowSurfaces &m_surfaces;
    QVariantAnimation *m_fade = nullptr;
    std::function<void()> m_fadeDone;
    bool m_active = false;
    double m_alpha = 1;
};
