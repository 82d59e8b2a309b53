#include "support/FileMode.h"
#include "support/TestRunner.h"

#include "calls/CallRecordingFile.h"

#include "platform/audio/linux/AdtsAacWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// The loudness of part of a channel, in dB full scale.
double rmsDb(const std::vector<float> &s, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to && i < s.size(); ++i)
        sum += double(s[i]) * s[i];
    return 10 * std::log10(sum / double(std::max<size_t>(1, to - from)) + 1e-12);
}

std::vector<float> tone(int n, double hz, double level)
{
    std::vector<float> out(static_cast<size_t>(n), 0.0f);
    for (int i = 0; i < n; ++i)
        out[size_t(i)] = float(level * std::sin(2 * M_PI * hz * i / 16000.0));
    return out;
}

} // namespace

class CallRecordingFileTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The microphone is channel 1, the call channel 2, each whole in its own channel.
    void channelsStayApart()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.aac"));
        QString error;
        auto file = CallRecordingFile::create(path, &error);
        QVERIFY2(file, qPrintable(error));
        const std::vector<float> silence(16000, 0.0f);
        QVERIFY(file->write(tone(16000, 440, 0.5), silence, &error)); // 1 s: the user speaks
        QVERIFY(file->write(silence, tone(16000, 660, 0.5), &error)); // 1 s: the other side
        QCOMPARE(file->framesWritten(), 32000);
        file->close();
        QCOMPARE(testsupport::fileMode(path), 0600);
        const DecodedAac decoded = decodeAdtsAacFile(path);
        QCOMPARE(decoded.sampleRate, 16000);
        QCOMPARE(decoded.channels, 2);
        QVERIFY(decoded.left.size() >= 32000);
        // Away from the edges (the encoder's delay is about 1,024 frames).
        QVERIFY(rmsDb(decoded.left, 4000, 12000) - rmsDb(decoded.right, 4000, 12000) >= 20);
        QVERIFY(rmsDb(decoded.right, 20000, 28000) - rmsDb(decoded.left, 20000, 28000) >= 20);
    }

    void blocksOfUnequalLengthWriteTheShorter_data()
    {
        QTest::addColumn<int>("microphone");
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("written");
        QTest::newRow("both empty") << 0 << 0 << 0;
        QTest::newRow("3,200 and 3,100") << 3200 << 3100 << 3100;
        QTest::newRow("one empty") << 3200 << 0 << 0;
    }
    void blocksOfUnequalLengthWriteTheShorter()
    {
        QFETCH(int, microphone);
        QFETCH(int, call);
        QFETCH(int, written);
        QTemporaryDir dir;
        QString error;
        auto file = CallRecordingFile::create(dir.filePath(QStringLiteral("b.aac")), &error);
        QVERIFY(file);
        QVERIFY(
            file->write(std::vector<float>(size_t(microphone), 0.1f), std::vector<float>(size_t(call), 0.1f), &error));
        QCOMPARE(file->framesWritten(), written);
    }

    // A file cut by a crash (its last frame half written) decodes to its last whole frame.
    void cutFileDecodesToItsLastWholeFrame()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("c.aac"));
        QString error;
        {
            auto file = CallRecordingFile::create(path, &error);
            QVERIFY(file->write(tone(32000, 440, 0.5), tone(32000, 660, 0.5), &error));
        }
        const DecodedAac whole = decodeAdtsAacFile(path);
        QVERIFY(whole.left.size() >= 32000);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize(f.size() - 3)); // into the last frame (each frame is more than 7 bytes)
        f.close();
        const DecodedAac cut = decodeAdtsAacFile(path);
        QCOMPARE(cut.channels, 2);
        QCOMPARE(cut.left.size(), whole.left.size() - 1024); // one frame fewer, nothing broken
    }

    // A full disk: the write fails, the count stays and the caller hears why.
    void failedWriteKeepsTheCount()
    {
        if (!QFileInfo::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        QString error;
        auto file = CallRecordingFile::create(QStringLiteral("/dev/full"), &error);
        QVERIFY2(file, qPrintable(error));
        bool failed = false;
        for (int i = 0; i < 4 && !failed; ++i)
            failed = !file->write(tone(3200, 440, 0.5), tone(3200, 440, 0.5), &error);
        QVERIFY(failed);
        QVERIFY(!error.isEmpty());
        const long long before = file->framesWritten();
        QVERIFY(!file->write(tone(3200, 440, 0.5), tone(3200, 440, 0.5), &error));
        QCOMPARE(file->framesWritten(), before);
    }

    void fileThatCannotBeMadeSaysWhy()
    {
        QString error;
        QVERIFY(!CallRecordingFile::create(QStringLiteral("/nonexistent-folder/x.aac"), &error));
        QVERIFY(!error.isEmpty());
    }
};

VANTORIX_TEST(CallRecordingFileTest)
#include "tst_CallRecordingFile.moc"
