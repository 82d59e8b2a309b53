// The site icons: hosts reduced to plain names (nothing else reaches the
// address or the file name), one https request per host and the answer kept
// in the user's folder, a failure tried again only after 600 s, bodies and
// pictures over their limits refused, and light glyphs told apart.

#include "home/core/SiteFavicon.h"
#include "support/FileMode.h"
#include "support/TestRunner.h"

#include "platform/Clock.h"

#include <QBuffer>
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

struct FaviconRig {
    ManualClock clock;
    QTemporaryDir folder;
    QList<QUrl> asked;
    int status = 200;
    QByteArray body = png(filled(32, QColor(200, 40, 40)));
    bool fails = false;

    SiteFavicon::Fetcher fetcher()
    {
        return [this](QUrl url) -> QCoro::Task<SiteFavicon::Answer> {
            asked << url;
            if (fails)
                throw std::runtime_error("offline");
            co_return SiteFavicon::Answer{status, body};
        };
    }
    std::unique_ptr<SiteFavicon> make() { return std::make_unique<SiteFavicon>(clock, folder.path(), fetcher()); }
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
        const QString file = store->cacheFile(QStringLiteral("example.com"));
        QTRY_COMPARE(testsupport::fileMode(file), 0600);
        QVERIFY(file.startsWith(rig.folder.path() + QLatin1Char('/')));

        // The next run reads the kept copy and asks nobody.
        auto again = rig.make();
        again->request(QStringLiteral("example.com"));
        QTRY_VERIFY(again->cachedIcon(QStringLiteral("example.com")));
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
        QVERIFY(!QFile::exists(store->cacheFile(QStringLiteral("example.com"))));
        rig.clock.advance(SiteFavicon::kRetrySeconds * 1000);
        store->request(QStringLiteral("example.com"));
        QCOMPARE(rig.asked.size(), 1); // 600 s or less: not again
        rig.clock.advance(1000);
        store->request(QStringLiteral("example.com"));
        QTRY_COMPARE(rig.asked.size(), 2);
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
