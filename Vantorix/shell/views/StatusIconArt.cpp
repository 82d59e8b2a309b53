#include "shell/views/StatusIconArt.h"

#include "shell/PopoverRules.h"

#include <QPainter>
#include <QPainterPath>

namespace statusiconart {

QImage statusBarIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor::fromRgbF(0.14f, 0.45f, 0.95f));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size * 0.25, size * 0.25);
    // A microphone: capsule, stand and base.
    p.setBrush(Qt::white);
    const double w = size * 0.26, h = size * 0.42;
    p.drawRoundedRect(QRectF((size - w) / 2, size * 0.18, w, h), w / 2, w / 2);
    QPen pen(Qt::white, std::max(1.0, size / 14.0));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(size * 0.3, size * 0.3, size * 0.4, size * 0.4), 180 * 16, 180 * 16);
    p.drawLine(QPointF(size / 2.0, size * 0.7), QPointF(size / 2.0, size * 0.8));
    return img;
}

QImage badged(const QImage &base)
{
    QImage img = base.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double d = popoverrules::badgeDotDiameter(base.height());
    const QRectF dot(base.width() - d, 0, d, d);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(dot.adjusted(-1, -1, 1, 1));
    p.setBrush(QColor(255, 59, 48));
    p.drawEllipse(dot);
    return img;
}

} // namespace statusiconart
