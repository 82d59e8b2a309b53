#include "insertion/views/QuietButton.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {
QFont buttonFont(const QFont &base)
{
    QFont f = base;
    f.setPointSizeF(11);
    f.setWeight(QFont::Medium);
    return f;
}
} // namespace

QuietButton::QuietButton(const QString &text, bool filled, QWidget *parent)
    : QPushButton(text, parent), m_filled(filled)
{
    setFont(buttonFont(font()));
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
}

QSize QuietButton::sizeHint() const
{
    const double pad = m_filled ? 9 : 4;
    return QSize(int(QFontMetricsF(font()).horizontalAdvance(text()) + 2 * pad + 1), 22);
}

void QuietButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor ink = palette().color(QPalette::WindowText);
    if (m_filled) {
        QColor fill = ink;
        fill.setAlphaF(isDown() ? 0.22 : 0.13);
        QPainterPath capsule;
        capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
        p.fillPath(capsule, fill);
    } else {
        ink.setAlphaF(0.6);
    }
    if (!isEnabled())
        ink.setAlphaF(ink.alphaF() * 0.5);
    p.setPen(ink);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

#include "moc_QuietButton.cpp"
