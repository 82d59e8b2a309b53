#include "home/core/views/SiteBadgedIcon.h"

#include "home/core/SiteBadge.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

SiteBadgedIcon::SiteBadgedIcon(QImage icon, std::optional<QString> site, double size, SiteFavicon *favicons,
                               QWidget *parent)
    : QWidget(parent), m_icon(std::move(icon)), m_site(std::move(site)), m_size(size), m_favicons(favicons),
      m_fade(new QVariantAnimation(this))
{
    const int side = int(std::ceil(m_size + sitebadge::overhang(m_size)));
    setFixedSize(side, side);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_fade->setDuration(150);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    connect(m_fade, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    if (m_favicons)
        connect(m_favicons, &SiteFavicon::iconArrived, this, &SiteBadgedIcon::iconArrived);
    m_hadBadge = showsBadge();
    if (m_hadBadge)
        m_fade->setCurrentTime(m_fade->duration());
}

QSize SiteBadgedIcon::sizeHint() const
{
    return size();
}

bool SiteBadgedIcon::showsBadge() const
{
    return m_favicons && m_site && m_favicons->cachedIcon(*m_site).has_value();
}

void SiteBadgedIcon::setSite(std::optional<QString> site)
{
    if (site == m_site)
        return;
    m_site = std::move(site);
    m_hadBadge = showsBadge();
    m_fade->stop();
    m_fade->setCurrentTime(m_hadBadge ? m_fade->duration() : 0);
    if (isVisible())
        requestSite();
    update();
}

void SiteBadgedIcon::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    requestSite();
}

void SiteBadgedIcon::requestSite()
{
    if (m_favicons && m_site)
        m_favicons->request(*m_site);
}

void SiteBadgedIcon::iconArrived(const QString &host)
{
    if (!m_site || host != SiteFavicon::normalizedHost(*m_site))
        return;
    if (!m_hadBadge && showsBadge()) {
        m_hadBadge = true;
        m_fade->start();
    }
    update();
}

void SiteBadgedIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const std::optional<SiteFavicon::Icon> badge = m_favicons && m_site ? m_favicons->cachedIcon(*m_site)
                                                                        : std::nullopt;
    const double shown = m_fade->state() == QAbstractAnimation::Running ? m_fade->currentValue().toDouble() : 1.0;
    sitebadge::paint(p, QRectF(0, 0, m_size, m_size), m_icon, badge, shown);
}

#include "moc_SiteBadgedIcon.cpp"
