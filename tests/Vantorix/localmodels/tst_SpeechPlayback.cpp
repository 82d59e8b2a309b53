#include "FakeAudioFilePlayer.h"
#include "TaskOutcome.h"

#include "support/TestRunner.h"

#include "localmodels/AudioFilePlayer.h"
#include "localmodels/DaemonWaiter.h"
#include "localmodels/SpeechPlayback.h"
#include "localmodels/SpeechText.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

#include <vector>

namespace {
// A synthesiser whose answers the test gives, in any order; each answer is a
// file of its own.
struct FakeSynthesiser {
    struct Request {
        QString text;
        std::shared_ptr<DaemonWaiter> answer;
    };
    QTemporaryDir dir;
    QList<Request> requests;
    int failPendingCalls = 0;

    SpeechPlayback::Synthesize function()
    {
        return [this](QString text, QString) -> QCoro::Task<std::optional<QString>> {
            auto answer = std::make_shared<DaemonWaiter>();
            requests << Request{text, answer};
            const std::optional<QJsonObject> got = co_await DaemonWaiter::wait(answer);
            if (!got)
                co_return std::nullopt;
            co_return got->value("file").toString();
        };
    }
    // Answers request `index` with a new file (named by its index: equal
    // texts get two files); returns its path.
    QString answer(int index)
    {
        const QString path = dir.filePath(QStringLiteral("piece-%1.wav").arg(index));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("RIFF");
        requests[index].answer->resolve(QJsonObject{{"file", path}});
        return path;
    }
    void fail(int index) { requests[index].answer->resolve(std::nullopt); }
};

struct PlaybackRig {
    FakeAudioFilePlayer player;
    FakeSynthesiser synth;
    std::unique_ptr<SpeechPlayback> playback;
    int finishes = 0;
    QList<std::pair<QString, double>> sentences;

    PlaybackRig()
    {
        SpeechPlayback::Sources s;
        s.synthesize = synth.function();
        s.failPending = [this] {
            ++synth.failPendingCalls;
            for (auto &r : synth.requests)
                r.answer->resolve(std::nullopt);
        };
        s.player = &player;
        playback = std::make_unique<SpeechPlayback>(std::move(s));
    }
    SpeechPlayback::Finished countFinish()
    {
        return [this] { ++finishes; };
    }
};
} // namespace

class SpeechPlaybackTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void splitSentences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("short first sentence joined")
            << "Hello there. This is a test of the reader! Yes"
            << QStringList{"Hello there. This is a test of the reader!", "Yes"};
        QTest::newRow("blank text is its only entry") << "   " << QStringList{"   "};
        QTest::newRow("no terminator") << "no terminator here" << QStringList{"no terminator here"};
        QTest::newRow("decimal point cuts") << "It costs 3.50 now" << QStringList{"It costs 3. 50 now"};
        QTest::newRow("line feeds read as spaces")
            << "The first line of the text is here.\nAnd the second one follows it."
            << QStringList{"The first line of the text is here.", "And the second one follows it."};
        // Four emoji of several code points each are four characters: the
        // entry stays short and takes the next sentence.
        QTest::newRow("emoji count as one character each")
            << QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"
                                 "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"
                                 " wow! This is the sentence after the emoji.")
            << QStringList{QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"
                                             "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"
                                             " wow! This is the sentence after the emoji.")};
    }
    void splitSentences()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(speechtext::splitSentences(text), expected);
    }

    void spokenDuration_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("fileSeconds"); // 0: no file
        QTest::newRow("three words") << "one two three" << 3 / 2.7 << 0.0;
        QTest::newRow("one word: the floor") << "one" << 0.8 << 0.0;
        QTest::newRow("blank: one word") << "  \n " << 0.8 << 0.0;
        QTest::newRow("the file's own length") << "one two three" << 1.5 << 1.5;
    }
    void spokenDuration()
    {
        QFETCH(QString, text);
        QFETCH(double, seconds);
        QFETCH(double, fileSeconds);
        QTemporaryDir dir;
        QString file = dir.filePath("missing.wav");
        if (fileSeconds > 0) {
            file = dir.filePath("speech.wav");
            SF_INFO info{};
            info.samplerate = 16000;
            info.channels = 1;
            info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
            SNDFILE *f = sf_open(QFile::encodeName(file).constData(), SFM_WRITE, &info);
            std::vector<short> samples(size_t(fileSeconds * 16000), 0);
            sf_write_short(f, samples.data(), sf_count_t(samples.size()));
            sf_close(f);
        }
        QVERIFY(qAbs(speechtext::spokenDuration(text, file) - seconds) < 1e-6);
    }

    // B's file is made first; A, B, C are still heard in that order, one at a
    // time, and the finish comes once after C.
    void streamPlaysInOrder()
    {
        PlaybackRig rig;
        rig.playback->beginStream("af_heart", rig.countFinish());
        QVERIFY(rig.playback->isSpeaking());
        for (const char *piece : {"A.", "  ", "B.", "C."})
            rig.playback->enqueueStreamText(piece);
        QCOMPARE(rig.synth.requests.size(), 3); // the blank piece gets none
        const QString b = rig.synth.answer(1);
        QTest::qWait(10);
        QVERIFY(rig.player.played.isEmpty());
        const QString a = rig.synth.answer(0);
        QTRY_COMPARE(rig.player.played, QStringList{a});
        const QString c = rig.synth.answer(2);
        rig.playback->finishStream();
        QTest::qWait(10);
        QCOMPARE(rig.player.played, QStringList{a});
        rig.player.finishCurrent();
        QTRY_COMPARE(rig.player.played, QStringList({a, b}));
        rig.player.finishCurrent();
        QTRY_COMPARE(rig.player.played, QStringList({a, b, c}));
        QCOMPARE(rig.finishes, 0);
        rig.player.finishCurrent();
        QTRY_COMPARE(rig.finishes, 1);
        QVERIFY(!rig.playback->isSpeaking());

        // Text after the stream has ended would replay it all: it is dropped.
        rig.playback->enqueueStreamText("D.");
        QTest::qWait(10);
        QCOMPARE(rig.synth.requests.size(), 3);
        QCOMPARE(rig.player.played.size(), 3);
        QCOMPARE(rig.finishes, 1);
    }

    void equalPiecesAreBothHeard()
    {
        PlaybackRig rig;
        rig.playback->beginStream("af_heart", rig.countFinish());
        rig.playback->enqueueStreamText("Same words.");
        rig.playback->enqueueStreamText("Same words.");
        rig.playback->finishStream();
        const QString first = rig.synth.answer(0);
        const QString second = rig.synth.answer(1);
        QTRY_COMPARE(rig.player.played, QStringList{first});
        rig.player.finishCurrent();
        QTRY_COMPARE(rig.player.played, QStringList({first, second}));
        rig.player.finishCurrent();
        QTRY_COMPARE(rig.finishes, 1);
    }

    void failedPieceIsSkipped()
    {
        PlaybackRig rig;
        rig.playback->beginStream("af_heart", rig.countFinish());
        rig.playback->enqueueStreamText("A.");
        rig.playback->enqueueStreamText("B.");
        rig.playback->finishStream();
        rig.synth.fail(0);
        const QString b = rig.synth.answer(1);
        QTRY_COMPARE(rig.player.played, QStringList{b});
        rig.player.finishCurrent();
        QTRY_COMPARE(rig.finishes, 1);
    }

    void emptyStreamEndsAtOnce()
    {
        PlaybackRig rig;
        rig.playback->beginStream("af_heart", rig.countFinish());
        rig.playback->finishStream();
        QTRY_COMPARE(rig.finishes, 1);
        QVERIFY(!rig.playback->isSpeaking());
    }

    // stop() silences the file, ends the stream without its finish and makes
    // the synthesiser's waiting requests give none; later text is ignored.
    void stopCallsNoFinish()
    {
        PlaybackRig rig;
        rig.playback->beginStream("af_heart", rig.countFinish());
        rig.playback->enqueueStreamText("A.");
        rig.playback->enqueueStreamText("B.");
        const QString a = rig.synth.answer(0);
        QTRY_COMPARE(rig.player.played, QStringList{a});
        const int stopsBefore = rig.player.stops;
        rig.playback->stop();
        QVERIFY(!rig.playback->isSpeaking());
        QVERIFY(rig.player.stops > stopsBefore);
        QCOMPARE(rig.synth.failPendingCalls, 2); // at the begin and now
        rig.playback->enqueueStreamText("C.");
        rig.playback->finishStream();
        rig.player.finishCurrent();
        QTest::qWait(20);
        QCOMPARE(rig.synth.requests.size(), 2);
        QCOMPARE(rig.player.played, QStringList{a});
        QCOMPARE(rig.finishes, 0);
    }

    // The end of a file that was replaced does not end the current one.
    void replacedFilesEndIsIgnored()
    {
        PlaybackRig rig;
        rig.playback->beginStream("af_heart", rig.countFinish());
        rig.playback->enqueueStreamText("A.");
        rig.playback->enqueueStreamText("B.");
        rig.playback->finishStream();
        const QString a = rig.synth.answer(0);
        rig.synth.answer(1);
        QTRY_COMPARE(rig.player.played.size(), 1);
        rig.player.finishTicket(rig.player.ticket + 7);
        rig.player.finishTicket(rig.player.ticket - 1);
        QTest::qWait(10);
        QCOMPARE(rig.player.played, QStringList{a});
    }

    // A whole text is read sentence by sentence, the next one made while the
    // current one is heard; each sentence is announced with its length.
    void speakReadsSentenceBySentence()
    {
        PlaybackRig rig;
        rig.playback->speak(
            "Hello there. This is a test of the reader! Yes", "af_heart",
            [&rig](const QString &s, double seconds) {
                rig.sentences << std::pair{s, seconds};
            },
            rig.countFinish());
        QCOMPARE(rig.synth.requests.size(), 1);
        QCOMPARE(rig.synth.requests.first().text, QString("Hello there. This is a test of the reader!"));
        const QString first = rig.synth.answer(0);
        QTRY_COMPARE(rig.synth.requests.size(), 2);
        QCOMPARE(rig.player.played, QStringList{first});
        QCOMPARE(rig.sentences.size(), 1);
        QCOMPARE(rig.sentences.first().first, QString("Hello there. This is a test of the reader!"));
        const QString second = rig.synth.answer(1);
        QTest::qWait(10);
        QCOMPARE(rig.player.played.size(), 1); // the first is still heard
        rig.player.finishCurrent();
        QTRY_COMPARE(rig.player.played, QStringList({first, second}));
        QCOMPARE(rig.sentences.last().first, QString("Yes"));
        rig.player.finishCurrent();
        QTRY_COMPARE(rig.finishes, 1);
        QVERIFY(!rig.playback->isSpeaking());
    }

    // A blank text only finishes (and leaves a reading alone); a second
    // reading replaces the first, whose finish never comes.
    void blankAndReplacedReadings()
    {
        PlaybackRig rig;
        int firstFinishes = 0;
        rig.playback->speak("First reading here, long enough.", "af_heart", {}, [&] { ++firstFinishes; });
        int blankFinishes = 0;
        rig.playback->speak(" \n ", "af_heart", {}, [&] { ++blankFinishes; });
        QCOMPARE(blankFinishes, 1);
        QVERIFY(rig.playback->isSpeaking());
        rig.synth.answer(0);
        QTRY_COMPARE(rig.player.played.size(), 1);
        rig.playback->speak("Second reading here, long enough.", "af_heart", {}, rig.countFinish());
        QTRY_COMPARE(rig.synth.requests.size(), 2);
        const QString second = rig.synth.answer(1);
        QTRY_COMPARE(rig.player.played.last(), second);
        rig.player.finishCurrent();
        QTRY_COMPARE(rig.finishes, 1);
        QCOMPARE(firstFinishes, 0);
    }
};

VANTORIX_TEST(SpeechPlaybackTest)
#include "tst_SpeechPlayback.moc"
