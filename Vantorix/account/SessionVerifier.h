#pragma once
// Checks the saved session against the service once at launch. A definite
// refusal (401 or 403 after the client's one renewal, or no session for the
// client to send) ends it; anything else (offline, 500, an unreadable answer)
// keeps it, so a user who starts without a network stays signed in.

#include "api/UserProfile.h"

#include <QCoroTask>

#include <QObject>
#include <functional>
#include <optional>

class UserDefaults;

class SessionVerifier : public QObject {
    Q_OBJECT
public:
    enum class Outcome { NothingToVerify, Verified, Refused, Inconclusive };
    Q_ENUM(Outcome)

    struct Hooks {
        std::function<std::optional<QString>()> accessToken;
        std::function<QCoro::Task<UserProfile>()> fetchUserProfile;
        std::function<void(const QString &email)> setUserEmail;
        std::function<void(bool forceReconnect)> updateWebSocketConnection;
        // The view model's invalidation, the stored session included.
        std::function<void(const QString &reason)> invalidateStoredSession;
    };

    SessionVerifier(Hooks hooks, UserDefaults &defaults, QObject *parent = nullptr);

    QCoro::Task<Outcome> verifyExistingSession();
    void applyVerifiedProfile(const UserProfile &profile);
    void dropInvalidSession();
    void keepStoredSession();

Q_SIGNALS:
    void verified(SessionVerifier::Outcome outcome);

private:
    Hooks m_hooks;
    UserDefaults &m_defaults;
};
