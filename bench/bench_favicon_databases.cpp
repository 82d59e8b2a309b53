// The icon of one host from a browser profile's "Favicons" file of 5,000
// pages (LinuxFaviconDatabases: the profile folders found, each file's date
// read, the file opened read-only and immutable, the site's icon read by
// index and key, closed), against a bare sqlite3_open_v2 of the same file
// and one indexed SELECT of its page mapping, in the same run (goal: at most
// 1.5×). Each lookup opens the file anew; each measure is the median of its
// repeats, the sides interleaved. The profile's folders are dated a day back,
// as a browser's folders are when no profile was added since (their lists
// of entries are then kept between lookups; the file's date is read at
// every lookup).
//
//   bench_favicon_databases [repeats=201]

#include "platform/desktop/linux/LinuxFaviconDatabases.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr int kPages = 5000;

bool writeFixture(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    sqlite3_exec(db,
                 "CREATE TABLE favicons(id INTEGER PRIMARY KEY, url TEXT, icon_type INTEGER);"
                 "CREATE TABLE favicon_bitmaps(id INTEGER PRIMARY KEY, icon_id INTEGER, last_updated INTEGER, "
                 "image_data BLOB, width INTEGER, height INTEGER);"
                 "CREATE INDEX favicon_bitmaps_icon_id ON favicon_bitmaps(icon_id);"
                 "CREATE TABLE icon_mapping(id INTEGER PRIMARY KEY, page_url TEXT, icon_id INTEGER);"
                 "CREATE INDEX icon_mapping_page_url_idx ON icon_mapping(page_url);"
                 "BEGIN;",
                 nullptr, nullptr, nullptr);
    const QByteArray png(900, 'p');
    for (int i = 0; i < kPages; ++i) {
        const QByteArray host = QStringLiteral("site%1.example").arg(i % 1000).toUtf8();
        const QByteArray page = "https://" + host + "/page/" + QByteArray::number(i);
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO favicons(id, url, icon_type) VALUES(?1, ?2, 1);", -1, &s, nullptr);
        sqlite3_bind_int(s, 1, i + 1);
        sqlite3_bind_text(s, 2, page.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(s);
        sqlite3_finalize(s);
        sqlite3_prepare_v2(db,
                           "INSERT INTO favicon_bitmaps(icon_id, last_updated, image_data, width, height) "
                           "VALUES(?1, ?1, ?2, 32, 32);",
                           -1, &s, nullptr);
        sqlite3_bind_int(s, 1, i + 1);
        sqlite3_bind_blob(s, 2, png.constData(), int(png.size()), SQLITE_TRANSIENT);
        sqlite3_step(s);
        sqlite3_finalize(s);
        sqlite3_prepare_v2(db, "INSERT INTO icon_mapping(page_url, icon_id) VALUES(?1, ?2);", -1, &s, nullptr);
        sqlite3_bind_text(s, 1, page.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 2, i + 1);
        sqlite3_step(s);
        sqlite3_finalize(s);
    }
    const bool ok = sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The bare reference: open, one indexed SELECT of the mapping, close.
bool bareLookup(const QByteArray &path, const QByteArray &from, const QByteArray &to)
{
    sqlite3 *db = nullptr;
    bool found = false;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT icon_id FROM icon_mapping WHERE page_url >= ?1 AND page_url < ?2 LIMIT 1",
                               -1, &s, nullptr)
            == SQLITE_OK) {
            sqlite3_bind_text(s, 1, from.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 2, to.constData(), -1, SQLITE_TRANSIENT);
            found = sqlite3_step(s) == SQLITE_ROW;
        }
        sqlite3_finalize(s);
    }
    sqlite3_close_v2(db);
    return found;
}

double medianOf(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 201;
    QTemporaryDir home;
    const QString config = home.path() + QStringLiteral("/config");
    const QString file = config + QStringLiteral("/chromium/Default/Favicons");
    if (!writeFixture(file)) {
        std::fprintf(stderr, "could not write the fixture\n");
        return 1;
    }
    const qint64 dayAgo = QDateTime::currentDateTime().addDays(-1).toSecsSinceEpoch();
    const timespec times[2] = {{dayAgo, 0}, {dayAgo, 0}};
    for (const QString &folder : {config, config + QStringLiteral("/chromium")})
        ::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0);
    const LinuxFaviconDatabases databases(config, QString());
    const QByteArray path = file.toUtf8();
    QList<double> ours, bare, queryOnly;
    const LinuxFaviconDatabases::Candidate candidate = databases.candidates().value(0);
    int found = 0;
    for (int r = 0; r < repeats; ++r) {
        const QString host = QStringLiteral("site%1.example").arg((r * 37) % 1000);
        QElapsedTimer timer;
        timer.start();
        found += databases.iconFor(host).has_value();
        ours << timer.nsecsElapsed() / 1e3;
        timer.restart();
        found += bareLookup(path, ("https://" + host + "/").toUtf8(), ("https://" + host + "0").toUtf8());
        bare << timer.nsecsElapsed() / 1e3;
        timer.restart();
        found += LinuxFaviconDatabases::query(candidate, host).has_value();
        queryOnly << timer.nsecsElapsed() / 1e3;
    }
    const double a = medianOf(ours), b = medianOf(bare);
    std::printf("pages %d, repeats %d, found %d of %d\n", kPages, repeats, found, 3 * repeats);
    std::printf("icon lookup   median %.1f us\n", a);
    std::printf("bare open+select median %.1f us\n", b);
    std::printf("(of which the profile's query alone median %.1f us)\n", medianOf(queryOnly));
    std::printf("ratio %.2fx (goal <= 1.5x)\n", b > 0 ? a / b : 0.0);
    return 0;
}
