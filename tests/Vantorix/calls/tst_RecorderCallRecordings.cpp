// What the meetings pages read of the recorder and the uploads, and the call
// a recording asked for on the new meeting sheet records.
#include "support/TestRunner.h"

#include "RecorderRig.h"

#include "calls/RecorderCallRecordings.h"

#include <QSignalSpy>
#include <QTest>

class RecorderCallRecordingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The session follows the recorder; a stopped recording waits as ready.
    void followsTheRecorderAndTheStore()
    {
        RecorderRig rig;
        RecorderCallRecordings recordings(*rig.recorder, *rig.store);
        QSignalSpy changed(&recordings, &CallRecordings::changed);
        QVERIFY(!recordings.session());
        QVERIFY(recordings.recordings().isEmpty());

        rig.microphoneUsers = {{42, QStringLiteral("us.zoom.xos")}};
        QVERIFY(recordings.start(QString()));
        QVERIFY(changed.count() >= 1);
        const auto session = recordings.session();
        QVERIFY(session);
        QCOMPARE(session->id, rig.recorder->session()->id);
        QCOMPARE(session->appName, std::optional<QString>("Zoom"));
        QCOMPARE(session->cannotHearCall, false);
        // Still recording: listed, not ready (the banner leaves it out).
        QCOMPARE(recordings.recordings().size(), 1);
        QCOMPARE(recordings.recordings().first().ready, false);
        QCOMPARE(recordings.recordings().first().owner, std::optional<QString>("dee@example.com"));
        // A second start records nothing new.
        QVERIFY(recordings.start(QStringLiteral("https://meet.google.com/abc-defg-hij")));
        QCOMPARE(recordings.session()->id, session->id);

        rig.platform.defaults().setBool(QStringLiteral("is_connected_to_webapp"), false); // nothing is sent
        changed.clear();
        rig.recorder->handle(rig.status());
        QVERIFY(changed.count() >= 1);
        // Stopped: the session goes (this one, too short, is not kept).
        recordings.stop();
        QVERIFY(!recordings.session());
        QVERIFY(recordings.recordings().isEmpty());

        // A finished recording waits, ready, with its owner.
        const MeetingRecording ready = rig.addReady(QStringLiteral("2026-01-05T09:00:00.000Z"), 1000,
                                                    QStringLiteral("dee@example.com"));
        const QList<StoredCallRecording> stored = recordings.recordings();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().id, ready.id);
        QCOMPARE(stored.first().startedAt, QStringLiteral("2026-01-05T09:00:00.000Z"));
        QVERIFY(stored.first().ready);
        QCOMPARE(recordings.audioFile(ready.id), rig.store->audioPath(ready.id));
    }

    void notSignedInRecordsNothing()
    {
        RecorderRig rig;
        rig.platform.defaults().setBool(QStringLiteral("is_connected_to_webapp"), false);
        RecorderCallRecordings recordings(*rig.recorder, *rig.store);
        QVERIFY(!recordings.start(QString()));
        QCOMPARE(rig.notices, QStringList{"Sign in to Vantorix to record meetings."});
    }

    // The link field's text and the call applications on the microphone → the call recorded.
    void callForTheSheet_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("onMicrophone");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("meetingURL");
        QTest::addColumn<qint64>("pid");
        QTest::addColumn<QString>("appName");
        QTest::newRow("nothing: everything this computer plays") << "" << QStringList{} << "other"
                                                                 << "" << qint64(-1) << "";
        QTest::newRow("no link: the known call app on the microphone")
            << "  " << QStringList{"firefox-esr", "us.zoom.xos"} << "zoom"
            << "" << qint64(2) << "Zoom";
        QTest::newRow("an unknown program only: other") << "" << QStringList{"firefox-esr"} << "other"
                                                        << "" << qint64(-1) << "";
        QTest::newRow("a Meet link: its platform, no app of it")
            << " https://meet.google.com/abc-defg-hij \n"
            << QStringList{"us.zoom.xos"} << "google_meet"
            << "https://meet.google.com/abc-defg-hij" << qint64(-1) << "";
        QTest::newRow("a Teams link with Teams and Zoom on the microphone")
            << "https://teams.microsoft.com/l/meetup-join/19%3ameeting_x%40thread.v2/0"
            << QStringList{"us.zoom.xos", "com.microsoft.teams2"} << "teams"
            << "https://teams.microsoft.com/l/meetup-join/19%3ameeting_x%40thread.v2/0" << qint64(2) << "Teams";
        QTest::newRow("not a meeting link: as if empty")
            << "https://example.com/call" << QStringList{"us.zoom.xos"} << "zoom"
            << "" << qint64(1) << "Zoom";
    }
    void callForTheSheet()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, onMicrophone);
        QFETCH(QString, platform);
        QFETCH(QString, meetingURL);
        QFETCH(qint64, pid);
        QFETCH(QString, appName);
        RecorderRig rig;
        for (int i = 0; i < onMicrophone.size(); ++i)
            rig.microphoneUsers << audioprocesses::Target{i + 1, onMicrophone.at(i)};
        const CallRecorder::Call call = RecorderCallRecordings::callFor(text, *rig.recorder);
        QCOMPARE(call.platform, platform);
        QCOMPARE(call.meetingURL.value_or(QString()), meetingURL);
        QCOMPARE(call.app ? call.app->pid : qint64(-1), pid);
        QCOMPARE(call.appName.value_or(QString()), appName);
        QVERIFY(!call.title && !call.calendarProvider && !call.calendarEventID);
    }

    // "Try now" makes a recording due at once; the first due one of the list goes first.
    void tryNowSendsTheFirstDue()
    {
        RecorderRig rig;
        RecorderCallRecordings recordings(*rig.recorder, *rig.store);
        const QDateTime later = rig.platform.clock().now().addSecs(600);
        MeetingRecording waiting = rig.addReady(QStringLiteral("2026-01-05T09:00:00.000Z"));
        waiting.nextTryAt = later;
        rig.store->replace(waiting);
        MeetingRecording other = rig.addReady(QStringLiteral("2026-01-05T10:00:00.000Z"));
        other.nextTryAt = later;
        rig.store->replace(other);
        rig.store->sendDue();
        QVERIFY(rig.service.calls.isEmpty());

        recordings.tryNow(other.id);
        QVERIFY(!rig.store->recording(other.id) || !rig.store->recording(other.id)->nextTryAt);
        QVERIFY(!rig.service.calls.isEmpty());
        QVERIFY(rig.service.calls.first().contains(other.id));
        // The stored copy was written too: a fresh load reads it due.
        QVERIFY(!rig.service.calls.join(' ').contains(waiting.id));
        recordings.tryNow(QStringLiteral("1c7b6a9e-0000-4000-8000-000000000000"));
    }

    void audioFileOnlyForRecordingIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("given");
        QTest::newRow("a recording id") << "1c7b6a9e-2f5d-4c1e-9a3b-5e6f7a8b9c0d" << true;
        QTest::newRow("climbs out") << "../x" << false;
        QTest::newRow("upper case") << "1C7B6A9E-2F5D-4C1E-9A3B-5E6F7A8B9C0D" << false;
        QTest::newRow("empty") << "" << false;
    }
    void audioFileOnlyForRecordingIds()
    {
        QFETCH(QString, id);
        QFETCH(bool, given);
        RecorderRig rig;
        RecorderCallRecordings recordings(*rig.recorder, *rig.store);
        QCOMPARE(!recordings.audioFile(id).isEmpty(), given);
        if (given)
            QCOMPARE(recordings.audioFile(id), rig.store->folder() + "/" + id + ".aac");
    }

    void detectsLinksInTheirNormalForm()
    {
        RecorderRig rig;
        RecorderCallRecordings recordings(*rig.recorder, *rig.store);
        QCOMPARE(recordings.detectLink(QStringLiteral("https://meet.google.com/abc-defg-hij?authuser=1")),
                 MeetingLink::detect(QStringLiteral("https://meet.google.com/abc-defg-hij?authuser=1"))->url);
        QVERIFY(!recordings.detectLink(QStringLiteral("buy milk")));
    }
};

VANTORIX_TEST(RecorderCallRecordingsTest)
#include "tst_RecorderCallRecordings.moc"
