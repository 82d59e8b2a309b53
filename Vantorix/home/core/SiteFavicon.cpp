#include "home/core/SiteFavicon.h"

#include "platform/SaveFile.h"

#include "foundation/DetachedTask.h"

#include "platform/Clock.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPointer>
#include <QRegularExpression>
#include <QBuffer>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

namespace {

bool isLightGlyph(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    qint64 opaque = 0;
    qint64 light = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QColor c = argb.pixelColor(x, y);
            if (c.alpha() < 128)
                continue;
            ++opaque;
            light += c.lightnessF() > 0.85 && c.hslSaturationF() < 0.2 ? 1 : 0;
        }
    }
    // A glyph has see-through parts and is light where it is drawn.
    return opaque > 0 && opaque < qint64(argb.width()) * argb.height() * 9 / 10 && light * 10 >= opaque * 8;
}

std::optional<SiteFavicon::Icon> readCacheFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > SiteFavicon::kMaxBytes * 4)
        return std::nullopt;
    return SiteFavicon::decode(file.readAll());
}

bool writeCacheFile(const QString &path, const QImage &image)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return savefile::commitWhole(file, png);
}

} // namespace

SiteFavicon::SiteFavicon(Clock &clock, QString cacheFolder, Fetcher fetch, QObject *parent)
    : QObject(parent), m_clock(clock), m_folder(std::move(cacheFolder)), m_fetch(std::move(fetch))
{}

QString SiteFavicon::normalizedHost(const QString &site)
{
    const QString trimmed = site.trimmed();
    if (trimmed.isEmpty())
        return {};
    QUrl url(trimmed, QUrl::StrictMode);
    if (url.host().isEmpty())
        url = QUrl(QStringLiteral("https://") + trimmed, QUrl::StrictMode);
    // The ASCII form: it names the file and goes into the address.
    QString host = QString::fromLatin1(QUrl::toAce(url.host())).toLower();
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);
    // Letters, digits and hyphens between dots, and at least one dot: no
    // address literal, no local name, nothing that could leave the folder.
    static const QRegularExpression plainHost(
        QStringLiteral("^(?=.{1,253}$)([a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?\\.)+[a-z][a-z0-9-]{0,61}[a-z0-9]$"));
    return plainHost.match(host).hasMatch() ? host : QString();
}

std::optional<SiteFavicon::Icon> SiteFavicon::decode(const QByteArray &body)
{
    if (body.isEmpty() || body.size() > kMaxBytes * 4)
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(4); // megabytes: far above any icon
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > 4 * kMaxSide || size.height() > 4 * kMaxSide)
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    if (image.width() > kMaxSide || image.height() > kMaxSide)
        image = image.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return Icon{image, isLightGlyph(image)};
}

QString SiteFavicon::cacheFile(const QString &host) const
{
    return m_folder + QLatin1Char('/') + host + QStringLiteral(".png");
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

QCoro::Task<void> SiteFavicon::load(QPointer<SiteFavicon> self, QString host)
{
    const QString path = self->cacheFile(host);
    std::optional<Icon> icon = co_await QtConcurrent::run(&readCacheFile, path);
    if (!self)
        co_return;
    if (icon) {
        self->keep(host, *icon);
        co_return;
    }
    if (!self->m_fetch)
        co_return;
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPath(QStringLiteral("/favicon.ico"));
    Answer answer;
    try {
        answer = co_await self->m_fetch(url);
    } catch (const std::exception &) {
        co_return; // tried again after the retry window
    }
    if (answer.status != 200 || answer.body.size() > kMaxBytes)
        co_return;
    icon = co_await QtConcurrent::run(&SiteFavicon::decode, answer.body);
    if (!self || !icon)
        co_return;
    const QImage image = icon->image;
    co_await QtConcurrent::run(&writeCacheFile, path, image);
    if (self)
        self->keep(host, *icon);
}

void SiteFavicon::keep(const QString &host, const Icon &icon)
{
    m_icons.insert(host, icon);
    Q_EMIT iconArrived(host);
}

#include "moc_SiteFavicon.cpp"
