#include "support/TestRunner.h"

#include "CallsRig.h"

#include <QDir>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QCoroTask>
#include <QJsonDocument>
#include <QTest>

class MeetingRecordingUploadsTest : public QObject {
    Q_OBJECT

    static QJsonObject valid()
    {
        return QJsonObject{{"id", "0b5e9a52-3c1d-4f3a-9d7e-2a1b3c4d5e6f"},
                           {"platform", "zoom"},
                           {"startedAt", "2026-01-31T09:00:00.000Z"},
                           {"state", "ready"},
                           {"hasMeeting", false},
                           {"tries", 0}};
    }

private Q_SLOTS:
    void sidecars_data()
    {
        QTest::addColumn<QString>("fileName"); // empty: named by its id
        QTest::addColumn<QString>("change"); // key=value (JSON) or -key
        QTest::addColumn<bool>("loaded");
        QTest::newRow("whole") << ""
                               << "" << true;
        QTest::newRow("no title, no nextTryAt") << ""
                                                << "-title" << true;
        QTest::newRow("no hasMeeting") << ""
                                       << "-hasMeeting" << false;
        QTest::newRow("no tries") << ""
                                  << "-tries" << false;
        QTest::newRow("no state") << ""
                                  << "-state" << false;
        QTest::newRow("state done") << ""
                                    << "state=\"done\"" << false;
        QTest::newRow("no startedAt") << ""
                                      << "-startedAt" << false;
        QTest::newRow("wrong type") << ""
                                    << "tries=\"1\"" << false;
        QTest::newRow("id ../x") << "../x.json"
                                 << "id=\"../x\"" << false;
        QTest::newRow("upper-case id") << "0B5E9A52-3C1D-4F3A-9D7E-2A1B3C4D5E6F.json"
                                       << "id=\"0B5E9A52-3C1D-4F3A-9D7E-2A1B3C4D5E6F\"" << false;
        QTest::newRow("id differs from the file's name") << "1b5e9a52-3c1d-4f3a-9d7e-2a1b3c4d5e6f.json"
                                                         << "" << false;
    }
    void sidecars()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, change);
        QFETCH(bool, loaded);
        StoreRig rig;
        QJsonObject o = valid();
        if (change.startsWith(QLatin1Char('-')))
            o.remove(change.mid(1));
        else if (!change.isEmpty())
            o.insert(change.section(QLatin1Char('='), 0, 0),
                     QJsonDocument::fromJson("[" + change.section(QLatin1Char('='), 1).toUtf8() + "]").array().at(0));
        const QString folder = rig.store->folder();
        QDir().mkpath(folder);
        const QString name = fileName.isEmpty() ? o.value("id").toString() + ".json" : fileName;
        const QString path = QDir(folder).filePath(name);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(o).toJson());
        f.close();
        // A file outside the folder that a crafted id names.
        const QString outside = QDir(rig.dir.path()).filePath(QStringLiteral("x.aac"));
        QFile(outside).open(QIODevice::WriteOnly);
        rig.store->loadRecordings();
        QCOMPARE(rig.store->recordings().size(), loaded ? 1 : 0);
        rig.store->sendDue();
        rig.store->discardRecordingsOfCurrentAccount();
        QVERIFY(QFile::exists(outside)); // nothing outside the folder is ever removed
        if (!loaded)
            QVERIFY(QFile::exists(path)); // left on disk as it is
    }

    void writtenSidecarSortsKeysAndLeavesOutAbsentValues()
    {
        StoreRig rig;
        MeetingRecording r = rig.addReady("2026-01-31T09:00:00.000Z");
        r.nextTryAt = QDateTime(QDate(2001, 1, 1), QTime(0, 1), Qt::UTC);
        rig.store->saveRecord(r);
        QFile f(QDir(rig.store->folder()).filePath(r.id + ".json"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        const QJsonObject o = QJsonDocument::fromJson(text).object();
        QCOMPARE(o.value("nextTryAt").toDouble(), 60.0);
        QVERIFY(!o.contains("title"));
        QVERIFY(text.indexOf("\"hasMeeting\"") < text.indexOf("\"id\""));
        QCOMPARE(QFile(f.fileName()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
    }

    void cutOffRecordingIsFinishedAtLoad()
    {
        StoreRig rig;
        MeetingRecording r = rig.addReady("2026-01-31T09:00:00.000Z", 550);
        r.state = QStringLiteral("recording");
        rig.store->saveRecord(r);
        StoreRig again; // a new run over the same folder
        again.store.reset();
        MeetingRecordingUploads::Parts parts;
        parts.folder = rig.store->folder();
        parts.defaults = &again.platform.defaults();
        parts.clock = &again.platform.clock();
        parts.scheduler = &again.platform.clock();
        parts.service = &again.service;
        parts.currentSessionId = [] { return std::nullopt; };
        parts.audioDuration = [](const QString &) { return std::optional<double>(5.5); };
        MeetingRecordingUploads store(std::move(parts));
        store.loadRecordings();
        QCOMPARE(store.recordings().size(), 1);
        QCOMPARE(store.recordings().first().state, QStringLiteral("ready"));
        QCOMPARE(store.recordings().first().durationSeconds, std::optional<double>(5.5));
        QVERIFY(store.recordings().first().endedAt);
    }

    void pauses_data()
    {
        QTest::addColumn<int>("tries");
        QTest::addColumn<int>("status"); // 0: not a refusal
        QTest::addColumn<qint64>("pause");
        QTest::newRow("1") << 1 << 0 << qint64(30);
        QTest::newRow("2") << 2 << 500 << qint64(60);
        QTest::newRow("7") << 7 << 0 << qint64(1920);
        QTest::newRow("8") << 8 << 0 << qint64(3600);
        QTest::newRow("9") << 9 << 0 << qint64(3600);
        QTest::newRow("413") << 1 << 413 << qint64(31536000);
    }
    void pauses()
    {
        QFETCH(int, tries);
        QFETCH(int, status);
        QFETCH(qint64, pause);
        QCOMPARE(MeetingRecordingUploads::pauseSeconds(tries, status ? std::optional<int>(status) : std::nullopt),
                 pause);
    }

    // One attempt's outcome by the step that fails.
    void attempts_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<bool>("hasMeeting");
        QTest::newRow("all well") << "" << true << "" << true;
        QTest::newRow("a put dropped midway")
            << "put drop" << false << "Vantorix could not reach the server. It tries again." << true;
        QTest::newRow("target 404") << "target 404" << false << "No." << false;
        // The meeting was made but its answer was lost: the service says so with a 409
        // on the next try, and the upload goes on.
        QTest::newRow("create 409: uploaded") << "create 409" << true << "" << true;
        QTest::newRow("create 500") << "create 500" << false << "No." << false;
        QTest::newRow("target 409: marked") << "target 409" << true << "" << true;
        QTest::newRow("put 409: marked") << "put 409" << true << "" << true;
        QTest::newRow("put 403") << "put 403" << false << "The recording could not be uploaded (403)." << true;
        QTest::newRow("mark fails") << "mark 500" << false << "No." << true;
    }
    void attempts()
    {
        QFETCH(QString, failure);
        QFETCH(bool, removed);
        QFETCH(QString, problem);
        QFETCH(bool, hasMeeting);
        StoreRig rig;
        const MeetingRecording r = rig.addReady("2026-01-31T09:00:00.000Z");
        if (failure == QLatin1String("put drop"))
            rig.service.puts << dropped();
        else if (failure == QLatin1String("target 404"))
            rig.service.targets << refused(404);
        else if (failure == QLatin1String("create 409"))
            rig.service.creates << refused(409, QStringLiteral("This recording is registered already"));
        else if (failure == QLatin1String("create 500"))
            rig.service.creates << refused(500);
        else if (failure == QLatin1String("target 409"))
            rig.service.targets << refused(409);
        else if (failure == QLatin1String("put 409"))
            rig.service.puts << refused(409);
        else if (failure == QLatin1String("put 403"))
            rig.service.puts << refused(403, QStringLiteral("The recording could not be uploaded (403)."));
        else if (failure == QLatin1String("mark 500"))
            rig.service.marks << refused(500);
        rig.store->sendDue();
        QTRY_VERIFY(!rig.store->sending());
        QCOMPARE(!rig.store->recording(r.id).has_value(), removed);
        QCOMPARE(QFile::exists(rig.store->audioPath(r.id)), !removed);
        if (removed)
            return;
        const MeetingRecording after = *rig.store->recording(r.id);
        QCOMPARE(after.problem.value_or(QString()), problem);
        QCOMPARE(after.hasMeeting, hasMeeting);
        QCOMPARE(after.tries, 1);
        QCOMPARE(after.nextTryAt, rig.platform.clock().now().addSecs(30));
    }

    // A dropped put is tried again with a new target 30 s later, and then goes through.
    void droppedPutSucceedsWithANewTarget()
    {
        StoreRig rig;
        const MeetingRecording r = rig.addReady("2026-01-31T09:00:00.000Z");
        rig.service.puts << dropped();
        rig.store->startTimer();
        QTRY_VERIFY(!rig.store->sending());
        QVERIFY(rig.store->recording(r.id));
        rig.platform.clock().advance(29000);
        QCOMPARE(rig.service.calls.count(QStringLiteral("put")), 1);
        rig.platform.clock().advance(31000);
        QTRY_VERIFY(!rig.store->recording(r.id));
        QCOMPARE(rig.service.calls.filter(QStringLiteral("target ")).size(), 2);
        QCOMPARE(rig.service.calls.count(QStringLiteral("put")), 2);
    }

    // The 30 s tick runs only while a recording waits: none at rest, one as
    // soon as a recording is added, none again once it is sent.
    void theTickRunsWhileARecordingWaits()
    {
        StoreRig rig;
        ManualClock &clock = rig.platform.clock();
        rig.store->startTimer();
        QCOMPARE(clock.pendingTimers(), 0);
        const MeetingRecording first = rig.addReady("2026-01-31T09:00:00.000Z");
        QCOMPARE(clock.pendingTimers(), 1);
        clock.advance(29000);
        QCOMPARE(rig.service.calls.count(QStringLiteral("put")), 0);
        clock.advance(1000);
        QTRY_VERIFY(!rig.store->recording(first.id));
        QCOMPARE(rig.service.calls.count(QStringLiteral("put")), 1);
        clock.advance(30000); // the tick after the last recording went
        QCOMPARE(clock.pendingTimers(), 0);

        const MeetingRecording second = rig.addReady("2026-01-31T10:00:00.000Z");
        QCOMPARE(clock.pendingTimers(), 1);
        clock.advance(30000);
        QTRY_VERIFY(!rig.store->recording(second.id));
        QCOMPARE(rig.service.calls.count(QStringLiteral("put")), 2);
    }

    void oldestFirstAndOnlyTheAccountsOwn()
    {
        StoreRig rig;
        const auto later = rig.addReady("2026-01-31T10:00:00.000Z", 10, QStringLiteral("DEE@example.com"));
        const auto other = rig.addReady("2026-01-31T08:00:00.000Z", 10, QStringLiteral("ona@example.com"));
        const auto earlier = rig.addReady("2026-01-31T09:00:00.000Z", 10);
        // As a new run finds them: sorted by their start.
        StoreRig fresh;
        MeetingRecordingUploads::Parts parts;
        parts.folder = rig.store->folder();
        parts.defaults = &fresh.platform.defaults();
        parts.clock = &fresh.platform.clock();
        parts.scheduler = &fresh.platform.clock();
        parts.service = &fresh.service;
        parts.currentSessionId = [] { return std::nullopt; };
        MeetingRecordingUploads store(std::move(parts));
        store.loadRecordings();
        QCOMPARE(store.recordings().size(), 3);
        QCOMPARE(store.recordings().first().id, other.id);
        store.sendDue();
        QTRY_VERIFY(store.recordings().size() == 1);
        QCOMPARE(fresh.service.calls.filter(QStringLiteral("mark ")),
                 (QStringList{QStringLiteral("mark ") + earlier.id, QStringLiteral("mark ") + later.id}));
        QCOMPARE(store.recordings().first().id, other.id); // another account's: it waits
    }

    void emptyAudioIsRemovedWithItsMeeting()
    {
        StoreRig rig;
        MeetingRecording r = rig.addReady("2026-01-31T09:00:00.000Z", 0);
        r.hasMeeting = true;
        rig.store->replace(r);
        rig.store->sendDue();
        QTRY_VERIFY(!rig.store->sending());
        QVERIFY(!rig.store->recording(r.id));
        QCOMPARE(rig.service.calls, QStringList{QStringLiteral("delete ") + r.id});
    }

    // Only https targets, or http to this computer; a file: target sends nothing.
    void uploadTargets_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://store.example/put?sig=1" << true;
        QTest::newRow("http to loopback") << "http://127.0.0.1:9000/put" << true;
        QTest::newRow("http to localhost") << "http://localhost:9000/put" << true;
        QTest::newRow("plain http elsewhere") << "http://store.example/put" << false;
        QTest::newRow("file") << "file:///home/dee/.bashrc" << false;
        QTest::newRow("ftp") << "ftp://store.example/put" << false;
        QTest::newRow("not a URL") << "::" << false;
    }
    void uploadTargets()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(NetworkMeetingRecordingService::isAllowedTarget(QUrl(url)), allowed);
    }

    void fileTargetSendsNothing()
    {
        platform::MemoryServices platform;
        QNetworkAccessManager network;
        QTemporaryDir dir;
        const QString victim = dir.filePath("victim.txt");
        QFile f(victim);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
        f.close();
        const QString audio = dir.filePath("a.aac");
        QFile a(audio);
        QVERIFY(a.open(QIODevice::WriteOnly));
        a.write("audio");
        a.close();
        NetworkMeetingRecordingService service(network, platform.clock(),
                                               [](const QString &, const QString &) { return QNetworkRequest(); });
        auto task = service.putFile(audio,
                                    QJsonObject{{"url", QUrl::fromLocalFile(victim).toString()}, {"method", "PUT"}});
        const MeetingsAnswer answer = QCoro::waitFor(std::move(task));
        QVERIFY(!answer.ok);
        QVERIFY(!answer.refusal); // not the service's answer: tried again later as "could not reach"
        QFile check(victim);
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), QByteArray("keep me"));
    }

    void nothingIsSentWhileSignedOut()
    {
        StoreRig rig;
        rig.addReady("2026-01-31T09:00:00.000Z");
        rig.platform.defaults().setBool(QStringLiteral("is_connected_to_webapp"), false);
        rig.store->sendDue();
        QVERIFY(!rig.store->sending());
        QVERIFY(rig.service.calls.isEmpty());
    }
};

VANTORIX_TEST(MeetingRecordingUploadsTest)
#include "tst_MeetingRecordingUploads.moc"
