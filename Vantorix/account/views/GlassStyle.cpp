#include "account/views/GlassStyle.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace glass {

QColor pageBlue()
{
    return QColor(45, 106, 207);
}
QColor primaryText()
{
    return QColor::fromRgbF(0.10f, 0.13f, 0.19f);
}
QColor white(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

QPainterPath rounded(const QRectF &rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void paintGlassFill(QPainter &p, const QPainterPath &shape, double whiteOpacity)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(shape, QColor::fromRgbF(0.96f, 0.97f, 0.99f, 0.35f * 0.5f));
    p.fillPath(shape, white(whiteOpacity));
    p.restore();
}

void paintSignInButtonLabel(QPainter &p, const QRectF &rect, const QString &text, bool primary, const QString &symbol)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = rounded(rect, 12);
    paintGlassFill(p, shape, primary ? 0.84 : 0.12);
    p.setPen(QPen(white(primary ? 0.6 : 0.28), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(rounded(rect.adjusted(0.5, 0.5, -0.5, -0.5), 12));
    QFont font = p.font();
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    const QColor ink = primary ? primaryText() : white(1);
    const QFontMetricsF fm(font);
    const double textWidth = fm.horizontalAdvance(text);
    const double symbolWidth = symbol.isEmpty() ? 0 : 18 + 10;
    double x = rect.center().x() - (textWidth + symbolWidth) / 2;
    if (!symbol.isEmpty()) {
        paintSymbol(p, QRectF(x, rect.center().y() - 9, 18, 18), symbol, ink);
        x += symbolWidth;
    }
    p.setPen(ink);
    p.drawText(QRectF(x, rect.top(), textWidth + 2, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    p.restore();
}

void paintSymbol(QPainter &p, const QRectF &r, const QString &name, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, std::max(1.5, r.width() / 10.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double w = r.width();
    const double h = r.height();
    auto at = [&](double fx, double fy) { return QPointF(r.left() + fx * w, r.top() + fy * h); };
    if (name == QLatin1String("checkmark")) {
        p.drawPolyline(QPolygonF{at(0.15, 0.55), at(0.42, 0.8), at(0.88, 0.22)});
    } else if (name == QLatin1String("checkmark.circle.fill")) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(r);
        p.setPen(QPen(Qt::white, pen.widthF(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{at(0.27, 0.52), at(0.45, 0.7), at(0.75, 0.32)});
    } else if (name == QLatin1String("xmark")) {
        p.drawLine(at(0.2, 0.2), at(0.8, 0.8));
        p.drawLine(at(0.8, 0.2), at(0.2, 0.8));
    } else if (name == QLatin1String("chevron.left")) {
        p.drawPolyline(QPolygonF{at(0.65, 0.15), at(0.3, 0.5), at(0.65, 0.85)});
    } else if (name == QLatin1String("mic.fill")) {
        p.setBrush(color);
        p.drawRoundedRect(QRectF(at(0.35, 0.08), at(0.65, 0.6)), w * 0.15, w * 0.15);
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(at(0.22, 0.3), at(0.78, 0.75)), 180 * 16, 180 * 16);
        p.drawLine(at(0.5, 0.75), at(0.5, 0.92));
    } else if (name == QLatin1String("text.cursor")) {
        p.drawLine(at(0.5, 0.12), at(0.5, 0.88));
        p.drawLine(at(0.35, 0.12), at(0.65, 0.12));
        p.drawLine(at(0.35, 0.88), at(0.65, 0.88));
    } else if (name == QLatin1String("waveform")) {
        const double heights[] = {0.3, 0.6, 0.9, 0.5, 0.75, 0.35};
        for (int i = 0; i < 6; ++i) {
            const double x = 0.12 + i * 0.15;
            p.drawLine(at(x, 0.5 - heights[i] / 2), at(x, 0.5 + heights[i] / 2));
        }
    } else if (name.startsWith(QLatin1String("keyboard"))) {
        p.drawRoundedRect(QRectF(at(0.08, 0.25), at(0.92, 0.78)), w * 0.08, w * 0.08);
        for (int i = 0; i < 4; ++i)
            p.drawPoint(at(0.25 + i * 0.17, 0.42));
        p.drawLine(at(0.3, 0.62), at(0.7, 0.62));
    } else if (name == QLatin1String("envelope")) {
        p.drawRect(QRectF(at(0.1, 0.25), at(0.9, 0.75)));
        p.drawPolyline(QPolygonF{at(0.1, 0.25), at(0.5, 0.55), at(0.9, 0.25)});
    } else if (name == QLatin1String("apple.logo")) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(at(0.18, 0.28), at(0.82, 0.92)));
        p.drawEllipse(QRectF(at(0.5, 0.05), at(0.65, 0.25)));
    } else if (name == QLatin1String("exclamationmark.triangle.fill")) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPolygon(QPolygonF{at(0.5, 0.08), at(0.95, 0.9), at(0.05, 0.9)});
        p.setPen(QPen(Qt::white, pen.widthF()));
        p.drawLine(at(0.5, 0.38), at(0.5, 0.62));
        p.drawPoint(at(0.5, 0.76));
    } else if (name == QLatin1String("arrow.right.circle.fill")) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(r);
        p.setPen(QPen(pageBlue(), pen.widthF(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(at(0.28, 0.5), at(0.72, 0.5));
        p.drawPolyline(QPolygonF{at(0.52, 0.3), at(0.72, 0.5), at(0.52, 0.7)});
    } else if (name == QLatin1String("clock")) {
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
        p.drawPolyline(QPolygonF{at(0.5, 0.25), at(0.5, 0.5), at(0.68, 0.6)});
    } else if (name == QLatin1String("person.2.fill")) {
        p.setBrush(color);
        p.drawEllipse(QRectF(at(0.2, 0.15), at(0.45, 0.4)));
        p.drawEllipse(QRectF(at(0.55, 0.15), at(0.8, 0.4)));
        p.drawChord(QRectF(at(0.08, 0.5), at(0.92, 1.1)), 0, 180 * 16);
    } else if (name == QLatin1String("gearshape.2.fill")) {
        p.drawEllipse(QRectF(at(0.1, 0.1), at(0.6, 0.6)));
        p.drawEllipse(QRectF(at(0.5, 0.5), at(0.9, 0.9)));
    } else if (name == QLatin1String("creditcard")) {
        p.drawRoundedRect(QRectF(at(0.08, 0.22), at(0.92, 0.78)), w * 0.08, w * 0.08);
        p.drawLine(at(0.08, 0.4), at(0.92, 0.4));
    }
    p.restore();
}

} // namespace glass
