#include "hotkeys/views/Keycap.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

Keycap::Keycap(const QString &label, qreal size, QWidget *parent) : QWidget(parent), m_label(label), m_size(size)
{
    setFont(capFont(size));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont Keycap::capFont(qreal size)
{
    QFont font;
    font.setPixelSize(qMax(1, int(std::lround(size))));
    font.setWeight(QFont::Medium);
    return font;
}

QSize Keycap::capSize(const QString &label, qreal size)
{
    const qreal textWidth = QFontMetricsF(capFont(size)).horizontalAdvance(label);
    return QSize(int(std::ceil(qMax(textWidth + 10, size + 9))), int(std::ceil(size + 8)));
}

QSize Keycap::sizeHint() const
{
    return capSize(m_label, m_size);
}

void Keycap::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor primary = palette().color(QPalette::WindowText);
    const QRectF cap = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    QColor fill = primary;
    fill.setAlphaF(0.07f);
    QColor stroke = primary;
    stroke.setAlphaF(0.16f);
    QPainterPath path;
    path.addRoundedRect(cap, 5, 5);
    p.fillPath(path, fill);
    p.setPen(QPen(stroke, 0.5));
    p.drawPath(path);
    QColor text = primary;
    text.setAlphaF(0.85f);
    p.setPen(text);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, m_label);
}

#include "moc_Keycap.cpp"
