// Avatar picture addresses and the store of downloaded pictures, on a fetch
// that the test answers by hand.

#include "chat/AvatarImageCache.h"

#include "support/TestRunner.h"

#include <QBuffer>
#include <QTest>

namespace {

QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct FetchRig {
    QList<std::pair<QUrl, std::function<void(const QByteArray &)>>> fetches;
    AvatarImageCache cache{[this](const QUrl &url, std::function<void(const QByteArray &)> done) {
        fetches.append({url, std::move(done)});
    }};
};

} // namespace

class AvatarImageCacheTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addresses_data()
    {
        QTest::addColumn<QString>("seed");
        QTest::addColumn<QString>("url"); // empty: the initials
        const QString base = "https://web.example/";
        QTest::newRow("service seed") << "nova"
                                      << "https://web.example/api/avatar/nova.webp";
        QTest::newRow("space encoded") << "ada lovelace"
                                       << "https://web.example/api/avatar/ada%20lovelace.webp";
        QTest::newRow("slashes stay in the segment") << "../../admin"
                                                     << "https://web.example/api/avatar/..%2F..%2Fadmin.webp";
        QTest::newRow("https address unchanged") << "https://img.example/a.png"
                                                 << "https://img.example/a.png";
        QTest::newRow("plain http elsewhere") << "http://img.example/a.png"
                                              << "";
        QTest::newRow("http to loopback") << "http://127.0.0.1:8080/a.png"
                                          << "http://127.0.0.1:8080/a.png";
        QTest::newRow("http to localhost") << "http://localhost/a.png"
                                           << "http://localhost/a.png";
        QTest::newRow("other scheme after http prefix") << "httpx://img.example/a"
                                                        << "";
    }
    void addresses()
    {
        QFETCH(QString, seed);
        QFETCH(QString, url);
        const auto got = avatars::avatarURL(seed, "https://web.example/");
        QCOMPARE(got ? got->toString(QUrl::FullyEncoded) : QString(), url);
    }

    void twoViewsStartOneDownload()
    {
        FetchRig rig;
        const QString address = "https://web.example/api/avatar/nova.webp";
        int first = 0;
        int second = 0;
        rig.cache.load(address, [&](std::optional<QImage> image) { first += image ? 1 : 100; });
        rig.cache.load(address, [&](std::optional<QImage>) { ++second; });
        QCOMPARE(rig.fetches.size(), 1);
        QVERIFY(rig.cache.isLoading(address));
        rig.fetches.first().second(pngBytes());
        QCOMPARE(first, 1);
        QCOMPARE(second, 0); // served from the store when next drawn
        QVERIFY(rig.cache.image(address));
        rig.cache.load(address, [&](std::optional<QImage> image) { second += image ? 1 : 100; });
        QCOMPARE(second, 1);
        QCOMPARE(rig.fetches.size(), 1);
    }

    void failureIsTriedAgain()
    {
        FetchRig rig;
        const QString address = "https://web.example/api/avatar/leo.webp";
        std::optional<QImage> got = QImage(1, 1, QImage::Format_ARGB32);
        rig.cache.load(address, [&](std::optional<QImage> image) { got = image; });
        rig.fetches.first().second("<html>not found</html>");
        QVERIFY(!got);
        QVERIFY(!rig.cache.isLoading(address));
        QVERIFY(!rig.cache.image(address));
        rig.cache.load(address, [&](std::optional<QImage> image) { got = image; });
        QCOMPARE(rig.fetches.size(), 2);
        rig.fetches.last().second(pngBytes());
        QVERIFY(got);
    }
};

VANTORIX_TEST(AvatarImageCacheTest)
#include "tst_AvatarImageCache.moc"
