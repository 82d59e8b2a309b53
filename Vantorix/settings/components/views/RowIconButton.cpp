#include "settings/components/views/RowIconButton.h"

#include "foundation/OutsideText.h"

#include "settings/components/views/ComponentGlyph.h"
#include "settings/views/DesktopPalette.h"

#include <QPainter>

RowIconButton::RowIconButton(const QString &systemName, const QString &help, bool isDestructive, QWidget *parent)
    : QAbstractButton(parent), m_systemName(systemName), m_destructive(isDestructive)
{
    setToolTip(outsidetext::toolTip(help));
    setAccessibleName(help);
    setFixedSize(26, 24);
    setFocusPolicy(Qt::TabFocus);
}

QColor RowIconButton::tileColour() const
{
    return desktoppalette::primary(palette(), m_hovered ? 0.08 : 0.0);
}

QColor RowIconButton::symbolColour() const
{
    if (!m_hovered)
        return desktoppalette::secondary(palette());
    return m_destructive ? QColor(Qt::red) : desktoppalette::primary(palette());
}

void RowIconButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RowIconButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void RowIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(tileColour());
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    componentglyph::paint(p, QRectF(rect()), m_systemName, symbolColour(), 12);
}

#include "moc_RowIconButton.cpp"
