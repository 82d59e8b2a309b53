// The stand-in's recogniser loads a decoder while another recognises (a take's
// second attempt arrives while the socket's recognition runs). The speech
// library keeps one log stream for the whole process; a decoder that named a
// log file of its own closed the stream in use when it opened its own, while
// the recognition on the other thread went on writing to it.

#include "devservice/transcription/SpeechRecognizer.h"

#include "support/TestRunner.h"

#include <QTest>

#include <sphinxbase/err.h>

class SpeechRecognizerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aDecoderLoadLeavesTheLogStreamAlone()
    {
        devservice::SpeechRecognizer first;
        QString why;
        if (!first.isAvailable(&why))
            QSKIP(qPrintable(why));
        QCOMPARE(first.decoders(), 1);
        // The stream a recognition with the first decoder writes to.
        FILE *const inUse = err_get_logfp();

        // Another decoder, loaded as the second attempt's is.
        devservice::SpeechRecognizer second;
        QVERIFY(second.isAvailable());
        QCOMPARE(second.decoders(), 1);
        QVERIFY2(err_get_logfp() == inUse, "a decoder's load replaced (and closed) the log stream in use");
        // Both still recognise: silence has no words.
        QCOMPARE(first.recognize(QByteArray(32000, '\0')), QString());
        QCOMPARE(second.recognize(QByteArray(32000, '\0')), QString());
        QVERIFY(err_get_logfp() == inUse);
    }
};

VANTORIX_TEST(SpeechRecognizerTest)
#include "tst_SpeechRecognizer.moc"
