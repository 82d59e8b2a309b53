#include "settings/views/SettingsCard.h"

#include "settings/views/DesktopPalette.h"

#include <QPainter>
#include <QVBoxLayout>

SettingsCard::SettingsCard(QWidget *parent) : QWidget(parent), m_body(new QVBoxLayout(this))
{
    m_body->setContentsMargins(16, 16, 16, 16);
    m_body->setSpacing(1);
}

void SettingsCard::paintSurface(QPainter &painter, const QRectF &rect, const QPalette &palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect.adjusted(0.25, 0.25, -0.25, -0.25);
    painter.setBrush(desktoppalette::withAlpha(palette.color(QPalette::Base), 0.6));
    painter.setPen(QPen(desktoppalette::withAlpha(desktoppalette::sky(), 0.15), 0.5));
    painter.drawRoundedRect(r, 16, 16);
    painter.restore();
}

void SettingsCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintSurface(p, rect(), palette());
}

#include "moc_SettingsCard.cpp"
