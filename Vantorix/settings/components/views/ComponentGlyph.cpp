#include "settings/components/views/ComponentGlyph.h"

#include <QPainterPath>
#include <QStringList>

namespace componentglyph {

bool isKnown(const QString &symbol)
{
    static const QStringList known{
        QStringLiteral("magnifyingglass"),
        QStringLiteral("xmark"),
        QStringLiteral("xmark.circle.fill"),
        QStringLiteral("arrow.clockwise"),
        QStringLiteral("pencil"),
        QStringLiteral("trash"),
        QStringLiteral("phone.fill"),
        QStringLiteral("slider.horizontal.3"),
        QStringLiteral("info.circle"),
        QStringLiteral("exclamationmark.triangle"),
        QStringLiteral("pin.fill"),
    };
    return known.contains(symbol);
}

void paint(QPainter &p, const QRectF &frame, const QString &symbol, const QColor &colour, double size, bool bold)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(frame.center().x() - size / 2, frame.center().y() - size / 2, size, size);
    const double w = size * (bold ? 0.15 : 0.11);
    QPen pen(colour, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const auto at = [&r](double x, double y) { return QPointF(r.left() + x * r.width(), r.top() + y * r.height()); };

    if (symbol == QLatin1String("magnifyingglass")) {
        p.drawEllipse(QRectF(at(0.08, 0.08), at(0.68, 0.68)));
        p.drawLine(at(0.62, 0.62), at(0.92, 0.92));
    } else if (symbol == QLatin1String("xmark")) {
        p.drawLine(at(0.2, 0.2), at(0.8, 0.8));
        p.drawLine(at(0.8, 0.2), at(0.2, 0.8));
    } else if (symbol == QLatin1String("xmark.circle.fill")) {
        QPainterPath circle;
        circle.addEllipse(r);
        QPainterPath cross;
        cross.moveTo(at(0.33, 0.33));
        cross.lineTo(at(0.67, 0.67));
        cross.moveTo(at(0.67, 0.33));
        cross.lineTo(at(0.33, 0.67));
        QPainterPathStroker stroker;
        stroker.setWidth(w);
        stroker.setCapStyle(Qt::RoundCap);
        p.fillPath(circle.subtracted(stroker.createStroke(cross)), colour);
    } else if (symbol == QLatin1String("arrow.clockwise")) {
        p.drawArc(QRectF(at(0.14, 0.14), at(0.86, 0.86)), 80 * 16, 290 * 16);
        QPainterPath head;
        head.moveTo(at(0.42, 0.02));
        head.lineTo(at(0.62, 0.15));
        head.lineTo(at(0.42, 0.28));
        p.drawPath(head);
    } else if (symbol == QLatin1String("pencil")) {
        QPainterPath body;
        body.moveTo(at(0.15, 0.85));
        body.lineTo(at(0.2, 0.65));
        body.lineTo(at(0.7, 0.15));
        body.lineTo(at(0.85, 0.3));
        body.lineTo(at(0.35, 0.8));
        body.closeSubpath();
        p.drawPath(body);
    } else if (symbol == QLatin1String("trash")) {
        p.drawLine(at(0.12, 0.22), at(0.88, 0.22));
        p.drawLine(at(0.38, 0.22), at(0.42, 0.08));
        p.drawLine(at(0.42, 0.08), at(0.58, 0.08));
        p.drawLine(at(0.58, 0.08), at(0.62, 0.22));
        QPainterPath can;
        can.moveTo(at(0.22, 0.22));
        can.lineTo(at(0.28, 0.92));
        can.lineTo(at(0.72, 0.92));
        can.lineTo(at(0.78, 0.22));
        p.drawPath(can);
    } else if (symbol == QLatin1String("phone.fill")) {
        QPainterPath handset;
        handset.moveTo(at(0.12, 0.22));
        handset.cubicTo(at(0.12, 0.6), at(0.4, 0.88), at(0.78, 0.88));
        handset.lineTo(at(0.9, 0.72));
        handset.lineTo(at(0.7, 0.58));
        handset.lineTo(at(0.58, 0.66));
        handset.cubicTo(at(0.46, 0.6), at(0.4, 0.54), at(0.34, 0.42));
        handset.lineTo(at(0.42, 0.3));
        handset.lineTo(at(0.28, 0.1));
        handset.closeSubpath();
        p.setBrush(colour);
        p.setPen(QPen(colour, w * 0.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(handset);
    } else if (symbol == QLatin1String("slider.horizontal.3")) {
        for (const double y : {0.2, 0.5, 0.8})
            p.drawLine(at(0.08, y), at(0.92, y));
        p.setBrush(colour);
        for (const auto &[x, y] : {std::pair{0.3, 0.2}, std::pair{0.7, 0.5}, std::pair{0.45, 0.8}})
            p.drawEllipse(at(x, y), size * 0.1, size * 0.1);
    } else if (symbol == QLatin1String("info.circle")) {
        p.drawEllipse(QRectF(at(0.06, 0.06), at(0.94, 0.94)));
        p.drawLine(at(0.5, 0.46), at(0.5, 0.74));
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        p.drawEllipse(at(0.5, 0.29), size * 0.07, size * 0.07);
    } else if (symbol == QLatin1String("exclamationmark.triangle")) {
        QPainterPath triangle;
        triangle.moveTo(at(0.5, 0.08));
        triangle.lineTo(at(0.94, 0.88));
        triangle.lineTo(at(0.06, 0.88));
        triangle.closeSubpath();
        p.drawPath(triangle);
        p.drawLine(at(0.5, 0.38), at(0.5, 0.6));
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        p.drawEllipse(at(0.5, 0.74), size * 0.065, size * 0.065);
    } else if (symbol == QLatin1String("pin.fill")) {
        // A push pin leaning right: its head, its collar and its needle.
        p.setBrush(colour);
        p.drawEllipse(QRectF(at(0.38, 0.06), at(0.82, 0.5)));
        p.drawLine(at(0.3, 0.52), at(0.62, 0.2));
        p.drawLine(at(0.42, 0.6), at(0.12, 0.9));
    } else {
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        p.drawEllipse(r.center(), size * 0.2, size * 0.2);
    }
    p.restore();
}

} // namespace componentglyph
