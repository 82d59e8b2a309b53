// The update feed on the web origin: "/vantorix/appcast.xml" and the archive it
// names under "/vantorix/updates/<name>". What they offer is set through
// "POST /__control/appcast" {"version", "archive" (base64), "signature"
// (base64), "tamper" (serve the archive with one byte changed after signing),
// "url" (an enclosure address of the test's choosing), "length"};
// "DELETE /__control/appcast" offers nothing again.

#include "devservice/DevService.h"
#include "devservice/Routes.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonObject>

#include <memory>

namespace devservice::routes {

namespace {

struct Release {
    QString version;
    QByteArray archive;
    QByteArray signature;
    bool tamper = false;
    QString url;
    qint64 length = -1;
};

QByteArray servedArchive(const Release &r)
{
    QByteArray bytes = r.archive;
    if (r.tamper && !bytes.isEmpty())
        bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x5a);
    return bytes;
}

QByteArray appcastXml(const std::optional<Release> &release, quint16 webPort)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                     "<rss version=\"2.0\" xmlns:vx=\"https://vantorix.app/xml/update\">\n<channel>\n"
                     "<title>Vantorix</title>\n";
    if (release) {
        const QString url = release->url.isEmpty()
            ? QStringLiteral("http://127.0.0.1:%1/vantorix/updates/Vantorix-%2.tar.gz")
                  .arg(webPort)
                  .arg(release->version)
            : release->url;
        const qint64 length = release->length >= 0 ? release->length : release->archive.size();
        xml += "<item>\n<title>Vantorix " + release->version.toHtmlEscaped().toUtf8()
            + "</title>\n"
              "<enclosure url=\""
            + url.toHtmlEscaped().toUtf8() + "\" length=\"" + QByteArray::number(length)
            + "\" type=\"application/gzip\" vx:version=\"" + release->version.toHtmlEscaped().toUtf8()
            + "\" vx:edSignature=\"" + release->signature.toBase64() + "\"/>\n</item>\n";
    }
    xml += "</channel>\n</rss>\n";
    return xml;
}

} // namespace

void installUpdates(DevService &service)
{
    auto release = std::make_shared<std::optional<Release>>();
    DevService *s = &service;
    service.webServer().route(QStringLiteral("/vantorix/appcast.xml"), [release, s](const QHttpServerRequest &) {
        return QHttpServerResponse("application/rss+xml", appcastXml(*release, s->webPort()));
    });
    service.webServer().route(
        QStringLiteral("/vantorix/updates/<arg>"), [release](const QString &name, const QHttpServerRequest &) {
            if (!*release || name != QStringLiteral("Vantorix-%1.tar.gz").arg((*release)->version))
                return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
            return QHttpServerResponse("application/gzip", servedArchive(**release));
        });
    if (!service.options().testControl)
        return;
    using Auth = DevService::Auth;
    service.addRoute("POST", "/__control/appcast", Auth::None, [release](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body) || !body.value(QStringLiteral("version")).isString())
            return Reply::error(400, QStringLiteral("version, archive and signature are required"));
        Release r;
        r.version = body.value(QStringLiteral("version")).toString();
        r.archive = QByteArray::fromBase64(body.value(QStringLiteral("archive")).toString().toLatin1());
        r.signature = QByteArray::fromBase64(body.value(QStringLiteral("signature")).toString().toLatin1());
        r.tamper = body.value(QStringLiteral("tamper")).toBool();
        r.url = body.value(QStringLiteral("url")).toString();
        r.length = body.value(QStringLiteral("length")).toInteger(-1);
        *release = r;
        return Reply::json(QJsonObject{{QStringLiteral("success"), true}});
    });
    service.addRoute("DELETE", "/__control/appcast", Auth::None, [release](Call &) {
        release->reset();
        return Reply::json(QJsonObject{{QStringLiteral("success"), true}});
    });
}

} // namespace devservice::routes
