#pragma once
// The browser half of the sign-in page: finds the web login page (the local
// development page when the developer switch points there and it answers,
// else the hosted one), adds the provider and opens it in the default
// browser. The way back is SignInCallback's; nothing here waits for it.

#include <QCoroTask>

#include <QObject>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class UrlOpener;

class BrowserSignIn : public QObject {
    Q_OBJECT
public:
    static constexpr int kProbeTimeoutMs = 2000;

    struct Hooks {
        // The login page the settings name (local with the developer switch on).
        std::function<QUrl()> webLoginURL;
        // The hosted login page (the switch off).
        std::function<QUrl()> hostedLoginURL;
        // Called as a sign-in starts, before the browser opens.
        std::function<void()> started;
    };

    BrowserSignIn(Hooks hooks, QNetworkAccessManager &network, UrlOpener &opener, QObject *parent = nullptr);

    // Not awaited by the page; reports only through opened().
    QCoro::Task<void> startBrowserSignIn(QString provider);
    QCoro::Task<QUrl> resolveLoginURL();
    QCoro::Task<bool> isLoginURLReachable(QUrl url);
    static QUrl loginURL(const QUrl &url, const QString &provider);

Q_SIGNALS:
    void opened(const QUrl &url, bool started);

private:
    Hooks m_hooks;
    QNetworkAccessManager &m_network;
    UrlOpener &m_opener;
};
