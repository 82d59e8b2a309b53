// Site icons on the web port, for the checks of the site-icon cache: a site's
// "/favicon.ico" (the site named by the request's Host header) and the icon
// service's "/ip3/<host>.ico", each answering as the state lists the host: a
// 32-pixel PNG, a 6-pixel PNG, an HTML page with status 200, 404, or no
// answer at all.

#include "devservice/DevService.h"
#include "devservice/DevServiceState.h"
#include "devservice/Routes.h"

#include <QBuffer>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QImage>
#include <memory>

namespace devservice::routes {

namespace {

QByteArray pngOfSide(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(QColor(30, 140, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A request that is never answered: its responder is kept until the service goes.
class StalledIconAnswer : public QObject {
public:
    StalledIconAnswer(QHttpServerResponder &&responder, QObject *parent)
        : QObject(parent), m_responder(std::make_unique<QHttpServerResponder>(std::move(responder)))
    {}

private:
    std::unique_ptr<QHttpServerResponder> m_responder;
};

void answerIcon(DevService &service, DevServiceState::SiteIcon kind, QHttpServerResponder &&responder)
{
    switch (kind) {
    case DevServiceState::SiteIcon::Png:
        responder.write(pngOfSide(32), "image/png");
        return;
    case DevServiceState::SiteIcon::TinyPng:
        responder.write(pngOfSide(6), "image/png");
        return;
    case DevServiceState::SiteIcon::Html:
        responder.write(QByteArray("<!doctype html><title>Not here</title><p>Not here</p>"), "text/html");
        return;
    case DevServiceState::SiteIcon::Missing:
        responder.write(QByteArray("Not found"), "text/plain", QHttpServerResponder::StatusCode::NotFound);
        return;
    case DevServiceState::SiteIcon::Stall:
        new StalledIconAnswer(std::move(responder), &service);
        return;
    }
}

QString hostOf(const QHttpServerRequest &request)
{
    const QByteArray header = request.value("Host");
    const qsizetype colon = header.lastIndexOf(':');
    return QString::fromLatin1(colon > 0 && !header.endsWith(']') ? header.left(colon) : header).toLower();
}

} // namespace

void installWebSiteIcons(DevService &service)
{
    DevService *s = &service;
    service.webServer().route(QStringLiteral("/favicon.ico"), QHttpServerRequest::Method::Get,
                              [s](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                                  const QString host = hostOf(request);
                                  s->state().siteIconRequests << host + QStringLiteral("/favicon.ico");
                                  answerIcon(*s, s->state().siteIcons.value(host, DevServiceState::SiteIcon::Missing),
                                             std::move(responder));
                              });
    service.webServer().route(QStringLiteral("/ip3/<arg>"), QHttpServerRequest::Method::Get,
                              [s](const QString &file, const QHttpServerRequest &, QHttpServerResponder &&responder) {
                                  QString host = file.toLower();
                                  if (host.endsWith(QLatin1String(".ico")))
                                      host.chop(4);
                                  s->state().siteIconRequests << QStringLiteral("ip3/") + host;
                                  answerIcon(*s,
                                             s->state().serviceIcons.value(host, DevServiceState::SiteIcon::Missing),
                                             std::move(responder));
                              });
}

} // namespace devservice::routes
