// The browsers' favicon databases: the newest-modified profile answers first
// and older ones are not opened once it did; only the site's https pages
// (with or without "www.") match; the widest bitmap wins; a profile folder
// whose name holds "?", "#" or "%" is opened as itself; a damaged file is
// nothing found (also when only its table pages are damaged); a file that
// is a link is read through it; folders added or removed between lookups
// are seen; and nothing is written to a database that is read.

#include "support/TestRunner.h"

#include "platform/desktop/linux/LinuxFaviconDatabases.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

struct Page {
    QString url;
    QByteArray bitmap;
    int width = 16;
    int iconType = 1;
};

// A profile's "Favicons" file with the tables the browsers keep.
bool writeChromiumFavicons(const QString &path, const QList<Page> &pages)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    bool ok = sqlite3_exec(db,
                           "CREATE TABLE favicons(id INTEGER PRIMARY KEY, url TEXT, icon_type INTEGER);"
                           "CREATE TABLE favicon_bitmaps(id INTEGER PRIMARY KEY, icon_id INTEGER, last_updated "
                           "INTEGER, image_data BLOB, width INTEGER, height INTEGER);"
                           "CREATE TABLE icon_mapping(id INTEGER PRIMARY KEY, page_url TEXT, icon_id INTEGER);"
                           "CREATE INDEX icon_mapping_page_url_idx ON icon_mapping(page_url);",
                           nullptr, nullptr, nullptr)
        == SQLITE_OK;
    for (int i = 0; ok && i < pages.size(); ++i) {
        sqlite3_stmt *s = nullptr;
        const QByteArray url = pages[i].url.toUtf8();
        ok = sqlite3_prepare_v2(db, "INSERT INTO favicons(id, url, icon_type) VALUES(?1, ?2, ?3);", -1, &s, nullptr)
            == SQLITE_OK;
        sqlite3_bind_int(s, 1, i + 1);
        sqlite3_bind_text(s, 2, url.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 3, pages[i].iconType);
        ok = ok && sqlite3_step(s) == SQLITE_DONE;
        sqlite3_finalize(s);
        ok = ok
            && sqlite3_prepare_v2(db,
                                  "INSERT INTO favicon_bitmaps(icon_id, last_updated, image_data, width, height) "
                                  "VALUES(?1, 1, ?2, ?3, ?3);",
                                  -1, &s, nullptr)
                == SQLITE_OK;
        sqlite3_bind_int(s, 1, i + 1);
        sqlite3_bind_blob(s, 2, pages[i].bitmap.constData(), int(pages[i].bitmap.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 3, pages[i].width);
        ok = ok && sqlite3_step(s) == SQLITE_DONE;
        sqlite3_finalize(s);
        ok = ok
            && sqlite3_prepare_v2(db, "INSERT INTO icon_mapping(page_url, icon_id) VALUES(?1, ?2);", -1, &s, nullptr)
                == SQLITE_OK;
        sqlite3_bind_text(s, 1, url.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 2, i + 1);
        ok = ok && sqlite3_step(s) == SQLITE_DONE;
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return ok;
}

// A "Favicons" file made by SQL of its own (the browsers' tables first).
bool writeFaviconsBySql(const QString &path, const char *rows)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    sqlite3 *db = nullptr;
    const bool ok = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK
        && sqlite3_exec(db,
                        "CREATE TABLE favicons(id INTEGER PRIMARY KEY, url TEXT, icon_type INTEGER);"
                        "CREATE TABLE favicon_bitmaps(id INTEGER PRIMARY KEY, icon_id INTEGER, last_updated "
                        "INTEGER, image_data BLOB, width INTEGER, height INTEGER);"
                        "CREATE INDEX favicon_bitmaps_icon_id ON favicon_bitmaps(icon_id);"
                        "CREATE TABLE icon_mapping(id INTEGER PRIMARY KEY, page_url TEXT, icon_id INTEGER);"
                        "CREATE INDEX icon_mapping_page_url_idx ON icon_mapping(page_url);",
                        nullptr, nullptr, nullptr)
            == SQLITE_OK
        && sqlite3_exec(db, rows, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

void setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// A folder's (or file's) dates set back, as a profile's folders are when
// nothing changed in them for a while.
void setFolderAged(const QString &path, int days)
{
    const qint64 when = QDateTime::currentDateTime().addDays(-days).toSecsSinceEpoch();
    const timespec times[2] = {{when, 0}, {when, 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
}

QByteArray digest(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class FaviconDatabasesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onlyTheSitesHttpsPagesMatch_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("matches");
        QTest::newRow("https") << "https://example.com/inbox" << true;
        QTest::newRow("https www") << "https://www.example.com/" << true;
        QTest::newRow("plain http only") << "http://example.com/inbox" << false;
        QTest::newRow("another subdomain") << "https://mail.example.com/" << false;
        QTest::newRow("a longer host") << "https://example.com.evil.net/" << false;
        QTest::newRow("no path") << "https://example.com" << false;
    }
    void onlyTheSitesHttpsPagesMatch()
    {
        QFETCH(QString, page);
        QFETCH(bool, matches);
        QTemporaryDir home;
        const QString file = home.path() + QStringLiteral("/config/chromium/Default/Favicons");
        QVERIFY(writeChromiumFavicons(file, {Page{page, "icon-bytes"}}));
        LinuxFaviconDatabases databases(home.path() + QStringLiteral("/config"), QString());
        QCOMPARE(databases.iconFor(QStringLiteral("example.com")).has_value(), matches);
    }

    void theWidestPlainFaviconWins()
    {
        QTemporaryDir home;
        const QString file = home.path() + QStringLiteral("/config/google-chrome/Default/Favicons");
        QVERIFY(writeChromiumFavicons(file,
                                      {Page{QStringLiteral("https://example.com/a"), "narrow", 16},
                                       Page{QStringLiteral("https://example.com/b"), "wide", 64},
                                       Page{QStringLiteral("https://example.com/c"), "touch icon", 180, 2}}));
        LinuxFaviconDatabases databases(home.path() + QStringLiteral("/config"), QString());
        QCOMPARE(databases.iconFor(QStringLiteral("example.com")), std::optional<QByteArray>("wide"));
    }

    // One site's icons each with bitmaps of several sizes, pages sharing an
    // icon, with and without "www.": the widest bitmap of a plain favicon,
    // the newest among equals; an empty bitmap and one of another site are
    // passed over.
    void theWidestBitmapOfTheSitesIconsWins_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray icons = "INSERT INTO favicons VALUES(1, 'https://example.com/a.ico', 1);"
                                 "INSERT INTO favicons VALUES(2, 'https://www.example.com/b.ico', 1);"
                                 "INSERT INTO favicons VALUES(3, 'https://example.com/touch.png', 2);"
                                 "INSERT INTO favicons VALUES(4, 'https://example.org/c.ico', 1);"
                                 "INSERT INTO icon_mapping(page_url, icon_id) VALUES('https://example.com/', 1);"
                                 "INSERT INTO icon_mapping(page_url, icon_id) VALUES('https://example.com/mail', 1);"
                                 "INSERT INTO icon_mapping(page_url, icon_id) VALUES('https://www.example.com/x', 2);"
                                 "INSERT INTO icon_mapping(page_url, icon_id) VALUES('https://example.com/', 3);"
                                 "INSERT INTO icon_mapping(page_url, icon_id) VALUES('https://example.org/', 4);";
        QTest::newRow("widest of one icon's sizes") << icons
                + "INSERT INTO favicon_bitmaps VALUES(1, 1, 5, X'0101', 16, 16);"
                  "INSERT INTO favicon_bitmaps VALUES(2, 1, 5, X'0102', 32, 32);"
                  "INSERT INTO favicon_bitmaps VALUES(3, 2, 5, X'0201', 24, 24);"
                                                    << QByteArray("\x01\x02");
        QTest::newRow("the www. page's icon is wider") << icons
                + "INSERT INTO favicon_bitmaps VALUES(1, 1, 5, X'0101', 16, 16);"
                  "INSERT INTO favicon_bitmaps VALUES(2, 2, 5, X'0201', 48, 48);"
                                                       << QByteArray("\x02\x01");
        QTest::newRow("equal widths: the newest") << icons
                + "INSERT INTO favicon_bitmaps VALUES(1, 1, 5, X'0101', 32, 32);"
                  "INSERT INTO favicon_bitmaps VALUES(2, 2, 9, X'0201', 32, 32);"
                  "INSERT INTO favicon_bitmaps VALUES(3, 1, 7, X'0102', 32, 32);"
                                                  << QByteArray("\x02\x01");
        QTest::newRow("a wider touch icon and another site's are passed over") << icons
                + "INSERT INTO favicon_bitmaps VALUES(1, 1, 5, X'0101', 16, 16);"
                  "INSERT INTO favicon_bitmaps VALUES(2, 3, 5, X'0301', 180, 180);"
                  "INSERT INTO favicon_bitmaps VALUES(3, 4, 5, X'0401', 64, 64);"
                                                                               << QByteArray("\x01\x01");
        QTest::newRow("an empty bitmap is passed over") << icons
                + "INSERT INTO favicon_bitmaps VALUES(1, 1, 5, X'0101', 16, 16);"
                  "INSERT INTO favicon_bitmaps VALUES(2, 2, 5, X'', 64, 64);"
                                                        << QByteArray("\x01\x01");
        QTest::newRow("only a touch icon: nothing")
            << icons + "INSERT INTO favicon_bitmaps VALUES(1, 3, 5, X'0301', 180, 180);" << QByteArray();
        QTest::newRow("the widest is text, not a picture: nothing") << icons
                + "INSERT INTO favicon_bitmaps VALUES(1, 1, 5, X'0101', 16, 16);"
                  "INSERT INTO favicon_bitmaps VALUES(2, 2, 5, 'text', 64, 64);"
                                                                    << QByteArray();
    }
    void theWidestBitmapOfTheSitesIconsWins()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QByteArray, expected);
        QTemporaryDir home;
        const QString file = home.path() + QStringLiteral("/config/chromium/Default/Favicons");
        QVERIFY(writeFaviconsBySql(file, rows.constData()));
        LinuxFaviconDatabases databases(home.path() + QStringLiteral("/config"), QString());
        const auto found = databases.iconFor(QStringLiteral("example.com"));
        QCOMPARE(found.value_or(QByteArray()), expected);
    }

    void theNewestProfileAnswersAndOlderOnesStayClosed()
    {
        QTemporaryDir home;
        const QString config = home.path() + QStringLiteral("/config");
        const QString older = config + QStringLiteral("/chromium/Default/Favicons");
        const QString newer = config + QStringLiteral("/BraveSoftware/Brave-Browser/Profile 1/Favicons");
        QVERIFY(writeChromiumFavicons(older, {Page{QStringLiteral("https://example.com/"), "older"}}));
        QVERIFY(writeChromiumFavicons(newer, {Page{QStringLiteral("https://example.com/"), "newer"}}));
        setModified(older, QDateTime::currentDateTime().addDays(-2));
        setModified(newer, QDateTime::currentDateTime().addDays(-1));
        LinuxFaviconDatabases databases(config, QString());
        QCOMPARE(databases.candidates().first().path, newer);
        QCOMPARE(databases.iconFor(QStringLiteral("example.com")), std::optional<QByteArray>("newer"));
        // Made newest, the other one answers.
        setModified(older, QDateTime::currentDateTime());
        QCOMPARE(databases.iconFor(QStringLiteral("example.com")), std::optional<QByteArray>("older"));
        // Reading changed neither file.
        const QByteArray before = digest(newer);
        databases.iconFor(QStringLiteral("example.com"));
        QCOMPARE(digest(newer), before);
        QVERIFY(!QFile::exists(newer + QStringLiteral("-journal")) && !QFile::exists(newer + QStringLiteral("-wal")));
    }

    // Every browser's folder of the list is found, in the list's order among
    // equal dates; a file named like a browser's folder is no profile, and a
    // folder reached through a link is read as itself.
    void everyBrowserFolderIsFoundInOrder()
    {
        QTemporaryDir home;
        const QString config = home.path() + QStringLiteral("/config");
        const QDateTime when = QDateTime::currentDateTime().addDays(-1);
        QStringList expected;
        for (const QString &folder : LinuxFaviconDatabases::chromiumFolders()) {
            if (folder == QLatin1String("opera"))
                continue; // a file below, and a link further down
            const QString file = (folder == QLatin1String("vivaldi") ? home.path() + QStringLiteral("/elsewhere")
                                                                     : config + QLatin1Char('/') + folder)
                + QStringLiteral("/Default/Favicons");
            QVERIFY(writeChromiumFavicons(file, {}));
            setModified(file, when);
            expected << config + QLatin1Char('/') + folder + QStringLiteral("/Default/Favicons");
        }
        QVERIFY(QFile::link(home.path() + QStringLiteral("/elsewhere"), config + QStringLiteral("/vivaldi")));
        QFile opera(config + QStringLiteral("/opera"));
        QVERIFY(opera.open(QIODevice::WriteOnly));
        opera.close();
        // Folders the list does not name are not looked into.
        QVERIFY(writeChromiumFavicons(config + QStringLiteral("/other-browser/Default/Favicons"), {}));
        QVERIFY(writeChromiumFavicons(config + QStringLiteral("/BraveSoftware/Other/Default/Favicons"), {}));
        LinuxFaviconDatabases databases(config, QString());
        QStringList found;
        for (const auto &candidate : databases.candidates())
            found << candidate.path;
        QCOMPARE(found, expected);
    }

    // Folders whose list of entries is kept between lookups (their dates
    // settled) still show a profile or a browser added since, and drop one
    // removed; a profile's file dates are read at every lookup.
    void profilesAddedOrRemovedLaterAreSeen()
    {
        QTemporaryDir home;
        const QString config = home.path() + QStringLiteral("/config");
        const QString first = config + QStringLiteral("/chromium/Default/Favicons");
        QVERIFY(writeChromiumFavicons(first, {Page{QStringLiteral("https://example.com/"), "default"}}));
        setModified(first, QDateTime::currentDateTime().addDays(-3));
        for (const QString &folder : {config, config + QStringLiteral("/chromium")})
            setFolderAged(folder, 2);
        LinuxFaviconDatabases databases(config, QString());
        QCOMPARE(databases.iconFor(QStringLiteral("example.com")), std::optional<QByteArray>("default"));

        const QString second = config + QStringLiteral("/chromium/Profile 1/Favicons");
        QVERIFY(writeChromiumFavicons(second, {Page{QStringLiteral("https://example.com/"), "profile 1"}}));
        setModified(second, QDateTime::currentDateTime().addDays(-2));
        setFolderAged(config + QStringLiteral("/chromium"), 1); // changed, then settled
        QCOMPARE(databases.iconFor(QStringLiteral("example.com")), std::optional<QByteArray>("profile 1"));

        const QString browser = config + QStringLiteral("/vivaldi/Default/Favicons");
        QVERIFY(writeChromiumFavicons(browser, {Page{QStringLiteral("https://example.com/"), "vivaldi"}}));
        setModified(browser, QDateTime::currentDateTime().addDays(-1));
        setFolderAged(config, 1);
        QCOMPARE(databases.iconFor(QStringLiteral("example.com")), std::optional<QByteArray>("vivaldi"));

        // The first profile's file written now: it is the newest.
        setModified(first, QDateTime::currentDateTime());
        QCOMPARE(databases.iconFor(QStringLiteral("example.com")), std::optional<QByteArray>("default"));

        QVERIFY(QDir(config + QStringLiteral("/chromium/Default")).removeRecursively());
        setFolderAged(config + QStringLiteral("/chromium"), 1);
        QCOMPARE(databases.iconFor(QStringLiteral("example.com")), std::optional<QByteArray>("vivaldi"));
        QStringList paths;
        for (const auto &candidate : databases.candidates())
            paths << candidate.path;
        QCOMPARE(paths, (QStringList{browser, second}));
    }

    void awkwardProfileNamesAreOpenedAsThemselves_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::newRow("question mark") << "Profile ?mode=rwc";
        QTest::newRow("hash") << "Profile #2";
        QTest::newRow("percent") << "Profile %41";
        QTest::newRow("space") << "Profile 3";
    }
    void awkwardProfileNamesAreOpenedAsThemselves()
    {
        QFETCH(QString, profile);
        QTemporaryDir home;
        const QString config = home.path() + QStringLiteral("/config");
        const QString file = config + QStringLiteral("/vivaldi/") + profile + QStringLiteral("/Favicons");
        QVERIFY(writeChromiumFavicons(file, {Page{QStringLiteral("https://example.com/"), "found"}}));
        LinuxFaviconDatabases databases(config, QString());
        QCOMPARE(databases.iconFor(QStringLiteral("example.com")), std::optional<QByteArray>("found"));
        QVERIFY(LinuxFaviconDatabases::immutableUri(file).endsWith("?immutable=1"));
        QCOMPARE(QDir(config + QStringLiteral("/vivaldi")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{profile}); // nothing else made beside it
    }

    // A profile whose file is a link to one elsewhere (a profile kept on
    // another disk): the file is read through the link.
    void aProfileFileThatIsALinkIsRead()
    {
        QTemporaryDir home;
        const QString config = home.path() + QStringLiteral("/config");
        const QString elsewhere = home.path() + QStringLiteral("/disk/Favicons");
        QVERIFY(writeChromiumFavicons(elsewhere, {Page{QStringLiteral("https://example.com/"), "linked"}}));
        QVERIFY(QDir().mkpath(config + QStringLiteral("/chromium/Default")));
        QVERIFY(QFile::link(elsewhere, config + QStringLiteral("/chromium/Default/Favicons")));
        LinuxFaviconDatabases databases(config, QString());
        QCOMPARE(databases.iconFor(QStringLiteral("example.com")), std::optional<QByteArray>("linked"));
    }

    // A file whose icon tables are views that never end (a recursive query
    // without a stop): it is skipped, and the next profile answers.
    void iconTablesThatAreNotTablesAreSkipped_data()
    {
        QTest::addColumn<bool>("firefox");
        QTest::addColumn<QByteArray>("schema");
        const QByteArray endless = "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) ";
        QTest::newRow("every table a view") << false
                                            << "CREATE VIEW favicons AS " + endless
                + "SELECT n AS id, 'https://example.com/' AS url, 1 AS icon_type FROM r;"
                  "CREATE VIEW favicon_bitmaps AS "
                + endless
                + "SELECT n AS id, n AS icon_id, n AS last_updated, x'01' AS image_data, n AS width, n AS height FROM "
                  "r;"
                  "CREATE VIEW icon_mapping AS "
                + endless + "SELECT n AS id, 'https://example.com/' || n AS page_url, n AS icon_id FROM r;";
        QTest::newRow("the page list a view")
            << false
            << "CREATE TABLE favicons(id INTEGER PRIMARY KEY, url TEXT, icon_type INTEGER);"
               "CREATE TABLE favicon_bitmaps(id INTEGER PRIMARY KEY, icon_id INTEGER, last_updated INTEGER,"
               " image_data BLOB, width INTEGER, height INTEGER);"
               "CREATE VIEW icon_mapping AS "
                + endless + "SELECT n AS id, 'https://example.com/' || n AS page_url, n AS icon_id FROM r;";
        QTest::newRow("firefox's pages a view")
            << true
            << "CREATE TABLE moz_icons(id INTEGER PRIMARY KEY, width INTEGER, data BLOB);"
               "CREATE TABLE moz_icons_to_pages(page_id INTEGER, icon_id INTEGER);"
               "CREATE VIEW moz_pages_w_icons AS "
                + endless + "SELECT n AS id, 'https://example.com/' || n AS page_url FROM r;";
    }
    void iconTablesThatAreNotTablesAreSkipped()
    {
        QFETCH(bool, firefox);
        QFETCH(QByteArray, schema);
        QTemporaryDir home;
        const QString config = home.path() + QStringLiteral("/config");
        const QString firefoxHome = home.path() + QStringLiteral("/firefox");
        // The hostile file is the newest, so it is asked first.
        const QString older = config + QStringLiteral("/chromium/Old/Favicons");
        QVERIFY(writeChromiumFavicons(older, {Page{QStringLiteral("https://example.com/"), "older"}}));
        setModified(older, QDateTime::currentDateTimeUtc().addDays(-3));
        const QString hostile = firefox ? firefoxHome + QStringLiteral("/p.default/favicons.sqlite")
                                        : config + QStringLiteral("/chromium/Default/Favicons");
        QDir().mkpath(QFileInfo(hostile).absolutePath());
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(hostile).constData(), &db), SQLITE_OK);
        const int made = sqlite3_exec(db, schema.constData(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
        QCOMPARE(made, SQLITE_OK);
        LinuxFaviconDatabases databases(config, firefoxHome);
        QCOMPARE(databases.candidates().first().path, hostile);
        QCOMPARE(databases.iconFor(QStringLiteral("example.com")), std::optional<QByteArray>("older"));
    }

    void aDamagedFileIsNothingFound()
    {
        QTemporaryDir home;
        const QString config = home.path() + QStringLiteral("/config");
        const QString file = config + QStringLiteral("/opera/Default/Favicons");
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile junk(file);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray("SQLite format 3") + QByteArray(4096, '\x7f'));
        junk.close();
        LinuxFaviconDatabases databases(config, QString());
        QVERIFY(!databases.iconFor(QStringLiteral("example.com")));
    }

    // A file whose schema reads but whose table pages are damaged: the
    // statements prepare, a step fails, and that is nothing found too.
    void aFileDamagedPastItsSchemaIsNothingFound()
    {
        QTemporaryDir home;
        const QString config = home.path() + QStringLiteral("/config");
        const QString file = config + QStringLiteral("/chromium/Default/Favicons");
        QList<Page> pages;
        for (int i = 0; i < 200; ++i)
            pages << Page{QStringLiteral("https://example.com/%1").arg(i), QByteArray(600, 'p')};
        QVERIFY(writeChromiumFavicons(file, pages));
        LinuxFaviconDatabases databases(config, QString());
        QVERIFY(databases.iconFor(QStringLiteral("example.com")));
        // Every page after the first (the schema's) overwritten.
        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::ReadWrite));
        const qint64 size = damaged.size();
        QVERIFY(size > 8 * 4096);
        QVERIFY(damaged.seek(4096));
        QVERIFY(damaged.write(QByteArray(size - 4096, '\x5a')) == size - 4096);
        damaged.close();
        QVERIFY(!databases.iconFor(QStringLiteral("example.com")));
    }
};

VANTORIX_TEST(FaviconDatabasesTest)
#include "tst_FaviconDatabases.moc"
