// The account's profile: the photo fetched once per https address, capped,
// kept in one file for the next start; the display name and the avatar's letter.

#include "settings/core/AccountProfileStore.h"
#include "settings/core/SettingsPagesSettings.h"
#include "support/TestRunner.h"

#include "platform/UserDefaults.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMultiMap>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

QByteArray pngOf(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Answers photo requests when the test releases their address. Each request
// waits on a gate of its own, which opens once.
class PhotoServer {
public:
    QMap<QUrl, AccountProfileStore::PhotoAnswer> answers;
    QList<QUrl> requested;

    AccountProfileStore::PhotoFetcher fetcher()
    {
        return [this](QUrl url) { return fetch(std::move(url)); };
    }
    void release(const QUrl &url)
    {
        for (const auto &gate : m_gates.values(url))
            gate->setObjectName(QStringLiteral("open"));
        m_gates.remove(url);
    }

private:
    QCoro::Task<AccountProfileStore::PhotoAnswer> fetch(QUrl url)
    {
        requested << url;
        auto gate = std::make_shared<QObject>();
        m_gates.insert(url, gate);
        co_await qCoro(gate.get(), &QObject::objectNameChanged);
        AccountProfileStore::PhotoAnswer answer{404, {}};
        if (answers.contains(url))
            answer = answers[url];
        co_return answer;
    }
    QMultiMap<QUrl, std::shared_ptr<QObject>> m_gates;
};

const QUrl kRed("https://cdn.example.com/red.png");
const QUrl kBlue("https://cdn.example.com/blue.png");

} // namespace

class AccountProfileStoreTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;
    QString photoFile() const { return dir.filePath("Vantorix/account-photo"); }

private Q_SLOTS:
    void onlyA200ImageIsAPhoto_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("loaded");
        const QByteArray png = pngOf({8, 8}, Qt::red);
        QTest::newRow("200 image") << 200 << png << true;
        QTest::newRow("304 with image bytes") << 304 << png << false;
        QTest::newRow("206 with image bytes") << 206 << png << false;
        QTest::newRow("200 not an image") << 200 << QByteArray("<html>") << false;
        QTest::newRow("200 wider than 4096") << 200 << pngOf({4097, 1}, Qt::red) << false;
        QTest::newRow("200 over 5 MB") << 200 << png + QByteArray(AccountProfileStore::kMaxPhotoBytes, '\0') << false;
    }
    void onlyA200ImageIsAPhoto()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, loaded);
        UserDefaults defaults;
        PhotoServer server;
        server.answers[kRed] = {status, body};
        AccountProfileStore store(defaults, photoFile(), server.fetcher());
        store.update(QString("Ann"), std::nullopt, kRed.toString());
        QCOMPARE(store.loadingURL(), kRed);
        server.release(kRed);
        QTRY_VERIFY(store.loadingURL().isEmpty());
        QCOMPARE(!store.photo().isNull(), loaded);
        // The address is named once its file is written, off the GUI thread.
        QTRY_COMPARE(defaults.contains(settingspagessettings::kProfileCachedPhotoURL.name), loaded);
        QCOMPARE(QFile::exists(photoFile()), loaded);
        QFile::remove(photoFile());
    }

    void oneRequestPerAddressAndNoneForHttp()
    {
        UserDefaults defaults;
        PhotoServer server;
        server.answers[kRed] = {200, pngOf({8, 8}, Qt::red)};
        AccountProfileStore store(defaults, photoFile(), server.fetcher());
        store.update(QString("Ann"), std::nullopt, "http://cdn.example.com/red.png");
        QVERIFY(server.requested.isEmpty());
        QVERIFY(!defaults.contains(settingspagessettings::kProfilePhotoURL.name));
        store.update(QString("Ann"), std::nullopt, kRed.toString());
        store.update(QString("Ann"), std::nullopt, kRed.toString()); // still loading
        QCOMPARE(server.requested.size(), 1);
        server.release(kRed);
        QTRY_VERIFY(!store.photo().isNull());
        store.update(QString("Ann"), QString("Lee"), kRed.toString()); // loaded: nothing to do
        QCOMPARE(server.requested.size(), 1);
        QTRY_VERIFY(defaults.contains(settingspagessettings::kProfileCachedPhotoURL.name));

        // The next start shows the kept photo, read off the GUI thread, without a request.
        AccountProfileStore restarted(defaults, photoFile(), server.fetcher());
        QVERIFY(restarted.photo().isNull()); // the letter until the file is read
        QTRY_VERIFY(!restarted.photo().isNull());
        QCOMPARE(restarted.photo().pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(server.requested.size(), 1);

        // After clear() the key still names the address, but the file is gone: fetched again.
        restarted.clear();
        QVERIFY(restarted.photo().isNull());
        restarted.update(QString("Ann"), std::nullopt, kRed.toString());
        QTRY_COMPARE(server.requested.size(), 2);
        QVERIFY(!QFile::exists(photoFile())); // removed before the read asked after it
        server.release(kRed);
        QTRY_VERIFY(!restarted.photo().isNull());
    }

    void aKeptFileThatIsNoPhotoIsFetchedAgain_data()
    {
        QTest::addColumn<QByteArray>("kept");
        QTest::newRow("not an image") << QByteArray("<html>");
        QTest::newRow("over 5 MB") << pngOf({8, 8}, Qt::blue) + QByteArray(AccountProfileStore::kMaxPhotoBytes, '\0');
        QTest::newRow("empty") << QByteArray();
    }
    void aKeptFileThatIsNoPhotoIsFetchedAgain()
    {
        QFETCH(QByteArray, kept);
        QDir().mkpath(QFileInfo(photoFile()).absolutePath());
        QFile file(photoFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kept);
        file.close();
        UserDefaults defaults;
        settings::write(defaults, settingspagessettings::kProfilePhotoURL, kRed.toString());
        settings::write(defaults, settingspagessettings::kProfileCachedPhotoURL, kRed.toString());
        PhotoServer server;
        server.answers[kRed] = {200, pngOf({8, 8}, Qt::red)};
        AccountProfileStore store(defaults, photoFile(), server.fetcher());
        QTRY_COMPARE(server.requested.size(), 1);
        server.release(kRed);
        QTRY_VERIFY(!store.photo().isNull());
        QCOMPARE(store.photo().pixelColor(0, 0), QColor(Qt::red));
        QTRY_COMPARE(QFileInfo(photoFile()).size(), qint64(pngOf({8, 8}, Qt::red).size()));
        QFile::remove(photoFile());
    }

    void theAddressCurrentWhenADownloadEndsWins()
    {
        UserDefaults defaults;
        PhotoServer server;
        server.answers[kRed] = {200, pngOf({8, 8}, Qt::red)};
        server.answers[kBlue] = {200, pngOf({8, 8}, Qt::blue)};
        AccountProfileStore store(defaults, photoFile(), server.fetcher());
        store.update(std::nullopt, std::nullopt, kRed.toString());
        store.update(std::nullopt, std::nullopt, kBlue.toString());
        server.release(kBlue);
        QTRY_VERIFY(!store.photo().isNull());
        server.release(kRed); // late, for an address no longer current
        QTest::qWait(50);
        QCOMPARE(store.photo().pixelColor(0, 0), QColor(Qt::blue));
        QCOMPARE(defaults.string(settingspagessettings::kProfileCachedPhotoURL.name),
                 std::optional<QString>(kBlue.toString()));
    }

    void initials_data()
    {
        QTest::addColumn<QVariant>("first"); // none: absent
        QTest::addColumn<QVariant>("last");
        QTest::addColumn<QVariant>("display");
        QTest::addColumn<QString>("letter");
        QTest::newRow("both names") << QVariant(" Ann\t") << QVariant("Lee ") << QVariant("Ann Lee") << "A";
        QTest::newRow("a space only: the e-mail's letter") << QVariant(" ") << QVariant() << QVariant() << "M";
        QTest::newRow("accented lower case") << QVariant("émile") << QVariant() << QVariant("émile") << "É";
        QTest::newRow("an emoji with its modifier, whole")
            << QVariant(QString::fromUtf8("\U0001F44D\U0001F3FDx")) << QVariant()
            << QVariant(QString::fromUtf8("\U0001F44D\U0001F3FDx")) << QString::fromUtf8("\U0001F44D\U0001F3FD");
    }
    void initials()
    {
        QFETCH(QVariant, first);
        QFETCH(QVariant, last);
        QFETCH(QVariant, display);
        QFETCH(QString, letter);
        UserDefaults defaults;
        AccountProfileStore store(defaults);
        auto text = [](const QVariant &v) { return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt; };
        store.update(text(first), text(last), std::nullopt);
        QCOMPARE(store.displayName(), text(display));
        QCOMPARE(AccountProfileStore::initial(store.displayName(), "me@example.com"), letter);
    }
};

VANTORIX_TEST(AccountProfileStoreTest)
#include "tst_AccountProfileStore.moc"
