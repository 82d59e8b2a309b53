#pragma once
// The favicon databases of the browsers installed for this user: the
// "Favicons" file of every profile folder of the Chromium-family browsers
// under the configuration folder (Chrome, Chromium, Edge, Brave, Vivaldi,
// Opera and their channels), and Firefox's "favicons.sqlite" of each profile.
// The newest-modified file is asked first; the first that holds an icon of
// the site's https pages answers, and the older ones are not opened. Every
// lookup asks each file's date anew; a folder's list of entries is kept
// while the folder's own stat is unchanged (its date settled: well past a
// tick of the file system's clock) and listed again once it changes. A file
// is opened as a fully encoded file: URI with "immutable=1" (so "?", "#" or
// "%" in a profile path cannot change what is opened), on the system's file
// layer with the path taken as given (no look at each of its folders; a
// file that is itself a link goes through the stock layer); a corrupt file
// is nothing found. A file is not the browser's to be trusted: one whose
// icon tables are not tables (views, whose query could run for ever) is
// skipped, a lookup stops at its deadline (every file it asked included)
// and reads at most maxRows bitmaps.

#include "platform/desktop/FaviconDatabases.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QStringList>
#include <chrono>

class LinuxFaviconDatabases : public FaviconDatabases {
public:
    struct Candidate {
        QString path;
        QDateTime modified;
        bool firefox = false;
    };

    using Deadline = std::chrono::steady_clock::time_point;
    struct Limits {
        std::chrono::milliseconds deadline{1000};
        int maxRows = 2000;
    };

    // configHome: $XDG_CONFIG_HOME (~/.config); firefoxHome: ~/.mozilla/firefox.
    LinuxFaviconDatabases(QString configHome, QString firefoxHome);
    LinuxFaviconDatabases(QString configHome, QString firefoxHome, Limits limits);
    // Over the user's own folders.
    static LinuxFaviconDatabases forUser();

    // The Chromium-family folders under the configuration folder, in order.
    static QStringList chromiumFolders();
    // Every profile's database, newest first (equal dates keep their order).
    QList<Candidate> candidates() const;
    std::optional<QByteArray> iconFor(const QString &host) const override;

    // One file's answer: its widest icon of the site's https pages (within
    // the default limits, or the ones given).
    static std::optional<QByteArray> query(const Candidate &candidate, const QString &host);
    static std::optional<QByteArray> query(const Candidate &candidate, const QString &host, Deadline deadline,
                                           int maxRows);
    // The URI the file is opened by.
    static QByteArray immutableUri(const QString &path);

private:
    // What a folder's stat said: the same folder, unchanged, lists the same.
    struct FolderStamp {
        quint64 device = 0, inode = 0;
        qint64 modifiedSec = 0, modifiedNsec = 0, changedSec = 0, changedNsec = 0;
        bool operator==(const FolderStamp &) const = default;
    };
    struct FolderListing {
        FolderStamp stamp;
        QList<QByteArray> entries;
    };
    // The folder's entries, listed again only when its stamp changed.
    QList<QByteArray> entriesOf(const QByteArray &folder) const;

    QString m_configHome;
    QString m_firefoxHome;
    Limits m_limits;
    mutable QMutex m_listingsLock;
    mutable QHash<QByteArray, FolderListing> m_listings;
};
