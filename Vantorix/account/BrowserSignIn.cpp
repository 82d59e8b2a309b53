#include "account/BrowserSignIn.h"

#include "foundation/FileLog.h"

#include "platform/UrlOpener.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrlQuery>
#include <memory>

BrowserSignIn::BrowserSignIn(Hooks hooks, QNetworkAccessManager &network, UrlOpener &opener, QObject *parent)
    : QObject(parent), m_hooks(std::move(hooks)), m_network(network), m_opener(opener)
{}

QCoro::Task<void> BrowserSignIn::startBrowserSignIn(QString provider)
{
    QPointer<BrowserSignIn> self(this);
    if (m_hooks.started)
        m_hooks.started();
    const QUrl base = co_await resolveLoginURL();
    if (!self)
        co_return;
    const QUrl url = loginURL(base, provider);
    const bool started = self->m_opener.open(url);
    Q_EMIT self->opened(url, started);
}

QCoro::Task<QUrl> BrowserSignIn::resolveLoginURL()
{
    const QUrl candidate = m_hooks.webLoginURL ? m_hooks.webLoginURL() : QUrl();
    const auto hosted = m_hooks.hostedLoginURL;
    if (candidate.host().isEmpty() || candidate.host() != QLatin1String("localhost"))
        co_return candidate;
    if (co_await isLoginURLReachable(candidate))
        co_return candidate;
    verboseLog(QStringLiteral("[BrowserSignIn] Local vantorix login unavailable, using production login"));
    co_return hosted ? hosted() : candidate;
}

QCoro::Task<bool> BrowserSignIn::isLoginURLReachable(QUrl url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(kProbeTimeoutMs);
    std::unique_ptr<QNetworkReply> reply(co_await m_network.head(request));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        verboseLog(QStringLiteral("[BrowserSignIn] Failed to validate login URL %1: %2")
                       .arg(url.toString(QUrl::RemoveQuery), reply->errorString()));
        co_return false;
    }
    const int code = status.toInt();
    co_return (code >= 200 && code <= 399) || code == 405;
}

QUrl BrowserSignIn::loginURL(const QUrl &url, const QString &provider)
{
    if (!url.isValid())
        return url;
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("provider"), provider);
    QUrl out(url);
    out.setQuery(query);
    return out.isValid() ? out : url;
}

#include "moc_BrowserSignIn.cpp"
