#include "floatingbar/views/MaterialBackground.h"

#include "floatingbar/views/SurfaceWindow.h"

#include "platform/desktop/WindowSurfaces.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

MaterialBackground::MaterialBackground(QWidget *content, WindowSurfaces &surfaces, double cornerRadius, QWidget *parent)
    : QWidget(parent), m_content(content), m_surfaces(surfaces), m_radius(cornerRadius)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

QRegion MaterialBackground::shape() const
{
    return surfacewindow::roundedRegion(QRectF(rect()), m_radius);
}

void MaterialBackground::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    // The HUD material, dark; more opaque where nothing blurs what is behind.
    const bool blurred = m_surfaces.blendsTransparentPixels();
    QColor material = tint();
    material.setAlpha(blurred ? 214 : 245);
    p.fillPath(path, material);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.drawPath(path);
}

void MaterialBackground::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    applyShape();
}

void MaterialBackground::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyShape();
}

void MaterialBackground::applyShape()
{
    if (!isWindow() || !isVisible())
        return;
    const quintptr id = quintptr(winId());
    if (m_surfaces.blendsTransparentPixels()) {
        m_surfaces.clearBoundingRegion(id);
        m_surfaces.setBlurBehind(id, shape());
    } else {
        m_surfaces.setBlurBehind(id, QRegion());
        m_surfaces.setBoundingRegion(id, surfacewindow::devicePixels(shape(), devicePixelRatioF()));
    }
}

#include "moc_MaterialBackground.cpp"
