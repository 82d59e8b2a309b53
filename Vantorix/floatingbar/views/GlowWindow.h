#pragma once
// The screen glow's full-screen, click-through panel. Only the band along the
// edges is painted (the inside stays untouched), as deep as the model's level
// asks, with the rotating palette of the phase.

#include "floatingbar/FloatingPanel.h"
#include "floatingbar/views/GlowBandCache.h"

#include "platform/Clock.h"

#include <QWidget>
#include <cmath>
#include <functional>

class QTimer;
class ScreenGlowModel;
class ScreenProvider;
class WindowSurfaces;

class GlowWindow : public QWidget, public FloatingPanel {
    Q_OBJECT
public:
    struct Services {
        ScreenGlowModel *model = nullptr; // required
        ScreenProvider *screens = nullptr; // required
        WindowSurfaces *surfaces = nullptr; // required
        Clock *clock = nullptr; // required
        std::function<bool()> reduceMotion; // unset: animations on
    };
    explicit GlowWindow(Services services);
    ~GlowWindow() override;

    QRectF frame() const override;
    void setFrame(const QRectF &frame) override;
    bool isVisible() const override { return QWidget::isVisible(); }
    void orderFrontRegardless() override;
    void orderOut() override { hide(); }
    void dispose() override { hide(); }
    void setIgnoresMouseEvents(bool) override {}
    bool isOnScreen() const override;

    // The band's depth in points at time t (seconds since 2001-01-01 UTC).
    double depth(double t) const;
    // The overall opacity now (fading in and out over 0.3 s).
    double opacity() const;
    // Paints the glow as it is at time t into a clear rectangle of the given
    // size (the top and bottom bands replace what is under them).
    void paintGlow(QPainter &p, const QSizeF &size, double t) const;

protected:
    void paintEvent(QPaintEvent *event) override;

    void showEvent(QShowEvent *event) override;

private:
    // What a frame shows; two equal frames look the same.
    struct Frame {
        GlowBandCache::Key key;
        int depth = 0;
        double opacity = -1;
        bool operator==(const Frame &o) const
        {
            return key == o.key && depth == o.depth && std::lround(opacity * 1000) == std::lround(o.opacity * 1000);
        }
    };
    Frame frameAt(const QSizeF &size, double t) const;
    void paintFrame(QPainter &p, const Frame &frame) const;
    // Writes the frame's bands straight into a clear image, the glow's size
    // or larger, without a painter's copies; false when it cannot (another
    // pixel format, the bands meeting).
    bool writeFrame(QImage &image, const Frame &frame) const;
    // The window's backing image while a paint event runs, when the bands
    // can be written into it.
    QImage *backingImage();
    void modelChanged();
    // Repaints the bands when the frame now differs from the one shown.
    void showFrame();
    bool reduceMotion() const { return m_s.reduceMotion && m_s.reduceMotion(); }

    Services m_s;
    QTimer *m_displayLink = nullptr;
    qint64 m_lastFrameAt = -1000000; // monotonic ms of the last frame
    bool m_lastOn = false;
    double m_fadeFrom = 0;
    qint64 m_fadeAt = -1000000;
    bool m_shownOnce = false;
    mutable GlowBandCache m_bands;
    Frame m_painted;
};
