#include "clipboard/views/GlyphButton.h"

#include <QLinearGradient>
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

void GlyphButton::setGradientEnd(const QColor &color)
{
    m_gradientEnd = color;
    update();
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
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (!m_gradientEnd.isValid()) {
        panelglyph::paint(p, box, m_glyph, m_color);
        return;
    }
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, m_color);
    gradient.setColorAt(1, m_gradientEnd);
    panelglyph::paint(p, box, m_glyph, QBrush(gradient), m_color);
}

#include "moc_GlyphButton.cpp"
