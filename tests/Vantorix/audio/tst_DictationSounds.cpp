#include "AudioFixtures.h"

#include "audio/AudioSettings.h"
#include "audio/DictationSounds.h"

#include "platform/UserDefaults.h"
#include "support/TestRunner.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Zero crossings per second of [from, to) seconds of the first channel: twice
// the frequency of a pure tone.
double crossingRate(const AudioBuffer &b, double from, double to)
{
    const int a = int(from * b.format.sampleRate), z = int(to * b.format.sampleRate);
    int crossings = 0, active = 0;
    for (int i = a + 1; i < z && i < b.frameCount(); ++i) {
        if (std::abs(b.at(i)) < 0.002f && std::abs(b.at(i - 1)) < 0.002f)
            continue; // between the notes
        ++active;
        if ((b.at(i - 1) < 0) != (b.at(i) < 0))
            ++crossings;
    }
    return active ? crossings * b.format.sampleRate / active : 0;
}

} // namespace

class DictationSoundsTest : public QObject {
    Q_OBJECT
    // Fresh settings for each test.
    std::shared_ptr<UserDefaults> m_defaults;
private Q_SLOTS:
    void init() { m_defaults = std::make_shared<UserDefaults>(); }

    void enabledSetting_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("absent") << QVariant() << true;
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("a string") << QVariant(QStringLiteral("no")) << true;
    }
    void enabledSetting()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, enabled);
        m_defaults->set(audiosettings::kDictationSoundsEnabled.name, stored);
        QCOMPARE(DictationSounds::isEnabled(*m_defaults), enabled);
    }

    void cuesAreBuiltInAndRiseOrFall_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("rising");
        QTest::newRow("start") << DictationSounds::startCueUrl() << true;
        QTest::newRow("stop") << DictationSounds::stopCueUrl() << false;
    }
    void cuesAreBuiltInAndRiseOrFall()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, rising);
        DictationSounds sounds; // registers the resources
        QCOMPARE(sounds.source(), QStringLiteral("synthesized"));
        QVERIFY(!sounds.startPlayer()); // made after the launch
        sounds.prepare();
        QCOMPARE(bool(sounds.startPlayer()), DictationSounds::soundServerAvailable());
        if (sounds.startPlayer())
            QCOMPARE(sounds.startPlayer()->source(), DictationSounds::startCueUrl());
        QTemporaryDir dir;
        QFile res(QLatin1Char(':') + url.path());
        QVERIFY2(res.open(QIODevice::ReadOnly), qPrintable(res.fileName()));
        const QString copy = dir.filePath("cue.wav");
        QFile out(copy);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(res.readAll());
        out.close();
        const AudioBuffer cue = fixtures::readWav(copy);
        QCOMPARE(cue.format, (AudioFormat{44100, 1}));
        // Written 0.255 s long, played at rate 1.5.
        QVERIFY(std::abs(cue.frameCount() / 44100.0 - 0.17) < 0.005);
        const double first = crossingRate(cue, 0.0, 0.08);
        const double second = crossingRate(cue, 0.08, 0.17);
        QVERIFY2(rising ? second > first * 1.3 : first > second * 1.3,
                 qPrintable(QString("%1 then %2").arg(first).arg(second)));
        sounds.playStart(); // no output device here: skipped or silent, never a crash
    }

    // Every bundled sound decodes with the player the application plays it with.
    void everyBundledSoundLoads()
    {
        if (!DictationSounds::soundServerAvailable())
            QSKIP("needs a sound server; the audio_virtual_mic entry runs this");
        DictationSounds sounds; // registers the resources
        sounds.prepare();
        const QStringList files = QDir(QStringLiteral(":/sounds")).entryList(QDir::Files);
        QVERIFY(files.contains("dictation_start.wav") && files.contains("dictation_stop.wav")
                && files.contains("approval_glass.wav"));
        for (const QString &name : files) {
            QSoundEffect effect;
            effect.setSource(QUrl(QStringLiteral("qrc:/sounds/") + name));
            QTRY_VERIFY2(effect.status() == QSoundEffect::Ready || effect.status() == QSoundEffect::Error,
                         qPrintable(name));
            QVERIFY2(effect.status() == QSoundEffect::Ready, qPrintable(name + " does not decode"));
        }
        QTRY_VERIFY(sounds.startPlayer()->isReady());
        QTRY_VERIFY(sounds.stopPlayer()->isReady());
        QTRY_VERIFY(sounds.alertPlayer()->isReady());
    }
};
VANTORIX_TEST(DictationSoundsTest)

#include "tst_DictationSounds.moc"
