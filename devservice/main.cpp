// vantorix-devservice --api-port N --web-port N [--test-control] [--tls-certificate FILE --tls-key FILE]
// Port 0 picks a free port. Prints the ports as one JSON line on stdout once listening.

#include "devservice/DevService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantorix-devservice"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in of the Vantorix service on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption apiPort(QStringLiteral("api-port"),
                                     QStringLiteral("Port of the API origin (0: a free port)."), QStringLiteral("N"),
                                     QStringLiteral("1001"));
    const QCommandLineOption webPort(QStringLiteral("web-port"),
                                     QStringLiteral("Port of the web origin (0: a free port)."), QStringLiteral("N"),
                                     QStringLiteral("1000"));
    const QCommandLineOption testControl(
        QStringLiteral("test-control"),
        QStringLiteral("Mount the /__control routes (e-mail codes, failures, request record)."));
    const QCommandLineOption tlsCertificate(
        QStringLiteral("tls-certificate"),
        QStringLiteral("Speak https and wss with this PEM certificate (and its chain) on both ports."),
        QStringLiteral("FILE"));
    const QCommandLineOption tlsKey(
        QStringLiteral("tls-key"), QStringLiteral("The PEM private key of --tls-certificate."), QStringLiteral("FILE"));
    parser.addOptions({apiPort, webPort, testControl, tlsCertificate, tlsKey});
    parser.process(app);

    auto port = [&](const QCommandLineOption &option) -> int {
        bool ok = false;
        const int value = parser.value(option).toInt(&ok);
        return ok && value >= 0 && value <= 65535 ? value : -1;
    };
    if (port(apiPort) < 0 || port(webPort) < 0) {
        std::fprintf(stderr, "vantorix-devservice: ports must be numbers from 0 to 65535\n");
        return 2;
    }

    devservice::DevService::Options options;
    options.apiPort = quint16(port(apiPort));
    options.webPort = quint16(port(webPort));
    options.testControl = parser.isSet(testControl);
    if (parser.isSet(tlsCertificate) != parser.isSet(tlsKey)) {
        std::fprintf(stderr, "vantorix-devservice: --tls-certificate and --tls-key go together\n");
        return 2;
    }
    if (parser.isSet(tlsCertificate)) {
        QFile certificateFile(parser.value(tlsCertificate));
        QFile keyFile(parser.value(tlsKey));
        if (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "vantorix-devservice: cannot read the certificate or its key\n");
            return 2;
        }
        const QList<QSslCertificate> chain = QSslCertificate::fromData(certificateFile.readAll(), QSsl::Pem);
        const QByteArray keyPem = keyFile.readAll();
        QSslKey key(keyPem, QSsl::Ec);
        if (key.isNull())
            key = QSslKey(keyPem, QSsl::Rsa);
        if (chain.isEmpty() || key.isNull()) {
            std::fprintf(stderr, "vantorix-devservice: the certificate or its key is not PEM (EC or RSA)\n");
            return 2;
        }
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificateChain(chain);
        tls.setPrivateKey(key);
        tls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients show no certificate
        options.tls = tls;
    }
    devservice::DevService service(options);
    QString error;
    if (!service.start(&error)) {
        std::fprintf(stderr, "vantorix-devservice: %s\n", qPrintable(error));
        return 1;
    }
    const QByteArray line = QJsonDocument(service.portsJson()).toJson(QJsonDocument::Compact);
    std::fprintf(stdout, "%s\n", line.constData());
    std::fflush(stdout);
    return app.exec();
}
