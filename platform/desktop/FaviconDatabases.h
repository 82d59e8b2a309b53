#pragma once
// The icons the user's web browsers keep for the sites they visited, read
// without disturbing them: each profile's database is opened read-only and
// immutable (no lock, nothing written), only the rows of the site's pages
// and their icons are read, at most one picture is copied, and the
// connection is closed at once. Called off the GUI thread.

#include <QByteArray>
#include <QString>
#include <optional>

class FaviconDatabases {
public:
    // No blob larger than this is read.
    static constexpr qint64 kMaxBlobBytes = 1024 * 1024;

    virtual ~FaviconDatabases() = default;
    // The bytes of the icon of a site's https pages (with or without "www.")
    // from the newest-modified profile that has one; none when none does.
    // The caller decides whether the bytes make an icon; older profiles are
    // not asked once one answered.
    virtual std::optional<QByteArray> iconFor(const QString &host) const = 0;
};
