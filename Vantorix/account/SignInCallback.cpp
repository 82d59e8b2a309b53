#include "account/SignInCallback.h"

#include "foundation/DetachedTask.h"

#include "account/AccountSettings.h"

#include "api/APIError.h"
#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QPointer>
#include <QUrlQuery>

#include <algorithm>

namespace {

// The value of the first item of that name, when it has one ("name=" counts,
// a bare "name" does not).
std::optional<QString> firstValue(const QString &query, const QString &name)
{
    const QStringList items = query.split(QLatin1Char('&'));
    for (const QString &item : items) {
        const int eq = item.indexOf(QLatin1Char('='));
        const QString key = QUrl::fromPercentEncoding((eq < 0 ? item : item.left(eq)).toUtf8());
        if (key != name)
            continue;
        if (eq < 0)
            return std::nullopt;
        // A URL's query component: "+" is a plus sign (only a form's body
        // writes a space so), a space comes percent-encoded.
        return QUrl::fromPercentEncoding(item.mid(eq + 1).toUtf8());
    }
    return std::nullopt;
}

} // namespace

SignInCallback::SignInCallback(Hooks hooks, UserDefaults &defaults, Clock &clock, QObject *parent)
    : QObject(parent), m_hooks(std::move(hooks)), m_defaults(defaults), m_clock(clock)
{}

void SignInCallback::handleURLEvent(const QString &eventURL)
{
    const QString text = eventURL.trimmed();
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid() || url.scheme().isEmpty()) {
        verboseLog(QStringLiteral("[SignInCallback] Failed to extract URL from event"));
        return;
    }
    // Scheme and host as written: they are compared exactly, with case.
    const QString scheme = text.left(text.indexOf(QLatin1Char(':')));
    QString host;
    const int authority = text.indexOf(QLatin1String("://"));
    if (authority == scheme.size()) {
        const QString rest = text.mid(authority + 3);
        int end = rest.size();
        for (QChar stop : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
            const int at = rest.indexOf(stop);
            if (at >= 0)
                end = std::min(end, at);
        }
        host = rest.left(end);
        const int user = host.lastIndexOf(QLatin1Char('@'));
        if (user >= 0)
            host = host.mid(user + 1);
        const int port = host.lastIndexOf(QLatin1Char(':'));
        if (port >= 0)
            host = host.left(port);
    }
    verboseLog(QStringLiteral("[SignInCallback] Received deep link: %1://%2").arg(scheme, host));
    route(url, scheme, host);
}

void SignInCallback::handleDeepLink(const QUrl &url)
{
    route(url, url.scheme(), url.host());
}

void SignInCallback::route(const QUrl &url, const QString &scheme, const QString &host)
{
    if (scheme == QLatin1String("vantorix-auth")) {
        handleConnectionCallback(url);
        return;
    }
    if (scheme == QLatin1String("vantorix")) {
        if (host == QLatin1String("connect") || host == QLatin1String("callback"))
            handleConnectionCallback(url);
        else
            verboseLog(QStringLiteral("[SignInCallback] Unknown deep link host: %1")
                           .arg(host.isEmpty() ? QStringLiteral("none") : host));
        return;
    }
    verboseLog(QStringLiteral("[SignInCallback] Invalid URL scheme: %1")
                   .arg(scheme.isEmpty() ? QStringLiteral("none") : scheme));
}

void SignInCallback::handleConnectionCallback(const QUrl &url)
{
    const QString query = url.query(QUrl::FullyEncoded);
    std::optional<QString> token;
    std::optional<QString> email;
    if (url.hasQuery() && !query.isEmpty()) {
        token = firstValue(query, QStringLiteral("connect_token"));
        if (!token)
            token = firstValue(query, QStringLiteral("token"));
        email = firstValue(query, QStringLiteral("email"));
    }
    if (!token || !email) {
        verboseLog(QStringLiteral("[SignInCallback] Invalid connection link parameters"));
        showConnectionError(QStringLiteral("Invalid connection link"));
        return;
    }
    if (!isBrowserSignInPending()) {
        // Not asked for here: hold it and let the user decide.
        m_held = HeldLink{*token, *email};
        verboseLog(QStringLiteral("[SignInCallback] Connection link without a pending sign-in; asking"));
        Q_EMIT confirmationRequested(*email);
        return;
    }
    m_browserSignInStartedMs.reset(); // one link per started sign-in
    startConnect(*token, *email);
}

void SignInCallback::browserSignInStarted()
{
    m_browserSignInStartedMs = m_clock.monotonicMs();
}

bool SignInCallback::isBrowserSignInPending() const
{
    return m_browserSignInStartedMs
        && m_clock.monotonicMs() - *m_browserSignInStartedMs <= kPendingSignInSeconds * 1000;
}

void SignInCallback::confirmConnection(bool accept)
{
    if (!m_held)
        return;
    const HeldLink link = *m_held;
    m_held.reset();
    if (accept)
        startConnect(link.token, link.email);
}

void SignInCallback::startConnect(const QString &token, const QString &email)
{
    verboseLog(QStringLiteral("[SignInCallback] Processing connection callback"));
    startDetached(connect(token, email), QStringLiteral("[SignInCallback] connect"));
}

QCoro::Task<void> SignInCallback::connect(QString connectToken, QString email)
{
    QPointer<SignInCallback> self(this);
    const auto exchange = m_hooks.connectDevice;
    const QString deviceID = m_hooks.deviceID ? m_hooks.deviceID() : QString();
    std::optional<VantorixConnectSession> session;
    QString failure;
    if (!exchange) {
        failure = QStringLiteral("Sign-in is not available");
    } else {
        try {
            session = co_await exchange(connectToken, email, deviceID);
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            failure = describeError(error);
            verboseLog(QStringLiteral("[SignInCallback] Authentication failed: %1").arg(failure));
        }
    }
    if (!self)
        co_return;
    if (session) {
        self->handleSignedIn(*session, email);
        Q_EMIT self->connectFinished(true);
    } else {
        self->showConnectionError(QStringLiteral("Failed to connect: ") + failure);
        Q_EMIT self->connectFinished(false);
    }
}

void SignInCallback::handleSignedIn(const VantorixConnectSession &session, const QString &email)
{
    const QString used = session.email ? *session.email : email;
    if (m_hooks.setUserEmail)
        m_hooks.setUserEmail(used);
    m_defaults.setBool(foundationsettings::kContactsUploaded.name, false);
    m_defaults.remove(foundationsettings::kContactsUploadSignature.name);
    m_defaults.synchronize();
    if (m_hooks.updateWebSocketConnection)
        m_hooks.updateWebSocketConnection(true);
    showConnectionSuccess(used);
    if (m_hooks.checkContactsPermission)
        m_hooks.checkContactsPermission();
    auto refreshPlan = m_hooks.refreshPlan;
    auto fetchProfile = m_hooks.fetchUserProfile;
    auto follow = [](std::function<QCoro::Task<void>()> plan,
                     std::function<QCoro::Task<void>()> profile) -> QCoro::Task<void> {
        try {
            if (plan)
                co_await plan();
        } catch (...) {}
        try {
            if (profile)
                co_await profile();
        } catch (...) {}
    };
    startDetached(follow(std::move(refreshPlan), std::move(fetchProfile)),
                  QStringLiteral("[SignInCallback] plan and profile"));
}

void SignInCallback::showConnectionSuccess(const QString &email)
{
    if (m_hooks.showToast)
        m_hooks.showToast(QStringLiteral("✅ Successfully connected to ") + email, ToastType::Success, 5);
    verboseLog(QStringLiteral("[SignInCallback] ✅ Connection successful"));
}

void SignInCallback::showConnectionError(const QString &message)
{
    if (m_hooks.showToast)
        m_hooks.showToast(QStringLiteral("❌ ") + message, ToastType::Error, 5);
    verboseLog(QStringLiteral("[SignInCallback] ❌ Connection error: %1").arg(message));
}

#include "moc_SignInCallback.cpp"
