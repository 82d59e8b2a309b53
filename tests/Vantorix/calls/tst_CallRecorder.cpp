#include "support/TestRunner.h"

#include "RecorderRig.h"

#include <QTest>

class CallRecorderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsOnceAndOnlySignedIn()
    {
        RecorderRig rig;
        rig.platform.defaults().setBool(QStringLiteral("is_connected_to_webapp"), false);
        rig.recorder->start({});
        QVERIFY(!rig.recorder->isRecording());
        QCOMPARE(rig.notices, QStringList{"Sign in to Vantorix to record meetings."});
        QVERIFY(rig.store->recordings().isEmpty());
        rig.platform.defaults().setBool(QStringLiteral("is_connected_to_webapp"), true);
        rig.recorder->start({});
        QVERIFY(rig.recorder->isRecording());
        const QString id = rig.recorder->session()->id;
        QVERIFY(MeetingRecording::isSafeId(id));
        QCOMPARE(rig.store->recording(id)->state, QStringLiteral("recording"));
        QCOMPARE(rig.store->recording(id)->owner, std::optional<QString>("dee@example.com"));
        rig.recorder->start({});
        QCOMPARE(rig.recorder->session()->id, id);
        QCOMPARE(rig.store->recordings().size(), 1);
    }

    // Statuses at given seconds since the start; what the recorder does with the last one.
    void statusRules_data()
    {
        // A stop finishes the recording by its recorded length: the capture's time stood still, so it is short.
        const QString kTooShort = QStringLiteral("Recording too short to keep");
        QTest::addColumn<QList<double>>("at");
        QTest::addColumn<QStringList>("kinds"); // on, off, off-quiet, unheard, full, wall-jump
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<QStringList>("notices");
        QTest::newRow("unheard at 19.9 s")
            << QList<double>{19.9} << QStringList{"unheard"} << false << QStringList{} << QStringList{};
        QTest::newRow("unheard at 20 s, once") << QList<double>{20, 22} << QStringList{"unheard", "unheard"} << false
                                               << QStringList{"Vantorix can’t hear the call"} << QStringList{};
        QTest::newRow("disk full beats four hours")
            << QList<double>{14400} << QStringList{"full"} << true << QStringList{kTooShort}
            << QStringList{"This computer ran out of space, so the recording stopped. What was recorded is kept."};
        QTest::newRow("four hours") << QList<double>{14399, 14400} << QStringList{"on", "on"} << true
                                    << QStringList{kTooShort} << QStringList{};
        QTest::newRow("off the microphone 60 s and quiet 60 s")
            << QList<double>{10, 12, 72} << QStringList{"on", "off-quiet", "off-quiet"} << true
            << QStringList{kTooShort} << QStringList{};
        QTest::newRow("off 59.9 s") << QList<double>{10, 12, 71.9} << QStringList{"on", "off-quiet", "off-quiet"}
                                    << false << QStringList{} << QStringList{};
        QTest::newRow("off 60 s, quiet less") << QList<double>{10, 12, 72} << QStringList{"on", "off-quiet", "off"}
                                              << false << QStringList{} << QStringList{};
        QTest::newRow("back on the microphone between")
            << QList<double>{10, 12, 40, 72} << QStringList{"on", "off-quiet", "on", "off-quiet"} << false
            << QStringList{} << QStringList{};
        QTest::newRow("never on the microphone") << QList<double>{10, 4000} << QStringList{"off-quiet", "off-quiet"}
                                                 << false << QStringList{} << QStringList{};
        QTest::newRow("the wall clock jumps five hours")
            << QList<double>{10} << QStringList{"wall-jump"} << false << QStringList{} << QStringList{};
    }
    void statusRules()
    {
        QFETCH(QList<double>, at);
        QFETCH(QStringList, kinds);
        QFETCH(bool, stopped);
        QFETCH(QStringList, cards);
        QFETCH(QStringList, notices);
        RecorderRig rig;
        rig.recorder->start({});
        QVERIFY(rig.recorder->isRecording());
        double now = 0;
        for (qsizetype i = 0; i < at.size(); ++i) {
            rig.platform.clock().advance(qint64((at[i] - now) * 1000));
            now = at[i];
            CallAudioCapture::Status s = rig.status(kinds[i] == QLatin1String("on"));
            if (kinds[i].startsWith(QLatin1String("off")))
                s.callQuietFor = kinds[i] == QLatin1String("off-quiet") ? 60 : 59;
            if (kinds[i] == QLatin1String("unheard")) {
                s.callHeard = false;
                s.callIsPlaying = true;
            }
            s.writeFailed = kinds[i] == QLatin1String("full");
            if (kinds[i] == QLatin1String("wall-jump"))
                rig.platform.clock().setNow(rig.platform.clock().now().addSecs(5 * 3600));
            rig.recorder->handle(s);
        }
        QCOMPARE(!rig.recorder->isRecording(), stopped);
        QCOMPARE(rig.cards, cards);
        QCOMPARE(rig.notices, notices);
        if (!stopped)
            QCOMPARE(rig.recorder->session()->cannotHearCall,
                     kinds.last() == QLatin1String("unheard") && at.last() >= 20);
    }

    void shortRecordingsAreNotKept_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("kept");
        QTest::newRow("4.9 s") << 4.9 << false;
        QTest::newRow("4.999 s") << 4.999 << false;
        QTest::newRow("5.0 s") << 5.0 << true;
    }
    void shortRecordingsAreNotKept()
    {
        QFETCH(double, seconds);
        QFETCH(bool, kept);
        RecorderRig rig;
        rig.recorder->start({});
        const QString id = rig.recorder->session()->id;
        QVERIFY(QFile::exists(rig.store->audioPath(id)));
        rig.platform.defaults().setBool(QStringLiteral("is_connected_to_webapp"), false); // nothing is sent
        rig.recorder->finish(id, seconds, true);
        QCOMPARE(rig.store->recording(id).has_value(), kept);
        if (kept) {
            QCOMPARE(rig.store->recording(id)->state, QStringLiteral("ready"));
            QCOMPARE(rig.store->recording(id)->durationSeconds, std::optional<double>(seconds));
            QCOMPARE(rig.cards, QStringList{"Call recorded. Writing the notes…"});
        } else {
            QVERIFY(!QFile::exists(rig.store->audioPath(id)));
            QCOMPARE(rig.cards, QStringList{"Recording too short to keep"});
        }
    }

    void findCallAppByPlatform()
    {
        RecorderRig rig;
        CallRecorder::Parts parts;
        const QList<audioprocesses::Target> users{{5, "firefox-esr"}, {6, "us.zoom.xos"}, {7, "com.microsoft.teams2"}};
        QCOMPARE(CallRecorder::platformOf(QStringLiteral("com.microsoft.teams2")), QStringLiteral("teams"));
        QCOMPARE(CallRecorder::platformOf(QStringLiteral("US.ZOOM.XOS")), QStringLiteral("other"));
        parts.applicationsUsingMicrophone = [users] { return users; };
        CallRecorder recorder(std::move(parts));
        QCOMPARE(recorder.findCallApp(QStringLiteral("teams"))->pid, 7);
        QCOMPARE(recorder.findCallApp(std::nullopt)->pid, 6);
        QCOMPARE(recorder.findCallApp(QStringLiteral("other"))->pid, 6);
        QVERIFY(!recorder.findCallApp(QStringLiteral("webex")));
    }
};

VANTORIX_TEST(CallRecorderTest)
#include "tst_CallRecorder.moc"
