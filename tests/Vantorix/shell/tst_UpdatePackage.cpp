// The update's feed, signature and archive checks.

#include "UpdateFixtures.h"

#include "shell/Appcast.h"
#include "shell/InstallLayout.h"
#include "shell/UpdatePackage.h"

#include "support/TestRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using updatefixtures::Entry;

Q_DECLARE_METATYPE(QList<Entry>)

class UpdatePackageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void versions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order"); // -2: not comparable
        QTest::newRow("newer minor") << "1.10"
                                     << "1.9" << 1;
        QTest::newRow("equal with trailing zero") << "1.0"
                                                  << "1" << 0;
        QTest::newRow("older patch") << "0.1.0"
                                     << "0.1.1" << -1;
        QTest::newRow("not a version") << "1.2-beta"
                                       << "1.2" << -2;
        QTest::newRow("empty") << ""
                               << "1.0" << -2;
    }
    void versions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(appcast::compareVersions(a, b).value_or(-2), order);
    }

    void feedOffersOnlyNewerCompleteItems()
    {
        const QByteArray sig = QByteArray(64, 'x').toBase64();
        const QByteArray xml = "<?xml version=\"1.0\"?><rss xmlns:vx=\"https://vantorix.app/xml/update\"><channel>"
                               "<item><enclosure url=\"https://e.example/a-0.0.9.tar.gz\" length=\"5\" "
                               "vx:version=\"0.0.9\" vx:edSignature=\""
            + sig
            + "\"/></item>"
              "<item><enclosure url=\"https://e.example/a-0.3.0.tar.gz\" length=\"7\" vx:version=\"0.3.0\" "
              "vx:edSignature=\""
            + sig
            + "\"/></item>"
              "<item><enclosure url=\"https://e.example/a-0.2.0.tar.gz\" length=\"6\" vx:version=\"0.2.0\" "
              "vx:edSignature=\""
            + sig
            + "\"/></item>"
              "<item><enclosure url=\"https://e.example/a-0.9.0.tar.gz\" length=\"6\" vx:version=\"0.9.0\"/></item>"
              "</channel></rss>";
        const auto items = appcast::parse(xml);
        QVERIFY(items);
        QCOMPARE(items->size(), 3); // the unsigned item is left out
        const auto update = appcast::newestUpdate(*items, QStringLiteral("0.1.0"));
        QVERIFY(update);
        QCOMPARE(update->version, QStringLiteral("0.3.0"));
        QCOMPARE(update->length, 7);
        QVERIFY(!appcast::newestUpdate(*items, QStringLiteral("0.3.0"))); // no same-version reinstall
        QVERIFY(!appcast::parse("<html><body>captive portal</body></html>"));
        QVERIFY(!appcast::parse("<rss><channel><item>"));
    }

    void signatures()
    {
        const auto key = updatefixtures::makeKeyPair();
        const auto other = updatefixtures::makeKeyPair();
        const QByteArray data = updatefixtures::tarGz({{QStringLiteral("vantorix"), Entry::File, "#!/bin/sh\n", 0755}});
        const QByteArray sig = updatefixtures::sign(data, key);
        QVERIFY(updatepackage::verifySignature(data, sig, key.publicKey));
        QByteArray tampered = data;
        tampered[tampered.size() / 2] = char(tampered.at(tampered.size() / 2) ^ 1);
        QVERIFY(!updatepackage::verifySignature(tampered, sig, key.publicKey));
        QVERIFY(!updatepackage::verifySignature(data, updatefixtures::sign(data, other), key.publicKey));
        QVERIFY(!updatepackage::verifySignature(data, sig.left(63), key.publicKey));
        QVERIFY(!updatepackage::verifySignature(data, sig, QByteArray()));
        QCOMPARE(updatepackage::builtInPublicKey().size(), 32);
    }

    void unpacking_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<qint64>("maxUnpackedBytes");
        QTest::addColumn<bool>("accepted");
        const Entry exe{QStringLiteral("vantorix"), Entry::File, "#!/bin/sh\necho hi\n", 0755};
        const Entry info{QStringLiteral("Info.json"), Entry::File, R"({"CFBundleShortVersionString":"9.9.9"})"};
        const qint64 big = 1024LL * 1024 * 1024;
        QTest::newRow("plain files, a folder and an inner link")
            << QList<Entry>{exe,
                            info,
                            {QStringLiteral("lib"), Entry::Directory},
                            {QStringLiteral("lib/libx.so.1"), Entry::File, "elf"},
                            {QStringLiteral("lib/libx.so"), Entry::Symlink, "libx.so.1"},
                            {QStringLiteral("self"), Entry::Symlink, "."}}
            << big << true;
        QTest::newRow("absolute path") << QList<Entry>{exe, info, {QStringLiteral("/tmp/evil"), Entry::File, "x"}}
                                       << big << false;
        QTest::newRow("dot-dot segment") << QList<Entry>{exe,
                                                         info,
                                                         {QStringLiteral("lib/../../evil"), Entry::File, "x"}}
                                         << big << false;
        QTest::newRow("link to an absolute target")
            << QList<Entry>{exe, info, {QStringLiteral("etc"), Entry::Symlink, "/etc"}} << big << false;
        QTest::newRow("link climbing out")
            << QList<Entry>{exe, info, {QStringLiteral("lib/up"), Entry::Symlink, "../../.."}} << big << false;
        // Each link alone stays inside; through the links written before, they climb out.
        QTest::newRow("chained links through a link to its own folder")
            << QList<Entry>{exe,
                            info,
                            {QStringLiteral("x"), Entry::Symlink, "."},
                            {QStringLiteral("esc"), Entry::Symlink, "x/x/x/../../.."}}
            << big << false;
        QTest::newRow("chained links through a link to the parent")
            << QList<Entry>{exe,
                            info,
                            {QStringLiteral("c"), Entry::Directory},
                            {QStringLiteral("c/l"), Entry::Symlink, ".."},
                            {QStringLiteral("c/a"), Entry::Symlink, "l/../.."}}
            << big << false;
        QTest::newRow("link that leads nowhere")
            << QList<Entry>{exe, info, {QStringLiteral("lost"), Entry::Symlink, "missing/file"}} << big << false;
        QTest::newRow("hard link") << QList<Entry>{exe, info, {QStringLiteral("copy"), Entry::Hardlink, "vantorix"}}
                                   << big << false;
        QTest::newRow("unpacks beyond the limit")
            << QList<Entry>{exe, info, {QStringLiteral("blob"), Entry::File, QByteArray(64 * 1024, '\0')}}
            << qint64(32 * 1024) << false;
        QTest::newRow("no Info.json") << QList<Entry>{exe} << big << false;
        QTest::newRow("an older version's Info.json")
            << QList<Entry>{exe,
                            {QStringLiteral("Info.json"), Entry::File, R"({"CFBundleShortVersionString":"9.0.0"})"}}
            << big << false;
        QTest::newRow("empty archive") << QList<Entry>{} << big << false;
    }
    void unpacking()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(qint64, maxUnpackedBytes);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        const QString dest = dir.filePath(QStringLiteral("versions/9.9.9"));
        const updatepackage::UnpackLimits limits{QStringLiteral("9.9.9"), maxUnpackedBytes};
        const auto result = updatepackage::unpack(updatefixtures::tarGz(entries), dest, limits);
        QCOMPARE(result.ok, accepted);
        if (!accepted) {
            QVERIFY(!result.error.isEmpty());
            QVERIFY(!QFileInfo::exists(dest)); // nothing is left behind
            QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/evil"))
                    || QFileInfo(QStringLiteral("/tmp/evil")).size() != 1);
            return;
        }
        QVERIFY(QFileInfo(dest + QStringLiteral("/vantorix")).isExecutable());
        QCOMPARE(QFileInfo(dest + QStringLiteral("/lib/libx.so")).symLinkTarget(),
                 QFileInfo(dest + QStringLiteral("/lib/libx.so.1")).absoluteFilePath());
        QVERIFY(
            !updatepackage::unpack(updatefixtures::tarGz(entries), dest, limits).ok); // never over an existing folder
    }

    void layoutOfTheRunningExecutable()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("versions/0.1.0")));
        const auto layout = InstallLayout::ofExecutable(dir.filePath(QStringLiteral("versions/0.1.0")));
        QVERIFY(layout);
        QCOMPARE(QFileInfo(layout->root()).canonicalFilePath(), QFileInfo(dir.path()).canonicalFilePath());
        QVERIFY(layout->isWritable());
        QVERIFY(!InstallLayout::ofExecutable(dir.path())); // a build tree is no install
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("versions/0.2.0")));
        QVERIFY(layout->switchCurrent(QStringLiteral("0.1.0")));
        QVERIFY(layout->switchCurrent(QStringLiteral("0.2.0")));
        QCOMPARE(QFileInfo(layout->currentLink()).symLinkTarget(),
                 QFileInfo(dir.filePath(QStringLiteral("versions/0.2.0"))).canonicalFilePath());
        QVERIFY(!layout->switchCurrent(QStringLiteral("3.0.0")));
        // A root that is gone cannot take an update (folder modes do not bind root).
        QVERIFY(!InstallLayout(dir.filePath(QStringLiteral("gone"))).isWritable());
        if (::geteuid() != 0) {
            QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("versions")),
                                          QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            QVERIFY(!layout->isWritable());
            QFile::setPermissions(dir.filePath(QStringLiteral("versions")),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }
};

VANTORIX_TEST(UpdatePackageTest)
#include "tst_UpdatePackage.moc"
