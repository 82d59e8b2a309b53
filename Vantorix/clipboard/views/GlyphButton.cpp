#include "clipboard/views/GlyphButton.h"

#include <QPainter>

GlyphButton::GlyphButton(panelglyph::Glyph glyph, const QColor &color, int side, QWidget *parent)
    : QAbstractButton(parent), m_glyph(glyph), m_color(color), m_side(side)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(side, side);
}

QSize GlyphButton::sizeHint() const
{
    return {m_side, m_side};
}

void GlyphButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor field = palette().color(QPalette::Button);
    field.setAlphaF(isDown() ? 0.6 : 0.3);
    p.setPen(QPen(QColor(127, 127, 127, 40), 1));
    p.setBrush(field);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    const double inset = m_side * 0.25;
    panelglyph::paint(p, QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_glyph, m_color);
}

#include "moc_GlyphButton.cpp"
