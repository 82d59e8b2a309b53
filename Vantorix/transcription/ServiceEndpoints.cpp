#include "transcription/ServiceEndpoints.h"

#include "foundation/FoundationSettings.h"
#include "foundation/SessionCredentialStore.h"

#include "api/APIService.h"

#include "platform/UserDefaults.h"

#ifndef VANTORIX_HOSTED_WEB_ORIGIN
#define VANTORIX_HOSTED_WEB_ORIGIN "https://vantorix.app"
#endif

QString hostedSocketURL(const UserDefaults &settings, const QString &path)
{
    // The socket is on the REST origin's host and port: wss for https, ws for
    // an http origin on this computer.
    QUrl url(hostedAPIOrigin(settings));
    url.setScheme(url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ? QStringLiteral("ws")
                                                                                        : QStringLiteral("wss"));
    url.setPath(path);
    return url.toString();
}
QString hostedWebOrigin()
{
    return QStringLiteral(VANTORIX_HOSTED_WEB_ORIGIN);
}

static QString dropOneTrailingSlash(QString s)
{
    if (s.endsWith('/'))
        s.chop(1);
    return s;
}

QString localSocketURL(const UserDefaults &settings, const QString &path)
{
    QString base = settings::read(settings, foundationsettings::kLocalNodeURL);
    base = dropOneTrailingSlash(base);
    if (base.startsWith(QLatin1String("http")))
        base = QStringLiteral("ws") + base.mid(4);
    return base + path;
}

QString backendBaseURL(const UserDefaults &settings)
{
    const bool local = settings.boolValue(foundationsettings::kUseLocalServer.name);
    return dropOneTrailingSlash(local ? QStringLiteral("http://localhost:8000") : hostedAPIOrigin(settings));
}

QUrl webLoginURL(const UserDefaults &settings)
{
    const bool local = settings.boolValue(foundationsettings::kUseLocalServer.name);
    const QString origin = local ? localWebBaseURL(settings) : hostedWebOrigin();
    return QUrl(origin + QStringLiteral("/vantorix/login"));
}

bool isSecureOrLoopback(const QUrl &url)
{
    // The socket's schemes follow the same rule as the REST client's.
    QUrl asHttp(url);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("ws"))
        asHttp.setScheme(QStringLiteral("http"));
    else if (scheme == QLatin1String("wss"))
        asHttp.setScheme(QStringLiteral("https"));
    return APIService::isAllowedOrigin(asHttp);
}
