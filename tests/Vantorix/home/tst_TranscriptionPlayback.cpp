// One recording at a time: a late address after a stop (or after the same
// dictation was started again) plays nothing, another dictation stops the one
// that plays, a missing or refused address reads "No audio kept" and is
// disabled, the end returns to "Play", and a player's failure never leaves
// the row on "Stop".

#include "FakeHomeClient.h"

#include "home/TranscriptionPlayback.h"
#include "support/TestRunner.h"

#include "platform/audio/memory/MemoryAudioUrlPlayer.h"

#include <QTest>

Q_DECLARE_METATYPE(std::optional<QUrl>)

namespace {

struct PlaybackRig {
    FakeHomeClient client;
    MemoryAudioUrlPlayer player;
    TranscriptionPlayback playback{[this](QString id) { return client.fetchAudioURL(id); }, player};

    PlaybackRig()
    {
        client.audio.insert(QStringLiteral("a"), QUrl(QStringLiteral("https://media.example.com/a.wav")));
        client.audio.insert(QStringLiteral("b"), QUrl(QStringLiteral("https://media.example.com/b.wav")));
    }
    bool settle()
    {
        return QTest::qWaitFor([this] { return !playback.loadingID(); }, 2000);
    }
};

} // namespace

class TranscriptionPlaybackTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void playsAndReturnsToPlayAtTheEnd()
    {
        PlaybackRig rig;
        rig.playback.toggle(QStringLiteral("a"));
        QCOMPARE(rig.playback.control(QStringLiteral("a")).title, QStringLiteral("Loading\u2026"));
        QVERIFY(rig.settle());
        QCOMPARE(rig.playback.playingID(), std::optional<QString>("a"));
        QCOMPARE(rig.playback.control(QStringLiteral("a")).title, QStringLiteral("Stop"));
        QCOMPARE(rig.player.played, (QList<QUrl>{QUrl(QStringLiteral("https://media.example.com/a.wav"))}));
        rig.player.reachEnd();
        QVERIFY(!rig.playback.playingID());
        QCOMPARE(rig.playback.control(QStringLiteral("a")).title, QStringLiteral("Play"));
    }

    void toggleWhileLoadingDropsTheAnswer()
    {
        PlaybackRig rig;
        rig.client.hold(QStringLiteral("GET /audio/a"));
        rig.playback.toggle(QStringLiteral("a"));
        rig.playback.toggle(QStringLiteral("a")); // stops the loading
        QVERIFY(!rig.playback.loadingID());
        rig.client.release(QStringLiteral("GET /audio/a"));
        QTest::qWait(50);
        QVERIFY(rig.player.played.isEmpty());
        QVERIFY(!rig.playback.playingID());
        QVERIFY(!rig.playback.missingID());
    }

    // A, stop, A: the first address arrives while the second fetch of the
    // same dictation loads; only the second one's answer counts.
    void aStaleAnswerOfTheSameDictationIsDropped()
    {
        PlaybackRig rig;
        rig.client.hold(QStringLiteral("GET /audio/a"));
        rig.playback.toggle(QStringLiteral("a"));
        rig.playback.toggle(QStringLiteral("a"));
        rig.client.hold(QStringLiteral("GET /audio/a"));
        rig.playback.toggle(QStringLiteral("a"));
        rig.client.audio.insert(QStringLiteral("a"), QUrl(QStringLiteral("https://media.example.com/a2.wav")));
        rig.client.release(QStringLiteral("GET /audio/a")); // the first, stale
        QTest::qWait(50);
        QVERIFY(rig.player.played.isEmpty());
        QCOMPARE(rig.playback.loadingID(), std::optional<QString>("a"));
        rig.client.release(QStringLiteral("GET /audio/a"));
        QVERIFY(rig.settle());
        QCOMPARE(rig.player.played, (QList<QUrl>{QUrl(QStringLiteral("https://media.example.com/a2.wav"))}));
    }

    void anotherDictationStopsTheOneThatPlays()
    {
        PlaybackRig rig;
        rig.playback.toggle(QStringLiteral("a"));
        QVERIFY(rig.settle());
        const int stops = rig.player.stops;
        rig.playback.toggle(QStringLiteral("b"));
        QCOMPARE(rig.player.stops, stops + 1);
        QVERIFY(!rig.playback.playingID());
        QVERIFY(rig.settle());
        QCOMPARE(rig.playback.playingID(), std::optional<QString>("b"));
        QCOMPARE(rig.player.played.size(), 2);
        QVERIFY(rig.player.playing);
    }

    void aFailedFetchOfALeftDictationMarksNothing()
    {
        PlaybackRig rig;
        rig.client.audio.remove(QStringLiteral("a"));
        rig.client.hold(QStringLiteral("GET /audio/a"));
        rig.playback.toggle(QStringLiteral("a"));
        rig.playback.toggle(QStringLiteral("b"));
        rig.client.release(QStringLiteral("GET /audio/a"));
        QVERIFY(rig.settle());
        QVERIFY(!rig.playback.missingID());
        QCOMPARE(rig.playback.playingID(), std::optional<QString>("b"));
    }

    void addressesThatAreNotPlayed_data()
    {
        QTest::addColumn<std::optional<QUrl>>("address");
        QTest::addColumn<bool>("plays");
        QTest::newRow("none") << std::optional<QUrl>() << false;
        QTest::newRow("a file") << std::optional<QUrl>(QUrl(QStringLiteral("file:///etc/passwd"))) << false;
        QTest::newRow("plain http elsewhere")
            << std::optional<QUrl>(QUrl(QStringLiteral("http://media.example.com/a.wav"))) << false;
        QTest::newRow("plain http to this computer")
            << std::optional<QUrl>(QUrl(QStringLiteral("http://127.0.0.1:8123/media/a"))) << true;
        QTest::newRow("https") << std::optional<QUrl>(QUrl(QStringLiteral("https://media.example.com/a.wav"))) << true;
    }
    void addressesThatAreNotPlayed()
    {
        QFETCH(std::optional<QUrl>, address);
        QFETCH(bool, plays);
        PlaybackRig rig;
        rig.client.audio.insert(QStringLiteral("a"), address);
        rig.playback.toggle(QStringLiteral("a"));
        QVERIFY(rig.settle());
        QCOMPARE(rig.player.played.size(), plays ? 1 : 0);
        if (plays)
            return;
        QCOMPARE(rig.playback.missingID(), std::optional<QString>("a"));
        const TranscriptionPlayback::Control c = rig.playback.control(QStringLiteral("a"));
        QCOMPARE(c.title, QStringLiteral("No audio kept"));
        QCOMPARE(c.tooltip, QStringLiteral("No audio was kept for this one"));
        QVERIFY(!c.enabled);
        // Stopping keeps the mark; the next fetch clears it.
        rig.playback.stop();
        QCOMPARE(rig.playback.missingID(), std::optional<QString>("a"));
        rig.playback.toggle(QStringLiteral("a"));
        QVERIFY(!rig.playback.missingID());
    }

    void aPlayerFailureNeverStaysOnStop()
    {
        PlaybackRig rig;
        rig.playback.toggle(QStringLiteral("a"));
        QVERIFY(rig.settle());
        rig.player.fail(QStringLiteral("Your GStreamer installation is missing a plug-in."));
        QVERIFY(!rig.playback.playingID());
        QCOMPARE(rig.playback.missingID(), std::optional<QString>("a"));
        QCOMPARE(rig.playback.control(QStringLiteral("a")).title, QStringLiteral("No audio kept"));
    }
};

VANTORIX_TEST(TranscriptionPlaybackTest)
#include "tst_TranscriptionPlayback.moc"
