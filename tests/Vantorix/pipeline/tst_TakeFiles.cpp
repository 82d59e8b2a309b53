#include "support/TestRunner.h"

#include "pipeline/TakeFiles.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>
#include <vector>

class TakeFilesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statisticsCountWords()
    {
        UserDefaults defaults;
        NotificationCenter center;
        int posted = 0;
        QObject context;
        center.observe(takes::kProductivityStatsChanged, &context, [&] { ++posted; });
        const QDateTime now = QDateTime::currentDateTime();
        takes::updateProductivityStats("one  two\nthree", defaults, center, now);
        QCOMPARE(posted, 1);
        QCOMPARE(defaults.integer("total_words_transcribed"), qint64(3));
        QCOMPARE(defaults.doubleValue("total_time_saved"), 4.5);
        const QString day = now.date().toString("yyyy-MM-dd");
        QCOMPARE(defaults.dictionary("dailyProductivityWords")->value(day).toLongLong(), 3);

        takes::updateProductivityStats("", defaults, center, now);
        QCOMPARE(posted, 2);
        QCOMPARE(defaults.integer("total_words_transcribed"), qint64(3));
        QCOMPARE(defaults.doubleValue("total_time_saved"), 4.5);
        QCOMPARE(defaults.dictionary("dailyProductivityWords")->value(day).toLongLong(), 3);
    }

    void duration()
    {
        QTemporaryDir dir;
        const QString wav = dir.filePath("a.wav");
        SF_INFO info{};
        info.samplerate = 16000;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE *f = sf_open(QFile::encodeName(wav).constData(), SFM_WRITE, &info);
        QVERIFY(f);
        std::vector<short> samples(24000, 100);
        sf_write_short(f, samples.data(), sf_count_t(samples.size()));
        sf_close(f);
        QCOMPARE(takes::audioFileDuration(wav), 1.5);
        QCOMPARE(takes::audioFileDuration(dir.filePath("missing.wav")), 0.0);
        QFile junk(dir.filePath("junk.wav"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(2000, 'x'));
        junk.close();
        QCOMPARE(takes::audioFileDuration(junk.fileName()), 0.0);
    }

    void purgeAtTheDayBoundary()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("recording_1.wav");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QFileInfo info(path);
        const QDateTime created = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
        takes::purgeOldTakes(dir.path(), 86400, created.addSecs(86399));
        QVERIFY(QFile::exists(path));
        takes::purgeOldTakes(dir.path(), 86400, created.addSecs(86401));
        QVERIFY(!QFile::exists(path));
        takes::purgeOldTakes(dir.filePath("absent"), 86400, created); // no folder: nothing happens
    }

    void takeFileNaming()
    {
        const QString name = takes::takeFileName(QDateTime::fromMSecsSinceEpoch(1767258000123, Qt::UTC));
        QCOMPARE(name, QStringLiteral("recording_1767258000.123.wav"));
        QVERIFY(takes::takesDirectory().endsWith("/Vantorix/Takes"));
        QVERIFY(QDir(takes::takesDirectory()).exists());
        QCOMPARE(takes::frontmostApplicationName(), QStringLiteral("Unknown"));
    }
};

VANTORIX_TEST(TakeFilesTest)
#include "tst_TakeFiles.moc"
