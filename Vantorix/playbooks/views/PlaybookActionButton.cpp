#include "playbooks/views/PlaybookActionButton.h"

#include "playbooks/views/PlaybookSymbol.h"
#include "settings/views/DesktopPalette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

PlaybookActionButton::PlaybookActionButton(const QString &title, std::optional<QString> systemName, Kind kind,
                                           int height, QWidget *parent)
    : QAbstractButton(parent), m_systemName(std::move(systemName)), m_kind(kind), m_height(height)
{
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont PlaybookActionButton::titleFont() const
{
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(m_kind == Kind::Primary ? QFont::DemiBold : QFont::Medium);
    return f;
}

QSize PlaybookActionButton::sizeHint() const
{
    const double inset = m_kind == Kind::Primary ? 14 : 12;
    double width = QFontMetricsF(titleFont()).horizontalAdvance(text());
    if (m_systemName)
        width += 11 + 6;
    return {int(std::ceil(width + 2 * inset)), m_height};
}

QColor PlaybookActionButton::fillColour() const
{
    const QPalette &pal = palette();
    if (!isEnabled())
        return desktoppalette::primary(pal, m_kind == Kind::Primary ? 0.08 : 0.05);
    if (m_kind == Kind::Primary)
        return desktoppalette::withAlpha(desktoppalette::accent(), m_hovered ? 0.88 : 1.0);
    return desktoppalette::primary(pal, m_hovered ? 0.10 : 0.05);
}

QColor PlaybookActionButton::contentColour() const
{
    const QPalette &pal = palette();
    if (!isEnabled())
        return desktoppalette::primary(pal, 0.35);
    return m_kind == Kind::Primary ? QColor(Qt::white) : desktoppalette::primary(pal, 0.85);
}

void PlaybookActionButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PlaybookActionButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PlaybookActionButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(m_kind == Kind::Secondary ? QPen(desktoppalette::primary(palette(), 0.10), 1) : QPen(Qt::NoPen));
    p.setBrush(fillColour());
    p.drawRoundedRect(face, 8, 8);
    const QFont f = titleFont();
    const double textWidth = QFontMetricsF(f).horizontalAdvance(text());
    const double contentWidth = textWidth + (m_systemName ? 11 + 6 : 0);
    double x = (width() - contentWidth) / 2;
    if (m_systemName) {
        playbooksymbol::paint(p, QRectF(x, (height() - 11) / 2.0, 11, 11), *m_systemName, contentColour(), 11);
        x += 11 + 6;
    }
    p.setFont(f);
    p.setPen(contentColour());
    p.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

#include "moc_PlaybookActionButton.cpp"
