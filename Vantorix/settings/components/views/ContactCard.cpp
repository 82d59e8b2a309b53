#include "settings/components/views/ContactCard.h"

#include "settings/components/views/ComponentGlyph.h"
#include "settings/views/DesktopPalette.h"
#include "settings/views/SettingsCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The 48-point circle with the initials.
class ContactAvatar : public QWidget {
public:
    ContactAvatar(QString initials, QWidget *parent) : QWidget(parent), m_initials(std::move(initials))
    {
        setFixedSize(48, 48);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(QPointF(0, 0), QPointF(48, 48));
        fill.setColorAt(0, desktoppalette::withAlpha(desktoppalette::accent(), 0.2));
        fill.setColorAt(1, desktoppalette::withAlpha(desktoppalette::accent(), 0.1));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QRectF(0, 0, 48, 48));
        QFont f = font();
        f.setPixelSize(18);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(desktoppalette::accent());
        p.drawText(QRectF(0, 0, 48, 48), Qt::AlignCenter, m_initials);
    }

private:
    QString m_initials;
};

} // namespace

ContactCallButton::ContactCallButton(QWidget *parent) : QAbstractButton(parent)
{
    setFixedSize(36, 36);
    setToolTip(QStringLiteral("Call"));
    setAccessibleName(QStringLiteral("Call"));
}

void ContactCallButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(2, 1, 32, 32);
    if (isEnabled()) {
        // The green shadow, 2 below.
        p.setPen(Qt::NoPen);
        p.setBrush(desktoppalette::withAlpha(QColor(Qt::green).darker(130), 0.3));
        p.drawEllipse(circle.translated(0, 2));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(isEnabled() ? QColor(52, 199, 89) : desktoppalette::withAlpha(QColor(Qt::gray), 0.35));
    p.drawEllipse(circle);
    componentglyph::paint(p, circle, QStringLiteral("phone.fill"), Qt::white, 14, true);
}

ContactCard::ContactCard(ContactInfo contact, QWidget *parent)
    : QWidget(parent), m_contact(std::move(contact)), m_avatar(new ContactAvatar(m_contact.initials(), this)),
      m_name(new QLabel(this)), m_number(new QLabel(this)), m_call(new ContactCallButton(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    row->addWidget(m_avatar, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setText(m_contact.displayName());
    QFont nameFont = m_name->font();
    nameFont.setPixelSize(16);
    nameFont.setWeight(QFont::DemiBold);
    m_name->setFont(nameFont);
    m_name->setMinimumWidth(1);
    m_number->setTextFormat(Qt::PlainText);
    m_number->setText(numberLine());
    QFont numberFont = m_number->font();
    numberFont.setPixelSize(13);
    numberFont.setItalic(!hasPhoneNumber());
    m_number->setFont(numberFont);
    QPalette pal = m_number->palette();
    pal.setColor(QPalette::WindowText, desktoppalette::primary(pal, hasPhoneNumber() ? 0.55 : 0.3));
    m_number->setPalette(pal);
    m_number->setMinimumWidth(1);
    texts->addWidget(m_name);
    texts->addWidget(m_number);
    row->addLayout(texts, 1);
    row->addWidget(m_call, 0, Qt::AlignVCenter);
    m_call->setEnabled(hasPhoneNumber());
    // Shown only while the pointer is on the card; its place is kept.
    QSizePolicy keep = m_call->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_call->setSizePolicy(keep);
    m_call->hide();
    connect(m_call, &QAbstractButton::clicked, this, &ContactCard::callRequested);
    setAttribute(Qt::WA_Hover);
}

QString ContactCard::numberLine() const
{
    const QStringList numbers = m_contact.phoneNumbers();
    return numbers.isEmpty() ? QStringLiteral("No phone number") : numbers.first();
}

void ContactCard::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    m_call->setVisible(hovered);
    update();
}

void ContactCard::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void ContactCard::leaveEvent(QEvent *event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

// The press is the control's own: passed on, it would reach a window's drag
// handle and start moving the window.
void ContactCard::mousePressEvent(QMouseEvent *event)
{
    event->setAccepted(event->button() == Qt::LeftButton);
}

void ContactCard::mouseReleaseEvent(QMouseEvent *event)
{
    // The call button takes its own clicks (none while it is disabled); the rest of the card is the tap.
    const QPoint at = event->position().toPoint();
    const bool onCallButton = m_call->isVisible() && m_call->geometry().contains(at);
    if (event->button() == Qt::LeftButton && rect().contains(at) && !onCallButton)
        Q_EMIT tapped();
    QWidget::mouseReleaseEvent(event);
}

void ContactCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    SettingsCard::paintSurface(p, QRectF(rect()), palette());
}

#include "moc_ContactCard.cpp"
