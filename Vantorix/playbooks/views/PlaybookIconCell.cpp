#include "playbooks/views/PlaybookIconCell.h"

#include "foundation/OutsideText.h"

#include "playbooks/views/PlaybookSymbol.h"
#include "settings/views/DesktopPalette.h"

#include <QPainter>

PlaybookIconCell::PlaybookIconCell(PlaybookIconStore::Choice choice, bool isOn, QWidget *parent)
    : QAbstractButton(parent), m_choice(std::move(choice)), m_isOn(isOn)
{
    setToolTip(outsidetext::toolTip(m_choice.name));
    setAccessibleName(m_choice.name);
    setCheckable(true);
    setChecked(isOn);
    setFixedSize(32, 32);
    setCursor(Qt::PointingHandCursor);
}

void PlaybookIconCell::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PlaybookIconCell::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PlaybookIconCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    QColor fill = m_isOn ? desktoppalette::adaptiveAccentTint(pal)
                         : desktoppalette::primary(pal, m_hovered ? 0.08 : 0.0);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 7, 7);
    const QColor symbol = m_isOn ? desktoppalette::adaptiveAccent(pal) : desktoppalette::primary(pal, 0.8);
    playbooksymbol::paint(p, QRectF(rect()), m_choice.symbol, symbol, 15);
}

#include "moc_PlaybookIconCell.cpp"
