#pragma once
// Site icons by host, shared by the views that show a site beside a name.
// request() fetches a site's icon once (again only after more than 600 s when
// it failed, never again after it succeeded): from the browsers' favicon
// databases first (no network then), else from the site itself at
// "https://<host>/favicon.ico", else from the icon service's
// "https://<service>/ip3/<host>.ico" when one is set (https only, no
// redirects, bodies capped at 1 MiB, text answers refused). The picture is
// decoded off the GUI thread within a size limit and must be at least 8 wide.
// Icons live in memory only: nothing about the sites is written to disk.
// The browsers' files are read on a pool of the object's own (two threads),
// never Qt's global one that painting also uses: a file that answers slowly
// holds up only other lookups.
// cachedIcon() answers from memory at once.

#include <QCoroTask>

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QUrl>
#include <functional>
#include <optional>

class Clock;
class FaviconDatabases;

class SiteFavicon : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxBytes = 1024 * 1024;
    static constexpr int kMinWidth = 8;
    static constexpr int kMaxSide = 256;
    static constexpr qint64 kRetrySeconds = 600;
    static constexpr int kLookupThreads = 2;

    struct Icon {
        QImage image;
        // Mostly white or light grey: a glyph meant for a dark tile.
        bool isLightGlyph = false;
    };
    struct Answer {
        int status = 0;
        QByteArray body;
        QString contentType; // empty when the answer named none
    };
    // GET of an https address, no credentials, no redirects, the body cut past
    // kMaxBytes; throws on a transport error or a cut body.
    using Fetcher = std::function<QCoro::Task<Answer>(QUrl)>;

    // databases: the browsers' favicons (none: not read); iconService: the
    // icon service's https origin (empty: not asked).
    SiteFavicon(Clock &clock, Fetcher fetch, FaviconDatabases *databases = nullptr, QUrl iconService = {},
                QObject *parent = nullptr);
    // Lookups not begun are dropped; the one under way is waited for.
    ~SiteFavicon() override;

    // "https://www.Example.com/a" and " example.com " → "example.com"; empty
    // for no host or one that is not a plain host name.
    static QString normalizedHost(const QString &site);
    // The decoded icon of a body, or none (not a picture, too large, empty,
    // narrower than kMinWidth).
    static std::optional<Icon> decode(const QByteArray &body);
    // A light mark on a mostly transparent ground (a 16 by 16 sample).
    static bool isLightGlyph(const QImage &image);

    std::optional<Icon> cachedIcon(const QString &site) const;
    void request(const QString &site);

Q_SIGNALS:
    void iconArrived(const QString &host);

private:
    static QCoro::Task<void> load(QPointer<SiteFavicon> self, QString host);
    static QCoro::Task<std::optional<Icon>> fromNetwork(QPointer<SiteFavicon> self, QUrl url);
    void keep(const QString &host, const Icon &icon);

    Clock &m_clock;
    Fetcher m_fetch;
    FaviconDatabases *m_databases;
    QThreadPool m_lookups;
    QUrl m_service;
    QHash<QString, Icon> m_icons;
    QHash<QString, qint64> m_lastAttemptMs;
};
