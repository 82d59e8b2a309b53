#include "Lectorine/engine/AzureEndpoints.h"

#include <QHostAddress>

AzureEndpoints AzureEndpoints::fromLocalOrigin(const QString &origin)
{
    AzureEndpoints endpoints;
    const QUrl url(origin, QUrl::StrictMode);
    const QHostAddress host(url.host());
    const bool loopback = url.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback());
    if (url.isValid() && url.scheme() == QLatin1String("http") && loopback && url.path().isEmpty())
        endpoints.localOrigin = url;
    return endpoints;
}

namespace {

QUrl regionalUrl(const std::optional<QUrl> &local, const QString &region, const QString &hostSuffix,
                 const QString &secureScheme, const QString &localScheme, const QString &path)
{
    QUrl url;
    if (local) {
        url = *local;
        url.setScheme(localScheme);
        url.setPath(QLatin1Char('/') + region + path);
    } else {
        url.setScheme(secureScheme);
        url.setHost(region + hostSuffix, QUrl::StrictMode);
        url.setPath(path);
    }
    return url;
}

} // namespace

QUrl AzureEndpoints::tokenUrl(const QString &region) const
{
    return regionalUrl(localOrigin, region, QStringLiteral(".api.cognitive.microsoft.com"), QStringLiteral("https"),
                       QStringLiteral("http"), QStringLiteral("/sts/v1.0/issueToken"));
}

QUrl AzureEndpoints::synthesisUrl(const QString &region) const
{
    return regionalUrl(localOrigin, region, QStringLiteral(".tts.speech.microsoft.com"), QStringLiteral("wss"),
                       QStringLiteral("ws"), QStringLiteral("/cognitiveservices/websocket/v1"));
}
