#include "support/TestRunner.h"

#include "platform/linux/LinuxMachineIdentity.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QByteArray kRawId = "0123456789abcdef0123456789abcdef";

bool isUpperUuid(const QString &s)
{
    static const QRegularExpression re("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    return re.match(s).hasMatch();
}
} // namespace

class MachineIdentityTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString writeFile(const QString &name, const QByteArray &content)
    {
        QFile f(m_dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(content);
        return f.fileName();
    }

private Q_SLOTS:
    void derivedFromMachineId()
    {
        const QString source = writeFile("machine-id", kRawId + "\n");
        const QString fallback = m_dir.filePath("kept-uuid");
        LinuxMachineIdentity first({source}, fallback);
        LinuxMachineIdentity second({source}, fallback);
        const auto uuid = first.platformUUID();
        QVERIFY(uuid);
        QVERIFY2(isUpperUuid(*uuid), qPrintable(*uuid));
        QCOMPARE(second.platformUUID(), uuid);
        // Pinned: the device identifier of every installation rests on this value.
        QCOMPARE(*uuid, QStringLiteral("1F32ADC7-3BFE-43B3-A5C9-7A6D1AEBC8C1"));
        QVERIFY(!QString(*uuid).remove('-').toLower().contains(QString::fromLatin1(kRawId.left(8))));
        QVERIFY(!QFile::exists(fallback));

        LinuxMachineIdentity otherApp({source}, fallback, "another application");
        QVERIFY(otherApp.platformUUID() != uuid);
    }

    void laterSourceUsedWhenFirstUnusable()
    {
        const QString bad = writeFile("bad-id", "uninitialized\n");
        const QString good = writeFile("dbus-id", kRawId);
        LinuxMachineIdentity identity({m_dir.filePath("absent"), bad, good}, m_dir.filePath("kept"));
        QCOMPARE(identity.platformUUID(), LinuxMachineIdentity::derive(kRawId, LinuxMachineIdentity::defaultAppKey()));
    }

    void fallsBackToStoredRandom_data()
    {
        QTest::addColumn<QByteArray>("content"); // null: no file at all
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("uninitialized") << QByteArray("uninitialized\n");
        QTest::newRow("not hex") << QByteArray("zz23456789abcdef0123456789abcdef");
        QTest::newRow("all zero") << QByteArray(32, '0');
    }

    void fallsBackToStoredRandom()
    {
        QFETCH(QByteArray, content);
        const QString source = content.isNull() ? m_dir.filePath("missing") : writeFile("id", content);
        const QString fallback = m_dir.filePath(QStringLiteral("sub/kept-%1").arg(QTest::currentDataTag()));

        const auto first = LinuxMachineIdentity({source}, fallback).platformUUID();
        QVERIFY(first);
        QVERIFY(isUpperUuid(*first));
        QVERIFY(QFile::exists(fallback));
        QCOMPARE(LinuxMachineIdentity({source}, fallback).platformUUID(), first);

        const auto elsewhere = LinuxMachineIdentity({source}, fallback + "-other").platformUUID();
        QVERIFY(elsewhere != first); // random, not derived from anything shared
    }
};

VANTORIX_TEST(MachineIdentityTest)
#include "tst_MachineIdentity.moc"
