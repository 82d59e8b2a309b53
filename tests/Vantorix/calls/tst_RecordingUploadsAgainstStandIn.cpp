// The recordings store sending to the stand-in over the network: the
// meeting made, a signed target asked for, the audio put there and the
// arrival marked; what the store keeps and when it tries again when a step
// fails on the way.
#include "MemorySession.h"
#include "Vantorix/api/ApiFixture.h"

#include "support/TestRunner.h"

#include "calls/MeetingRecordingService.h"
#include "calls/MeetingRecordingUploads.h"

#include "api/NetworkAccess.h"
#include "devservice/DevServiceState.h"

#include "platform/Platform.h"
#include "platform/UserDefaults.h"

#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {

// The renewal the program makes after a refused token: the device
// reconnected for a new session.
QCoro::Task<bool> renewedByReconnecting(APIService *api)
{
    const std::optional<VantorixConnectSession> session = co_await api->reconnectDevice();
    co_return session.has_value();
}

// The client and the store read the rig's own memory settings and secrets,
// through its own token store and session manager; the client's and the
// network service's timeouts run on Qt's timers.
struct StandInUploadsRig {
    // Made before the stand-in's fixture and gone after it, with its client.
    platform::MemoryServices platform;
    MemorySession session{platform};
    QtScheduler timers;
    apitest::Fixture f;
    ManualClock clock;
    QTemporaryDir dir;
    std::unique_ptr<QNetworkAccessManager> network{newNetworkAccessManager()};
    std::unique_ptr<NetworkMeetingRecordingService> service;
    std::unique_ptr<MeetingRecordingUploads> store;
    int meetingsDeleted = 0; // how often the store said a discarded recording's meeting went

    StandInUploadsRig()
    {
        // The fixture's client, pointed at the stand-in, over the rig's settings and session.
        f.api = std::make_unique<APIService>(
            APIService::Services{[this]() -> UserDefaults & { return platform.defaults(); }, timers,
                                 session.credentials, session.manager},
            APIService::Origins{f.service->apiBaseUrl().toString(), f.service->webBaseUrl().toString()});
        // Signed in at the stand-in, stored as a sign-in would store it.
        const devservice::Session signedIn = f.service->signIn(QStringLiteral("ann@example.com"),
                                                               session.manager.deviceID());
        session.credentials.saveAccessToken(signedIn.token);
        platform.defaults().setString("connected_user_email", signedIn.email);
        platform.defaults().setString("connected_user_id", signedIn.userId);
        platform.defaults().setBool("is_connected_to_webapp", true);
        service = std::make_unique<NetworkMeetingRecordingService>(
            *network, timers,
            [this](const QString &path, const QString &method) { return f.api->authorizedRequest(path, method); },
            [this](QString) { return renewedByReconnecting(f.api.get()); });
        MeetingRecordingUploads::Parts parts;
        parts.folder = dir.filePath(QStringLiteral("MeetingRecordings"));
        parts.defaults = &platform.defaults();
        parts.clock = &clock;
        parts.scheduler = &clock;
        parts.service = service.get();
        parts.currentSessionId = [] { return std::nullopt; };
        parts.audioDuration = [](const QString &) { return std::optional<double>(42.0); };
        parts.meetingDeleted = [this] { ++meetingsDeleted; };
        store = std::make_unique<MeetingRecordingUploads>(std::move(parts));
    }
    devservice::MeetingsData &served()
    {
        return f.state().data(f.state().userForEmail(QStringLiteral("ann@example.com")).id).meetings;
    }
    // A ready recording of `bytes` random bytes; its audio.
    QByteArray addReady(QString *id, int bytes = 48000)
    {
        MeetingRecording r;
        r.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        r.platform = QStringLiteral("zoom");
        r.startedAt = QStringLiteral("2026-01-05T09:00:00.000Z");
        r.endedAt = QStringLiteral("2026-01-05T09:00:42.000Z");
        r.durationSeconds = 42;
        r.state = QStringLiteral("ready");
        QString error;
        if (!store->add(r, &error))
            qFatal("add: %s", qPrintable(error));
        QByteArray audio(bytes, Qt::Uninitialized);
        for (char &c : audio)
            c = char(QRandomGenerator::global()->bounded(256));
        QFile file(store->audioPath(r.id));
        file.open(QIODevice::WriteOnly);
        file.write(audio);
        *id = r.id;
        return audio;
    }
    // One pass of the store: the next due recording is sent, to its end.
    bool sendOnce()
    {
        store->sendDue();
        return QTest::qWaitFor([&] { return !store->sending(); }, 20000);
    }
    void control(const QJsonObject &change)
    {
        QJsonObject body = change;
        body.insert("email", "ann@example.com");
        QNetworkRequest request(QUrl(f.service->apiBaseUrl().toString() + "/__control/meetings"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply *reply = network->post(request, QJsonDocument(body).toJson());
        QVERIFY2(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000), "the stand-in's control did not answer");
        reply->deleteLater();
    }
};

} // namespace

class RecordingUploadsAgainstStandInTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theSameBytesArriveAndTheFilesGo()
    {
        StandInUploadsRig rig;
        QString id;
        const QByteArray audio = rig.addReady(&id);
        QVERIFY(rig.sendOnce());
        QCOMPARE(rig.served().uploads.value(id), audio);
        QCOMPARE(rig.f.count("POST", "/vantorix/meetings/recordings"), 1);
        QCOMPARE(rig.f.count("POST", "/vantorix/meetings/" + id + "/upload"), 1);
        const auto marked = rig.f.state().requestsTo("POST", "/vantorix/meetings/" + id + "/uploaded");
        QCOMPARE(marked.size(), 1);
        QCOMPARE(marked.first().json().value("duration_seconds").toDouble(), 42.0);
        QCOMPARE(marked.first().json().value("ended_at").toString(), QStringLiteral("2026-01-05T09:00:42.000Z"));
        QVERIFY(rig.store->recordings().isEmpty());
        QVERIFY(!QFile::exists(rig.store->audioPath(id)));
        QVERIFY(!QFile::exists(rig.store->folder() + "/" + id + ".json"));
        QCOMPARE(rig.served().meetings.first().value("status").toString(), QStringLiteral("processing"));
    }

    // A step that fails keeps the recording with its problem; 30 s later
    // a new signed target takes it, byte for byte.
    void aFailedPutIsSentAgainWithANewTarget_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("problem");
        QTest::newRow("the connection dropped") << "drop" << QString::fromLatin1(MeetingRecordingUploads::kNoServer);
        QTest::newRow("the target expired") << "expired"
                                            << "The recording could not be uploaded (403).";
        QTest::newRow("the store failed") << "503"
                                          << "The recording could not be uploaded (503).";
    }
    void aFailedPutIsSentAgainWithANewTarget()
    {
        QFETCH(QString, how);
        QFETCH(QString, problem);
        StandInUploadsRig rig;
        QString id;
        const QByteArray audio = rig.addReady(&id);
        devservice::FailureRule rule;
        rule.method = "PUT";
        rule.path = "/__uploads/meetings/*";
        // Every put fails until the store mends (Qt sends a put again once by itself
        // when its connection closes before an answer).
        rule.times = -1;
        if (how == "drop")
            rule.action = devservice::FailureAction::Drop;
        else if (how == "503")
            rule.status = 503;
        if (how == "expired")
            rig.control({{"upload_target_seconds", -1}});
        else
            rig.f.state().addFailure(rule);
        QVERIFY(rig.sendOnce());
        QVERIFY(!rig.served().uploads.contains(id));
        QCOMPARE(rig.f.count("POST", "/vantorix/meetings/" + id + "/uploaded"), 0);
        const auto kept = rig.store->recording(id);
        QVERIFY(kept);
        QCOMPARE(kept->problem, std::optional<QString>(problem));
        QCOMPARE(kept->tries, 1);
        QVERIFY(kept->hasMeeting);
        QCOMPARE(rig.clock.now().secsTo(*kept->nextTryAt), 30);
        QVERIFY(QFile::exists(rig.store->audioPath(id)));

        rig.control({{"upload_target_seconds", 900}});
        rig.f.state().clearFailures();
        QVERIFY(rig.sendOnce()); // not due yet: nothing sent
        QCOMPARE(rig.f.count("POST", "/vantorix/meetings/" + id + "/upload"), 1);
        rig.clock.advance(30000);
        QVERIFY(rig.sendOnce());
        QCOMPARE(rig.served().uploads.value(id), audio);
        QCOMPARE(rig.f.count("POST", "/vantorix/meetings/recordings"), 1); // the meeting was made once
        QCOMPARE(rig.f.count("POST", "/vantorix/meetings/" + id + "/upload"), 2);
        QVERIFY(rig.store->recordings().isEmpty());
    }

    // The token the store's requests carry was revoked (as when it was read
    // while the session was being renewed): renewed, the recording goes on
    // the same pass; a renewal the service refuses keeps it with its refusal.
    void aRefusedTokenIsRenewedOnceAndTheRecordingSent_data()
    {
        QTest::addColumn<bool>("renewable");
        QTest::newRow("renewed") << true;
        QTest::newRow("the renewal refused too") << false;
    }
    void aRefusedTokenIsRenewedOnceAndTheRecordingSent()
    {
        QFETCH(bool, renewable);
        StandInUploadsRig rig;
        QString id;
        const QByteArray audio = rig.addReady(&id);
        rig.f.state().revokeAllTokens(renewable);
        QVERIFY(rig.sendOnce());
        if (renewable) {
            QCOMPARE(rig.served().uploads.value(id), audio);
            QCOMPARE(rig.f.count("POST", "/vantorix/meetings/recordings"), 2); // refused, then made
            QVERIFY(rig.store->recordings().isEmpty());
        } else {
            QVERIFY(rig.served().uploads.isEmpty());
            QCOMPARE(rig.f.count("POST", "/vantorix/meetings/recordings"), 1); // not sent again
            const auto kept = rig.store->recording(id);
            QVERIFY(kept);
            QCOMPARE(kept->tries, 1);
            QVERIFY(kept->problem);
            QVERIFY(QFile::exists(rig.store->audioPath(id)));
        }
    }

    // A target that is no secure web address gets nothing: not a file, not
    // a plain http address off this computer.
    void onlySecureTargetsGetTheAudio_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("a file") << "file://%1/written.aac";
        QTest::newRow("plain http elsewhere") << "http://192.0.2.1/put";
        QTest::newRow("no host") << "https:///put";
    }
    void onlySecureTargetsGetTheAudio()
    {
        QFETCH(QString, target);
        StandInUploadsRig rig;
        QString id;
        rig.addReady(&id);
        QTemporaryDir elsewhere;
        const QString address = target.contains("%1") ? target.arg(elsewhere.path()) : target;
        rig.control({{"upload_target_url", address}});
        QVERIFY(rig.sendOnce());
        QVERIFY(!QFile::exists(elsewhere.filePath("written.aac")));
        QVERIFY(rig.served().uploads.isEmpty());
        QCOMPARE(rig.f.count("POST", "/vantorix/meetings/" + id + "/uploaded"), 0);
        QCOMPARE(rig.store->recording(id)->problem,
                 std::optional<QString>(QString::fromLatin1(MeetingRecordingUploads::kNoServer)));
        QVERIFY(QFile::exists(rig.store->audioPath(id)));
    }

    // The service's refusal of a step reads as every meetings answer does:
    // the detail's message and its upgrade page, never the bare error word.
    void refusalsReadAsTheMeetingsFamilyReadsThem_data()
    {
        QTest::addColumn<QString>("path"); // %1: the recording's id
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("upgrade");
        const QByteArray plan =
            R"({"error":"Payment required","detail":{"message":"Your plan has no recording hours left.",)"
            R"("upgrade_url":"https:\/\/vantorix.example\/upgrade"}})";
        QTest::newRow("402 at the meeting")
            << "/vantorix/meetings/recordings" << 402 << plan << "Your plan has no recording hours left."
            << "https://vantorix.example/upgrade";
        QTest::newRow("402 at the target")
            << "/vantorix/meetings/%1/upload" << 402 << plan << "Your plan has no recording hours left."
            << "https://vantorix.example/upgrade";
        QTest::newRow("an error word") << "/vantorix/meetings/%1/upload" << 500 << QByteArray(R"({"error":"Busy"})")
                                       << "Busy" << QString();
        QTest::newRow("no body") << "/vantorix/meetings/%1/upload" << 500 << QByteArray()
                                 << "Something went wrong (500)." << QString();
        QTest::newRow("no web page to upgrade on")
            << "/vantorix/meetings/%1/upload" << 402
            << QByteArray(R"({"detail":{"message":"No hours left.","upgrade_url":"file:\/\/\/etc\/passwd"}})")
            << "No hours left." << QString();
        QTest::newRow("a service without meetings")
            << "/vantorix/meetings/%1/upload" << 502 << QByteArray()
            << "Meetings aren\u2019t available yet. Try again later." << QString();
    }
    void refusalsReadAsTheMeetingsFamilyReadsThem()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, problem);
        QFETCH(QString, upgrade);
        StandInUploadsRig rig;
        QString id;
        rig.addReady(&id);
        devservice::FailureRule rule;
        rule.method = "POST";
        rule.path = path.arg(id);
        rule.status = status;
        rule.body = body;
        rig.f.state().addFailure(rule);
        QVERIFY(rig.sendOnce());
        const auto kept = rig.store->recording(id);
        QVERIFY(kept);
        QCOMPARE(kept->problem, std::optional<QString>(problem));
        QCOMPARE(kept->upgradeURL.value_or(QString()), upgrade);
        QVERIFY(rig.served().uploads.isEmpty());
    }

    // A discarded recording that had its meeting: the meeting is deleted at
    // the service, and only then is the list asked to be read again.
    void aDiscardedRecordingsMeetingGoesAndTheListIsReadAgain()
    {
        StandInUploadsRig rig;
        QString id;
        rig.addReady(&id);
        devservice::FailureRule rule;
        rule.method = "PUT";
        rule.path = "/__uploads/meetings/*";
        rule.status = 503;
        rig.f.state().addFailure(rule);
        QVERIFY(rig.sendOnce());
        QVERIFY(rig.store->recording(id)->hasMeeting);
        QCOMPARE(rig.meetingsDeleted, 0);
        rig.store->discard(id);
        QVERIFY(!rig.store->recording(id));
        QTRY_COMPARE(rig.meetingsDeleted, 1);
        const auto deleted = rig.f.state().requestsTo("DELETE", "/vantorix/meetings/" + id);
        QCOMPARE(deleted.size(), 1);
        QVERIFY(deleted.first().status / 100 == 2);

        // A delete the service refuses leaves the list as it is.
        QString second;
        rig.addReady(&second);
        rig.f.state().addFailure(rule);
        rig.clock.advance(30000);
        QVERIFY(rig.sendOnce());
        QVERIFY(rig.store->recording(second)->hasMeeting);
        devservice::FailureRule refuse;
        refuse.method = "DELETE";
        refuse.path = "/vantorix/meetings/*";
        refuse.status = 500;
        rig.f.state().addFailure(refuse);
        rig.store->discard(second);
        QTRY_COMPARE(rig.f.state().requestsTo("DELETE", "/vantorix/meetings/" + second).size(), 1);
        QTest::qWait(100); // the answer's handling, which must not ask for the list
        QCOMPARE(rig.meetingsDeleted, 1);
    }

    void aTooLargeRecordingWaitsAYear()
    {
        StandInUploadsRig rig;
        QString id;
        rig.addReady(&id);
        devservice::FailureRule rule;
        rule.method = "PUT";
        rule.path = "/__uploads/meetings/*";
        rule.status = 413;
        rig.f.state().addFailure(rule);
        QVERIFY(rig.sendOnce());
        const auto kept = rig.store->recording(id);
        QVERIFY(kept);
        QCOMPARE(rig.clock.now().secsTo(*kept->nextTryAt), MeetingRecordingUploads::kTooLargePauseSeconds);
        QVERIFY(rig.served().uploads.isEmpty());
    }
};

VANTORIX_TEST(RecordingUploadsAgainstStandInTest)
#include "tst_RecordingUploadsAgainstStandIn.moc"
