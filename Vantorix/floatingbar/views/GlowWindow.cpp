#include "floatingbar/views/GlowWindow.h"

#include "floatingbar/ScreenGlowController.h"
#include "floatingbar/ScreenGlowModel.h"
#include "floatingbar/views/SurfaceWindow.h"

#include "platform/ScreenProvider.h"
#include "platform/WindowSurfaces.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <cmath>

namespace {
constexpr double kFadeSeconds = 0.3;
constexpr double kOnOpacity = 0.68;

QList<QColor> glowPalette(bool chat)
{
    if (chat)
        return {QColor(234, 179, 8), QColor(250, 204, 21), QColor(254, 240, 138), QColor(245, 158, 11), QColor(234, 179, 8)};
    return {QColor(0, 80, 255), QColor(46, 139, 255), QColor(143, 211, 255), QColor(10, 108, 255), QColor(0, 80, 255)};
}

// The falloff from the edge inwards, as alpha stops.
void falloff(QLinearGradient &g)
{
    g.setColorAt(0, QColor::fromRgbF(1, 1, 1, 1));
    g.setColorAt(0.12, QColor::fromRgbF(1, 1, 1, 0.62f));
    g.setColorAt(0.42, QColor::fromRgbF(1, 1, 1, 0.26f));
    g.setColorAt(0.75, QColor::fromRgbF(1, 1, 1, 0.07f));
    g.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
}
} // namespace

GlowWindow::GlowWindow(Services services) : m_s(std::move(services))
{
    Q_ASSERT(m_s.model && m_s.screens && m_s.surfaces && m_s.clock);
    surfacewindow::configure(this, true);
    setWindowTitle(QStringLiteral("Vantorix glow"));
    m_displayLink = new QTimer(this);
    m_displayLink->setInterval(33);
    connect(m_displayLink, &QTimer::timeout, this, [this] {
        // Only the edge band changes.
        const double t = ScreenGlowController::referenceSeconds(m_s.clock->now());
        const int d = int(std::ceil(std::max(depth(t), 40.0) + 2));
        update(QRect(0, 0, width(), d));
        update(QRect(0, height() - d, width(), d));
        update(QRect(0, 0, d, height()));
        update(QRect(width() - d, 0, d, height()));
        if (!m_s.model->isOn() && opacity() <= 0)
            m_displayLink->stop();
    });
    connect(m_s.model, &ScreenGlowModel::changed, this, &GlowWindow::modelChanged);
}

GlowWindow::~GlowWindow() = default;

QRectF GlowWindow::frame() const { return surfacewindow::fromWindowSystem(m_s.screens->space(), geometry()); }

void GlowWindow::setFrame(const QRectF &f) { setGeometry(surfacewindow::toWindowSystem(m_s.screens->space(), f)); }

void GlowWindow::orderFrontRegardless()
{
    if (!QWidget::isVisible())
        show();
    raise();
}

bool GlowWindow::isOnScreen() const { return QWidget::isVisible() && m_s.surfaces->isViewable(quintptr(winId())); }

void GlowWindow::modelChanged()
{
    if (m_s.model->isOn() != m_lastOn) {
        m_fadeFrom = opacity();
        m_lastOn = m_s.model->isOn();
        m_fadeAt = m_s.clock->monotonicMs();
    }
    if ((m_s.model->isOn() || opacity() > 0) && QWidget::isVisible() && !m_displayLink->isActive())
        m_displayLink->start();
    if (reduceMotion())
        update();
}

double GlowWindow::opacity() const
{
    const double target = m_s.model->isOn() ? kOnOpacity : 0;
    const double x = std::min(1.0, double(m_s.clock->monotonicMs() - m_fadeAt) / 1000.0 / kFadeSeconds);
    const double eased = 1 - (1 - x) * (1 - x);
    return m_fadeFrom + (target - m_fadeFrom) * eased;
}

double GlowWindow::depth(double t) const
{
    if (m_s.model->phase() == ScreenGlowPhase::Working)
        return reduceMotion() ? 34 : 34 + 6 * std::sin(1.6 * t);
    const double level = m_s.model->level();
    return level <= 0 ? 30 : 30 + 84 * std::min(level, 1.0);
}

void GlowWindow::paintGlow(QPainter &p, const QSizeF &size, double t) const
{
    const double a = opacity();
    if (a <= 0)
        return;
    const bool working = m_s.model->phase() == ScreenGlowPhase::Working;
    const double d = depth(t);
    const QRectF r(QPointF(0, 0), size);
    const double speed = working ? 5 : 14;
    const double angle = reduceMotion() ? 0 : std::fmod(t, 3600.0) * speed;

    QConicalGradient ring(r.center(), -angle);   // Qt turns counter-clockwise
    const QList<QColor> colours = glowPalette(m_s.model->isChat());
    for (int i = 0; i < colours.size(); ++i)
        ring.setColorAt(double(i) / (colours.size() - 1), colours[i]);

    // Each band: the palette (and the pale core while working) masked by the
    // falloff from its edge. Corners take the stronger of their two bands.
    // The bands are soft: each is drawn at a quarter of the resolution and
    // smoothly scaled up, which keeps the per-pixel gradient work (the
    // conical palette above all) to a sixteenth.
    constexpr double kScale = 0.25;
    auto band = [&](const QRectF &area, QPointF from, QPointF to) {
        const QSize small(std::max(1, int(std::ceil(area.width() * kScale))),
                          std::max(1, int(std::ceil(area.height() * kScale))));
        QImage layer(small, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        QPainter lp(&layer);
        lp.scale(small.width() / area.width(), small.height() / area.height());
        lp.translate(-area.topLeft());
        lp.setOpacity(working ? 0.4 : 1.0);
        lp.fillRect(area, ring);
        if (working) {
            lp.setOpacity(0.9);
            lp.fillRect(area, QColor(240, 247, 255));
        }
        lp.setOpacity(1);
        lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient g(from, to);
        falloff(g);
        lp.fillRect(area, g);
        lp.end();
        p.drawImage(area, layer);
    };
    p.save();
    p.setOpacity(a);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double w = r.width(), h = r.height();
    band(QRectF(0, 0, w, d), QPointF(0, 0), QPointF(0, d));
    band(QRectF(0, h - d, w, d), QPointF(0, h), QPointF(0, h - d));
    band(QRectF(0, 0, d, h), QPointF(0, 0), QPointF(d, 0));
    band(QRectF(w - d, 0, d, h), QPointF(w, 0), QPointF(w - d, 0));
    p.restore();
}

void GlowWindow::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(e->rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setClipRegion(e->region());
    paintGlow(p, QSizeF(size()), ScreenGlowController::referenceSeconds(m_s.clock->now()));
}

void GlowWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_shownOnce) {
        m_shownOnce = true;
        surfacewindow::afterShow(this, *m_s.surfaces);
    }
    // Without a compositing manager only the edge band may cover the screen.
    const int d = 114;
    QRegion outline(rect());
    outline -= QRegion(rect().adjusted(d, d, -d, -d));
    surfacewindow::applyShape(this, *m_s.surfaces, QRegion(), outline);
    if (m_s.model->isOn() || opacity() > 0)
        m_displayLink->start();
}
