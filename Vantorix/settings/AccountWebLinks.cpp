#include "settings/AccountWebLinks.h"

#include "platform/UrlOpener.h"

namespace accountweblinks {

QUrl page(const QString &webSite, const QString &path)
{
    QString base = webSite;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + path, QUrl::StrictMode);
}

QString siteHost(const QString &webSite)
{
    const QUrl url(webSite, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return webSite;
    return url.port() >= 0 ? url.host() + QLatin1Char(':') + QString::number(url.port()) : url.host();
}

} // namespace accountweblinks

bool openExternalLink(UrlOpener &opener, const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return false;
    opener.open(url);
    return true;
}
