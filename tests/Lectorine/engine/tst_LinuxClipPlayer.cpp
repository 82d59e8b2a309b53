// The desktop's clip player decodes the cloud voice's MP3 (as the stand-in
// makes it: 24 kHz mono, 48 kb/s) to its real length, and refuses bytes
// that are not audio, so a reading skips such a chunk instead of hanging.

#include "devservice/speech/SpeechStandIn.h"
#include "platform/audio/linux/LinuxClipPlayer.h"

#include "support/TestRunner.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class LinuxClipPlayerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decodes_data()
    {
        QTest::addColumn<int>("milliseconds");
        QTest::newRow("a word") << 300;
        QTest::newRow("a sentence") << 2400;
    }
    void decodes()
    {
        QFETCH(int, milliseconds);
        LinuxClipPlayer player;
        QVERIFY(player.open(devservice::SpeechStandIn::toneMp3(milliseconds)));
        QCOMPARE(player.sampleRate(), 24000);
        // The encoder adds its own padding of a frame or two.
        QVERIFY2(std::abs(player.duration() * 1000 - milliseconds) < 150,
                 qPrintable(QString::number(player.duration())));
        QCOMPARE(player.currentTime(), 0.0);
    }

    // A pace of its own needs no tempo module; another loads it, and without
    // it the reason names the file looked for.
    void anotherPaceLoadsTheTempoModule()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("vantorix_tempo.so"));
        LinuxClipPlayer without(QStringList{missing});
        QVERIFY(without.open(devservice::SpeechStandIn::toneMp3(300)));
        without.setRate(1.0);
        QVERIFY(without.tempoError().isEmpty());
        without.setRate(1.5);
        QVERIFY2(without.tempoError().startsWith(QStringLiteral(
                     "Clips play at their own pace, not the chosen speed: the tempo library could not be loaded (")),
                 qPrintable(without.tempoError()));
        QVERIFY2(without.tempoError().contains(missing + QStringLiteral(": no such file")),
                 qPrintable(without.tempoError()));

        LinuxClipPlayer with(QStringList{QStringLiteral(VANTORIX_TEMPO_MODULE)});
        QVERIFY(with.open(devservice::SpeechStandIn::toneMp3(300)));
        with.setRate(1.5);
        QVERIFY2(with.tempoError().isEmpty(), qPrintable(with.tempoError()));
    }

    // Without the sound module no clip opens, as for bytes that are not
    // audio (the reading skips it instead of waiting), and the log says why,
    // once.
    void withoutTheSoundModuleNoClipOpens()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("vantorix_sound.so"));
        LinuxClipPlayer player(QStringList{}, SoundModule(QStringList{missing}));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^\\[SoundModule\\] .*")
                                                + QRegularExpression::escape(missing + ": no such file")));
        const QRegularExpression notPlayed(QStringLiteral("^\\[LinuxClipPlayer\\] the clip is not played: the "
                                                          "sound module could not be loaded: ")
                                           + QRegularExpression::escape(missing));
        QTest::ignoreMessage(QtWarningMsg, notPlayed);
        QVERIFY(!player.open(devservice::SpeechStandIn::toneMp3(300)));
        QCOMPARE(player.duration(), 0.0);
        QVERIFY(player.samples().isEmpty());
        QSignalSpy finished(&player, &ClipPlayer::finished);
        player.play(); // nothing opened: nothing to play, nothing reported
        QVERIFY(!player.isPlaying());
        QCOMPARE(finished.size(), 0);
        QTest::ignoreMessage(QtWarningMsg, notPlayed);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("SoundModule")));
        QVERIFY(!player.open(devservice::SpeechStandIn::toneMp3(300)));
    }

    void refusesWhatIsNotAudio_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("not audio at all, only words");
    }
    void refusesWhatIsNotAudio()
    {
        QFETCH(QByteArray, bytes);
        LinuxClipPlayer player;
        QVERIFY(!player.open(bytes));
    }
};
VANTORIX_TEST(LinuxClipPlayerTest)
#include "tst_LinuxClipPlayer.moc"
