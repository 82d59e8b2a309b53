#include "settings/components/views/DesktopListCard.h"

#include "settings/views/DesktopPalette.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

namespace {
constexpr double kListCardRadius = 12;
} // namespace

DesktopListCard::DesktopListCard(QWidget *parent) : QWidget(parent), m_rows(new QVBoxLayout(this))
{
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
}

void DesktopListCard::addRow(QWidget *row)
{
    m_rows->addWidget(row);
}

void DesktopListCard::resizeEvent(QResizeEvent *event)
{
    // The rows, backgrounds included, are clipped to the rounded card.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kListCardRadius, kListCardRadius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
    QWidget::resizeEvent(event);
}

void DesktopListCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(palette().color(QPalette::Base));
    p.setPen(QPen(desktoppalette::primary(palette(), 0.1), 1));
    p.drawRoundedRect(r, kListCardRadius, kListCardRadius);
}

DesktopListDivider::DesktopListDivider(double leading, QWidget *parent) : QWidget(parent), m_leading(leading)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DesktopListDivider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(QRectF(m_leading, 0, width() - m_leading, 1), desktoppalette::primary(palette(), 0.1));
}

DesktopListSectionTitle::DesktopListSectionTitle(const QString &title, QWidget *parent) : QLabel(title, parent)
{
    setTextFormat(Qt::PlainText);
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, desktoppalette::secondary(pal));
    setPalette(pal);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setContentsMargins(0, 20, 0, 8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

#include "moc_DesktopListCard.cpp"
