// The clipboard package's settings and the folders derived from them, in a
// sandboxed data folder.

#include "Holdwell/store/core/HoldwellConfig.h"

#include "support/TestRunner.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

class HoldwellConfigTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { HoldwellConfig::reset(); }

    // Where the local files and the shared history lie, and which folders a
    // call creates.
    void folders_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QString>("override"); // relative to the data folder; empty: none
        QTest::addColumn<QString>("history");
        QTest::addColumn<QString>("storage");
        QTest::newRow("alone") << false << ""
                               << "Marrowfen/ClipboardHistory"
                               << "Vantorix/ClipboardHistory";
        QTest::newRow("shared") << true << ""
                                << "Marrowfen/ClipboardHistory"
                                << "Marrowfen/ClipboardHistory";
        QTest::newRow("shared, override") << true << "X"
                                          << "X/ClipboardHistory"
                                          << "X/ClipboardHistory";
    }
    void folders()
    {
        QFETCH(bool, shared);
        QFETCH(QString, override);
        QFETCH(QString, history);
        QFETCH(QString, storage);
        const QString data = HoldwellConfig::userDataFolder();
        QCOMPARE(data + QStringLiteral("/Vantorix"), QDir::cleanPath(Paths::applicationSupport()));
        QDir(data + QStringLiteral("/Marrowfen")).removeRecursively();
        QDir(data + QStringLiteral("/X")).removeRecursively();
        QDir(data + QStringLiteral("/Vantorix/ClipboardHistory")).removeRecursively();
        HoldwellConfig::setStorageFolderName(QStringLiteral("Vantorix/ClipboardHistory"));
        if (!override.isEmpty())
            HoldwellConfig::setHistoryDirectoryOverride(data + QLatin1Char('/') + override);
        if (shared)
            HoldwellConfig::enableSharedHistory(QStringLiteral("vantorix"));
        QCOMPARE(HoldwellConfig::historyDirectory(), data + QLatin1Char('/') + history);
        QCOMPARE(HoldwellConfig::storageDirectory(), data + QLatin1Char('/') + storage);
        // The shared folder is not made by asking for it; the local one is.
        QCOMPARE(QFileInfo::exists(HoldwellConfig::storageDirectory()), !shared);
        const QString images = HoldwellConfig::imagesDirectory();
        QCOMPARE(images, data + QLatin1Char('/') + storage + QStringLiteral("/images"));
        QVERIFY(QFileInfo(images).isDir());
        QCOMPARE(QFileInfo(images).permissions() & 0x0077, QFile::Permissions());
    }

    void settingsAndDefaults()
    {
        QCOMPARE(HoldwellConfig::storageFolderName(), QStringLiteral("Holdwell"));
        QVERIFY(!HoldwellConfig::isSharedHistoryEnabled());
        QCOMPARE(HoldwellConfig::maxHistoryItems(), 1000);
        QVERIFY(HoldwellConfig::shouldDismissRecentOnPaste());
        QVERIFY(HoldwellConfig::allowsSimulatedKeystrokes());
        HoldwellConfig::setMaxHistoryItems([] { return 0; });
        QCOMPARE(HoldwellConfig::maxHistoryItems(), 1);
        bool dismiss = false;
        HoldwellConfig::setShouldDismissRecentOnPaste([&dismiss] { return dismiss; });
        QVERIFY(!HoldwellConfig::shouldDismissRecentOnPaste());
        dismiss = true;
        QVERIFY(HoldwellConfig::shouldDismissRecentOnPaste()); // asked at the moment, not kept
        QCOMPARE(HoldwellConfig::companionClientID(), QStringLiteral("fennick"));
        HoldwellConfig::enableSharedHistory(QStringLiteral("fennick"));
        QCOMPARE(HoldwellConfig::companionClientID(), QStringLiteral("vantorix"));
        const QList<HoldwellConfig::LegacySource> legacy = HoldwellConfig::legacyHistorySources();
        QCOMPARE(legacy.size(), 2);
        QCOMPARE(legacy.at(0).name, QStringLiteral("fennick"));
        QCOMPARE(legacy.at(1).folder, HoldwellConfig::userDataFolder() + QStringLiteral("/Vantorix/ClipboardHistory"));
    }
};

VANTORIX_TEST(HoldwellConfigTest)
#include "tst_HoldwellConfig.moc"
