#include "platform/desktop/linux/LinuxFaviconDatabases.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStandardPaths>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// The widest plain favicon of the site's https pages, the newest among equals.
constexpr const char *kChromiumQuery =
    "SELECT b.image_data FROM icon_mapping m\n"
    "JOIN favicons f ON f.id = m.icon_id\n"
    "JOIN favicon_bitmaps b ON b.icon_id = m.icon_id\n"
    "WHERE f.icon_type = 1 AND length(b.image_data) > 0\n"
    "  AND ((m.page_url >= ?1 AND m.page_url < ?2) OR (m.page_url >= ?3 AND m.page_url < ?4))\n"
    "ORDER BY b.width DESC, b.last_updated DESC LIMIT 1";
constexpr const char *kFirefoxQuery =
    "SELECT i.data FROM moz_icons i\n"
    "JOIN moz_icons_to_pages ip ON ip.icon_id = i.id\n"
    "JOIN moz_pages_w_icons p ON p.id = ip.page_id\n"
    "WHERE length(i.data) > 0\n"
    "  AND ((p.page_url >= ?1 AND p.page_url < ?2) OR (p.page_url >= ?3 AND p.page_url < ?4))\n"
    "ORDER BY i.width DESC LIMIT 1";

} // namespace

LinuxFaviconDatabases::LinuxFaviconDatabases(QString configHome, QString firefoxHome)
    : m_configHome(std::move(configHome)), m_firefoxHome(std::move(firefoxHome))
{}

LinuxFaviconDatabases LinuxFaviconDatabases::forUser()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return LinuxFaviconDatabases(config, QDir::homePath() + QStringLiteral("/.mozilla/firefox"));
}

QStringList LinuxFaviconDatabases::chromiumFolders()
{
    return {QStringLiteral("google-chrome"),
            QStringLiteral("google-chrome-beta"),
            QStringLiteral("google-chrome-unstable"),
            QStringLiteral("chromium"),
            QStringLiteral("microsoft-edge"),
            QStringLiteral("microsoft-edge-beta"),
            QStringLiteral("microsoft-edge-dev"),
            QStringLiteral("BraveSoftware/Brave-Browser"),
            QStringLiteral("BraveSoftware/Brave-Browser-Beta"),
            QStringLiteral("BraveSoftware/Brave-Browser-Nightly"),
            QStringLiteral("vivaldi"),
            QStringLiteral("opera")};
}

namespace {

// The folder's entries that may be folders (not "." and ".."), in name
// order so that equal dates keep one order; none when it cannot be listed.
QList<QByteArray> faviconFolderEntries(const QByteArray &folder)
{
    QList<QByteArray> entries;
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return entries;
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.' && (entry->d_name[1] == 0 || (entry->d_name[1] == '.' && entry->d_name[2] == 0)))
            continue;
        if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK)
            continue;
        entries.append(QByteArray(entry->d_name));
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const QByteArray &a, const QByteArray &b) { return QFile::decodeName(a) < QFile::decodeName(b); });
    return entries;
}

} // namespace

QList<LinuxFaviconDatabases::Candidate> LinuxFaviconDatabases::candidates() const
{
    QList<Candidate> found;
    // Plain directory calls, each folder listed once: the lookup runs at
    // every new host, and most of the browsers' folders do not exist, so the
    // configuration folder is listed once rather than each of them tried.
    auto collect = [&found](const QByteArray &base, const char *fileName, bool firefox) {
        for (const QByteArray &entry : faviconFolderEntries(base)) {
            const QByteArray path = base + '/' + entry + '/' + fileName;
            struct stat info;
            if (::stat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
                continue;
            const qint64 ms = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
            found.append(Candidate{QFile::decodeName(path), QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC), firefox});
        }
    };
    if (!m_configHome.isEmpty()) {
        const QByteArray config = QFile::encodeName(m_configHome);
        // Listed folders by path, so that a parent ("BraveSoftware") is listed once.
        QHash<QByteArray, QList<QByteArray>> listed;
        auto holds = [&listed](const QByteArray &folder, const QByteArray &name) {
            auto it = listed.find(folder);
            if (it == listed.end())
                it = listed.insert(folder, faviconFolderEntries(folder));
            return it->contains(name);
        };
        for (const QString &folder : chromiumFolders()) {
            QByteArray parent = config;
            bool present = true;
            for (const QString &part : folder.split(QLatin1Char('/'))) {
                const QByteArray name = QFile::encodeName(part);
                if (!holds(parent, name)) {
                    present = false;
                    break;
                }
                parent += '/' + name;
            }
            if (present)
                collect(parent, "Favicons", false);
        }
    }
    if (!m_firefoxHome.isEmpty())
        collect(QFile::encodeName(m_firefoxHome), "favicons.sqlite", true);
    std::stable_sort(found.begin(), found.end(),
                     [](const Candidate &a, const Candidate &b) { return a.modified > b.modified; });
    return found;
}

std::optional<QByteArray> LinuxFaviconDatabases::iconFor(const QString &host) const
{
    for (const Candidate &candidate : candidates())
        if (auto bytes = query(candidate, host))
            return bytes; // the newest that answers; older files stay closed
    return std::nullopt;
}

QByteArray LinuxFaviconDatabases::immutableUri(const QString &path)
{
    // Fully encoded, so that "?", "#" and "%" in a folder name stay part of the path.
    return QUrl::fromLocalFile(path).toEncoded(QUrl::FullyEncoded) + "?immutable=1";
}

std::optional<QByteArray> LinuxFaviconDatabases::query(const Candidate &candidate, const QString &host)
{
    sqlite3 *db = nullptr;
    const QByteArray uri = immutableUri(candidate.path);
    std::optional<QByteArray> answer;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        const char *sql = candidate.firefox ? kFirefoxQuery : kChromiumQuery;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
            const QByteArray bounds[4] = {(QStringLiteral("https://") + host + QStringLiteral("/")).toUtf8(),
                                          (QStringLiteral("https://") + host + QStringLiteral("0")).toUtf8(),
                                          (QStringLiteral("https://www.") + host + QStringLiteral("/")).toUtf8(),
                                          (QStringLiteral("https://www.") + host + QStringLiteral("0")).toUtf8()};
            for (int i = 0; i < 4; ++i)
                sqlite3_bind_text(statement, i + 1, bounds[i].constData(), int(bounds[i].size()), SQLITE_TRANSIENT);
            // A corrupt file or any other failed step is nothing found.
            if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 0) == SQLITE_BLOB) {
                const int size = sqlite3_column_bytes(statement, 0);
                const void *blob = sqlite3_column_blob(statement, 0);
                if (blob && size > 0 && size <= kMaxBlobBytes)
                    answer = QByteArray(static_cast<const char *>(blob), size);
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return answer;
}
