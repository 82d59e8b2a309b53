#include "settings/pages/views/LanguageChip.h"

#include "foundation/OutsideText.h"

#include "settings/views/DesktopPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

LanguageChip::LanguageChip(const QString &name, QWidget *parent)
    : QWidget(parent), m_name(name), m_remove(new QToolButton(this))
{
    auto *label = new QLabel(name, this);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    label->setFont(font);
    m_remove->setText(QStringLiteral("×"));
    m_remove->setAutoRaise(true);
    m_remove->setCursor(Qt::PointingHandCursor);
    m_remove->setAccessibleName(QStringLiteral("Remove ") + name);
    m_remove->setToolTip(outsidetext::toolTip(QStringLiteral("Remove ") + name));
    m_remove->setForegroundRole(QPalette::PlaceholderText);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 5, 6, 5);
    row->setSpacing(5);
    row->addWidget(label);
    row->addWidget(m_remove);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_remove, &QToolButton::clicked, this, &LanguageChip::removeRequested);
}

void LanguageChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    const double radius = r.height() / 2;
    p.setBrush(desktoppalette::withAlpha(desktoppalette::accent(), 0.12));
    p.setPen(QPen(desktoppalette::withAlpha(desktoppalette::accent(), 0.35), 0.5));
    p.drawRoundedRect(r, radius, radius);
}

#include "moc_LanguageChip.cpp"
