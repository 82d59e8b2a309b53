// vantorix-devservice --api-port N --web-port N [--test-control]
// Port 0 picks a free port. Prints the ports as one JSON line on stdout once listening.

#include "devservice/DevService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonDocument>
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
    parser.addOptions({apiPort, webPort, testControl});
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
