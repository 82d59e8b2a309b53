// The socket service and the system: sleep and wake, the network path, and the
// token refresh after the service refused the session.

#include "transcription/WebSocketService.h"
#include "transcription/WebSocketServiceLog.h"
#include "foundation/DetachedTask.h"
#include "transcription/ServiceEndpoints.h"

#include "foundation/FileLog.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/StrictJson.h"
#include "foundation/VantorixSessionManager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInformation>
#include <QNetworkRequest>
#include <QThread>
#include <QWebSocket>
#include "platform/UserDefaults.h"
#include <algorithm>
#include <cmath>

using websocketlog::wsLog;
using websocketlog::yesNo;

void WebSocketService::handleSleep()
{
    wsLog(QStringLiteral("System going to sleep — disconnecting"));
    m_intentionalDisconnect = true;
    cancelTimer(m_pingTimer);
    m_missedPongCount = 0;
    m_pingOutstanding = false;
    cancelTimer(m_reconnectTimer);
    cancelTimer(m_connectTimeoutTimer);
    tearDownSocket(false);
    setConnected(false);
    m_isServerReady = false;
}

void WebSocketService::handleWake()
{
    wsLog(QStringLiteral("System woke up — reconnecting in 2.5s"));
    m_intentionalDisconnect = false;
    m_reconnectDelayMs = 1000;
    m_scheduler.schedule(2500, this, [this] {
        if (m_isConnected)
            return;
        const auto token = m_credentials.loadAccessToken();
        if (token && !token->isEmpty()) {
            connect();
            return;
        }
        wsLog(QStringLiteral("Keychain not yet available after wake — will retry in 3s"));
        m_scheduler.schedule(3000, this, [this] {
            if (!m_isConnected)
                connect();
        });
    });
}

void WebSocketService::handleNetworkPathStatus(bool satisfied)
{
    const bool was = m_lastNetworkSatisfied;
    m_lastNetworkSatisfied = satisfied;
    if (!was && satisfied) {
        wsLog(QStringLiteral("Network restored — triggering reconnect"));
        m_reconnectDelayMs = 1000;
        if (m_intentionalDisconnect || m_isConnected)
            return;
        cancelTimer(m_reconnectTimer);
        connect();
    } else if (was && !satisfied) {
        wsLog(QStringLiteral("Network lost"));
    }
}

void WebSocketService::onPrepareForSleep(bool sleeping)
{
    if (sleeping)
        handleSleep();
    else
        handleWake();
}

void WebSocketService::setupSystemObservers()
{
    QDBusConnection::systemBus().connect(QStringLiteral("org.freedesktop.login1"),
                                         QStringLiteral("/org/freedesktop/login1"),
                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                         QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
    if (!QNetworkInformation::instance()
        && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    auto *info = QNetworkInformation::instance();
    if (!info)
        return;
    auto satisfied = [](QNetworkInformation::Reachability r) {
        return r == QNetworkInformation::Reachability::Online || r == QNetworkInformation::Reachability::Site
            || r == QNetworkInformation::Reachability::Local || r == QNetworkInformation::Reachability::Unknown;
    };
    QObject::connect(info, &QNetworkInformation::reachabilityChanged, this,
                     [this, satisfied](QNetworkInformation::Reachability r) { handleNetworkPathStatus(satisfied(r)); });
}

// --- authentication ---------------------------------------------------------

void WebSocketService::refreshAfterAuthError(const QString &message)
{
    if (m_authRefreshInFlight)
        return; // one refresh answers every error that arrives meanwhile
    if (m_refreshedSinceReady) {
        // A fresh token was refused again: refreshing and reconnecting once more
        // would loop without end, so the session ends here.
        wsLog(QStringLiteral("Auth error again after a token refresh — invalidating session"));
        failAuthentication(message);
        return;
    }
    wsLog(QStringLiteral("Auth error — attempting token refresh before invalidating session"));
    m_authRefreshInFlight = true;
    startDetached(runAuthRefresh(QPointer<WebSocketService>(this), m_tokenRefresher, message),
                  QStringLiteral("[WebSocketService] token refresh"));
}

// A coroutine's parameters live in its frame, so nothing here outlives its owner.
QCoro::Task<void> WebSocketService::runAuthRefresh(QPointer<WebSocketService> self, TokenRefresher refresher,
                                                   QString message)
{
    bool ok = false;
    if (refresher)
        ok = co_await refresher();
    if (!self)
        co_return;
    self->m_authRefreshInFlight = false;
    if (ok) {
        wsLog(QStringLiteral("Token refreshed after auth error, reconnecting WebSocket"));
        self->m_refreshedSinceReady = true;
        self->reconnect();
    } else {
        wsLog(QStringLiteral("Token refresh failed after WebSocket auth error, invalidating session"));
        self->failAuthentication(message);
    }
}

void WebSocketService::failAuthentication(const QString &message)
{
    m_refreshedSinceReady = false;
    disconnect();
    m_session.invalidateSession(QStringLiteral("WebSocket authentication failed and token refresh failed: ") + message,
                                false);
}
