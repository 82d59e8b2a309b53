#include "support/TestRunner.h"

#include "calls/CallAudioCapture.h"
#include "calls/CaptureLanes.h"

#include "platform/Clock.h"
#include "platform/audio/memory/MemoryCallAudio.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

using Process = CallAudio::Process;
constexpr qint64 kOwnPid = 4242;

// A capture on the memory sound server, its lanes run inline and its time by hand.
struct CaptureRig {
    QTemporaryDir dir;
    MemoryCallAudio audio;
    ManualClock clock;
    InlineLanes lanes;
    QList<CallAudioCapture::Status> statuses;
    std::shared_ptr<CallAudioCapture> capture;

    explicit CaptureRig(std::optional<audioprocesses::Target> target, QString path = {})
    {
        audio.setDefaultInput(CallAudio::Device{QStringLiteral("mic"), 48000});
        CallAudioCapture::Parts parts;
        parts.audio = &audio;
        parts.clock = &clock;
        parts.lanes = &lanes;
        parts.toMain = [](std::function<void()> f) { f(); };
        parts.ownPid = kOwnPid;
        parts.parent = [](qint64) { return std::optional<qint64>(); };
        capture = CallAudioCapture::make(parts, std::move(target),
                                         path.isEmpty() ? dir.filePath(QStringLiteral("r.aac")) : path,
                                         [this](const CallAudioCapture::Status &s) { statuses.append(s); });
    }
    // Moves time in writer ticks, feeding both inputs a 0.2 s block of `level` (none: silence).
    void run(double seconds, float microphone, float call)
    {
        for (int i = 0; i < int(seconds * 5 + 0.5); ++i) {
            clock.advance(200);
            if (microphone >= 0)
                audio.pushMicrophone(std::vector<float>(9600, microphone));
            if (call >= 0)
                audio.pushCall(std::vector<float>(9600, call));
            lanes.tickWriter();
            if (i % 10 == 9)
                lanes.tickHealth();
        }
    }
};

const audioprocesses::Target kZoom{700, QStringLiteral("us.zoom.xos")};

} // namespace

class CallAudioCaptureTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void targetWithoutAudioYetIsTappedOnceItPlays()
    {
        CaptureRig rig(kZoom);
        QString error;
        QVERIFY(rig.capture->start(&error));
        QVERIFY(rig.capture->microphoneOpen());
        QVERIFY(!rig.capture->tapOpen());
        rig.run(2, 0.5f, -1);
        QVERIFY(!rig.capture->tapOpen()); // tried at every check
        rig.audio.setProcesses({Process{700, QStringLiteral("zoom"), true, true, {11}}});
        rig.run(2, 0.5f, -1);
        QVERIFY(rig.capture->tapOpen());
        QCOMPARE(rig.audio.tapRequests().last().streams, (QList<quint32>{11}));
        QVERIFY(!rig.statuses.isEmpty());
        QVERIFY(rig.statuses.last().callIsPlaying);
        QVERIFY(rig.statuses.last().callOnMicrophone);
    }

    // The health rules, one check after `after` seconds of the given blocks.
    void health_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("microphoneOpenings");
        QTest::addColumn<int>("tapOpenings");
        QTest::addColumn<bool>("flipped");
        QTest::newRow("all well") << "none" << 1 << 1 << false;
        QTest::newRow("default input switched") << "device" << 2 << 1 << false;
        QTest::newRow("input rate changed") << "rate" << 2 << 1 << false;
        QTest::newRow("silent tap") << "silent" << 1 << 2 << true;
        QTest::newRow("grown: a new stream of the call") << "grown" << 1 << 2 << false;
        QTest::newRow("ended: a stream gone") << "ended" << 1 << 1 << false;
    }
    void health()
    {
        QFETCH(QString, change);
        QFETCH(int, microphoneOpenings);
        QFETCH(int, tapOpenings);
        QFETCH(bool, flipped);
        CaptureRig rig(kZoom);
        rig.audio.setProcesses({Process{700, QStringLiteral("zoom"), true, true, {11, 12}}});
        QVERIFY(rig.capture->start(nullptr));
        QCOMPARE(rig.audio.tapOpenings(), 1);
        if (change == QLatin1String("device"))
            rig.audio.setDefaultInput(CallAudio::Device{QStringLiteral("headset"), 48000});
        if (change == QLatin1String("rate"))
            rig.audio.setDefaultInput(CallAudio::Device{QStringLiteral("mic"), 44100});
        if (change == QLatin1String("grown"))
            rig.audio.setProcesses({Process{700, QStringLiteral("zoom"), true, true, {11, 12, 13}}});
        if (change == QLatin1String("ended"))
            rig.audio.setProcesses({Process{700, QStringLiteral("zoom"), true, true, {11}}});
        rig.run(6, 0.3f, change == QLatin1String("silent") ? -1.0f : 0.3f);
        QCOMPARE(rig.audio.microphoneOpenings(), microphoneOpenings);
        QCOMPARE(rig.audio.tapOpenings(), tapOpenings);
        QCOMPARE(rig.capture->buildsOnDefaultOutput(), flipped);
    }

    void tapOfEverythingExcludesThisProgram()
    {
        CaptureRig rig(std::nullopt);
        rig.audio.setProcesses({Process{kOwnPid, QStringLiteral("vantorix"), true, true, {1}},
                                Process{800, QStringLiteral("player"), false, true, {2}}});
        QVERIFY(rig.capture->start(nullptr));
        QCOMPARE(rig.audio.tapRequests().last().streams, QList<quint32>{});
        QCOMPARE(rig.audio.tapRequests().last().excludedPids, QList<qint64>{kOwnPid});
        rig.run(2, 0.3f, 0.3f);
        QVERIFY(rig.statuses.last().callIsPlaying);
        QVERIFY(!rig.statuses.last().callOnMicrophone); // only this program records
    }

    void statusCarriesSecondsAndQuiet()
    {
        CaptureRig rig(kZoom);
        rig.audio.setProcesses({Process{700, QStringLiteral("zoom"), false, true, {11}}});
        QVERIFY(rig.capture->start(nullptr));
        rig.run(4, 0.3f, 0.0f); // the tap hears exact zeros
        const auto s = rig.statuses.last();
        QVERIFY(!s.callHeard);
        QVERIFY(s.callIsPlaying);
        QCOMPARE(s.seconds, 3.5); // trails by the mixer's half second
        QCOMPARE(s.callQuietFor, 4.0);
        QCOMPARE(s.microphoneQuietFor, 0.0);
        QCOMPARE(rig.capture->finish(), 4.0); // the final flush includes the last half second
        QVERIFY(!rig.audio.microphoneOpen());
        QVERIFY(!rig.audio.tapOpen());
        QCOMPARE(rig.capture->finish(), 0.0); // nothing left to stop
    }

    void writeFailureFreezesSeconds()
    {
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        CaptureRig rig(kZoom, QStringLiteral("/dev/full"));
        QVERIFY(rig.capture->start(nullptr));
        rig.run(6, 0.3f, 0.3f);
        QVERIFY(rig.statuses.last().writeFailed);
        const double frozen = rig.statuses.last().seconds;
        rig.run(2, 0.3f, 0.3f);
        QVERIFY(rig.statuses.last().writeFailed);
        QCOMPARE(rig.statuses.last().seconds, frozen);
        QVERIFY(frozen < 5.5);
    }

    void fileThatCannotBeMadeStartsNothing()
    {
        CaptureRig rig(kZoom, QStringLiteral("/nonexistent-folder/r.aac"));
        QString error;
        QVERIFY(!rig.capture->start(&error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(rig.audio.microphoneOpenings(), 0);
    }
};

VANTORIX_TEST(CallAudioCaptureTest)
#include "tst_CallAudioCapture.moc"
