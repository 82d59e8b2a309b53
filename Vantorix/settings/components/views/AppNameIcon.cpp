#include "settings/components/views/AppNameIcon.h"

#include "settings/components/views/ApplicationIconImage.h"

#include "settings/AppIconLookup.h"
#include "settings/core/AppNameKeys.h"

#include "home/core/SiteFavicon.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

AppNameIcon::AppNameIcon(std::optional<QString> name, double size, AppIconLookup &lookup, SiteFavicon *favicons,
                         QWidget *parent)
    : QWidget(parent), m_name(std::move(name)), m_size(size), m_lookup(lookup), m_favicons(favicons)
{
    setFixedSize(int(size), int(size));
    connect(&lookup, &AppIconLookup::indexReady, this, qOverload<>(&QWidget::update));
    if (m_favicons)
        connect(m_favicons, &SiteFavicon::iconArrived, this, qOverload<>(&QWidget::update));
}

namespace {
QString siteOf(const std::optional<QString> &name)
{
    return name ? appnamekeys::siteHost(*name).value_or(QString()) : QString();
}
} // namespace

bool AppNameIcon::showsFavicon() const
{
    return !showsApplicationIcon() && m_favicons && m_favicons->cachedIcon(siteOf(m_name)).has_value();
}

QIcon AppNameIcon::applicationIcon() const
{
    if (!m_name)
        return {};
    const auto found = m_lookup.icon(*m_name);
    return found ? ApplicationIconImage::iconOf(*found) : QIcon();
}

bool AppNameIcon::showsApplicationIcon() const
{
    return !applicationIcon().isNull();
}

void AppNameIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square(0, 0, m_size, m_size);
    if (const QIcon icon = applicationIcon(); !icon.isNull()) {
        icon.paint(&p, square.toRect());
        return;
    }
    const QString site = siteOf(m_name);
    if (m_favicons && !site.isEmpty()) {
        if (const auto favicon = m_favicons->cachedIcon(site)) {
            QPainterPath tile;
            tile.addRoundedRect(square, 0.22 * m_size, 0.22 * m_size);
            p.setClipPath(tile);
            QRectF inner = square;
            if (favicon->isLightGlyph) {
                p.fillRect(square, Qt::black);
                inner = square.adjusted(0.14 * m_size, 0.14 * m_size, -0.14 * m_size, -0.14 * m_size);
            }
            p.drawImage(inner, favicon->image);
            return;
        }
        m_favicons->request(site);
    }
    const QString name = m_name.value_or(QString());
    p.setPen(Qt::NoPen);
    p.setBrush(appnamekeys::placeholderColor(name));
    p.drawRoundedRect(square, 0.26 * m_size, 0.26 * m_size);
    QFont f = font();
    f.setPixelSize(std::max(1, int(0.55 * m_size)));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(square, Qt::AlignCenter, appnamekeys::placeholderLetter(name));
}

#include "moc_AppNameIcon.cpp"
