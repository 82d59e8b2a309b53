// The desktop's clip player decodes the cloud voice's MP3 (as the stand-in
// makes it: 24 kHz mono, 48 kb/s) to its real length, and refuses bytes
// that are not audio, so a reading skips such a chunk instead of hanging.

#include "devservice/speech/SpeechStandIn.h"
#include "platform/audio/linux/LinuxClipPlayer.h"

#include "support/TestRunner.h"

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
