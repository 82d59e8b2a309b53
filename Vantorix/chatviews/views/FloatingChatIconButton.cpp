#include "chatviews/views/FloatingChatIconButton.h"

#include "foundation/OutsideText.h"

#include <QPainter>

FloatingChatIconButton::FloatingChatIconButton(Symbol symbol, const QString &toolTip, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol)
{
    setToolTip(outsidetext::toolTip(toolTip));
    setAccessibleName(toolTip);
    setFixedSize(26, 26);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

void FloatingChatIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The faint circle: the text colour at a low opacity reads on a light
    // and on a dark window alike.
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(underMouse() || isDown() ? 0.16f : 0.08f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    QColor ink = palette().color(QPalette::WindowText);
    ink.setAlphaF(0.65f);
    p.setPen(QPen(ink, hasFocus() ? 2.0 : 1.6, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = QRectF(rect()).center();
    const double h = 4.5;
    if (m_symbol == Symbol::Minus) {
        p.drawLine(QPointF(c.x() - h, c.y()), QPointF(c.x() + h, c.y()));
    } else {
        p.drawLine(QPointF(c.x() - h * 0.85, c.y() - h * 0.85), QPointF(c.x() + h * 0.85, c.y() + h * 0.85));
        p.drawLine(QPointF(c.x() - h * 0.85, c.y() + h * 0.85), QPointF(c.x() + h * 0.85, c.y() - h * 0.85));
    }
}

#include "moc_FloatingChatIconButton.cpp"
