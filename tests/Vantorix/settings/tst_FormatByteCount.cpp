// Byte counts as short texts, at the boundaries of their units and decimals.

#include "settings/core/FormatByteCount.h"
#include "support/TestRunner.h"

#include <QTest>

class FormatByteCountTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void counts_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0 B";
        QTest::newRow("last byte count") << qint64(1023) << "1023 B";
        QTest::newRow("first kilobyte") << qint64(1024) << "1.0 KB";
        QTest::newRow("one and a half") << qint64(1536) << "1.5 KB";
        QTest::newRow("just under 99.95") << qint64(102348) << "99.9 KB";
        QTest::newRow("rounds up to 100.0") << qint64(102349) << "100.0 KB";
        QTest::newRow("100 KB whole") << qint64(102400) << "100 KB";
        QTest::newRow("half rounds away from zero") << qint64(154112) << "151 KB";
        QTest::newRow("still kilobytes") << qint64(1048575) << "1024 KB";
        QTest::newRow("first megabyte") << qint64(1048576) << "1.0 MB";
        QTest::newRow("100 MB") << qint64(104857600) << "100 MB";
        QTest::newRow("no unit above MB") << qint64(5368709120) << "5120 MB";
        QTest::newRow("negative keeps its sign") << qint64(-5) << "-5 B";
    }
    void counts()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(formatByteCount(bytes), text);
    }
};

VANTORIX_TEST(FormatByteCountTest)
#include "tst_FormatByteCount.moc"
