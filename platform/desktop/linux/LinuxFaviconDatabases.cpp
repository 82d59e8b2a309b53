#include "platform/desktop/linux/LinuxFaviconDatabases.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStandardPaths>

#include "platform/PlatformLogging.h"
#include "platform/linux/SqliteLibrary.h"

#include <algorithm>
#include <chrono>
#include <array>
#include <cstring>
#include <mutex>

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

namespace {

// A Chromium-family profile: the bitmaps of the icons of the site's pages
// by the page index and the icon index, then the icon type of the widest by
// key (and, only when that is not a plain favicon, the next one's bytes by
// key). Preparing the one three-table join of the same answer cost more than
// these together (its planner weighs the join orders and the two ranges) and
// its plan read more pages.
constexpr const char *kChromiumBitmaps =
    "SELECT b.id, b.icon_id, b.width, b.last_updated, b.image_data FROM icon_mapping m\n"
    "JOIN favicon_bitmaps b ON b.icon_id = m.icon_id\n"
    "WHERE m.page_url >= ?1 AND m.page_url < ?2 AND length(b.image_data) > 0";
constexpr const char *kChromiumIconType = "SELECT icon_type FROM favicons WHERE id = ?1";
constexpr const char *kChromiumBitmapData = "SELECT image_data FROM favicon_bitmaps WHERE id = ?1";
constexpr const char *kFirefoxQuery =
    "SELECT i.data FROM moz_icons i\n"
    "JOIN moz_icons_to_pages ip ON ip.icon_id = i.id\n"
    "JOIN moz_pages_w_icons p ON p.id = ip.page_id\n"
    "WHERE length(i.data) > 0\n"
    "  AND ((p.page_url >= ?1 AND p.page_url < ?2) OR (p.page_url >= ?3 AND p.page_url < ?4))\n"
    "ORDER BY i.width DESC LIMIT 1";

} // namespace

LinuxFaviconDatabases::LinuxFaviconDatabases(QString configHome, QString firefoxHome)
    : LinuxFaviconDatabases(std::move(configHome), std::move(firefoxHome), Limits())
{}

LinuxFaviconDatabases::LinuxFaviconDatabases(QString configHome, QString firefoxHome, Limits limits)
    : m_configHome(std::move(configHome)), m_firefoxHome(std::move(firefoxHome)), m_limits(limits)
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

// A listing is kept only when the folder's entries last changed this far in
// the past: an entry added in the same tick of the file system's clock as
// the change before would leave the folder's date as it was (2 s: the
// coarsest such clock). Any other change of the folder (its dates set, its
// mode) changes its stamp's change time.
constexpr qint64 kFolderSettledSeconds = 2;

} // namespace

QList<QByteArray> LinuxFaviconDatabases::entriesOf(const QByteArray &folder) const
{
    struct stat info;
    if (::stat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        const QMutexLocker lock(&m_listingsLock);
        m_listings.remove(folder);
        return {};
    }
    const FolderStamp stamp{quint64(info.st_dev),         quint64(info.st_ino),        qint64(info.st_mtim.tv_sec),
                            qint64(info.st_mtim.tv_nsec), qint64(info.st_ctim.tv_sec), qint64(info.st_ctim.tv_nsec)};
    {
        const QMutexLocker lock(&m_listingsLock);
        const auto kept = m_listings.constFind(folder);
        if (kept != m_listings.constEnd() && kept->stamp == stamp)
            return kept->entries;
    }
    // Listed after the stat: a change in between gives the next stat a new
    // stamp, so the newer list is never kept under a stamp that outlives it.
    QList<QByteArray> entries = faviconFolderEntries(folder);
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const QMutexLocker lock(&m_listingsLock);
    if (now.tv_sec - qint64(info.st_mtim.tv_sec) >= kFolderSettledSeconds)
        m_listings.insert(folder, FolderListing{stamp, entries});
    else
        m_listings.remove(folder);
    return entries;
}

QList<LinuxFaviconDatabases::Candidate> LinuxFaviconDatabases::candidates() const
{
    QList<Candidate> found;
    // Plain directory calls: the lookup runs at every new host, and most of
    // the browsers' folders do not exist, so the configuration folder is
    // listed (and again only when it changed) rather than each of them tried;
    // each file's date is read at every lookup.
    auto collect = [this, &found](const QByteArray &base, const char *fileName, bool firefox) {
        for (const QByteArray &entry : entriesOf(base)) {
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
        auto holds = [this, &listed](const QByteArray &folder, const QByteArray &name) {
            auto it = listed.find(folder);
            if (it == listed.end())
                it = listed.insert(folder, entriesOf(folder));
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
    // One deadline for the whole lookup, whatever the number of profiles.
    const Deadline deadline = std::chrono::steady_clock::now() + m_limits.deadline;
    for (const Candidate &candidate : candidates()) {
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        if (auto bytes = query(candidate, host, deadline, m_limits.maxRows))
            return bytes; // the newest that answers; older files stay closed
    }
    return std::nullopt;
}

QByteArray LinuxFaviconDatabases::immutableUri(const QString &path)
{
    // The file's name as the file system has it, every byte but letters,
    // digits, "-._~" and "/" percent-encoded, so that "?", "#" and "%" in a
    // folder name stay part of the path.
    return "file:" + QFile::encodeName(path).toPercentEncoding("/") + "?immutable=1";
}

namespace {

// A prepared statement, finalised when it goes; null when it did not prepare
// (a file without the browser's tables, a damaged one).
class FaviconStatement {
public:
    FaviconStatement(sqlite3 *db, const char *sql)
    {
        if (sqlitelibrary::functions().sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK) {
            sqlitelibrary::functions().sqlite3_finalize(m_statement);
            m_statement = nullptr;
        }
    }
    ~FaviconStatement() { sqlitelibrary::functions().sqlite3_finalize(m_statement); }
    FaviconStatement(const FaviconStatement &) = delete;
    FaviconStatement &operator=(const FaviconStatement &) = delete;
    explicit operator bool() const { return m_statement != nullptr; }
    operator sqlite3_stmt *() const { return m_statement; }

private:
    sqlite3_stmt *m_statement = nullptr;
};

// A column of the current row when it is a blob within the size limit.
std::optional<QByteArray> faviconBlob(sqlite3_stmt *statement, int column)
{
    if (sqlitelibrary::functions().sqlite3_column_type(statement, column) != SQLITE_BLOB)
        return std::nullopt;
    const int size = sqlitelibrary::functions().sqlite3_column_bytes(statement, column);
    const void *blob = sqlitelibrary::functions().sqlite3_column_blob(statement, column);
    if (!blob || size <= 0 || size > FaviconDatabases::kMaxBlobBytes)
        return std::nullopt;
    return QByteArray(static_cast<const char *>(blob), size);
}

// The page ranges of the site's https pages: every address that begins with
// "https://" + host + "/", once without and once with "www." ("0" is the
// character after "/").
struct FaviconPageRange {
    QByteArray from, to;
};
std::array<FaviconPageRange, 2> faviconPageRanges(const QString &host)
{
    const QByteArray bare = host.toUtf8();
    return {FaviconPageRange{"https://" + bare + '/', "https://" + bare + '0'},
            FaviconPageRange{"https://www." + bare + '/', "https://www." + bare + '0'}};
}

void bindFaviconRange(sqlite3_stmt *statement, const FaviconPageRange &range)
{
    sqlitelibrary::functions().sqlite3_bind_text(statement, 1, range.from.constData(), int(range.from.size()),
                                                 SQLITE_TRANSIENT);
    sqlitelibrary::functions().sqlite3_bind_text(statement, 2, range.to.constData(), int(range.to.size()),
                                                 SQLITE_TRANSIENT);
}

// The widest plain favicon (icon type 1) of the site's https pages, the most
// recently updated among equals. Any failed step (a damaged file) is nothing
// found.
std::optional<QByteArray> chromiumIcon(sqlite3 *db, const QString &host, int maxRows)
{
    struct Bitmap {
        qint64 id, icon, width, updated;
    };
    const auto ahead = [](const Bitmap &a, const Bitmap &b) {
        return a.width != b.width ? a.width > b.width : a.updated > b.updated;
    };
    QList<Bitmap> bitmaps;
    // The bytes of the widest so far, copied as the rows go by: the widest is
    // nearly always a plain favicon, and its bytes need no statement of their own.
    std::optional<QByteArray> widestBytes;
    {
        const FaviconStatement rows(db, kChromiumBitmaps);
        if (!rows)
            return std::nullopt;
        for (const FaviconPageRange &range : faviconPageRanges(host)) {
            bindFaviconRange(rows, range);
            int rc = SQLITE_ROW;
            // At most maxRows bitmaps in all: the widest among them answers.
            while (bitmaps.size() < maxRows && (rc = sqlitelibrary::functions().sqlite3_step(rows)) == SQLITE_ROW) {
                const Bitmap bitmap{sqlitelibrary::functions().sqlite3_column_int64(rows, 0),
                                    sqlitelibrary::functions().sqlite3_column_int64(rows, 1),
                                    sqlitelibrary::functions().sqlite3_column_int64(rows, 2),
                                    sqlitelibrary::functions().sqlite3_column_int64(rows, 3)};
                if (bitmaps.isEmpty() || ahead(bitmap, bitmaps.first())) {
                    widestBytes = faviconBlob(rows, 4);
                    bitmaps.prepend(bitmap);
                } else {
                    bitmaps.append(bitmap);
                }
            }
            if (rc != SQLITE_DONE && rc != SQLITE_ROW)
                return std::nullopt;
            sqlitelibrary::functions().sqlite3_reset(rows);
        }
    }
    if (bitmaps.isEmpty())
        return std::nullopt;
    // The first stays first: it is ahead of every other row, and stable among equals.
    std::stable_sort(bitmaps.begin() + 1, bitmaps.end(), ahead);

    // The widest whose icon is a plain favicon (touch icons and the like are
    // other types); its type read only for the bitmaps ahead of it.
    std::optional<qsizetype> chosen;
    {
        const FaviconStatement type(db, kChromiumIconType);
        if (!type)
            return std::nullopt;
        for (qsizetype i = 0; i < bitmaps.size(); ++i) {
            sqlitelibrary::functions().sqlite3_bind_int64(type, 1, bitmaps.at(i).icon);
            const int rc = sqlitelibrary::functions().sqlite3_step(type);
            if (rc == SQLITE_ROW && sqlitelibrary::functions().sqlite3_column_int64(type, 0) == 1) {
                chosen = i;
                break;
            }
            if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                return std::nullopt;
            sqlitelibrary::functions().sqlite3_reset(type);
        }
    }
    if (!chosen)
        return std::nullopt;
    if (*chosen == 0)
        return widestBytes;
    const FaviconStatement data(db, kChromiumBitmapData);
    if (!data)
        return std::nullopt;
    sqlitelibrary::functions().sqlite3_bind_int64(data, 1, bitmaps.at(*chosen).id);
    return sqlitelibrary::functions().sqlite3_step(data) == SQLITE_ROW ? faviconBlob(data, 0) : std::nullopt;
}

std::optional<QByteArray> firefoxIcon(sqlite3 *db, const QString &host)
{
    const FaviconStatement statement(db, kFirefoxQuery);
    if (!statement)
        return std::nullopt;
    const auto ranges = faviconPageRanges(host);
    for (int i = 0; i < 2; ++i) {
        sqlitelibrary::functions().sqlite3_bind_text(statement, 2 * i + 1, ranges[i].from.constData(),
                                                     int(ranges[i].from.size()), SQLITE_TRANSIENT);
        sqlitelibrary::functions().sqlite3_bind_text(statement, 2 * i + 2, ranges[i].to.constData(),
                                                     int(ranges[i].to.size()), SQLITE_TRANSIENT);
    }
    return sqlitelibrary::functions().sqlite3_step(statement) == SQLITE_ROW ? faviconBlob(statement, 0) : std::nullopt;
}

// The system's file layer with one change: an absolute path is taken as
// given. The stock layer looks at every folder of the path (one lstat each)
// to resolve links, for the names of a journal and a log beside the file;
// a file opened immutable and read-only has neither, and open() follows the
// folders' links itself. A link as the file's own name it does not follow
// (the file is opened with O_NOFOLLOW): such a file is opened through the
// stock layer. None when the layer could not be made.
sqlite3_vfs *faviconFileLayer()
{
    static sqlite3_vfs layer;
    static sqlite3_vfs *stock = nullptr;
    static std::once_flag made;
    std::call_once(made, [] {
        sqlite3_vfs *base = sqlitelibrary::functions().sqlite3_vfs_find(nullptr);
        if (!base)
            return;
        layer = *base;
        layer.pNext = nullptr;
        layer.zName = "vantorix-favicons";
        layer.xFullPathname = [](sqlite3_vfs *, const char *path, int size, char *out) -> int {
            const size_t length = std::strlen(path);
            if (path[0] == '/' && length < size_t(size)) {
                std::memcpy(out, path, length + 1);
                return SQLITE_OK;
            }
            return stock->xFullPathname(stock, path, size, out);
        };
        stock = base;
        if (sqlitelibrary::functions().sqlite3_vfs_register(&layer, 0) != SQLITE_OK)
            stock = nullptr;
    });
    return stock ? &layer : nullptr;
}

// Whether every table the lookup reads is a table of the file's own (not a
// view, whose query could be anything, nor missing).
bool faviconTablesAreTables(sqlite3 *db, bool firefox)
{
    const char *sql = firefox ? "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                                "('moz_icons', 'moz_icons_to_pages', 'moz_pages_w_icons')"
                              : "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                                "('icon_mapping', 'favicon_bitmaps', 'favicons')";
    const FaviconStatement count(db, sql);
    return count && sqlitelibrary::functions().sqlite3_step(count) == SQLITE_ROW
        && sqlitelibrary::functions().sqlite3_column_int(count, 0) == 3;
}

// Stops a statement once the lookup's deadline has passed (asked every
// 1,000 steps of the engine): a file that never answers is nothing found.
int faviconPastDeadline(void *deadline)
{
    return std::chrono::steady_clock::now() >= *static_cast<const LinuxFaviconDatabases::Deadline *>(deadline);
}

} // namespace

std::optional<QByteArray> LinuxFaviconDatabases::query(const Candidate &candidate, const QString &host)
{
    const Limits limits;
    return query(candidate, host, std::chrono::steady_clock::now() + limits.deadline, limits.maxRows);
}

std::optional<QByteArray> LinuxFaviconDatabases::query(const Candidate &candidate, const QString &host,
                                                       Deadline deadline, int maxRows)
{
    // Without the database library no browser's icons can be read: the site
    // shows its initial, as for a profile without icons.
    if (!sqlitelibrary::functions().loaded) {
        static const bool logged = [] {
            qCWarning(lcPlatform).noquote()
                << "[LinuxFaviconDatabases] site icons are not read:" << sqlitelibrary::functions().error;
            return true;
        }();
        Q_UNUSED(logged);
        return std::nullopt;
    }
    sqlite3 *db = nullptr;
    const QByteArray uri = immutableUri(candidate.path);
    std::optional<QByteArray> answer;
    // One connection on one thread: no connection mutex.
    constexpr int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    const sqlite3_vfs *layer = faviconFileLayer();
    int rc = sqlitelibrary::functions().sqlite3_open_v2(uri.constData(), &db, flags, layer ? layer->zName : nullptr);
    if (rc == SQLITE_CANTOPEN && layer) {
        sqlitelibrary::functions().sqlite3_close_v2(db);
        db = nullptr;
        rc = sqlitelibrary::functions().sqlite3_open_v2(uri.constData(), &db, flags, nullptr);
    }
    if (rc == SQLITE_OK) {
        sqlitelibrary::functions().sqlite3_progress_handler(db, 1000, &faviconPastDeadline, &deadline);
        // No value the engine makes on the way (a generated column, say) is
        // larger than a picture may be.
        sqlitelibrary::functions().sqlite3_limit(db, SQLITE_LIMIT_LENGTH, int(2 * FaviconDatabases::kMaxBlobBytes));
        if (faviconTablesAreTables(db, candidate.firefox))
            answer = candidate.firefox ? firefoxIcon(db, host) : chromiumIcon(db, host, maxRows);
    }
    sqlitelibrary::functions().sqlite3_close_v2(db);
    return answer;
}
