#include "audio/views/AudioQualitySettingsSection.h"
#include "settings/core/FormatByteCount.h"

#include "platform/UserDefaults.h"
#include "support/TestRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QObject>
#include <QTest>

class AudioQualitySectionTest : public QObject {
    Q_OBJECT
    // Fresh settings for each test.
    std::shared_ptr<UserDefaults> m_defaults;
private Q_SLOTS:
    void init() { m_defaults = std::make_shared<UserDefaults>(); }

    void byteCounts_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("bytes") << qint64(1023) << "1023 B";
        QTest::newRow("kilobytes") << qint64(1536) << "1.5 KB";
        QTest::newRow("high preset") << qint64(1499400) << "1.4 MB";
        QTest::newRow("hardware preset") << qint64(5997600) << "5.7 MB";
        QTest::newRow("100 MB and more: whole") << qint64(150LL * 1024 * 1024 + 600000) << "151 MB";
    }
    void byteCounts()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(formatByteCount(bytes), text);
    }

    void clickingACardChoosesItsPreset()
    {
        AudioQualitySettingsSection section(*m_defaults);
        section.resize(section.sizeHint());
        const auto layout = audioquality::layoutSection(section.width());
        QCOMPARE(layout.rows.size(), 4);
        QTest::mouseClick(&section, Qt::LeftButton, {}, layout.rows.at(3).center());
        UserDefaults &d = *m_defaults;
        QCOMPARE(d.string("audioQualityPreset").value_or(QString()), QStringLiteral("hardware"));
        QVERIFY(d.boolValue("userOverrodeAudioQualityPreset"));
        QVERIFY(section.model().isSelected(AudioQualityPreset::Hardware));
        QCOMPARE(audioquality::sizeLine(AudioQualityPreset::Hardware), QStringLiteral("~5.7 MB / 17s"));

        // a preset stored while the page was closed shows up when it opens
        d.setString("audioQualityPreset", "standard_24k");
        section.show();
        QVERIFY(section.model().isSelected(AudioQualityPreset::Standard24k));

        QImage image(section.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        section.render(&image);
        // beside the test executable, for a look at the rendering
        const QString png = QDir(QCoreApplication::applicationDirPath()).filePath("audio_quality_section.png");
        QVERIFY(image.save(png));
        // the selected card is tinted: its pixels differ from an unselected card's
        const QPoint selected = layout.rows.at(1).topLeft() + QPoint(layout.rows.at(1).width() - 20, 40);
        const QPoint other = layout.rows.at(2).topLeft() + QPoint(layout.rows.at(2).width() - 20, 40);
        QVERIFY(image.pixel(selected) != image.pixel(other));
    }
};
VANTORIX_TEST(AudioQualitySectionTest)

#include "tst_AudioQualitySection.moc"
