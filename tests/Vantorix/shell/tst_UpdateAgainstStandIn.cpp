// Install when idle from the stand-in's feed into a scratch install: the
// verified update is unpacked into versions/<version>/, "current" moves to it
// and the new version starts once the old process has ended. A tampered
// archive, a wrong signature, an older version or an insecure address never
// installs.

#include "UpdateFixtures.h"

#include "devservice/DevService.h"
#include "shell/InstallLayout.h"
#include "shell/UpdateEngine.h"
#include "shell/UpdaterDelegate.h"

#include "support/TestRunner.h"

#include "platform/Platform.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using updatefixtures::Entry;

class UpdateAgainstStandIn : public QObject {
    Q_OBJECT

    std::unique_ptr<devservice::DevService> service;
    QNetworkAccessManager nam;

    bool control(const QString &method, const QJsonObject &body = {})
    {
        QNetworkRequest request(QUrl(service->apiBaseUrl().toString() + QStringLiteral("/__control/appcast")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply *reply = method == QLatin1String("DELETE") ? nam.deleteResource(request)
                                                                 : nam.post(request, QJsonDocument(body).toJson());
        const bool done = QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000);
        const bool ok = done && reply->error() == QNetworkReply::NoError;
        reply->deleteLater();
        return ok;
    }

    // An archive whose "vantorix" notes its arguments in `marker` once the
    // process it is told to wait for has ended.
    static QByteArray releaseArchive(const QString &marker, const QString &version = QStringLiteral("0.2.0"))
    {
        const QByteArray script = "#!/bin/sh\n"
                                  "[ \"$1\" = --wait-for-pid ] || exit 3\n"
                                  "while kill -0 \"$2\" 2>/dev/null; do sleep 0.05; done\n"
                                  "echo \"$*\" > '"
            + marker.toUtf8() + "'\n";
        return updatefixtures::tarGz({{QStringLiteral("vantorix"), Entry::File, script, 0755},
                                      {QStringLiteral("Info.json"), Entry::File,
                                       QJsonDocument(QJsonObject{{"CFBundleShortVersionString", version}}).toJson()}});
    }

private Q_SLOTS:
    void initTestCase()
    {
        devservice::DevService::Options options;
        options.testControl = true;
        service = std::make_unique<devservice::DevService>(options);
        QVERIFY(service->start());
    }
    void cleanupTestCase() { service.reset(); }

    void installsWhenIdleAndStartsAfterTheOldProcess()
    {
        platform::MemoryServices services;
        QTemporaryDir root;
        InstallLayout layout(root.path());
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("versions/0.1.0")));
        QVERIFY(layout.switchCurrent(QStringLiteral("0.1.0")));
        const QString marker = root.filePath(QStringLiteral("started"));
        const auto key = updatefixtures::makeKeyPair();
        const QByteArray archive = releaseArchive(marker);
        QVERIFY(control(QStringLiteral("POST"),
                        {{"version", "0.2.0"},
                         {"archive", QString::fromLatin1(archive.toBase64())},
                         {"signature", QString::fromLatin1(updatefixtures::sign(archive, key).toBase64())}}));

        QProcess oldProcess; // stands for the running version
        oldProcess.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(oldProcess.waitForStarted());
        const qint64 oldPid = oldProcess.processId();

        ManualClock &clock = services.clock();
        UpdaterDelegate delegate(clock, clock);
        bool busy = true;
        delegate.isBusy = [&] { return busy; };
        bool quit = false;
        UpdateEngine::Config config;
        config.feedURL = QUrl(service->webBaseUrl().toString() + QStringLiteral("/vantorix/appcast.xml"));
        config.currentVersion = QStringLiteral("0.1.0");
        config.publicKey = key.publicKey;
        config.layout = layout;
        config.waitForPid = oldPid;
        config.startDetached = [](const QString &program, const QStringList &arguments) {
            return QProcess::startDetached(program, arguments);
        };
        config.quit = [&] { quit = true; };
        UpdateEngine engine(config, delegate);

        const UpdateEngine::CheckResult result = QCoro::waitFor(engine.check());
        QCOMPARE(int(result.outcome), int(UpdateEngine::Outcome::Held));
        QCOMPARE(result.version, QStringLiteral("0.2.0"));
        QVERIFY(delegate.hasPendingInstall());
        // Dictating: nothing happens over several busy checks.
        clock.advance(45000);
        QVERIFY(delegate.hasPendingInstall());
        QVERIFY(!QFileInfo::exists(layout.versionDir(QStringLiteral("0.2.0"))));
        busy = false;
        clock.advance(15000); // first idle answer
        QVERIFY(delegate.hasPendingInstall());
        clock.advance(3000); // second one: the install runs
        QVERIFY(!delegate.hasPendingInstall());
        QTRY_VERIFY_WITH_TIMEOUT(quit, 10000);
        QCOMPARE(QFileInfo(layout.currentLink()).symLinkTarget(),
                 QFileInfo(layout.versionDir(QStringLiteral("0.2.0"))).canonicalFilePath());
        QVERIFY(QFileInfo::exists(layout.versionDir(QStringLiteral("0.1.0"))));
        // The new version waits for the old process.
        QTest::qWait(300);
        QVERIFY(!QFileInfo::exists(marker));
        oldProcess.kill();
        oldProcess.waitForFinished();
        // The shell creates the marker before it writes the line: wait for the line.
        const auto markerText = [&] {
            QFile f(marker);
            return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
        };
        QTRY_COMPARE_WITH_TIMEOUT(markerText(), QByteArray("--wait-for-pid ") + QByteArray::number(oldPid), 10000);
        QVERIFY(control(QStringLiteral("DELETE")));
    }

    void neverInstalls_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("tamper");
        QTest::addColumn<bool>("otherKey");
        QTest::addColumn<QString>("enclosure");
        QTest::addColumn<QString>("feed"); // empty: the stand-in's
        QTest::addColumn<int>("outcome");
        QTest::newRow("tampered archive") << "0.2.0" << true << false << ""
                                          << "" << int(UpdateEngine::Outcome::Failed);
        QTest::newRow("signed with another key") << "0.2.0" << false << true << ""
                                                 << "" << int(UpdateEngine::Outcome::Failed);
        QTest::newRow("older version") << "0.0.9" << false << false << ""
                                       << "" << int(UpdateEngine::Outcome::UpToDate);
        QTest::newRow("same version") << "0.1.0" << false << false << ""
                                      << "" << int(UpdateEngine::Outcome::UpToDate);
        QTest::newRow("archive over http to another host")
            << "0.2.0" << false << false << "http://updates.example.com/Vantorix-0.2.0.tar.gz"
            << "" << int(UpdateEngine::Outcome::Failed);
        QTest::newRow("feed over http to another host")
            << "0.2.0" << false << false << ""
            << "http://updates.example.com/vantorix/appcast.xml" << int(UpdateEngine::Outcome::Off);
    }
    void neverInstalls()
    {
        QFETCH(QString, version);
        QFETCH(bool, tamper);
        QFETCH(bool, otherKey);
        QFETCH(QString, enclosure);
        QFETCH(QString, feed);
        QFETCH(int, outcome);
        platform::MemoryServices services;
        QTemporaryDir root;
        InstallLayout layout(root.path());
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("versions/0.1.0")));
        QVERIFY(layout.switchCurrent(QStringLiteral("0.1.0")));
        const auto key = updatefixtures::makeKeyPair();
        const auto signer = otherKey ? updatefixtures::makeKeyPair() : key;
        const QByteArray archive = releaseArchive(root.filePath(QStringLiteral("started")), version);
        QJsonObject body{{"version", version},
                         {"archive", QString::fromLatin1(archive.toBase64())},
                         {"signature", QString::fromLatin1(updatefixtures::sign(archive, signer).toBase64())},
                         {"tamper", tamper}};
        if (!enclosure.isEmpty())
            body.insert("url", enclosure);
        QVERIFY(control(QStringLiteral("POST"), body));

        ManualClock &clock = services.clock();
        UpdaterDelegate delegate(clock, clock);
        int started = 0;
        UpdateEngine::Config config;
        config.feedURL = feed.isEmpty()
            ? QUrl(service->webBaseUrl().toString() + QStringLiteral("/vantorix/appcast.xml"))
            : QUrl(feed);
        config.currentVersion = QStringLiteral("0.1.0");
        config.publicKey = key.publicKey;
        config.layout = layout;
        config.startDetached = [&](const QString &, const QStringList &) { return ++started > 0; };
        UpdateEngine engine(config, delegate);
        const UpdateEngine::CheckResult result = QCoro::waitFor(engine.check());
        QCOMPARE(int(result.outcome), outcome);
        QVERIFY(!result.message.isEmpty());
        QVERIFY(!delegate.hasPendingInstall());
        clock.advance(60000);
        QCOMPARE(started, 0);
        QCOMPARE(QDir(root.filePath(QStringLiteral("versions"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("0.1.0")});
        QVERIFY(control(QStringLiteral("DELETE")));
    }

    // A signed archive of another version offered under a newer number, or a
    // new version that cannot start: the user is told and the current version stays.
    void aFailedInstallIsToldAndKeepsTheCurrentVersion_data()
    {
        QTest::addColumn<QString>("archiveVersion");
        QTest::addColumn<bool>("starts");
        QTest::newRow("older archive under a newer number") << "0.0.9" << true;
        QTest::newRow("the new version cannot start") << "0.2.0" << false;
    }
    void aFailedInstallIsToldAndKeepsTheCurrentVersion()
    {
        QFETCH(QString, archiveVersion);
        QFETCH(bool, starts);
        platform::MemoryServices services;
        QTemporaryDir root;
        InstallLayout layout(root.path());
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("versions/0.1.0")));
        QVERIFY(layout.switchCurrent(QStringLiteral("0.1.0")));
        const auto key = updatefixtures::makeKeyPair();
        const QByteArray archive = releaseArchive(root.filePath(QStringLiteral("started")), archiveVersion);
        QVERIFY(control(QStringLiteral("POST"),
                        {{"version", "0.2.0"},
                         {"archive", QString::fromLatin1(archive.toBase64())},
                         {"signature", QString::fromLatin1(updatefixtures::sign(archive, key).toBase64())}}));
        ManualClock &clock = services.clock();
        UpdaterDelegate delegate(clock, clock);
        delegate.isBusy = [] { return false; };
        bool quit = false;
        UpdateEngine::Config config;
        config.feedURL = QUrl(service->webBaseUrl().toString() + QStringLiteral("/vantorix/appcast.xml"));
        config.currentVersion = QStringLiteral("0.1.0");
        config.publicKey = key.publicKey;
        config.layout = layout;
        config.startDetached = [starts](const QString &, const QStringList &) { return starts; };
        config.quit = [&] { quit = true; };
        UpdateEngine engine(config, delegate);
        QSignalSpy failed(&engine, &UpdateEngine::installFailed);
        QCOMPARE(int(QCoro::waitFor(engine.check()).outcome), int(UpdateEngine::Outcome::Held));
        clock.advance(18000); // two idle answers: the install runs
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
        QVERIFY(failed.first().first().toString().contains(QStringLiteral("keeps running the current version")));
        QVERIFY(!quit);
        QCOMPARE(QFileInfo(layout.currentLink()).symLinkTarget(),
                 QFileInfo(layout.versionDir(QStringLiteral("0.1.0"))).canonicalFilePath());
        QVERIFY(!QFileInfo::exists(layout.versionDir(QStringLiteral("0.2.0"))));
        QVERIFY(control(QStringLiteral("DELETE")));
    }

    // A feed that never ends, or trickles forever, is cut by its size limit
    // or the request's deadline.
    void anEndlessOrTrickledFeedIsCut_data()
    {
        QTest::addColumn<int>("chunkBytes");
        QTest::addColumn<bool>("deadlinePasses");
        QTest::addColumn<QString>("message");
        QTest::newRow("endless") << 256 * 1024 << false << "The update is larger than expected.";
        QTest::newRow("trickled") << 1 << true << "The update server took too long to answer.";
    }
    void anEndlessOrTrickledFeedIsCut()
    {
        QFETCH(int, chunkBytes);
        QFETCH(bool, deadlinePasses);
        QFETCH(QString, message);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QList<QTcpSocket *> peers;
        QTimer pump;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *peer = server.nextPendingConnection();
            peer->write("HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\n\r\n<rss>");
            peers << peer;
        });
        connect(&pump, &QTimer::timeout, this, [&] {
            for (QTcpSocket *peer : std::as_const(peers))
                if (peer->state() == QAbstractSocket::ConnectedState && peer->bytesToWrite() < 1024 * 1024)
                    peer->write(QByteArray(chunkBytes, 'x'));
        });
        pump.start(5);
        platform::MemoryServices services;
        QTemporaryDir root;
        InstallLayout layout(root.path());
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("versions/0.1.0")));
        QVERIFY(layout.switchCurrent(QStringLiteral("0.1.0")));
        ManualClock &clock = services.clock();
        UpdaterDelegate delegate(clock, clock);
        UpdateEngine::Config config;
        config.feedURL = QUrl(QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(server.serverPort()));
        config.currentVersion = QStringLiteral("0.1.0");
        config.publicKey = updatefixtures::makeKeyPair().publicKey;
        config.layout = layout;
        UpdateEngine engine(config, delegate);
        std::optional<UpdateEngine::CheckResult> result;
        auto run = [&]() -> QCoro::Task<void> { result = co_await engine.check(); };
        auto task = run();
        QTRY_VERIFY_WITH_TIMEOUT(!peers.isEmpty(), 5000);
        if (deadlinePasses) {
            // The trickle goes on until the deadline passes on the hand-driven clock.
            QTest::qWait(200);
            QVERIFY(!result);
            clock.advance(config.feedDeadlineMs);
        }
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
        QCOMPARE(int(result->outcome), int(UpdateEngine::Outcome::Failed));
        QCOMPARE(result->message, message);
    }

    void anInstallNobodyCanWriteHasUpdatesOff()
    {
        platform::MemoryServices services;
        UpdaterDelegate delegate(services.clock(), services.clock());
        UpdateEngine::Config config;
        config.feedURL = QUrl(service->webBaseUrl().toString() + QStringLiteral("/vantorix/appcast.xml"));
        config.currentVersion = QStringLiteral("0.1.0");
        config.publicKey = updatefixtures::makeKeyPair().publicKey;
        config.layout = InstallLayout(QStringLiteral("/nonexistent/vantorix"));
        UpdateEngine engine(config, delegate);
        QCOMPARE(engine.offReason().value_or(QString()),
                 QStringLiteral("Updates are off: Vantorix is installed in a folder you cannot write."));
        config.layout.reset(); // a build tree
        UpdateEngine buildTree(config, delegate);
        const auto result = QCoro::waitFor(buildTree.check());
        QCOMPARE(int(result.outcome), int(UpdateEngine::Outcome::Off));
    }
};

VANTORIX_TEST(UpdateAgainstStandIn)
#include "tst_UpdateAgainstStandIn.moc"
