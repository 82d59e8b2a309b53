#include "agent/views/CardMaterial.h"

#include "platform/desktop/WindowSurfaces.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace cardmaterial {

namespace {

// What a translucent card shows through on average: a mid-grey desktop.
const QColor kAverageBackdrop(128, 128, 128);

QColor mixed(const QColor &top, const QColor &under, double topOpacity)
{
    const auto mix = [topOpacity](int a, int b) { return int(a * topOpacity + b * (1 - topOpacity) + 0.5); };
    return QColor(mix(top.red(), under.red()), mix(top.green(), under.green()), mix(top.blue(), under.blue()));
}

} // namespace

Kind kindFor(const WindowSurfaces *surfaces)
{
    return surfaces && !surfaces->blendsTransparentPixels() ? Kind::Opaque : Kind::Translucent;
}

QColor tint(const QPalette &palette, Kind kind)
{
    const QColor window = palette.color(QPalette::Window);
    if (kind == Kind::Opaque)
        return mixed(window, kAverageBackdrop, kTintOpacity);
    QColor translucent = window;
    translucent.setAlphaF(float(kTintOpacity));
    return translucent;
}

QRegion outline(const QRectF &card, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(card, radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

void paint(QPainter &painter, const QRectF &card, qreal radius, const QPalette &palette, Kind kind)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (kind == Kind::Translucent) {
        for (int i = 8; i > 0; --i) { // a soft shadow below
            painter.setBrush(QColor(0, 0, 0, 6));
            painter.drawRoundedRect(card.adjusted(-i / 2.0, -i / 4.0, i / 2.0, i), radius + i / 2.0, radius + i / 2.0);
        }
    }
    QPainterPath shape;
    shape.addRoundedRect(card, radius, radius);
    painter.fillPath(shape, tint(palette, kind));
    // The sheen: light catching the top of the material.
    QLinearGradient sheen(card.topLeft(), QPointF(card.left(), card.top() + card.height() * 0.6));
    sheen.setColorAt(0, QColor(255, 255, 255, 22));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillPath(shape, sheen);
    painter.strokePath(shape, QPen(QColor(255, 255, 255, 26), 1));
    painter.restore();
}

} // namespace cardmaterial
