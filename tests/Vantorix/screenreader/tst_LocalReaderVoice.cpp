// The reader's local voice: flite's spoken tokens laid on the reader's words
// (punctuation, words flite does not speak, runs it reads as several
// tokens), and one real synthesis through the flite daemon whose clip plays
// and whose marks name the text's words in order.

#include "screenreader/LocalReaderVoice.h"

#include "Lectorine/engine/AzureFailure.h"
#include "Lectorine/interface/core/ScreenWords.h"
#include "localmodels/LocalTTSService.h"
#include "localmodels/QtDaemonProcess.h"
#include "platform/Clock.h"
#include "platform/audio/linux/LinuxClipPlayer.h"

#include "support/TestRunner.h"

#include <QCoroTask>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using LocalVoiceMarks = QList<AzureMark>;
using LocalVoiceTokens = QList<SpokenWord>;
Q_DECLARE_METATYPE(LocalVoiceMarks)
Q_DECLARE_METATYPE(LocalVoiceTokens)

class LocalReaderVoiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void marksLieOnTheWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<LocalVoiceTokens>("spoken");
        QTest::addColumn<LocalVoiceMarks>("marks");
        QTest::newRow("punctuation left off") << QStringLiteral("Hello world, (this) \"is\" it.")
                                              << LocalVoiceTokens{{"Hello", 0.2, 0.5},
                                                                  {"world", 0.5, 0.9},
                                                                  {"this", 1.1, 1.4},
                                                                  {"is", 1.4, 1.6},
                                                                  {"it", 1.6, 1.9}}
                                              << LocalVoiceMarks{{200, 0}, {500, 1}, {1100, 2}, {1400, 3}, {1600, 4}};
        // A dash is not spoken: no token, no mark, and the words after it
        // keep their own times.
        QTest::newRow("an unspoken word")
            << QStringLiteral("go — now") << LocalVoiceTokens{{"go", 0.1, 0.3}, {"now", 0.4, 0.7}}
            << LocalVoiceMarks{{100, 0}, {400, 2}};
        QTest::newRow("case") << QStringLiteral("NASA reads") << LocalVoiceTokens{{"nasa", 0, 0.6}, {"reads", 0.6, 1}}
                              << LocalVoiceMarks{{0, 0}, {600, 1}};
        // One run read as two tokens keeps the first one's time.
        QTest::newRow("a run in two tokens")
            << QStringLiteral("an e/mail here")
            << LocalVoiceTokens{{"an", 0, 0.2}, {"e", 0.2, 0.4}, {"mail", 0.4, 0.7}, {"here", 0.7, 1}}
            << LocalVoiceMarks{{0, 0}, {200, 1}, {700, 2}};
        // A token that matches nothing near is skipped, the rest still fall
        // on their words.
        QTest::newRow("a stray token") << QStringLiteral("one two three")
                                       << LocalVoiceTokens{{"one", 0, 0.2},
                                                           {"zzz", 0.2, 0.3},
                                                           {"two", 0.3, 0.5},
                                                           {"three", 0.5, 0.8}}
                                       << LocalVoiceMarks{{0, 0}, {300, 1}, {500, 2}};
        // "a" is a word of its own here, not the "a" inside "cat".
        QTest::newRow("a short word ahead")
            << QStringLiteral("cat a dog") << LocalVoiceTokens{{"cat", 0, 0.3}, {"a", 0.3, 0.4}, {"dog", 0.4, 0.7}}
            << LocalVoiceMarks{{0, 0}, {300, 1}, {400, 2}};
        QTest::newRow("no words given") << QStringLiteral("one two") << LocalVoiceTokens{} << LocalVoiceMarks{};
    }
    void marksLieOnTheWords()
    {
        QFETCH(QString, text);
        QFETCH(LocalVoiceTokens, spoken);
        QFETCH(LocalVoiceMarks, marks);
        QCOMPARE(LocalReaderVoice::marks(text, spoken), marks);
    }

    // flite itself, through the program's daemon: a WAV clip the reader's
    // player opens, and a mark per spoken word in order, the last one well
    // inside the clip.
    void fliteReadsWithWordTimes()
    {
        QTemporaryDir data;
        QtScheduler scheduler;
        LocalTTSService tts({&scheduler, [] { return std::make_unique<QtDaemonProcess>(); },
                             QDir(data.path()).filePath(QStringLiteral("Vantorix"))});
        if (!tts.isInstalled(LocalTTSService::Engine::flite))
            QSKIP("flite is not installed here (sudo apt install flite)");
        LocalReaderVoice voice(tts, [] { return QString(); });
        QVERIFY(voice.isAvailable());
        QCOMPARE(voice.name(), QStringLiteral("Flite kal16 (on this computer)"));
        const QString text = QStringLiteral("The reader marks every word, one after another — to the last.");
        const AzureAudio audio = QCoro::waitFor(voice.synthesize(text, QStringLiteral("en-US-AvaNeural")));
        LinuxClipPlayer player;
        QVERIFY(player.open(audio.data));
        QCOMPARE(player.sampleRate(), 16000);
        const int words = int(screenwords::ranges(text).size());
        QCOMPARE(audio.marks.size(), words - 1); // the dash is not spoken
        for (int i = 1; i < audio.marks.size(); ++i) {
            QVERIFY(audio.marks[i].word > audio.marks[i - 1].word);
            QVERIFY(audio.marks[i].ms > audio.marks[i - 1].ms);
        }
        QCOMPARE(audio.marks.last().word, words - 1);
        QVERIFY(audio.marks.last().ms < player.duration() * 1000);
        // Nothing of it stays in the service's folder.
        QVERIFY(QDir(data.path()).entryList(QStringList{QStringLiteral("vx_flite_*")}, QDir::Files).isEmpty());
    }
};

VANTORIX_TEST(LocalReaderVoiceTest)
#include "tst_LocalReaderVoice.moc"
