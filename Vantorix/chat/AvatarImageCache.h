#pragma once
// The employees' avatar pictures: the address of each employee's picture and
// one in-memory store of decoded pictures for the run, with at most one
// download per address at a time. A download that fails stores nothing, so
// the next request tries again. Main thread only.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace avatars {

// The picture of a seed: a seed that is itself an address is used only when
// it is https (or http to this machine); any other seed is the service's
// "<base>/api/avatar/<seed>.webp", the seed one percent-encoded path segment.
// None: the avatar shows the initials.
std::optional<QUrl> avatarURL(const QString &seed, const QString &serviceBase);

} // namespace avatars

class AvatarImageCache : public QObject {
    Q_OBJECT
public:
    // Fetches an address; the body (empty: failed) is handed back on the main thread.
    using Fetch = std::function<void(const QUrl &url, std::function<void(const QByteArray &body)> done)>;

    explicit AvatarImageCache(Fetch fetch, QObject *parent = nullptr);

    std::optional<QImage> image(const QString &address) const;
    bool isLoading(const QString &address) const { return m_inflight.contains(address); }
    // The cached picture at once; else starts the download unless one runs
    // (that caller is served, this one finds the picture next time).
    void load(const QString &address, std::function<void(std::optional<QImage>)> completion);

private:
    Fetch m_fetch;
    QHash<QString, QImage> m_cache;
    QSet<QString> m_inflight;
};
