#pragma once
// What the sound server's output plays (the private desktop's default sink
// "out", not the microphone's "spk"), heard on its monitor: 16 kHz mono
// samples written straight to a file by parec, so that the test's own waits
// never hold the recording up.

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTest>

#include <algorithm>
#include <cstdlib>

namespace desktop {

class SinkMonitor {
public:
    static constexpr int kRate = 16000;
    // A sample this loud is speech; a null sink's monitor is exactly 0 at rest.
    static constexpr int kHeard = 1000;
    static constexpr int kQuiet = 64;

    bool start(const QString &file)
    {
        m_file = file;
        m_parec.setStandardOutputFile(file);
        m_parec.start(QStringLiteral("parec"),
                      {QStringLiteral("--device=out.monitor"), QStringLiteral("--raw"),
                       QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(kRate),
                       QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
        // Samples arrive once the stream runs.
        return m_parec.waitForStarted(5000) && QTest::qWaitFor([this] { return position() > kRate / 10; }, 10000);
    }
    ~SinkMonitor()
    {
        m_parec.kill();
        m_parec.waitForFinished(3000);
    }
    // Samples heard so far.
    qsizetype position() const { return QFileInfo(m_file).size() / 2; }
    bool waitFor(qsizetype sample, int timeoutMs) const
    {
        return QTest::qWaitFor([&] { return position() >= sample; }, timeoutMs);
    }
    // The loudest sample of [from, to).
    int peak(qsizetype from, qsizetype to) const
    {
        QFile f(m_file);
        if (!f.open(QIODevice::ReadOnly) || !f.seek(from * 2))
            return -1;
        const QByteArray bytes = f.read((to - from) * 2);
        const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData());
        int loudest = 0;
        for (qsizetype i = 0; i < bytes.size() / 2; ++i)
            loudest = std::max(loudest, std::abs(int(samples[i])));
        return loudest;
    }
    // Waits until speech is heard after `from`.
    bool waitForSpeech(qsizetype from, int timeoutMs) const
    {
        return QTest::qWaitFor([&] { return peak(from, position()) >= kHeard; }, timeoutMs);
    }

private:
    QString m_file;
    QProcess m_parec;
};

} // namespace desktop
