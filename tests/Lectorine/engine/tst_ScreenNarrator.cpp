// The narrator over both routes: the cloud route's chunks, clips and word
// ticker on a hand-driven clock, the browser route's requests and events,
// speed and pause, failures, and work of a replaced reading that must stay
// silent.

#include "Lectorine/engine/AzureFailure.h"
#include "Lectorine/engine/CloudSynthesis.h"
#include "Lectorine/engine/ScreenNarrator.h"
#include "Lectorine/engine/SpeechLink.h"
#include "platform/Clock.h"
#include "platform/audio/memory/MemoryClipPlayer.h"

#include "support/TestRunner.h"

#include <QCoroSignal>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

namespace {

// One request's answer, told once.
class PendingAnswer : public QObject {
    Q_OBJECT
public:
    bool told = false;
    void tell()
    {
        if (told)
            return;
        told = true;
        Q_EMIT answered();
    }
Q_SIGNALS:
    void answered();
};

// Answers each synthesis when the test says so.
class ScriptedCloud : public QObject, public CloudSynthesis {
    Q_OBJECT
public:
    struct Request {
        QString text;
        QString voice;
    };
    QList<Request> requests;
    int cancels = 0;
    int finished = 0; // syntheses that returned or threw

    QCoro::Task<AzureAudio> synthesize(QString text, QString voiceName) override
    {
        const int id = int(requests.size());
        requests.append({text, voiceName});
        auto pending = std::make_shared<PendingAnswer>();
        m_pending.insert(id, pending);
        QPointer<ScriptedCloud> self(this);
        co_await qCoro(pending.get(), &PendingAnswer::answered);
        if (!self)
            throw SynthesisCancelled(); // the test that asked is over
        ++finished;
        if (m_cancelled.contains(id))
            throw SynthesisCancelled();
        if (m_failures.contains(id))
            throw AzureFailure(m_failures.value(id));
        co_return m_audio.value(id);
    }
    void cancelAll() override
    {
        ++cancels;
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it)
            if (!it.value()->told) {
                m_cancelled.insert(it.key());
                it.value()->tell();
            }
    }
    void answer(int id, AzureAudio audio, const QString &failure = {})
    {
        m_audio.insert(id, audio);
        if (!failure.isEmpty())
            m_failures.insert(id, failure);
        if (const auto p = m_pending.value(id))
            p->tell();
    }

private:
    QHash<int, std::shared_ptr<PendingAnswer>> m_pending;
    QHash<int, AzureAudio> m_audio;
    QHash<int, QString> m_failures;
    QSet<int> m_cancelled;
};

class RecordingLink : public SpeechLink {
    Q_OBJECT
public:
    QList<QVariantMap> sent;
    bool delivers = true;
    bool send(const QVariantMap &request) override
    {
        sent.append(request);
        return delivers;
    }
    void deliver(SpeechLinkEvent e) { Q_EMIT event(e); }
};

struct NarratorRig {
    ManualClock clock;
    ScriptedCloud cloud;
    RecordingLink link;
    std::shared_ptr<MemoryClipLog> clips = std::make_shared<MemoryClipLog>();
    QList<MemoryClipPlayer *> players;
    ScreenNarrator narrator{ScreenNarrator::Roles{&link, &cloud,
                                                  [this] {
                                                      auto p = std::make_unique<MemoryClipPlayer>(clock, clock, clips);
                                                      players.append(p.get());
                                                      return std::unique_ptr<ClipPlayer>(std::move(p));
                                                  },
                                                  &clock}};
    QStringList failures;
    NarratorRig()
    {
        QObject::connect(&narrator, &ScreenNarrator::failed, &narrator,
                         [this](const QString &m) { failures.append(m); });
    }
};

ReaderVoice ava()
{
    return *ReaderVoice::named(QStringLiteral("en-US-AvaNeural"));
}

QString words(int count)
{
    QStringList w;
    for (int i = 0; i < count; ++i)
        w.append(QStringLiteral("word%1").arg(i, 2, 10, QLatin1Char('0')));
    return w.join(QLatin1Char(' '));
}

} // namespace

class ScreenNarratorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nothingToRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("blank") << QStringLiteral(" \n\t ");
    }
    void nothingToRead()
    {
        QFETCH(QString, text);
        NarratorRig rig;
        rig.narrator.read(text, ScreenNarrator::Route::Azure, ava(), 1.0);
        QVERIFY(!rig.narrator.isReading());
        QVERIFY(rig.cloud.requests.isEmpty());
    }

    void invalidStartsStop()
    {
        NarratorRig rig;
        rig.narrator.read(QStringLiteral("one two"), ScreenNarrator::Route::Azure, ava(), 1.0);
        QVERIFY(rig.narrator.isReading());
        rig.narrator.play(ava(), 2);
        QVERIFY(!rig.narrator.isReading());
        QCOMPARE(rig.narrator.currentWordIndex(), -1);
        rig.narrator.restart(0); // not reading: nothing
        QVERIFY(!rig.narrator.isReading());
    }

    void theCloudRouteFollowsTheMarks()
    {
        NarratorRig rig;
        // Two chunks: the first ends at the sentence mark after 60 units.
        const QString text = words(10) + QStringLiteral(" end. ") + words(3);
        rig.narrator.read(text, ScreenNarrator::Route::Azure, ava(), 1.0);
        QCOMPARE(rig.narrator.currentWordIndex(), 0);
        QCOMPARE(rig.cloud.requests.size(), 1);
        QCOMPARE(rig.cloud.requests[0].voice, QStringLiteral("en-US-AvaNeural"));
        rig.cloud.answer(0, AzureAudio{MemoryClipPlayer::clip(1000, "a"), {{0, 0}, {300, 1}, {600, 5}}});
        // One synthesis runs ahead while the first clip plays.
        QTRY_COMPARE(rig.cloud.requests.size(), 2);
        QVERIFY(rig.narrator.audioStarted());
        QCOMPARE(rig.clips->played, QList<QByteArray>{MemoryClipPlayer::clip(1000, "a")});
        rig.clock.advance(320);
        QCOMPARE(rig.narrator.currentWordIndex(), 1);
        rig.clock.advance(320);
        QCOMPARE(rig.narrator.currentWordIndex(), 5);
        rig.cloud.answer(1, AzureAudio{MemoryClipPlayer::clip(500, "b"), {{100, 0}, {200, 2}}});
        QTRY_COMPARE(rig.cloud.finished, 2);
        rig.clock.advance(400); // the first clip ends; the second starts
        QCOMPARE(rig.clips->played.size(), 2);
        // Before the second clip's first mark the last word stays.
        QCOMPARE(rig.narrator.currentWordIndex(), 5);
        rig.clock.advance(240);
        QCOMPARE(rig.narrator.currentWordIndex(), 11 + 2);
        QVERIFY(rig.narrator.isReading());
        rig.clock.advance(400);
        QVERIFY(!rig.narrator.isReading());
        QVERIFY(rig.failures.isEmpty());
    }

    void aClipThatDoesNotDecodeIsSkipped()
    {
        NarratorRig rig;
        rig.narrator.read(QStringLiteral("one two"), ScreenNarrator::Route::Azure, ava(), 1.0);
        rig.cloud.answer(0, AzureAudio{QByteArray("not audio"), {{0, 0}}});
        QTRY_VERIFY(!rig.narrator.isReading());
        QVERIFY(rig.clips->played.isEmpty());
        QVERIFY(rig.failures.isEmpty());
    }

    void aCloudFailureIsTold()
    {
        NarratorRig rig;
        rig.narrator.read(QStringLiteral("one two"), ScreenNarrator::Route::Azure, ava(), 1.0);
        rig.cloud.answer(0, {}, QStringLiteral("Azure Speech returned no audio."));
        QTRY_VERIFY(!rig.narrator.isReading());
        QCOMPARE(rig.failures, QStringList{QStringLiteral("Azure Speech returned no audio.")});
    }

    void stoppedMidSynthesisStaysSilent()
    {
        NarratorRig rig;
        rig.narrator.read(QStringLiteral("one two"), ScreenNarrator::Route::Azure, ava(), 1.0);
        rig.narrator.stop();
        QCOMPARE(rig.cloud.cancels, 1);
        rig.cloud.answer(0, AzureAudio{MemoryClipPlayer::clip(500), {{0, 0}}});
        QTRY_COMPARE(rig.cloud.finished, 1);
        QVERIFY(rig.clips->played.isEmpty());
        QVERIFY(rig.failures.isEmpty());
        QVERIFY(!rig.narrator.isReading());
    }

    void speedOnTheCloudRouteReratesThePlayingClip()
    {
        NarratorRig rig;
        rig.narrator.read(QStringLiteral("one two"), ScreenNarrator::Route::Azure, ava(), 1.0);
        rig.cloud.answer(0, AzureAudio{MemoryClipPlayer::clip(1000), {{0, 0}, {500, 1}}});
        QTRY_COMPARE(rig.players.size(), 1);
        rig.narrator.setSpeed(1.0005); // within the tolerance: nothing
        QCOMPARE(rig.players[0]->rate(), 1.0);
        rig.narrator.setSpeed(2.0);
        QCOMPARE(rig.players[0]->rate(), 2.0);
        QCOMPARE(rig.cloud.requests.size(), 1); // no restart
        rig.clock.advance(280);
        QCOMPARE(rig.narrator.currentWordIndex(), 1);
    }

    void pauseHoldsTheClip()
    {
        NarratorRig rig;
        rig.narrator.read(QStringLiteral("one two"), ScreenNarrator::Route::Azure, ava(), 1.0);
        rig.cloud.answer(0, AzureAudio{MemoryClipPlayer::clip(1000), {{0, 0}, {500, 1}}});
        QTRY_COMPARE(rig.players.size(), 1);
        rig.narrator.togglePause();
        rig.clock.advance(2000);
        QCOMPARE(rig.narrator.currentWordIndex(), 0);
        QVERIFY(rig.narrator.isReading());
        rig.narrator.togglePause();
        rig.clock.advance(520);
        QCOMPARE(rig.narrator.currentWordIndex(), 1);
    }

    void theBrowserRouteSendsOneRequest()
    {
        NarratorRig rig;
        const QString text = words(10) + QStringLiteral(" end. ") + words(3);
        rig.narrator.read(text, ScreenNarrator::Route::Edge, ava(), 1.5);
        QCOMPARE(rig.link.sent.size(), 1);
        const QVariantMap speak = rig.link.sent[0];
        QCOMPARE(speak.value(QStringLiteral("type")).toString(), QStringLiteral("speak"));
        QCOMPARE(speak.value(QStringLiteral("chunks")).toStringList().size(), 2);
        QCOMPARE(speak.value(QStringLiteral("person")).toString(), QStringLiteral("Ava"));
        QCOMPARE(speak.value(QStringLiteral("lang")).toString(), QStringLiteral("en-US"));
        QCOMPARE(speak.value(QStringLiteral("rate")).toDouble(), 1.5);
        QCOMPARE(rig.narrator.browserRequest(), speak.value(QStringLiteral("id")).toString());
    }

    void browserEvents_data()
    {
        using K = SpeechLinkEvent::Kind;
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("sameId");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<int>("charIndex");
        QTest::addColumn<bool>("last");
        QTest::addColumn<int>("word"); // after the event
        QTest::addColumn<bool>("reading");
        QTest::addColumn<QString>("failure");
        // Chunk 1 starts at word 11 ("word00" … "end." then "word00").
        QTest::newRow("word in the second chunk") << int(K::Word) << true << 1 << 8 << false << 12 << true << QString();
        QTest::newRow("word in the whitespace") << int(K::Word) << true << 0 << 6 << false << 1 << true << QString();
        QTest::newRow("another request") << int(K::Word) << false << 1 << 8 << false << 0 << true << QString();
        QTest::newRow("negative chunk") << int(K::Word) << true << -1 << 0 << false << 0 << true << QString();
        QTest::newRow("chunk beyond") << int(K::Word) << true << 2 << 0 << false << 0 << true << QString();
        QTest::newRow("end of a chunk") << int(K::Ended) << true << 0 << 0 << false << 0 << true << QString();
        QTest::newRow("end of the last") << int(K::Ended) << true << 1 << 0 << true << -1 << false << QString();
        QTest::newRow("failed") << int(K::Failed) << true << 0 << 0 << false << -1 << false
                                << QStringLiteral("Edge has no Microsoft voice for en-US.");
        QTest::newRow("closed") << int(K::Closed) << false << 0 << 0 << false << -1 << false
                                << QStringLiteral("Microsoft Edge closed while reading.");
    }
    void browserEvents()
    {
        QFETCH(int, kind);
        QFETCH(bool, sameId);
        QFETCH(int, chunk);
        QFETCH(int, charIndex);
        QFETCH(bool, last);
        QFETCH(int, word);
        QFETCH(bool, reading);
        QFETCH(QString, failure);
        NarratorRig rig;
        rig.narrator.read(words(10) + QStringLiteral(" end. ") + words(3), ScreenNarrator::Route::Edge, ava(), 1.0);
        const QString id = *rig.narrator.browserRequest();
        SpeechLinkEvent e;
        e.kind = SpeechLinkEvent::Kind(kind);
        e.id = sameId ? id : QStringLiteral("other");
        e.chunk = chunk;
        e.charIndex = charIndex;
        e.last = last;
        e.message = failure;
        QSignalSpy words(&rig.narrator, &ScreenNarrator::currentWordIndexChanged);
        rig.link.deliver(e);
        QCOMPARE(rig.narrator.currentWordIndex(), word);
        QCOMPARE(rig.narrator.isReading(), reading);
        QCOMPARE(rig.failures, failure.isEmpty() ? QStringList() : QStringList{failure});
        // The same word again publishes nothing.
        if (reading && word > 0) {
            rig.link.deliver(e);
            QCOMPARE(words.count(), 1);
        }
    }

    void anUndeliveredRequestIsTold()
    {
        NarratorRig rig;
        rig.link.delivers = false;
        rig.narrator.read(QStringLiteral("one two"), ScreenNarrator::Route::Edge, ava(), 1.0);
        QVERIFY(!rig.narrator.isReading());
        QCOMPARE(
            rig.failures,
            QStringList{QStringLiteral("Microsoft Edge is no longer reading for the apps. Open Edge and try again.")});
    }

    void speedOnTheBrowserRouteRestarts()
    {
        NarratorRig rig;
        rig.narrator.read(words(5), ScreenNarrator::Route::Edge, ava(), 1.0);
        const QString first = *rig.narrator.browserRequest();
        rig.link.deliver({SpeechLinkEvent::Kind::Word, first, 0, 14});
        QCOMPARE(rig.narrator.currentWordIndex(), 2);
        rig.narrator.setSpeed(1.25);
        // Stop for the old request, then a new one from the current word.
        QCOMPARE(rig.link.sent.size(), 3);
        QCOMPARE(rig.link.sent[1].value(QStringLiteral("type")).toString(), QStringLiteral("stop"));
        QCOMPARE(rig.link.sent[2].value(QStringLiteral("rate")).toDouble(), 1.25);
        QCOMPARE(rig.link.sent[2].value(QStringLiteral("chunks")).toStringList().value(0).left(6),
                 QStringLiteral("word02"));
        // Paused: the change waits for the resume.
        rig.narrator.togglePause();
        QCOMPARE(rig.link.sent.last().value(QStringLiteral("type")).toString(), QStringLiteral("pause"));
        rig.narrator.setSpeed(0.75);
        const qsizetype before = rig.link.sent.size();
        QCOMPARE(before, 4);
        rig.narrator.togglePause();
        QVERIFY(!rig.narrator.isPaused());
        QCOMPARE(rig.link.sent.last().value(QStringLiteral("rate")).toDouble(), 0.75);
    }

    void choosingAVoiceWhilePausedResumes()
    {
        NarratorRig rig;
        rig.narrator.read(words(5), ScreenNarrator::Route::Edge, ava(), 1.0);
        rig.narrator.togglePause();
        rig.narrator.choose(*ReaderVoice::named(QStringLiteral("en-GB-RyanNeural")));
        QVERIFY(!rig.narrator.isPaused());
        QCOMPARE(rig.link.sent.last().value(QStringLiteral("person")).toString(), QStringLiteral("Ryan"));
    }

    // The local voice reads as the cloud voice does, through its own
    // synthesis: the cloud is never asked, the clip's marks move the word,
    // pause holds the clip, and the end of the last clip ends the reading.
    void theLocalRouteReadsThroughTheLocalVoice()
    {
        NarratorRig rig;
        ScriptedCloud local;
        ScreenNarrator narrator{ScreenNarrator::Roles{&rig.link, &rig.cloud,
                                                      [&rig] {
                                                          auto p = std::make_unique<MemoryClipPlayer>(
                                                              rig.clock, rig.clock, rig.clips);
                                                          return std::unique_ptr<ClipPlayer>(std::move(p));
                                                      },
                                                      &rig.clock, &local}};
        narrator.read(QStringLiteral("one two three"), ScreenNarrator::Route::Local, ava(), 1.0);
        QCOMPARE(local.requests.size(), 1);
        QCOMPARE(local.requests[0].text, QStringLiteral("one two three"));
        QVERIFY(rig.cloud.requests.isEmpty());
        local.answer(0, AzureAudio{MemoryClipPlayer::clip(900, "l"), {{0, 0}, {300, 1}, {600, 2}}});
        QTRY_VERIFY(narrator.audioStarted());
        rig.clock.advance(320);
        QCOMPARE(narrator.currentWordIndex(), 1);
        narrator.togglePause();
        rig.clock.advance(400);
        QCOMPARE(narrator.currentWordIndex(), 1);
        narrator.togglePause();
        rig.clock.advance(320);
        QCOMPARE(narrator.currentWordIndex(), 2);
        rig.clock.advance(400);
        QVERIFY(!narrator.isReading());
        QVERIFY(rig.cloud.requests.isEmpty());
        // A stop cancels the local voice's synthesis, not the cloud's.
        const int before = local.cancels;
        narrator.read(QStringLiteral("again"), ScreenNarrator::Route::Local, ava(), 1.0);
        narrator.stop();
        QCOMPARE(local.cancels, before + 1);
        QCOMPARE(rig.cloud.cancels, 0);
    }

    void withoutALocalVoiceTheLocalRouteSaysSo()
    {
        NarratorRig rig;
        QSignalSpy failed(&rig.narrator, &ScreenNarrator::failed);
        rig.narrator.read(QStringLiteral("one two"), ScreenNarrator::Route::Local, ava(), 1.0);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("The local voice is not installed."));
        QVERIFY(!rig.narrator.isReading());
        QVERIFY(rig.cloud.requests.isEmpty());
    }

    void progress()
    {
        NarratorRig rig;
        QCOMPARE(rig.narrator.progress(), 0.0);
        rig.narrator.read(words(4), ScreenNarrator::Route::Edge, ava(), 1.0);
        QCOMPARE(rig.narrator.progress(), 0.25);
        rig.link.deliver({SpeechLinkEvent::Kind::Word, *rig.narrator.browserRequest(), 0, 22});
        QCOMPARE(rig.narrator.progress(), 1.0);
    }

    void wordAtAnOffset_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("word");
        // "ab  cd": words (0,2) and (4,2).
        QTest::newRow("inside the first") << 1 << 0;
        QTest::newRow("in the gap") << 2 << 1;
        QTest::newRow("at the end") << 6 << -1;
    }
    void wordAtAnOffset()
    {
        QFETCH(int, offset);
        QFETCH(int, word);
        QCOMPARE(ScreenNarrator::wordIndex(offset, {{0, 2}, {4, 2}}).value_or(-1), word);
        QVERIFY(!ScreenNarrator::wordIndex(0, {}));
    }
};
VANTORIX_TEST(ScreenNarratorTest)
#include "tst_ScreenNarrator.moc"
