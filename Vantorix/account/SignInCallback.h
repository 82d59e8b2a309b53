#pragma once
// Completes a browser sign-in: the sign-in page opens the web login page, and
// the web page hands the user back through a link of the application's own
// schemes ("vantorix://connect?…", "vantorix://callback?…", "vantorix-auth:…")
// carrying a one-time connect token and the account's e-mail. The running
// application receives that link through handleURLEvent() (a second
// "vantorix <link>" process passes it over the local socket), exchanges the
// token for a session and brings the view model into the signed-in state.
//
// Any program or page can open such a link. A link is only acted on at once
// while a browser sign-in that the user started here is pending (at most 15
// minutes; one link per start). Any other well-formed link is held and
// confirmationRequested() asks the user, showing the e-mail; nothing is
// exchanged unless confirmConnection(true) follows. Log lines never carry
// the link's query.
//
// Also the shared end of every sign-in: handleSignedIn(), which the shell
// calls as well when the compact sign-in panel reports an e-mail session.
// Main thread only.

#include "api/SignInRecords.h"
#include "foundation/ToastType.h"

#include <QCoroTask>

#include <QDateTime>
#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>

class Clock;
class UserDefaults;

class SignInCallback : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kPendingSignInSeconds = 15 * 60;

    struct Hooks {
        // Exchanges the connect token for a stored session; throws on failure.
        std::function<QCoro::Task<VantorixConnectSession>(QString token, QString email, QString deviceID)>
            connectDevice;
        std::function<QString()> deviceID;
        // The view model's side of a sign-in.
        std::function<void(const QString &email)> setUserEmail;
        std::function<void(bool forceReconnect)> updateWebSocketConnection;
        std::function<void(const QString &message, ToastType type, double longestSeconds)> showToast;
        std::function<void()> checkContactsPermission;
        // Started after a sign-in, not awaited: the forced plan refresh, then the profile.
        std::function<QCoro::Task<void>()> refreshPlan;
        std::function<QCoro::Task<void>()> fetchUserProfile;
    };

    SignInCallback(Hooks hooks, UserDefaults &defaults, Clock &clock, QObject *parent = nullptr);

    // ---- the link -----------------------------------------------------------
    // The entry point for a link the system or a second process hands over.
    // Scheme and host are compared as written; handleDeepLink() takes a parsed
    // address, whose scheme and host are already lower-case.
    void handleURLEvent(const QString &eventURL);
    void handleDeepLink(const QUrl &url);
    void handleConnectionCallback(const QUrl &url);

    // ---- the browser sign-in this application started ------------------------
    void browserSignInStarted();
    bool isBrowserSignInPending() const;

    // ---- a link nobody here asked for -------------------------------------------
    bool hasHeldLink() const { return m_held.has_value(); }
    // Connects with the held link (true) or drops it (false).
    void confirmConnection(bool accept);

    // ---- the end of every sign-in ----------------------------------------------
    QCoro::Task<void> connect(QString connectToken, QString email);
    void handleSignedIn(const VantorixConnectSession &session, const QString &email);
    void showConnectionSuccess(const QString &email);
    void showConnectionError(const QString &message);

Q_SIGNALS:
    // A well-formed link arrived while no sign-in was pending; the e-mail is
    // shown to the user as plain text.
    void confirmationRequested(const QString &email);
    // A connect request ended (successfully or not).
    void connectFinished(bool succeeded);

private:
    struct HeldLink {
        QString token;
        QString email;
    };
    void startConnect(const QString &token, const QString &email);
    void route(const QUrl &url, const QString &scheme, const QString &host);

    Hooks m_hooks;
    UserDefaults &m_defaults;
    Clock &m_clock;
    std::optional<qint64> m_browserSignInStartedMs;
    std::optional<HeldLink> m_held;
};
