#include "settings/components/views/FilterChip.h"

#include "settings/components/views/ComponentGlyph.h"
#include "settings/views/DesktopPalette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr int kChipHeight = 26;
constexpr int kChipPadding = 9;
constexpr int kChipSpacing = 5;
constexpr int kChipLeadingSize = 12;
} // namespace

FilterChip::FilterChip(const QString &title, bool isOn, const QString &leadingSymbol, QWidget *parent)
    : QAbstractButton(parent), m_leading(leadingSymbol)
{
    setText(title);
    setCheckable(true);
    setChecked(isOn);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::toggled, this, [this] {
        updateGeometry();
        update();
    });
}

QFont FilterChip::titleFont() const
{
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(isOn() ? QFont::DemiBold : QFont::Normal);
    return f;
}

QColor FilterChip::capsuleColour() const
{
    if (isOn())
        return desktoppalette::adaptiveAccentTint(palette());
    return desktoppalette::primary(palette(), m_hovered ? 0.08 : 0.045);
}

QColor FilterChip::foreground() const
{
    return isOn() ? desktoppalette::adaptiveAccent(palette()) : desktoppalette::primary(palette(), 0.8);
}

QSize FilterChip::sizeHint() const
{
    // Rounded up, with a pixel to spare: the text is laid out at fractional widths.
    int width = int(std::ceil(QFontMetricsF(titleFont()).horizontalAdvance(text()))) + 1;
    if (m_leadingView)
        width += m_leadingView->sizeHint().width() + kChipSpacing;
    else if (!m_leading.isEmpty())
        width += kChipLeadingSize + kChipSpacing;
    return {width + 2 * kChipPadding, kChipHeight};
}

void FilterChip::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void FilterChip::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void FilterChip::setLeadingView(QWidget *view)
{
    delete m_leadingView;
    m_leadingView = view;
    if (view) {
        view->setParent(this);
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
        const QSize size = view->sizeHint();
        view->setGeometry(kChipPadding, (kChipHeight - size.height()) / 2, size.width(), size.height());
        view->show();
    }
    updateGeometry();
    update();
}

bool FilterChip::hitButton(const QPoint &pos) const
{
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    return capsule.contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void FilterChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(capsuleColour());
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    double x = kChipPadding;
    if (m_leadingView) {
        x += m_leadingView->width() + kChipSpacing;
    } else if (!m_leading.isEmpty()) {
        componentglyph::paint(p, QRectF(x, 0, kChipLeadingSize, height()), m_leading, foreground(), kChipLeadingSize);
        x += kChipLeadingSize + kChipSpacing;
    }
    p.setFont(titleFont());
    p.setPen(foreground());
    p.drawText(QRectF(x, 0, width() - x - kChipPadding, height()), Qt::AlignVCenter | Qt::AlignLeft, shownText());
}

QString FilterChip::shownText() const
{
    double x = kChipPadding;
    if (m_leadingView)
        x += m_leadingView->width() + kChipSpacing;
    else if (!m_leading.isEmpty())
        x += kChipLeadingSize + kChipSpacing;
    return QFontMetricsF(titleFont()).elidedText(text(), Qt::ElideRight, width() - x - kChipPadding);
}

#include "moc_FilterChip.cpp"
