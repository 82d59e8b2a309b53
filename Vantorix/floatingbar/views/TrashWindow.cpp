#include "floatingbar/views/TrashWindow.h"

#include "floatingbar/views/SurfaceWindow.h"

#include "platform/ScreenProvider.h"
#include "platform/desktop/WindowSurfaces.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

TrashWindow::TrashWindow(ScreenProvider &screens, WindowSurfaces &surfaces) : m_screens(screens), m_surfaces(surfaces)
{
    surfacewindow::configure(this, true);
    setWindowTitle(QStringLiteral("Vantorix Trash"));
    m_fade = new QVariantAnimation(this);
    m_fade->setEasingCurve(QEasingCurve::OutQuad);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setAlpha(v.toDouble()); });
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        auto done = std::move(m_fadeDone);
        m_fadeDone = nullptr;
        if (done)
            done();
    });
}

QRectF TrashWindow::frame() const
{
    return surfacewindow::fromWindowSystem(m_screens.space(), geometry());
}

void TrashWindow::setFrame(const QRectF &f)
{
    setGeometry(surfacewindow::toWindowSystem(m_screens.space(), f));
}

void TrashWindow::orderFrontRegardless()
{
    show();
    raise();
    surfacewindow::afterShow(this, m_surfaces);
    applyShape();
}

QRectF TrashWindow::circle() const
{
    // The target's centre sits 48 points above the panel's bottom edge.
    const double radius = m_active ? 36 : 30;
    const QPointF centre(width() / 2.0, height() - 48.0);
    return {centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius};
}

void TrashWindow::applyShape()
{
    surfacewindow::applyShape(this, m_surfaces, QRegion(), [this] {
        return surfacewindow::devicePixels(QRegion(circle().toAlignedRect(), QRegion::Ellipse), devicePixelRatioF());
    });
}

void TrashWindow::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    applyShape();
    update();
}

void TrashWindow::setAlpha(double alpha)
{
    m_alpha = alpha;
    setWindowOpacity(alpha);
    update();
}

void TrashWindow::fadeTo(double alpha, int durationMs, std::function<void()> done)
{
    m_fade->stop();
    m_fadeDone = std::move(done);
    m_fade->setDuration(durationMs);
    m_fade->setStartValue(m_alpha);
    m_fade->setEndValue(alpha);
    m_fade->start();
}

void TrashWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_alpha);
    const QRectF c = circle();
    p.setPen(Qt::NoPen);
    p.setBrush(m_active ? QColor(230, 57, 53) : QColor(30, 30, 34, 235));
    p.drawEllipse(c);
    QPen cross(Qt::white, m_active ? 4 : 3, Qt::SolidLine, Qt::RoundCap);
    p.setPen(cross);
    const double k = c.width() * 0.18;
    const QPointF m = c.center();
    p.drawLine(m + QPointF(-k, -k), m + QPointF(k, k));
    p.drawLine(m + QPointF(-k, k), m + QPointF(k, -k));
}

#include "moc_TrashWindow.cpp"
