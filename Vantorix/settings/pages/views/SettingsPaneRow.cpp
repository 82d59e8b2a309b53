#include "settings/pages/views/SettingsPaneRow.h"

#include "settings/components/views/DesktopSymbol.h"
#include "settings/views/DesktopPalette.h"

#include <QPainter>

SettingsPaneRow::SettingsPaneRow(SettingsPane pane, bool selected, QWidget *parent)
    : PageRowButton(parent), m_pane(pane), m_selected(selected)
{
    setText(settingspane::title(pane));
    setAccessibleName(settingspane::title(pane));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SettingsPaneRow::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QSize SettingsPaneRow::sizeHint() const
{
    QFont f = font();
    f.setPixelSize(14);
    return {220, QFontMetrics(f).height() + 20};
}

void SettingsPaneRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const QColor primary = palette().color(QPalette::WindowText);
    if (m_selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(desktoppalette::withAlpha(primary, 0.06));
        p.drawRoundedRect(r, 10, 10);
    }
    const QColor ink = m_selected ? primary : palette().color(QPalette::PlaceholderText);
    // The pane's symbol, 16 points in its 24-point frame.
    desktopsymbol::paint(p, QRectF(16, r.center().y() - 12, 24, 24), settingspane::listSymbol(m_pane), ink, 16);
    QFont f = font();
    f.setPixelSize(14);
    f.setWeight(QFont::Medium);
    p.setFont(f);
    p.setPen(ink);
    const QRectF textRect(16 + 24 + 12, 0, r.width() - 16 - 24 - 12 - 16 - 3, r.height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(f).elidedText(text(), Qt::ElideRight, int(textRect.width())));
    if (m_selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(desktoppalette::accent());
        p.drawRoundedRect(QRectF(r.right() - 16 - 3, r.center().y() - 8, 3, 16), 1.5, 1.5);
    }
    paintFocusRing(p);
}

#include "moc_SettingsPaneRow.cpp"
