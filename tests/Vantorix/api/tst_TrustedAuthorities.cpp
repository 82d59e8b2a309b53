// The extra certificate authorities: a PEM file of the user's own is trusted
// beside the system's; a file someone else could write, or one without a
// certificate, is refused with its reason and only the system's stay trusted.
#include "api/TrustedAuthorities.h"

#include "support/TestRunner.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TrustedAuthoritiesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { trustedauthorities::trustFile(QString()); }

    // First, before anything here touches TLS: naming no file (every start
    // without one) leaves the TLS library unloaded.
    void noFileLeavesTheTLSLibraryUnloaded()
    {
        QVERIFY(trustedauthorities::trustFile(QString()));
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(!mapped.contains("libssl.so"));
        QVERIFY(!mapped.contains("tls/libq"));
    }

    void files_data()
    {
        QTest::addColumn<QString>("content"); // "cert": a certificate made with openssl
        QTest::addColumn<int>("mode"); // octal permissions
        QTest::addColumn<QString>("refusal"); // part of the error, "" when trusted
        QTest::newRow("the user's own certificate") << "cert" << 0600 << "";
        QTest::newRow("readable by all") << "cert" << 0644 << "";
        QTest::newRow("writable by the group") << "cert" << 0660 << "writable by other users";
        QTest::newRow("writable by anyone") << "cert" << 0666 << "writable by other users";
        QTest::newRow("no certificate in it") << "not a certificate" << 0600 << "holds no PEM certificate";
        QTest::newRow("missing") << "" << 0 << "does not exist";
    }
    void files()
    {
        QFETCH(QString, content);
        QFETCH(int, mode);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        const QString path = dir.filePath("authorities.pem");
        QByteArray pem;
        if (content == "cert") {
            const QString openssl = QStandardPaths::findExecutable("openssl");
            if (openssl.isEmpty())
                QSKIP("openssl is not installed");
            QProcess make;
            make.setWorkingDirectory(dir.path());
            make.start(openssl,
                       {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                        "-keyout", "ca.key", "-out", "authorities.pem", "-days", "2", "-subj", "/CN=Test CA"});
            QVERIFY(make.waitForFinished(30000) && make.exitCode() == 0);
            QFile made(path);
            QVERIFY(made.open(QIODevice::ReadOnly));
            pem = made.readAll();
        } else if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content.toUtf8());
        }
        if (mode)
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);

        const qsizetype systemCount = QSslConfiguration::defaultConfiguration().caCertificates().size();
        QString error;
        const bool trusted = trustedauthorities::trustFile(path, &error);
        const QList<QSslCertificate> now = QSslConfiguration::defaultConfiguration().caCertificates();
        if (refusal.isEmpty()) {
            QVERIFY2(trusted, qPrintable(error));
            const QSslCertificate ours(pem, QSsl::Pem);
            QVERIFY(now.contains(ours));
            QVERIFY(now.size() >= 1 + QSslConfiguration::systemCaCertificates().size());
        } else {
            QVERIFY(!trusted);
            QVERIFY2(error.contains(refusal), qPrintable(error));
            QCOMPARE(now.size(), systemCount);
        }
    }

    // Naming no file again trusts the system's alone.
    void emptyNameTrustsTheSystemAlone()
    {
        const QList<QSslCertificate> before = QSslConfiguration::defaultConfiguration().caCertificates();
        QVERIFY(trustedauthorities::trustFile(QString()));
        QCOMPARE(QSslConfiguration::defaultConfiguration().caCertificates(), before);
    }
};

VANTORIX_TEST(TrustedAuthoritiesTest)
#include "tst_TrustedAuthorities.moc"
