#pragma once
// The update feed: an RSS document whose items each offer one version as an
// enclosure with its address, length and Ed25519 signature:
//
//   <rss xmlns:vx="https://vantorix.app/xml/update"><channel><item>
//     <title>Vantorix 1.2.0</title>
//     <enclosure url="https://…/Vantorix-1.2.0.tar.gz" length="123456"
//                type="application/gzip" vx:version="1.2.0" vx:edSignature="<base64>"/>
//   </item></channel></rss>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

struct AppcastItem {
    QString version;
    QUrl url;
    qint64 length = 0;
    QByteArray signature; // 64 bytes, decoded
    friend bool operator==(const AppcastItem &, const AppcastItem &) = default;
};

namespace appcast {

// The feed's complete items; an item without a version, address, positive
// length or a 64-byte signature is left out. Nothing when the text is not RSS.
std::optional<QList<AppcastItem>> parse(const QByteArray &xml);

// Dotted numeric versions compared part by part ("1.10" > "1.9", "1.0" == "1");
// nothing when either is not such a version.
std::optional<int> compareVersions(const QString &a, const QString &b);

// The newest item strictly newer than the current version, if any.
std::optional<AppcastItem> newestUpdate(const QList<AppcastItem> &items, const QString &currentVersion);

} // namespace appcast
