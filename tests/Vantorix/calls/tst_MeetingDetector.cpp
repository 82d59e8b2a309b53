#include "support/TestRunner.h"

#include "calls/MeetingDetector.h"
#include "calls/CallsSettings.h"

#include "platform/Platform.h"
#include "platform/UserDefaults.h"

#include <QTest>

namespace {

const audioprocesses::Target kDetectedZoom{600, QStringLiteral("us.zoom.xos")};
using DetectorSamples = QList<QPair<double, bool>>;

struct DetectorRig {
    platform::MemoryServices platform;
    QStringList prompts;
    QList<CallRecorder::Call> recorded;
    bool recording = false;
    std::unique_ptr<MeetingDetector> detector;

    DetectorRig()
    {
        platform.defaults().setBool(QStringLiteral("is_connected_to_webapp"), true);
        platform.defaults().setBool(QStringLiteral("has_completed_onboarding"), true);
        make();
    }
    void make()
    {
        MeetingDetector::Parts parts;
        parts.defaults = &platform.defaults();
        parts.clock = &platform.clock();
        parts.scheduler = &platform.clock();
        parts.isRecording = [this] { return recording; };
        parts.showPrompt = [this](const MeetingDetector::Prompt &p) {
            prompts << p.title;
            p.record();
        };
        parts.record = [this](const CallRecorder::Call &c) {
            recorded << c;
            return true;
        };
        detector = std::make_unique<MeetingDetector>(std::move(parts));
    }
    // Samples at the given seconds from now: on the microphone or not.
    void samples(const QList<QPair<double, bool>> &at)
    {
        const QDateTime start = platform.clock().now();
        for (const auto &[seconds, on] : at)
            detector->evaluate(on ? QList<audioprocesses::Target>{kDetectedZoom} : QList<audioprocesses::Target>{},
                               start.addMSecs(qint64(seconds * 1000)));
    }
};

} // namespace

class MeetingDetectorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void callStates_data()
    {
        QTest::addColumn<DetectorSamples>("samples");
        QTest::addColumn<int>("offers");
        QTest::addColumn<bool>("inCall");
        using S = DetectorSamples;
        QTest::newRow("one tick on") << S{{0, true}, {4, false}} << 0 << false;
        QTest::newRow("2.9 s on") << S{{0, true}, {2.9, true}} << 0 << false;
        QTest::newRow("3 s on") << S{{0, true}, {3, true}} << 1 << true;
        QTest::newRow("off 299 s and back")
            << S{{0, true}, {4, true}, {8, false}, {307, true}, {311, true}} << 1 << true;
        QTest::newRow("off 300 s ends the call") << S{{0, true}, {4, true}, {8, false}, {308, false}} << 1 << false;
        QTest::newRow("a new call after the end")
            << S{{0, true}, {4, true}, {8, false}, {308, false}, {312, true}, {316, true}} << 2 << true;
    }
    void callStates()
    {
        QFETCH(DetectorSamples, samples);
        QFETCH(int, offers);
        QFETCH(bool, inCall);
        DetectorRig rig;
        rig.samples(samples);
        QCOMPARE(rig.prompts.size(), offers);
        QCOMPARE(rig.detector->calls().value(kDetectedZoom.identity).inCall, inCall);
        if (offers > 0) {
            QCOMPARE(rig.prompts.first(), QStringLiteral("In a Zoom call?"));
            QCOMPARE(rig.recorded.first().platform, QStringLiteral("zoom"));
            QCOMPARE(rig.recorded.first().app, std::optional(kDetectedZoom));
        }
    }

    void noOfferWhileRecording()
    {
        DetectorRig rig;
        rig.recording = true;
        rig.samples({{0, true}, {4, true}});
        QVERIFY(rig.prompts.isEmpty());
    }

    // The asked map outlives a relaunch and forgets entries after three hours.
    void askedIsKeptAcrossARelaunch()
    {
        DetectorRig rig;
        const QDateTime now = rig.platform.clock().now();
        rig.detector->markAsked(QStringLiteral("zoom:123"), now);
        QVERIFY(rig.detector->recentlyAsked(QStringLiteral("zoom:123"), now.addSecs(599), 600));
        QVERIFY(!rig.detector->recentlyAsked(QStringLiteral("zoom:123"), now.addSecs(600), 600));
        rig.make(); // a relaunch
        QVERIFY(rig.detector->recentlyAsked(QStringLiteral("zoom:123"), now.addSecs(10799), 10800));
        rig.detector->markAsked(QStringLiteral("zoom:456"), now.addSecs(10800));
        QVERIFY(!rig.detector->asked().contains(QStringLiteral("zoom:123")));
        // One value that is no number: nothing is taken.
        rig.platform.defaults().set(callssettings::kMeetingDetectionAsked,
                                    QVariantMap{{"a", 1.0}, {"b", QStringLiteral("x")}});
        rig.make();
        QVERIFY(rig.detector->asked().isEmpty());
    }

    void switchedOffOrSignedOutDropsCalls()
    {
        DetectorRig rig;
        rig.samples({{0, true}, {4, true}});
        QVERIFY(rig.detector->calls().value(kDetectedZoom.identity).inCall);
        rig.platform.defaults().setBool(callssettings::kMeetingDetectionEnabled, false);
        rig.detector->tick();
        QVERIFY(rig.detector->calls().isEmpty());
    }
};

VANTORIX_TEST(MeetingDetectorTest)
#include "tst_MeetingDetector.moc"
