#pragma once
// A throwaway certificate authority made with openssl at test time, and the
// server certificates a test's stand-in shows: one it signed for 127.0.0.1,
// one it signed for another host, and one that signs itself. The test trusts
// the authority through the program's own setting, never the system's store.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

class TestAuthority {
public:
    enum class Server {
        Signed, // signed by the authority for 127.0.0.1 and localhost
        OtherHost, // signed by the authority for another host's name
        SelfSigned, // for 127.0.0.1, signed by nobody the program trusts
    };

    // None when openssl or TLS is missing, or a step fails; why is in lastError().
    static std::unique_ptr<TestAuthority> make()
    {
        std::unique_ptr<TestAuthority> owned(new TestAuthority);
        TestAuthority &made = *owned;
        if (!QSslSocket::supportsSsl())
            return fail(QStringLiteral("TLS is not available"));
        made.m_openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (made.m_openssl.isEmpty() || !made.m_dir.isValid())
            return fail(QStringLiteral("openssl is missing"));
        const QString ec = QStringLiteral("ec_paramgen_curve:prime256v1");
        const bool ok = made.run({"req", "-x509", "-newkey", "ec", "-pkeyopt", ec, "-nodes", "-keyout", "ca.key",
                                  "-out", "ca.pem", "-days", "2", "-subj", "/CN=Vantorix Test Authority", "-addext",
                                  "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign"})
            && made.signedServer("server", "subjectAltName=IP:127.0.0.1,DNS:localhost")
            && made.signedServer("other", "subjectAltName=DNS:service.invalid")
            && made.run({"req", "-x509", "-newkey", "ec", "-pkeyopt", ec, "-nodes", "-keyout", "self.key", "-out",
                         "self.pem", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                         "subjectAltName=IP:127.0.0.1,DNS:localhost"});
        if (!ok)
            return fail(QStringLiteral("openssl failed: ") + made.m_error);
        return owned;
    }
    static QString lastError() { return errorText(); }

    // The authority's certificate, a PEM file for the program's setting.
    QString authorityFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }

    // The configuration of a TLS server that shows `server`.
    QSslConfiguration serverConfiguration(Server server) const
    {
        const QString name = server == Server::Signed ? QStringLiteral("server")
            : server == Server::OtherHost             ? QStringLiteral("other")
                                                      : QStringLiteral("self");
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(read(name + ".pem"), QSsl::Pem));
        configuration.setPrivateKey(QSslKey(read(name + ".key"), QSsl::Ec));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // the client shows no certificate
        return configuration;
    }

private:
    TestAuthority() = default;

    static QString &errorText()
    {
        static QString text;
        return text;
    }
    static std::unique_ptr<TestAuthority> fail(const QString &why)
    {
        errorText() = why;
        return nullptr;
    }

    bool signedServer(const QString &name, const QString &altNames)
    {
        QFile extensions(m_dir.filePath(name + ".ext"));
        if (!extensions.open(QIODevice::WriteOnly))
            return false;
        extensions.write(altNames.toUtf8() + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
        extensions.close();
        return run({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                    name + ".key", "-out", name + ".csr", "-subj", "/CN=" + name})
            && run({"x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                    "-out", name + ".pem", "-days", "2", "-extfile", name + ".ext"});
    }

    bool run(const QStringList &arguments)
    {
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.start(m_openssl, arguments);
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0) {
            m_error = QString::fromLocal8Bit(process.readAllStandardError());
            return false;
        }
        return true;
    }

    QByteArray read(const QString &name) const
    {
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QString m_openssl;
    QString m_error;
};

} // namespace testsupport
