#include "chat/AvatarImageCache.h"

#include <QHostAddress>
#include <QPointer>

namespace avatars {

namespace {

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

std::optional<QUrl> avatarURL(const QString &seed, const QString &serviceBase)
{
    if (seed.startsWith(QLatin1String("http"))) {
        const QUrl url(seed, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty())
            return std::nullopt;
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(url.host())))
            return url;
        return std::nullopt;
    }
    const QByteArray segment = QUrl::toPercentEncoding(seed);
    QString base = serviceBase;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl url(base + QStringLiteral("/api/avatar/") + QString::fromLatin1(segment) + QStringLiteral(".webp"),
                   QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace avatars

AvatarImageCache::AvatarImageCache(Fetch fetch, QObject *parent) : QObject(parent), m_fetch(std::move(fetch)) {}

std::optional<QImage> AvatarImageCache::image(const QString &address) const
{
    const auto it = m_cache.constFind(address);
    if (it == m_cache.constEnd())
        return std::nullopt;
    return *it;
}

void AvatarImageCache::load(const QString &address, std::function<void(std::optional<QImage>)> completion)
{
    if (const auto cached = image(address)) {
        completion(cached);
        return;
    }
    if (m_inflight.contains(address))
        return;
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return;
    m_inflight.insert(address);
    QPointer<AvatarImageCache> self(this);
    m_fetch(url, [self, address, completion](const QByteArray &body) {
        if (!self)
            return;
        self->m_inflight.remove(address);
        QImage picture;
        if (!body.isEmpty() && picture.loadFromData(body) && !picture.isNull()) {
            self->m_cache.insert(address, picture);
            completion(picture);
            return;
        }
        completion(std::nullopt);
    });
}

#include "moc_AvatarImageCache.cpp"
