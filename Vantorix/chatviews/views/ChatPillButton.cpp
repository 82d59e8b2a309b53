#include "chatviews/views/ChatPillButton.h"

#include "settings/components/views/DesktopSymbol.h"
#include "settings/views/DesktopPalette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

void ChatPillButton::setLook(const Look &look)
{
    m_look = look;
    setAccessibleName(accessibleName().isEmpty() ? look.text : accessibleName());
    updateGeometry();
    update();
}

QFont ChatPillButton::textFont() const
{
    QFont f = font();
    f.setPointSizeF(m_look.textSize * 0.75);
    f.setWeight(m_look.weight);
    return f;
}

double ChatPillButton::leadingWidth() const
{
    return m_look.leading.isEmpty() ? 0.0 : std::max(m_look.leadingFrame, m_look.leadingSize);
}

QSize ChatPillButton::sizeHint() const
{
    const QFontMetricsF metrics(textFont());
    double w = 2 * m_look.padX;
    double h = 0;
    int parts = 0;
    if (!m_look.leading.isEmpty()) {
        w += leadingWidth();
        h = std::max(h, m_look.leadingSize);
        ++parts;
    }
    if (!m_look.text.isEmpty()) {
        w += metrics.horizontalAdvance(m_look.text);
        h = std::max(h, metrics.height());
        ++parts;
    }
    if (!m_look.trailing.isEmpty()) {
        w += m_look.trailingSize;
        h = std::max(h, m_look.trailingSize);
        ++parts;
    }
    w += std::max(0, parts - 1) * m_look.spacing;
    return {int(std::ceil(w)), int(std::ceil(h + 2 * m_look.padY))};
}

QSize ChatPillButton::minimumSizeHint() const
{
    // The text may be cut; the symbols and the padding stay.
    const QSize whole = sizeHint();
    const double text = m_look.text.isEmpty() ? 0.0 : QFontMetricsF(textFont()).horizontalAdvance(m_look.text);
    return {int(std::ceil(whole.width() - text + std::min(text, 24.0))), whole.height()};
}

void ChatPillButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, m_look.radius, m_look.radius);
    QColor fill = m_look.fill;
    if (isDown())
        fill = fill.darker(115);
    if (!isEnabled() && fill.isValid())
        fill.setAlphaF(fill.alphaF() * 0.6f);
    if (fill.isValid())
        p.fillPath(shape, fill);
    if (m_look.outline.isValid() && m_look.outlineWidth > 0) {
        p.setPen(QPen(m_look.outline, m_look.outlineWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }
    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        p.setPen(QPen(desktoppalette::withAlpha(desktoppalette::accent(), 0.8), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), m_look.radius, m_look.radius);
    }

    const QColor text = m_look.textColour.isValid() ? m_look.textColour : palette().color(QPalette::ButtonText);
    const QRectF inner = QRectF(rect()).adjusted(m_look.padX, m_look.padY, -m_look.padX, -m_look.padY);
    const bool onlySymbol = m_look.text.isEmpty() && m_look.trailing.isEmpty();
    double x = inner.left();
    const double midY = inner.center().y();
    if (!m_look.leading.isEmpty()) {
        const double w = leadingWidth();
        const QRectF at = onlySymbol ? inner : QRectF(x, midY - w / 2, w, w);
        desktopsymbol::paint(p, at, m_look.leading, m_look.leadingColour.isValid() ? m_look.leadingColour : text,
                             m_look.leadingSize);
        x += w + m_look.spacing;
    }
    const double trailingW = m_look.trailing.isEmpty() ? 0.0 : m_look.trailingSize;
    if (!m_look.text.isEmpty()) {
        p.setFont(textFont());
        p.setPen(text);
        const double room = inner.right() - x - (trailingW > 0 ? trailingW + m_look.spacing : 0.0);
        const QFontMetricsF metrics(textFont());
        const QString shown = metrics.elidedText(m_look.text, Qt::ElideRight, std::max(0.0, room));
        const double w = std::min(room, metrics.horizontalAdvance(shown));
        p.drawText(QRectF(x, inner.top(), std::max(0.0, room), inner.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   shown);
        x += w + m_look.spacing;
    }
    if (trailingW > 0) {
        const double left = m_look.trailingAtEnd ? inner.right() - trailingW : x;
        desktopsymbol::paint(p, QRectF(left, midY - trailingW / 2, trailingW, trailingW), m_look.trailing,
                             m_look.trailingColour.isValid() ? m_look.trailingColour : text, m_look.trailingSize);
    }
}
