#include "pages/views/ReplacementSymbol.h"

#include "desktop/views/DesktopPalette.h"

#include <QPainter>
#include <QPainterPath>

ReplacementSymbol::ReplacementSymbol(const QString &systemName, QWidget *parent)
    : QWidget(parent), m_systemName(systemName)
{
    setFixedSize(sizeHint());
    setAccessibleName(systemName == QLatin1String("lock.fill") ? QStringLiteral("Secret")
                                                               : QStringLiteral("Replaced with"));
}

void ReplacementSymbol::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = desktoppalette::secondary(this);
    const QRectF box(1, 2, width() - 2, height() - 4);
    if (m_systemName == QLatin1String("lock.fill")) {
        // The shackle, then the filled body.
        p.setPen(QPen(colour, 1.4));
        p.setBrush(Qt::NoBrush);
        const QRectF shackle(box.left() + box.width() * 0.22, box.top(), box.width() * 0.56, box.height() * 0.7);
        p.drawArc(shackle, 0, 180 * 16);
        p.drawLine(QPointF(shackle.left(), shackle.center().y()),
                   QPointF(shackle.left(), box.top() + box.height() * 0.45));
        p.drawLine(QPointF(shackle.right(), shackle.center().y()),
                   QPointF(shackle.right(), box.top() + box.height() * 0.45));
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(box.left(), box.top() + box.height() * 0.45, box.width(), box.height() * 0.55), 1.5,
                          1.5);
        return;
    }
    p.setPen(QPen(colour, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double y = box.center().y();
    p.drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
    QPainterPath head;
    head.moveTo(box.right() - box.width() * 0.4, y - box.height() * 0.35);
    head.lineTo(box.right(), y);
    head.lineTo(box.right() - box.width() * 0.4, y + box.height() * 0.35);
    p.drawPath(head);
}

#include "moc_ReplacementSymbol.cpp"
