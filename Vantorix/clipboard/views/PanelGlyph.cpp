#include "clipboard/views/PanelGlyph.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace panelglyph {

void paint(QPainter &p, const QRectF &box, Glyph glyph, const QColor &color, double lineWidth)
{
    paint(p, box, glyph, QBrush(color), color, lineWidth);
}

void paint(QPainter &p, const QRectF &box, Glyph glyph, const QBrush &fill, const QColor &color, double lineWidth)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double s = std::min(box.width(), box.height());
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    switch (glyph) {
    case Glyph::Search: {
        const QRectF lens(r.left() + s * 0.1, r.top() + s * 0.1, s * 0.55, s * 0.55);
        p.drawEllipse(lens);
        p.drawLine(QPointF(lens.right() - s * 0.05, lens.bottom() - s * 0.05),
                   QPointF(r.right() - s * 0.1, r.bottom() - s * 0.1));
        break;
    }
    case Glyph::Sparkle: {
        QPainterPath star;
        const QPointF c = r.center();
        const double a = s * 0.48;
        const double b = s * 0.12;
        star.moveTo(c.x(), c.y() - a);
        star.quadTo(c.x() + b, c.y() - b, c.x() + a, c.y());
        star.quadTo(c.x() + b, c.y() + b, c.x(), c.y() + a);
        star.quadTo(c.x() - b, c.y() + b, c.x() - a, c.y());
        star.quadTo(c.x() - b, c.y() - b, c.x(), c.y() - a);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawPath(star);
        break;
    }
    case Glyph::Gear: {
        const QPointF c = r.center();
        for (int i = 0; i < 8; ++i) {
            const double angle = i * M_PI / 4;
            p.drawLine(QPointF(c.x() + std::cos(angle) * s * 0.3, c.y() + std::sin(angle) * s * 0.3),
                       QPointF(c.x() + std::cos(angle) * s * 0.45, c.y() + std::sin(angle) * s * 0.45));
        }
        p.drawEllipse(c, s * 0.28, s * 0.28);
        p.drawEllipse(c, s * 0.1, s * 0.1);
        break;
    }
    case Glyph::Cross:
        p.drawLine(r.topLeft() + QPointF(s * 0.2, s * 0.2), r.bottomRight() - QPointF(s * 0.2, s * 0.2));
        p.drawLine(r.topRight() + QPointF(-s * 0.2, s * 0.2), r.bottomLeft() + QPointF(s * 0.2, -s * 0.2));
        break;
    case Glyph::Clipboard: {
        p.drawRoundedRect(QRectF(r.left() + s * 0.18, r.top() + s * 0.14, s * 0.64, s * 0.8), s * 0.08, s * 0.08);
        p.drawRoundedRect(QRectF(r.left() + s * 0.35, r.top() + s * 0.06, s * 0.3, s * 0.16), s * 0.04, s * 0.04);
        break;
    }
    case Glyph::Photo: {
        const QRectF frame(r.left() + s * 0.08, r.top() + s * 0.18, s * 0.84, s * 0.64);
        p.drawRoundedRect(frame, s * 0.08, s * 0.08);
        p.drawEllipse(QPointF(frame.left() + s * 0.22, frame.top() + s * 0.2), s * 0.07, s * 0.07);
        QPainterPath hill;
        hill.moveTo(frame.left() + s * 0.08, frame.bottom() - s * 0.06);
        hill.lineTo(frame.left() + s * 0.38, frame.top() + s * 0.3);
        hill.lineTo(frame.right() - s * 0.08, frame.bottom() - s * 0.06);
        p.drawPath(hill);
        break;
    }
    case Glyph::Folder: {
        QPainterPath folder;
        folder.moveTo(r.left() + s * 0.08, r.bottom() - s * 0.18);
        folder.lineTo(r.left() + s * 0.08, r.top() + s * 0.22);
        folder.lineTo(r.left() + s * 0.38, r.top() + s * 0.22);
        folder.lineTo(r.left() + s * 0.46, r.top() + s * 0.32);
        folder.lineTo(r.right() - s * 0.08, r.top() + s * 0.32);
        folder.lineTo(r.right() - s * 0.08, r.bottom() - s * 0.18);
        folder.closeSubpath();
        p.setBrush(fill);
        p.drawPath(folder);
        break;
    }
    case Glyph::Document: {
        // A page with its corner folded.
        const double l = r.left() + s * 0.2, t = r.top() + s * 0.08, w = s * 0.6, h = s * 0.84, fold = s * 0.2;
        QPainterPath page;
        page.moveTo(l, t);
        page.lineTo(l + w - fold, t);
        page.lineTo(l + w, t + fold);
        page.lineTo(l + w, t + h);
        page.lineTo(l, t + h);
        page.closeSubpath();
        p.setBrush(fill);
        p.drawPath(page);
        p.setPen(QPen(QColor(255, 255, 255, 200), lineWidth, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 3; ++i) {
            const double y = t + h * (0.45 + 0.17 * i);
            p.drawLine(QPointF(l + w * 0.2, y), QPointF(l + w * 0.8, y));
        }
        break;
    }
    case Glyph::Archive: {
        // A box with its lid and a handle slot.
        const QRectF lid(r.left() + s * 0.08, r.top() + s * 0.16, s * 0.84, s * 0.2);
        const QRectF box(r.left() + s * 0.14, r.top() + s * 0.4, s * 0.72, s * 0.46);
        p.setBrush(fill);
        p.drawRoundedRect(lid, s * 0.04, s * 0.04);
        p.drawRoundedRect(box, s * 0.04, s * 0.04);
        p.setPen(QPen(QColor(255, 255, 255, 220), lineWidth * 1.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(r.center().x() - s * 0.1, box.top() + s * 0.12),
                   QPointF(r.center().x() + s * 0.1, box.top() + s * 0.12));
        break;
    }
    case Glyph::Package: {
        // A wrapped parcel: a square with a ribbon across and a bow on top.
        const QRectF parcel(r.left() + s * 0.12, r.top() + s * 0.3, s * 0.76, s * 0.6);
        p.setBrush(fill);
        p.drawRoundedRect(parcel, s * 0.06, s * 0.06);
        p.drawEllipse(QPointF(r.center().x() - s * 0.1, r.top() + s * 0.2), s * 0.09, s * 0.07);
        p.drawEllipse(QPointF(r.center().x() + s * 0.1, r.top() + s * 0.2), s * 0.09, s * 0.07);
        p.setPen(QPen(QColor(255, 255, 255, 220), lineWidth * 1.2));
        p.drawLine(QPointF(r.center().x(), parcel.top()), QPointF(r.center().x(), parcel.bottom()));
        p.drawLine(QPointF(parcel.left(), parcel.center().y()), QPointF(parcel.right(), parcel.center().y()));
        break;
    }
    case Glyph::Disk: {
        // An external drive: a flat slab with its light.
        const QRectF slab(r.left() + s * 0.08, r.top() + s * 0.32, s * 0.84, s * 0.4);
        p.setBrush(fill);
        p.drawRoundedRect(slab, s * 0.1, s * 0.1);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 220));
        p.drawEllipse(QPointF(slab.right() - s * 0.14, slab.center().y()), s * 0.05, s * 0.05);
        break;
    }
    }
    p.restore();
}

} // namespace panelglyph
