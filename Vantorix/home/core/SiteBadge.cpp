#include "home/core/SiteBadge.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace sitebadge {

int badgeSide(double size)
{
    return int(std::lround(0.56 * size));
}

double overhang(double size)
{
    return 0.18 * badgeSide(size);
}

QRectF badgeRect(const QRectF &iconSquare)
{
    const double b = badgeSide(iconSquare.width());
    const double shift = 0.18 * b;
    return QRectF(iconSquare.right() - b + shift, iconSquare.bottom() - b + shift, b, b);
}

void paint(QPainter &painter, const QRectF &iconSquare, const QImage &icon,
           const std::optional<SiteFavicon::Icon> &favicon, double badgeShown)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!icon.isNull())
        painter.drawImage(iconSquare, icon);
    if (favicon && !favicon->image.isNull() && badgeShown > 0) {
        const QRectF tile = badgeRect(iconSquare);
        const double b = tile.width();
        const double scale = 0.6 + 0.4 * badgeShown;
        painter.translate(tile.center());
        painter.scale(scale, scale);
        painter.translate(-tile.center());
        painter.setOpacity(painter.opacity() * badgeShown);
        const double radius = 0.28 * b;
        QPainterPath shape;
        shape.addRoundedRect(tile, radius, radius);
        // The shadow: black at 25 %, half a point down.
        painter.fillPath(shape.translated(0, 0.5), QColor(0, 0, 0, 64));
        painter.fillPath(shape, favicon->isLightGlyph ? QColor::fromRgbF(0.12f, 0.12f, 0.12f) : QColor(Qt::white));
        const double inset = 0.1 * b;
        const QRectF inner = tile.adjusted(inset, inset, -inset, -inset);
        // Scaled to fit, its proportions kept.
        QSizeF fitted = QSizeF(favicon->image.size()).scaled(inner.size(), Qt::KeepAspectRatio);
        const QRectF target(inner.center().x() - fitted.width() / 2, inner.center().y() - fitted.height() / 2,
                            fitted.width(), fitted.height());
        painter.drawImage(target, favicon->image);
        // The outline inside the edge.
        painter.setPen(QPen(QColor(0, 0, 0, 31), 0.5));
        painter.setBrush(Qt::NoBrush);
        QPainterPath edge;
        edge.addRoundedRect(tile.adjusted(0.25, 0.25, -0.25, -0.25), radius - 0.25, radius - 0.25);
        painter.drawPath(edge);
    }
    painter.restore();
}

} // namespace sitebadge
