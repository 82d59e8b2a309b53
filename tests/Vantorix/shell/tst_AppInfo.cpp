// The version line the settings show: the short version and the build
// number, each "Unknown" when missing or not text; an Info.json beside the
// program overrides the build's own values.

#include "shell/AppInfo.h"

#include "support/TestRunner.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class AppInfoTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void versionString_data()
    {
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("shown");
        QTest::newRow("both") << QVariantMap{{"CFBundleShortVersionString", "0.1.0"}, {"CFBundleVersion", "412"}}
                              << "0.1.0 (412)";
        QTest::newRow("no build number") << QVariantMap{{"CFBundleShortVersionString", "0.1.0"}} << "0.1.0 (Unknown)";
        QTest::newRow("not text") << QVariantMap{{"CFBundleShortVersionString", 3}, {"CFBundleVersion", 412}}
                                  << "Unknown (Unknown)";
        QTest::newRow("neither") << QVariantMap{} << "Unknown (Unknown)";
    }
    void versionString()
    {
        QFETCH(QVariantMap, values);
        QFETCH(QString, shown);
        QCOMPARE(AppInfo(values).versionString(), shown);
    }

    // This build knows its number; a file beside the program may name another.
    void theBuildCarriesItsNumber()
    {
        QTemporaryDir dir;
        const AppInfo built = AppInfo::load(dir.path());
        QVERIFY2(!AppInfo::buildNumber().isEmpty(), "the build has no build number");
        QCOMPARE(built.versionString(), AppInfo::buildVersion() + " (" + AppInfo::buildNumber() + ")");
        QFile info(dir.path() + "/Info.json");
        QVERIFY(info.open(QIODevice::WriteOnly));
        info.write(R"({"CFBundleVersion": "7"})");
        info.close();
        QCOMPARE(AppInfo::load(dir.path()).versionString(), AppInfo::buildVersion() + " (7)");
    }
};

VANTORIX_TEST(AppInfoTest)
#include "tst_AppInfo.moc"
