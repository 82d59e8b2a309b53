#include "chatviews/views/HubCloseButton.h"

#include <QPainter>

HubCloseButton::HubCloseButton(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("hubClose"));
    setToolTip(QStringLiteral("Close"));
    setAccessibleName(QStringLiteral("Close"));
    setFixedSize(12, 12);
    setFocusPolicy(Qt::TabFocus);
}

QColor HubCloseButton::fill()
{
    QColor red(255, 59, 48);
    red.setAlphaF(0.85f);
    return red;
}

void HubCloseButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    p.setPen(Qt::NoPen);
    p.setBrush(isDown() ? fill().darker(120) : fill());
    p.drawEllipse(circle);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, 38), 0.5));
    p.drawEllipse(circle);
}

#include "moc_HubCloseButton.cpp"
