#include "settings/components/views/HeaderIconButton.h"

#include "foundation/OutsideText.h"

#include "settings/components/views/ComponentGlyph.h"
#include "settings/views/DesktopPalette.h"

#include <QPainter>
#include <QPainterPath>

HeaderIconButton::HeaderIconButton(const QString &systemName, const QString &help, bool isOn, QWidget *parent)
    : QAbstractButton(parent), m_systemName(systemName), m_isOn(isOn)
{
    setToolTip(outsidetext::toolTip(help));
    setAccessibleName(help);
    setFixedSize(28, 28);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
}

void HeaderIconButton::setOn(bool on)
{
    m_isOn = on;
    update();
}

QColor HeaderIconButton::tileColour() const
{
    if (m_isOn)
        return desktoppalette::adaptiveAccentTint(palette());
    return desktoppalette::primary(palette(), m_hovered ? 0.09 : 0.05);
}

QColor HeaderIconButton::symbolColour() const
{
    return m_isOn ? desktoppalette::adaptiveAccent(palette()) : desktoppalette::primary(palette(), 0.75);
}

void HeaderIconButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void HeaderIconButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

bool HeaderIconButton::hitButton(const QPoint &pos) const
{
    QPainterPath tile;
    tile.addRoundedRect(QRectF(rect()), 8, 8);
    return tile.contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void HeaderIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tileColour());
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    componentglyph::paint(p, QRectF(rect()), m_systemName, symbolColour(), 13);
}

#include "moc_HeaderIconButton.cpp"
