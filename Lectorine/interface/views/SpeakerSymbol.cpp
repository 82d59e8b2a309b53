#include "Lectorine/interface/views/SpeakerSymbol.h"

#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPolygonF>

#include <cmath>

namespace speakersymbol {

void paint(QPainter &p, const QPointF &at, double size, const QColor &colour)
{
    p.save();
    p.translate(at);
    p.scale(size / 14.0, size / 14.0);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const double mid = 7;
    p.drawPolygon(
        QPolygonF{{0.5, mid - 2.5}, {3.5, mid - 2.5}, {7, mid - 6}, {7, mid + 6}, {3.5, mid + 2.5}, {0.5, mid + 2.5}});
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(5.5, mid - 3, 5, 6), -55 * 16, 110 * 16);
    p.drawArc(QRectF(5.5, mid - 6, 8, 12), -55 * 16, 110 * 16);
    p.restore();
}

QIcon icon(double size, const QColor &colour, qreal ratio)
{
    const int side = int(std::ceil(size));
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    paint(p, QPointF(0, 0), size, colour);
    p.end();
    return QIcon(pixmap);
}

} // namespace speakersymbol
