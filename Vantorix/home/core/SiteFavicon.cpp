#include "home/core/SiteFavicon.h"

#include "foundation/DetachedTask.h"

#include "platform/Clock.h"
#include "platform/desktop/FaviconDatabases.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

namespace {

std::optional<QByteArray> browserIconBytes(FaviconDatabases *databases, const QString &host)
{
    return databases ? databases->iconFor(host) : std::nullopt;
}

} // namespace

SiteFavicon::SiteFavicon(Clock &clock, Fetcher fetch, FaviconDatabases *databases, QUrl iconService, QObject *parent)
    : QObject(parent), m_clock(clock), m_fetch(std::move(fetch)), m_databases(databases),
      m_service(std::move(iconService))
{
    m_lookups.setMaxThreadCount(kLookupThreads);
    m_lookups.setObjectName(QStringLiteral("SiteFavicon lookups"));
}

SiteFavicon::~SiteFavicon()
{
    m_lookups.clear();
    m_lookups.waitForDone();
}

QString SiteFavicon::normalizedHost(const QString &site)
{
    const QString trimmed = site.trimmed();
    if (trimmed.isEmpty())
        return {};
    QUrl url(trimmed, QUrl::StrictMode);
    if (url.host().isEmpty())
        url = QUrl(QStringLiteral("https://") + trimmed, QUrl::StrictMode);
    // The ASCII form: it goes into the address.
    QString host = QString::fromLatin1(QUrl::toAce(url.host())).toLower();
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);
    // Letters, digits and hyphens between dots, at least one dot, a last label
    // that begins with a letter: no address literal, no local name.
    static const QRegularExpression plainHost(
        QStringLiteral("^(?=.{1,253}$)([a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?\\.)+[a-z][a-z0-9-]{0,61}[a-z0-9]$"));
    return plainHost.match(host).hasMatch() ? host : QString();
}

bool SiteFavicon::isLightGlyph(const QImage &image)
{
    if (image.isNull())
        return false;
    QImage sample(16, 16, QImage::Format_RGBA8888_Premultiplied);
    sample.fill(Qt::transparent);
    {
        QPainter p(&sample);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(0, 0, 16, 16), image);
    }
    double luminance = 0;
    double coverage = 0;
    for (int y = 0; y < 16; ++y) {
        const uchar *row = sample.constScanLine(y);
        for (int x = 0; x < 16; ++x) {
            const uchar *px = row + x * 4; // premultiplied R, G, B, A
            luminance += (0.2126 * px[0] + 0.7152 * px[1] + 0.0722 * px[2]) / 255.0;
            coverage += px[3] / 255.0;
        }
    }
    return coverage > 0 && coverage < 204.8 && luminance / coverage > 0.85;
}

std::optional<SiteFavicon::Icon> SiteFavicon::decode(const QByteArray &body)
{
    if (body.isEmpty() || body.size() > kMaxBytes)
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(4); // megabytes: far above any icon
    // A drawing has no pixels of its own: 32 wide.
    if (reader.format() == "svg" || reader.format() == "svgz")
        reader.setScaledSize(QSize(32, 32));
    const QSize size = reader.scaledSize().isValid() ? reader.scaledSize() : reader.size();
    if (!size.isValid() || size.width() > 4 * kMaxSide || size.height() > 4 * kMaxSide)
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull() || image.width() < kMinWidth)
        return std::nullopt;
    if (image.width() > kMaxSide || image.height() > kMaxSide)
        image = image.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return Icon{image, isLightGlyph(image)};
}

std::optional<SiteFavicon::Icon> SiteFavicon::cachedIcon(const QString &site) const
{
    const QString host = normalizedHost(site);
    const auto found = m_icons.constFind(host);
    if (host.isEmpty() || found == m_icons.constEnd())
        return std::nullopt;
    return *found;
}

void SiteFavicon::request(const QString &site)
{
    const QString host = normalizedHost(site);
    if (host.isEmpty() || m_icons.contains(host))
        return;
    const qint64 now = m_clock.monotonicMs();
    const auto last = m_lastAttemptMs.constFind(host);
    if (last != m_lastAttemptMs.constEnd() && now - *last <= kRetrySeconds * 1000)
        return;
    m_lastAttemptMs.insert(host, now);
    startDetached(load(QPointer<SiteFavicon>(this), host), QStringLiteral("[SiteFavicon] icon"));
}

QCoro::Task<std::optional<SiteFavicon::Icon>> SiteFavicon::fromNetwork(QPointer<SiteFavicon> self, QUrl url)
{
    if (!self || !self->m_fetch)
        co_return std::nullopt;
    Answer answer;
    try {
        answer = co_await self->m_fetch(url);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
    // An error page served as 200 is no icon.
    if (answer.status != 200 || answer.body.size() > kMaxBytes
        || answer.contentType.trimmed().startsWith(QLatin1String("text/"), Qt::CaseInsensitive))
        co_return std::nullopt;
    auto decoded = QtConcurrent::run(&SiteFavicon::decode, answer.body);
    std::optional<Icon> icon = co_await decoded;
    co_return icon;
}

QCoro::Task<void> SiteFavicon::load(QPointer<SiteFavicon> self, QString host)
{
    // The browsers' own copy first: no request leaves for a site the user has open.
    auto read = QtConcurrent::run(&self->m_lookups, [databases = self->m_databases, host]() -> std::optional<Icon> {
        const std::optional<QByteArray> bytes = browserIconBytes(databases, host);
        return bytes ? SiteFavicon::decode(*bytes) : std::nullopt;
    });
    std::optional<Icon> icon = co_await read;
    if (!self)
        co_return;
    if (!icon) {
        QUrl site;
        site.setScheme(QStringLiteral("https"));
        site.setHost(host);
        site.setPath(QStringLiteral("/favicon.ico"));
        icon = co_await fromNetwork(self, site);
    }
    if (!icon && self && self->m_service.isValid() && self->m_service.scheme() == QLatin1String("https")) {
        QUrl service = self->m_service;
        service.setPath(QStringLiteral("/ip3/") + host + QStringLiteral(".ico"));
        icon = co_await fromNetwork(self, service);
    }
    if (self && icon)
        self->keep(host, *icon);
}

void SiteFavicon::keep(const QString &host, const Icon &icon)
{
    m_icons.insert(host, icon);
    Q_EMIT iconArrived(host);
}

#include "moc_SiteFavicon.cpp"
