#pragma once
// Site icons by host, shared by the views that show a site beside a name.
// request() fetches a site's icon once (again only after 600 s when it
// failed): from the copy kept in the cache folder, else from the site itself
// at "https://<host>/favicon.ico" (https only, no redirects, the body capped);
// the picture is decoded off the GUI thread within a size limit and kept as a
// PNG named after the host. cachedIcon() answers from memory at once.

#include <QCoroTask>

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <optional>

class Clock;

class SiteFavicon : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxBytes = 256 * 1024;
    static constexpr int kMaxSide = 256;
    static constexpr qint64 kRetrySeconds = 600;

    struct Icon {
        QImage image;
        // Mostly white or light grey: a glyph meant for a dark tile.
        bool isLightGlyph = false;
    };
    struct Answer {
        int status = 0;
        QByteArray body;
    };
    // GET of an https address, no credentials, no redirects, the body cut past
    // kMaxBytes; throws on a transport error or a cut body.
    using Fetcher = std::function<QCoro::Task<Answer>(QUrl)>;

    // cacheFolder: where the icons are kept ("…/Vantorix/favicons").
    SiteFavicon(Clock &clock, QString cacheFolder, Fetcher fetch, QObject *parent = nullptr);

    // "https://www.Example.com/a" and " example.com " → "example.com"; empty
    // for no host or one that is not a plain host name.
    static QString normalizedHost(const QString &site);
    // The decoded icon of a body, or none (not a picture, too large, empty).
    static std::optional<Icon> decode(const QByteArray &body);

    std::optional<Icon> cachedIcon(const QString &site) const;
    void request(const QString &site);
    QString cacheFile(const QString &host) const;

Q_SIGNALS:
    void iconArrived(const QString &host);

private:
    static QCoro::Task<void> load(QPointer<SiteFavicon> self, QString host);
    void keep(const QString &host, const Icon &icon);

    Clock &m_clock;
    QString m_folder;
    Fetcher m_fetch;
    QHash<QString, Icon> m_icons;
    QHash<QString, qint64> m_lastAttemptMs;
};
