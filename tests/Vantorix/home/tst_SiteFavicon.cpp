// The site icons: hosts reduced to plain names (nothing else reaches the
// address), the browsers' icons first, then one https request to the site and
// one to the icon service, kept in memory only; a failure tried again only
// after more than 600 s and a success never; bodies, text answers and
// pictures under 8 or over their limits refused; light glyphs told apart.

#include "home/core/SiteFavicon.h"
#include "support/FileMode.h"
#include "support/TestRunner.h"

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/desktop/memory/MemoryFaviconDatabases.h"

#include <QBuffer>
#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage filled(int side, QColor colour)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

const QUrl kService(QStringLiteral("https://icons.example.net"));
const QUrl kSiteIcon(QStringLiteral("https://example.com/favicon.ico"));
const QUrl kServiceIcon(QStringLiteral("https://icons.example.net/ip3/example.com.ico"));

struct FaviconRig {
    ManualClock clock;
    MemoryFaviconDatabases databases;
    QList<QUrl> asked;
    int status = 200;
    QByteArray body = png(filled(32, QColor(200, 40, 40)));
    QString contentType = QStringLiteral("image/png");
    bool fails = false;
    // Answers by address; any other address gets the fields above.
    QHash<QUrl, SiteFavicon::Answer> answers;

    SiteFavicon::Fetcher fetcher()
    {
        return [this](QUrl url) -> QCoro::Task<SiteFavicon::Answer> {
            asked << url;
            if (fails)
                throw std::runtime_error("offline");
            if (answers.contains(url))
                co_return answers.value(url);
            co_return SiteFavicon::Answer{status, body, contentType};
        };
    }
    std::unique_ptr<SiteFavicon> make(QUrl service = {})
    {
        return std::make_unique<SiteFavicon>(clock, fetcher(), &databases, service);
    }
};

// Browsers' files that answer nothing until let go, counting the lookups
// under way.
class HeldFaviconDatabases : public FaviconDatabases {
public:
    std::optional<QByteArray> iconFor(const QString &) const override
    {
        ++running;
        {
            QMutexLocker lock(&mutex);
            while (!released)
                letGo.wait(&mutex);
        }
        --running;
        return std::nullopt;
    }
    void release()
    {
        QMutexLocker lock(&mutex);
        released = true;
        letGo.wakeAll();
    }
    mutable std::atomic<int> running{0};

private:
    mutable QMutex mutex;
    mutable QWaitCondition letGo;
    bool released = false;
};

} // namespace

class SiteFaviconTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hosts_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("host");
        QTest::newRow("address") << "https://www.Example.com/a?b"
                                 << "example.com";
        QTest::newRow("bare, spaces") << "  example.com \n"
                                      << "example.com";
        QTest::newRow("port") << "EXAMPLE.com:8080"
                              << "example.com";
        QTest::newRow("subdomain kept") << "mail.google.com"
                                        << "mail.google.com";
        QTest::newRow("international") << "bücher.de"
                                       << "xn--bcher-kva.de";
        QTest::newRow("no dot") << "localhost"
                                << "";
        QTest::newRow("address literal") << "192.168.0.1"
                                         << "";
        QTest::newRow("IPv6") << "[::1]"
                              << "";
        QTest::newRow("space inside") << "exa mple.com"
                                      << "";
        QTest::newRow("path only") << "../../etc/passwd"
                                   << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void hosts()
    {
        QFETCH(QString, site);
        QFETCH(QString, host);
        QCOMPARE(SiteFavicon::normalizedHost(site), host);
    }

    void fetchedOnceOverHttpsAndKept()
    {
        FaviconRig rig;
        auto store = rig.make();
        QSignalSpy arrived(store.get(), &SiteFavicon::iconArrived);
        QVERIFY(!store->cachedIcon(QStringLiteral("example.com")));
        store->request(QStringLiteral("https://www.example.com/page"));
        store->request(QStringLiteral("example.com")); // the same host, still on its way
        QTRY_COMPARE(arrived.size(), 1);
        QCOMPARE(rig.asked, QList<QUrl>{QUrl(QStringLiteral("https://example.com/favicon.ico"))});
        const auto icon = store->cachedIcon(QStringLiteral("EXAMPLE.com"));
        QVERIFY(icon);
        QCOMPARE(icon->image.size(), QSize(32, 32));
        QVERIFY(!icon->isLightGlyph);
        // Memory only: no folder of the sites visited.
        QVERIFY(!QFileInfo::exists(Paths::applicationSupport() + QStringLiteral("/favicons")));

        // After a success the host is never asked again.
        rig.clock.advance(3600 * 1000);
        store->request(QStringLiteral("example.com"));
        QTest::qWait(30);
        QCOMPARE(rig.asked.size(), 1);

        // Nothing is asked for what is no plain host.
        store->request(QStringLiteral("localhost"));
        store->request(QString());
        QCOMPARE(rig.asked.size(), 1);
    }

    void failuresWaitTheirTurn_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("fails");
        QTest::newRow("404") << 404 << png(filled(16, Qt::red)) << false;
        QTest::newRow("transport error") << 200 << QByteArray() << true;
        QTest::newRow("not a picture") << 200 << QByteArray("<html>nope</html>") << false;
        QTest::newRow("body over the cap") << 200 << QByteArray(SiteFavicon::kMaxBytes + 1, 'x') << false;
        QTest::newRow("picture too large") << 200 << png(filled(1100, Qt::red)) << false;
    }
    void failuresWaitTheirTurn()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, fails);
        FaviconRig rig;
        rig.status = status;
        rig.body = body;
        rig.fails = fails;
        auto store = rig.make();
        store->request(QStringLiteral("example.com"));
        QTRY_COMPARE(rig.asked.size(), 1);
        QTest::qWait(50); // the decoding and writing, had there been any
        QVERIFY(!store->cachedIcon(QStringLiteral("example.com")));
        rig.clock.advance(SiteFavicon::kRetrySeconds * 1000);
        store->request(QStringLiteral("example.com"));
        QCOMPARE(rig.asked.size(), 1); // 600 s or less: not again
        rig.clock.advance(1000);
        store->request(QStringLiteral("example.com"));
        QTRY_COMPARE(rig.asked.size(), 2);
    }

    void browsersFirstThenTheSiteThenTheService_data()
    {
        QTest::addColumn<QByteArray>("stored"); // in the browsers' databases
        QTest::addColumn<int>("siteStatus");
        QTest::addColumn<QString>("siteType");
        QTest::addColumn<QList<QUrl>>("asked");
        QTest::addColumn<int>("width"); // of the icon kept; 0: none
        const QByteArray none;
        const QList<QUrl> both{kSiteIcon, kServiceIcon};
        QTest::newRow("in a browser: no request")
            << png(filled(48, Qt::red)) << 200 << "image/png" << QList<QUrl>() << 48;
        QTest::newRow("6 wide in a browser: the site")
            << png(filled(6, Qt::red)) << 200 << "image/png" << QList<QUrl>{kSiteIcon} << 32;
        QTest::newRow("undecodable in a browser: the site")
            << QByteArray("not a picture") << 200 << "image/x-icon" << QList<QUrl>{kSiteIcon} << 32;
        QTest::newRow("an error page as 200: the service") << none << 200 << "text/html; charset=utf-8" << both << 16;
        QTest::newRow("404: the service") << none << 404 << "image/png" << both << 16;
        QTest::newRow("no type named passes") << none << 200 << "" << QList<QUrl>{kSiteIcon} << 32;
    }
    void browsersFirstThenTheSiteThenTheService()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, siteStatus);
        QFETCH(QString, siteType);
        QFETCH(QList<QUrl>, asked);
        QFETCH(int, width);
        FaviconRig rig;
        if (!stored.isEmpty())
            rig.databases.icons.insert(QStringLiteral("example.com"), stored);
        rig.answers.insert(kSiteIcon, SiteFavicon::Answer{siteStatus, png(filled(32, Qt::blue)), siteType});
        rig.answers.insert(kServiceIcon,
                           SiteFavicon::Answer{200, png(filled(16, Qt::green)), QStringLiteral("image/x-icon")});
        auto store = rig.make(kService);
        QSignalSpy arrived(store.get(), &SiteFavicon::iconArrived);
        store->request(QStringLiteral("https://www.example.com/"));
        QTRY_COMPARE(arrived.size(), 1);
        QCOMPARE(rig.databases.asked(), QStringList{QStringLiteral("example.com")});
        QCOMPARE(rig.asked, asked);
        QCOMPARE(store->cachedIcon(QStringLiteral("example.com"))->image.width(), width);
    }

    // Many lookups in browsers' files that never answer hold only the
    // lookups' own two threads: Qt's global pool, which painting uses,
    // still runs work at once.
    void lookupsThatNeverAnswerLeaveQtsPoolFree()
    {
        FaviconRig rig;
        HeldFaviconDatabases held;
        auto store = std::make_unique<SiteFavicon>(rig.clock, rig.fetcher(), &held);
        const int hosts = 2 * QThreadPool::globalInstance()->maxThreadCount() + 1;
        for (int i = 0; i < hosts; ++i)
            store->request(QStringLiteral("site%1.example.com").arg(i));
        QTRY_COMPARE(held.running.load(), SiteFavicon::kLookupThreads);
        QFuture<int> painting = QtConcurrent::run([] { return 1; });
        QTRY_VERIFY2(painting.isFinished(), "a task on Qt's global pool never ran while the lookups were held");
        QCOMPARE(held.running.load(), SiteFavicon::kLookupThreads);
        held.release();
        // Each site is then asked over the network, and its icon kept.
        QTRY_COMPARE(rig.asked.size(), hosts);
        QTRY_VERIFY(store->cachedIcon(QStringLiteral("site0.example.com")));
    }

    void withoutAServiceOnlyTheSiteIsAsked()
    {
        FaviconRig rig;
        rig.status = 404;
        auto store = rig.make();
        store->request(QStringLiteral("example.com"));
        QTRY_COMPARE(rig.asked.size(), 1);
        QTest::qWait(50);
        QCOMPARE(rig.asked, QList<QUrl>{kSiteIcon});
        QVERIFY(!store->cachedIcon(QStringLiteral("example.com")));
    }

    void lightGlyphs_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<bool>("light");
        QImage glyph(32, 32, QImage::Format_ARGB32);
        glyph.fill(Qt::transparent);
        for (int y = 8; y < 24; ++y)
            for (int x = 8; x < 24; ++x)
                glyph.setPixelColor(x, y, QColor(250, 250, 250));
        QTest::newRow("white glyph on clear") << glyph << true;
        QTest::newRow("white square, opaque") << filled(32, Qt::white) << false;
        QTest::newRow("coloured") << filled(32, QColor(20, 120, 220)) << false;
        QTest::newRow("all clear") << filled(32, Qt::transparent) << false;
        QImage pale = filled(32, QColor(245, 245, 245));
        QTest::newRow("pale but opaque") << pale << false;
    }
    void lightGlyphs()
    {
        QFETCH(QImage, image);
        QFETCH(bool, light);
        const auto icon = SiteFavicon::decode(png(image));
        QVERIFY(icon);
        QCOMPARE(icon->isLightGlyph, light);
    }
};

VANTORIX_TEST(SiteFaviconTest)
#include "tst_SiteFavicon.moc"
