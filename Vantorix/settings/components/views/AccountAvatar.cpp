#include "settings/components/views/AccountAvatar.h"

#include "settings/core/AccountProfileStore.h"
#include "settings/views/DesktopPalette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

AccountAvatar::AccountAvatar(QString email, double size, AccountProfileStore &profile, QWidget *parent)
    : QWidget(parent), m_email(std::move(email)), m_size(size), m_profile(profile)
{
    setFixedSize(int(size), int(size));
    setAccessibleName(QString());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    for (auto signal : {&AccountProfileStore::namesChanged, &AccountProfileStore::photoChanged})
        connect(&profile, signal, this, qOverload<>(&QWidget::update));
}

void AccountAvatar::setEmail(const QString &email)
{
    m_email = email;
    update();
}

QString AccountAvatar::initial() const
{
    return AccountProfileStore::initial(m_profile.displayName(), m_email);
}

bool AccountAvatar::showsPhoto() const
{
    return !m_profile.photo().isNull();
}

void AccountAvatar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square(0, 0, m_size, m_size);
    QPainterPath circle;
    circle.addEllipse(square);
    p.save();
    p.setClipPath(circle);
    if (const QImage photo = m_profile.photo(); !photo.isNull()) {
        // Scaled to fill, the excess cut off by the circle.
        const QSizeF filled = QSizeF(photo.size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(square.center().x() - filled.width() / 2, square.center().y() - filled.height() / 2,
                           filled.width(), filled.height()),
                    photo);
    } else {
        QLinearGradient fill(square.topLeft(), square.bottomRight());
        fill.setColorAt(0, desktoppalette::cyan());
        fill.setColorAt(1, desktoppalette::accent());
        p.fillRect(square, fill);
        QFont f = font();
        f.setPixelSize(std::max(1, int(m_size * 0.4)));
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(square, Qt::AlignCenter, initial());
    }
    p.restore();
    p.setPen(QPen(desktoppalette::primary(palette(), 0.08), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(square.adjusted(0.25, 0.25, -0.25, -0.25));
}

#include "moc_AccountAvatar.cpp"
